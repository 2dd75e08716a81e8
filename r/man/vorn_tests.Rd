\name{vorn_tests}
\alias{vorn_tests}
\title{The Observed Tests of Generated VORN Data}
\description{
The tests that the answer key of \code{vorn-batch --summary} states for a data set:
the type III ANOVA of each variable over the design's factors, and the regression of a
criterion variable on the others within cells.
}
\usage{
vorn_tests(design, data, table = c("anova", "regression"), criterion = NULL)
}
\arguments{
  \item{design}{a design from \code{\link{vorn_design}} or \code{\link{vorn_read_setup}}.}
  \item{data}{a data frame from \code{\link{vorn_generate}}: the design's factor and
    variable columns by name; with a \code{replication} column each replication is
    tested on its own.}
  \item{table}{\code{"anova"} or \code{"regression"}.}
  \item{criterion}{the regression's criterion, a variable's name or number; by default
    the last variable.}
}
\value{
A data frame. \code{"anova"}: per variable and effect (named by the factors' names,
the cell table's columns: \code{group}, \code{group:time}, ...; \code{F1}, \code{F2},
\code{F1:F2} for factors without one; then \code{Residual}) \code{ss}, \code{df}, \code{ms}, \code{F},
\code{p} and \code{partial_eta_sq}, as
\code{drop1(lm(y ~ F1 * F2, contrasts = list(F1 = contr.sum, F2 = contr.sum)), . ~ ., test = "F")}
gives them; none with one cell. \code{"regression"}: per predictor \code{b}, \code{se},
\code{t}, \code{p}, the standardized \code{beta}, and \code{r_squared},
\code{adjusted_r_squared} and \code{df_residual}, as \code{lm(y ~ cell + x1 + ...)}
gives the slopes, with R squared within cells (with one cell \code{lm(y ~ x1 + ...)}'s).
A test that cannot be made (an empty cell, one case per cell, a factor with one level,
scores that do not vary) has \code{NA} figures and its \code{reason}. With a
\code{replication} column in \code{data} the table begins with it.
}
\seealso{\code{\link{vorn_truth}} for the population effects and power.}
\examples{
design <- vorn_design(data.frame(mean = c(50, 0)), NULL,
                      data.frame(group = 1:2, n = c(20, 25), score1 = c(45, 55), score2 = 0))
data <- vorn_generate(design, seed = 1, replications = 100)
tests <- vorn_tests(design, data)
mean(tests$p[tests$variable == "score1" & tests$effect == "group"] < .05)
vorn_truth(design, "effects")
}
