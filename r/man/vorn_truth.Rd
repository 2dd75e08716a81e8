\name{vorn_truth}
\alias{vorn_truth}
\title{The Population Model of a VORN Design}
\description{
What the generator produces in the population: the requested and expected figures of
the answer key that \code{vorn-batch --summary} writes. Expected figures include the
censoring at the score limits and a correlation matrix the generator cannot reproduce;
rounding to the variables' decimals is left out.
}
\usage{
vorn_truth(design, table = c("figures", "effects", "regression"), criterion = NULL)
}
\arguments{
  \item{design}{a design from \code{\link{vorn_design}} or \code{\link{vorn_read_setup}}.}
  \item{table}{\code{"figures"}, \code{"effects"} or \code{"regression"}.}
  \item{criterion}{the regression's criterion, a variable's name or number; by default
    the last variable.}
}
\value{
A data frame, one row per figure: \code{statistic} (\code{n}, \code{mean}, \code{sd},
\code{share_at_min}, \code{share_at_max} per cell and variable, the shares only for a
variable with that limit; then \code{r}, the pooled within-cell correlation of each
pair of observed scores), \code{cell}, the cell's level of each factor,
\code{variable}, \code{variable2} (the pair's second variable), \code{requested} (the
design's figure: for \code{sd} the observed SD, \code{sd / sqrt(reliability)}; for
\code{r} the correlation times the square root of the two reliabilities) and
\code{expected}.

\code{"effects"}: per variable and effect (\code{F1}, \code{F2}, \code{F1:F2}, ...)
of a design of more than one cell, the type III F test's \code{df1} and \code{df2}
(N - cells), its noncentrality \code{lambda} with the design's own cell sizes (the
effect's type III sum of squares of the expected cell means over the within-cell
variance), Cohen's \code{f} (\code{sqrt(lambda / N)}), \code{partial_eta_sq}
(\code{lambda / (lambda + N)}), the power \code{power_05} and \code{power_01} at alpha
.05 and .01, \code{approximate} (\code{TRUE} for a variable censored at a limit) and
the \code{reason} why a test cannot be made (its figures then \code{NA}).

\code{"regression"}: the population regression of the criterion on the other variables
within cells, from the expected pooled correlations and SDs: per predictor the
standardized \code{beta}, the raw \code{b}, and \code{r_squared}.
}
\examples{
design <- vorn_design(data.frame(mean = 50, sd = 10, min = 40), NULL,
                      data.frame(group = 1:2, n = 30, score1 = c(45, 55)))
vorn_truth(design)
vorn_truth(design, "effects")
}
