\name{vorn_generate}
\alias{vorn_generate}
\title{Generate VORN Data Sets}
\description{
Generates a design's data sets: for the same design and seed, the numbers of the data
file that the windows and \code{vorn-batch} write.
}
\usage{
vorn_generate(design, seed = design$seed, replications = 1, jobs = NULL,
              format = "wide")
}
\arguments{
  \item{design}{a design from \code{\link{vorn_design}} or \code{\link{vorn_read_setup}}.}
  \item{seed}{a whole number from 1 to 2147483647; by default the design's seed.}
  \item{replications}{the number of data sets, from seeds \code{seed},
    \code{seed + 1}, \dots, as \code{vorn-batch -s seed -n replications} makes them.}
  \item{jobs}{how many data sets are made at once, from 1 to 256; \code{NULL} (the
    default) for every processor the R process may use. The data are the same
    whatever it is.}
  \item{format}{\code{"wide"} (the default) or \code{"long"}, as
    \code{vorn-batch --format} writes the data file.}
}
\value{
A data frame with the data file's columns: the cell's level of each factor (integers),
then the variables' scores, each rounded to the variable's decimals as the file writes
it (the double nearest the file's text). With more than one replication the columns
\code{replication} and \code{seed} come first, as in \code{vorn-batch --combined}.
Columns are named after the factors and variables of the design.

With \code{format = "long"} a row per case and variable: \code{case} (1, 2, \dots
within each data set, in the wide rows' order), the factors, then the within factors'
level numbers when the design declares them, else \code{variable} (a factor of the
variables' names, in their order), and \code{score}; \code{replication} and
\code{seed} in front as above. A factor named \code{case}, \code{variable} or
\code{score} is refused.

A result larger than the memory available (rows x columns x 8 bytes) is refused
before anything is made. Ctrl+C stops the call within the time of a data set and
signals an interrupt.
}
\note{
R's own reading of decimal text (\code{read.csv}, \code{as.numeric}) is not always the
nearest double: a data file read with it may differ from these values in the last
binary place of a few scores.
}
\seealso{\code{\link{vorn_truth}} for the population the data come from.}
\examples{
design <- vorn_design(data.frame(mean = c(100, 50), sd = c(15, 10)),
                      matrix(c(1, 0.5, 0.5, 1), 2), data.frame(group = 1:3, n = 10))
head(vorn_generate(design, seed = 42))
# A small simulation study: the correlation in each of 100 data sets.
study <- vorn_generate(design, seed = 1, replications = 100)
summary(sapply(split(study, study$replication), function(d) cor(d$score1, d$score2)))
}
