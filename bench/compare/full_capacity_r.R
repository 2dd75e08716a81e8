# The job vorn-batch does for one data set, done with R: read a VORN setup file, draw
# multivariate normal true scores with the design's correlations (Cholesky), scale
# them, add the cell means and independent errors for the reliabilities, censor at the
# limits, round to each variable's decimals and write the data file as CSV (header
# factor1..,score1..; CR LF line ends).
#
#     Rscript full_capacity_r.R SETUP_FILE DATA_FILE
args <- commandArgs(trailingOnly = TRUE)
lines <- sub("\r$", "", readLines(args[1], warn = FALSE))
at <- function(label) match(label, lines)
value <- function(label, offset = 1) lines[at(label) + offset]

factors <- as.integer(value("===================Number of Factors"))
nv <- as.integer(value("===================Number of Variables"))
params <- t(sapply(seq_len(nv), function(v) {
  block <- lines[at(paste0("====================VAR ", v)) + 1:6]
  limit <- function(text, none) if (nzchar(trimws(text))) as.numeric(text) else none
  c(as.numeric(block[1:4]), limit(block[5], -Inf), limit(block[6], Inf))
}))
first <- at("====================CORRELATIONS")
corr <- t(sapply(seq_len(nv), function(r) as.numeric(strsplit(trimws(lines[first + r]), " +")[[1]])))
levels <- sapply(1:3, function(k) {
  text <- value(paste0("===================Number of Levels ", k))
  if (nzchar(text)) as.integer(text) else 1L
})[seq_len(factors)]
rows <- as.integer(value("===================Total Rows"))
inner <- if (factors > 1) prod(levels[-1]) else 1
cells <- lapply(seq_len(rows - 1), function(c) {
  block <- as.numeric(lines[at(paste0("====================CELL ", c)) + seq_len(factors + nv)])
  list(levels = c((c - 1) %/% inner + 1, block[seq_len(factors - 1)]),
       size = max(as.integer(block[factors]), 0L),
       means = block[factors + seq_len(nv)])
})
seed <- as.integer(as.numeric(value("===================Seed")))

sd <- params[, 2]
rel <- params[, 3]
observed <- sd / sqrt(rel)
true_sd <- sqrt(observed^2 * rel)
error_sd <- sqrt((1 - rel) * observed^2)

sizes <- vapply(cells, function(cell) cell$size, integer(1))
n <- sum(sizes)
level_table <- do.call(rbind, lapply(cells, function(cell) cell$levels))[rep(seq_along(cells), sizes), , drop = FALSE]
means <- do.call(rbind, lapply(cells, function(cell) cell$means))[rep(seq_along(cells), sizes), , drop = FALSE]

set.seed(seed)
upper <- chol(corr)  # corr = t(upper) %*% upper
true_part <- matrix(rnorm(n * nv), n, nv) %*% upper
scores <- sweep(true_part, 2, true_sd, "*") + means + sweep(matrix(rnorm(n * nv), n, nv), 2, error_sd, "*")
scores <- sweep(scores, 2, params[, 5], pmax)
scores <- sweep(scores, 2, params[, 6], pmin)

columns <- c(lapply(seq_len(factors), function(k) sprintf("%d", as.integer(level_table[, k]))),
             lapply(seq_len(nv), function(v) sprintf(paste0("%.", params[v, 4], "f"), scores[, v])))
header <- paste(c(paste0("factor", seq_len(factors)), paste0("score", seq_len(nv))), collapse = ",")
out <- file(args[2], open = "wb")
writeLines(c(header, do.call(paste, c(columns, sep = ","))), out, sep = "\r\n")
close(out)
