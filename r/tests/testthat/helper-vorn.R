# vorn-batch and the repository's setup files, which ctest names through VORN_BATCH and
# VORN_SOURCE_DIR; the tests that need them are skipped without.

batch_program <- function() {
  program <- Sys.getenv("VORN_BATCH")
  if (!nzchar(program) || !file.exists(program)) skip("VORN_BATCH does not name the vorn-batch program")
  program
}

source_file <- function(...) {
  top <- Sys.getenv("VORN_SOURCE_DIR")
  if (!nzchar(top)) skip("VORN_SOURCE_DIR does not name the repository")
  path <- file.path(top, ...)
  if (!file.exists(path)) skip(paste("no", path))
  path
}

# Runs vorn-batch on `setup` in a fresh folder and gives the folder; stops with its
# messages when it fails.
run_batch <- function(setup, ...) {
  program <- batch_program()
  setup <- normalizePath(setup)
  dir <- tempfile("vorn-batch")
  dir.create(dir)
  owd <- setwd(dir)
  on.exit(setwd(owd))
  out <- suppressWarnings(system2(program, c("-q", "-j", "1", ..., shQuote(setup)), stdout = TRUE, stderr = TRUE))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0)
    stop("vorn-batch ended with ", status, ": ", paste(out, collapse = "\n"))
  dir
}

# The double nearest each text of a data file, computed without R's reading of decimal
# text, which is not always the nearest double: a text of d decimals is m / 10^d, m its
# digits as an integer, and below 2^53 both are exact doubles, so that one division,
# correctly rounded, gives the nearest double. Beyond 2^53 (12 decimals on large scores)
# the text has more digits than a double holds, and `exact` is FALSE.
text_values <- function(text) {
  unsigned <- sub("^-", "", text)
  point <- regexpr(".", unsigned, fixed = TRUE)
  decimals <- ifelse(point > 0, nchar(unsigned) - point, 0)
  m <- as.double(sub(".", "", unsigned, fixed = TRUE))
  value <- m / 10^decimals
  list(value = ifelse(startsWith(text, "-"), -value, value), exact = m < 2^53)
}

# Compares generated data with a data file (or a combined study file) value for value,
# each value the double nearest the file's text (within one unit in the last place
# where the text has more digits than a double), and names the first that differs.
expect_same_values <- function(generated, path) {
  written <- read.csv(path, colClasses = "character", check.names = FALSE)
  expect_equal(ncol(generated), ncol(written))
  expect_equal(nrow(generated), nrow(written))
  for (k in seq_along(written)) {
    text <- written[[k]]
    value <- as.double(generated[[k]])
    nearest <- text_values(text)
    differ <- which(ifelse(nearest$exact, value != nearest$value,
                           abs(value - nearest$value) > 2 * .Machine$double.eps * abs(value)))
    expect(length(differ) == 0,
           sprintf("column %s row %d: generated %.17g, the file holds %s (%d values differ)", names(written)[k],
                   differ[1], value[differ[1]], text[differ[1]], length(differ)))
  }
}

# The largest design the program holds: 3 factors of 8 x 4 x 2 levels, 36 variables
# with limits and reliabilities below 1, 3000 cases, correlations 0.6^|i - j| to the 4
# decimals a setup file holds. The maximum is 90 so that it lies above every mean, as the
# variable editor requires.
full_design <- function() {
  nv <- 36
  variables <- data.frame(mean = 50 + seq_len(nv), sd = 10, reliability = 0.7 + 0.008 * seq_len(nv),
                          decimals = 2, min = 25, max = 90)
  cells <- expand.grid(c = 1:2, b = 1:4, a = 1:8)[, 3:1]
  cells$n <- ifelse(seq_len(64) <= 56, 47, 46)
  for (v in seq_len(nv)) cells[[sprintf("score%d", v)]] <- 50 + v + (cells$a - cells$b + cells$c)
  vorn_design(variables, round(0.6^abs(outer(seq_len(nv), seq_len(nv), "-")), 4), cells,
              title = "Every table full", seed = 12345)
}
