\name{vorn-package}
\alias{vorn-package}
\alias{vorn}
\docType{package}
\title{Simulated Research Data of Known Properties}
\description{
Makes the data sets of the VORN program in R: normal scores on 1 to 36 variables with
chosen means, standard deviations, reliabilities, correlations and score limits, in a
between-subjects design of 1 to 3 factors (up to 8, 4 and 2 levels, 3000 cases). The
package runs the program's own core, so a design is checked by the editors' rules and
gives, for the same seed, the numbers of the data file that the windows and
\code{vorn-batch} write.
}
\details{
\code{\link{vorn_design}} makes a design from data frames, \code{\link{vorn_read_setup}}
reads one from a setup file and \code{\link{vorn_write_setup}} writes one;
\code{\link{vorn_generate}} makes data sets and \code{\link{vorn_truth}} states the
population model the data come from.
}
\keyword{package}
