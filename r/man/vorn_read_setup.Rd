\name{vorn_read_setup}
\alias{vorn_read_setup}
\alias{vorn_write_setup}
\title{Read and Write VORN Setup Files}
\description{
A setup file records a design as the program's File menu saves it; the windows open it
and \code{vorn-batch} runs it. \code{vorn_read_setup} opens one as \code{vorn-batch}
does, accepting each editor with the file's values; \code{vorn_write_setup} writes the
file that the windows' Save command writes.
}
\usage{
vorn_read_setup(path, allow_inexact = FALSE)
vorn_write_setup(design, path)
}
\arguments{
  \item{path}{the setup file.}
  \item{allow_inexact}{accept a correlation matrix the generator cannot reproduce, as in
    \code{\link{vorn_design}}.}
  \item{design}{a design from \code{\link{vorn_design}} or \code{vorn_read_setup}.}
}
\details{
A file that is no setup file, or holds a value an editor refuses, is an error with
\code{vorn-batch}'s message. The variables and factors of a file read are named as the
file's extension block names them, \code{score1}, \dots and \code{factor1}, \dots where it
gives no names, as the data file names them.
The file holds each correlation to 4 decimals: \code{vorn_write_setup} warns when the
design has finer ones, since the design opened from the file then generates other data.
}
\value{\code{vorn_read_setup}: a \code{"vorn_design"}. \code{vorn_write_setup}: \code{path},
invisibly.}
\examples{
design <- vorn_design(data.frame(mean = c(100, 50), sd = c(15, 10)),
                      matrix(c(1, 0.5, 0.5, 1), 2), data.frame(group = 1:3, n = 10),
                      title = "Three groups", seed = 7)
path <- tempfile(fileext = ".TXT")
vorn_write_setup(design, path)
identical(vorn_generate(vorn_read_setup(path)), vorn_generate(design))
}
