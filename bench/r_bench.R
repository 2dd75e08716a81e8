# Median time of vorn_generate for the full-capacity design (3 factors of 8 x 4 x 2
# levels, 36 variables with limits, 3000 cases), and of the same job done with
# MASS::mvrnorm for comparison. Not a test: it prints the medians.
#   Rscript bench/r_bench.R [runs] [library folder holding vorn]
# The design is the one the R package's tests compare with vorn-batch.
args <- commandArgs(trailingOnly = TRUE)
runs <- if (length(args) >= 1) as.integer(args[1]) else 50L
library(vorn, lib.loc = if (length(args) >= 2) args[2] else NULL)
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1]))
source(file.path(here, "..", "r", "tests", "testthat", "helper-vorn.R"))
design <- full_design()
variables <- design$variables
cells <- design$cells
correlations <- design$correlations
means <- as.matrix(cells[variables$name])
nv <- nrow(variables)

# Median wall time and median processor time (user + system) of one call, in ms; on a
# machine shared with other work the second is the fairer figure.
median_ms <- function(f) {
  f()  # warm up
  times <- vapply(seq_len(runs), function(i) {
    t <- system.time(f())
    c(t[["elapsed"]], t[["user.self"]] + t[["sys.self"]])
  }, double(2))
  1000 * apply(times, 1, stats::median)
}
report <- function(what, ms) {
  cat(sprintf("%-38s median %6.1f ms wall, %6.1f ms processor, over %d runs\n", what, ms[1], ms[2], runs))
}

report("vorn_generate, full-capacity design:", median_ms(function() vorn_generate(design, seed = 12345)))

# True scores correlated as asked, errors for the reliabilities, censoring at the limits
# and rounding to the decimals.
true_sd <- variables$sd
error_sd <- variables$sd * sqrt(1 / variables$reliability - 1)

# The quickest way base R offers: one Cholesky factor (chol gives U with t(U) %*% U the
# correlations), every case's deviates in one draw, as bench/compare/full_capacity_r.R.
upper <- chol(correlations)
case_means <- means[rep(seq_len(nrow(cells)), cells$n), ]
base_job <- function() {
  n <- nrow(case_means)
  scores <- (matrix(stats::rnorm(n * nv), n) %*% upper) * rep(true_sd, each = n) + case_means +
    matrix(stats::rnorm(n * nv), n) * rep(error_sd, each = n)
  round(pmin(pmax(scores, variables$min[1]), variables$max[1]), 2)
}
report("base R chol, every case at once:", median_ms(base_job))

if (requireNamespace("MASS", quietly = TRUE)) {
  # Cell by cell.
  sigma <- correlations * outer(true_sd, true_sd)
  mass_job <- function() {
    parts <- lapply(seq_len(nrow(cells)), function(c) {
      n <- cells$n[c]
      scores <- MASS::mvrnorm(n, means[c, ], sigma) + matrix(stats::rnorm(n * nv, 0, rep(error_sd, each = n)), n)
      scores <- pmin(pmax(scores, variables$min[1]), variables$max[1])
      cbind(cells$a[c], cells$b[c], cells$c[c], round(scores, variables$decimals[1]))
    })
    as.data.frame(do.call(rbind, parts))
  }
  report("MASS::mvrnorm, the same job:", median_ms(mass_job))
}

# One data set each way in interleaved rounds, the order turned each round, so that the
# machine's changing load falls on both alike: medians [quartiles] and the median over
# rounds of base R's time divided by vorn_generate's. Sys.time has microseconds where
# system.time has milliseconds.
interleaved <- function(jobs, rounds, peer) {
  for (job in jobs) job()
  times <- matrix(NA_real_, rounds, length(jobs), dimnames = list(NULL, names(jobs)))
  for (r in seq_len(rounds)) {
    for (k in seq_along(jobs)) {
      j <- (r + k - 2) %% length(jobs) + 1
      start <- Sys.time()
      jobs[[j]]()
      times[r, j] <- as.numeric(Sys.time() - start, units = "secs")
    }
  }
  for (name in names(jobs)) {
    q <- 1000 * stats::quantile(times[, name], c(0.25, 0.5, 0.75), names = FALSE)
    cat(sprintf("  %-34s %6.2f ms [%.2f, %.2f]  %s / it: %.2f\n", name, q[2], q[1], q[3], peer,
                stats::median(times[, peer] / times[, name])))
  }
}
load <- function() strsplit(readLines("/proc/loadavg"), " ")[[1]][1]
cat(sprintf("one data set, %d interleaved rounds, load average %s (median [quartiles]):\n", runs, load()))
interleaved(list("vorn_generate" = function() vorn_generate(design, seed = 12345), "base R chol" = base_job),
            runs, "base R chol")
cat(sprintf("load average after: %s\n", load()))
