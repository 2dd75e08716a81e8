\name{vorn_design}
\alias{vorn_design}
\alias{print.vorn_design}
\alias{summary.vorn_design}
\alias{print.summary.vorn_design}
\title{Make a VORN Design}
\description{
Makes a design from its variables, correlations and cells, checked as the program's
editors check them: a value they refuse is an error with their message (class
\code{"vorn_error"}), and no design is made.
}
\usage{
vorn_design(variables, correlations = NULL, cells, title = "", seed = NULL,
            allow_inexact = FALSE, within = NULL, correlations_as_written = FALSE, exact = FALSE)

\method{print}{vorn_design}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{summary}{vorn_design}(object, \dots)
\method{print}{summary.vorn_design}(x, digits = max(3L, getOption("digits") - 3L), \dots)
}
\arguments{
  \item{variables}{a data frame, one row per variable (1 to 36), with any of the columns
    \code{name} (the variable's column name in R and in the data file, kept in the
    setup file; at most 32 characters, no comma, double quote or line break; by default
    \code{score1}, \code{score2}, \dots), \code{mean} (default 0), \code{sd}
    (default 1), \code{reliability} (default 1), \code{decimals} (default 2),
    \code{min} and \code{max} (\code{NA}, the default, for no limit), \code{shape}
    (\code{"normal"}, the default, or \code{"skewed"}), \code{skewness} and
    \code{kurtosis} (the observed score's skewness and excess kurtosis before limits and
    rounding, default 0; a value other than 0 makes the shape \code{"skewed"}). A pair
    the score cannot have at its reliability is an error stating the range it can have.}
  \item{correlations}{the correlation matrix of the variables' true scores, or its lower
    triangle with \code{NA} above the diagonal; \code{NULL} for none.}
  \item{cells}{a data frame, one row per cell of the factorial layout: one column per
    factor (1 to 3; any name but \code{n} and the variables' names) with the cell's
    level of it, \code{n} the cell's size, and a column per variable, named as the
    variable, with the cell's mean of it (left out or \code{NA}: the variable's mean).
    A factor's number of levels is its highest level; every cell must be given once.}
  \item{title}{the title that the setup file and the information report carry.}
  \item{seed}{the seed the setup file records, and \code{vorn_generate}'s default.}
  \item{allow_inexact}{accept a correlation matrix that is not positive definite, which
    the generator cannot reproduce, with a warning (as \code{vorn-batch
    --allow-inexact-correlations}); otherwise it is an error naming the pairs.}
  \item{within}{the within-subject factors the variables are the repeated measures of:
    \code{NULL} for none, or a list in order of one to three factors, each named (the
    factor's name; by default \code{within1}, \dots) and each its levels' labels
    (\code{NA} or \code{""} for none) or its number of levels, e.g.
    \code{list(time = c("pre", "post", "follow-up"))}. The last factor's level changes
    fastest from one variable to the next; the levels must multiply to the number of
    variables. Kept in the setup file; the data are generated as without them.}
  \item{correlations_as_written}{\code{TRUE}: the correlations are those of the scores
    as the data are written (limits, rounding, shapes and reliabilities included);
    \code{FALSE}, the default: the true scores'. Kept in the setup file.}
  \item{exact}{\code{TRUE}: exact samples. Each cell's sample means, SDs and
    correlations of the observed scores are then exactly the design's before the limits
    and the rounding (the cell's means, \code{sd / sqrt(reliability)}, and each
    correlation times the square root of the two reliabilities), as the setup file's
    \code{exact samples = yes} asks. Every cell needs at least the number of variables
    + 1 cases. Kept in the setup file.}
  \item{x, object}{a design, or its summary.}
  \item{digits}{significant digits to print.}
  \item{\dots}{not used.}
}
\value{
An object of class \code{"vorn_design"}: a list with \code{title}, \code{levels} (of each
factor), \code{variables}, \code{correlations} and \code{cells} as the editors accepted
them (defaults filled in, sizes and means of every cell), \code{seed},
\code{allow_inexact}, \code{within} (as given, each factor's labels, or its number of
levels when no level has a label; \code{NULL} for none), \code{correlations_as_written},
\code{exact} and \code{warning}. A design whose parts are changed in R is checked
again when it is next used. \code{summary} adds the population model pooled over the
cells: each variable's expected mean, within-cell SD and shares at its limits, and the
expected pooled within-cell correlations.
}
\seealso{\code{\link{vorn_generate}}, \code{\link{vorn_truth}}, \code{\link{vorn_read_setup}}}
\examples{
variables <- data.frame(name = c("anxiety", "score"), mean = c(10, 50), sd = c(2, 10),
                        reliability = c(0.8, 0.9), decimals = c(1, 0), min = c(NA, 0))
cells <- data.frame(group = 1:2, n = c(20, 25), anxiety = c(9, 11), score = c(48, 55))
design <- vorn_design(variables, matrix(c(1, -0.4, -0.4, 1), 2), cells,
                      title = "Two groups", seed = 101)
design
summary(design)
try(vorn_design(transform(variables, sd = c(2, -1)), NULL, cells))
}
