\name{vorn_truth}
\alias{vorn_truth}
\title{The Population Model of a VORN Design}
\description{
What the generator produces in the population: the requested and expected figures of
the answer key that \code{vorn-batch --summary} writes. Expected figures include the
censoring at the score limits, a correlation matrix the generator cannot reproduce and
the rounding to the variables' decimals, as the data file holds the scores (a share at
a limit counts the scores written as the limit is).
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

After each figure come its figures over data sets of the design, in \code{expected}
with \code{requested} \code{NA} (\code{NA} where no closed form holds):
\code{mean_se} (the expected SD over the square root of the cell's size);
\code{sd_sample_mean} and \code{sd_se} (the sample SD averages \code{c4(n)} times the
expected SD, for a variable no limit censors); \code{share_at_min_se} and
\code{share_at_max_se}; \code{r_sample_mean} and \code{r_se} (the Olkin-Pratt
expectation of the pooled correlation and its standard error, for a pair no limit
censors).

\code{"effects"}: per variable and effect (named as \code{vorn_tests} names them)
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
