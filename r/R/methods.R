# print and summary of a design.

design_size_line <- function(x) {
  cells <- nrow(x$cells)
  layout <- paste(x$levels, collapse = " x ")
  sprintf("%d %s (%s, %d %s), %d %s, %s cases%s",
          length(x$levels), if (length(x$levels) == 1) "factor" else "factors", layout,
          cells, if (cells == 1) "cell" else "cells",
          nrow(x$variables), if (nrow(x$variables) == 1) "variable" else "variables",
          format(sum(x$cells$n)), if (is.null(x$seed)) "" else sprintf(", seed %d", x$seed))
}

# The variables as the variable editor shows them: an empty cell for a limit not set.
variable_table <- function(v, digits) {
  limit <- function(x) ifelse(is.na(x), "", format(x, digits = digits))
  data.frame(mean = v$mean, sd = v$sd, reliability = v$reliability, decimals = v$decimals, min = limit(v$min),
             max = limit(v$max), row.names = v$name)
}

print.vorn_design <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("VORN design", if (nzchar(x$title)) paste0(": ", x$title), "\n", sep = "")
  cat(design_size_line(x), "\n\n", sep = "")
  cat("Variables:\n")
  print(variable_table(x$variables, digits), digits = digits)
  if (nrow(x$variables) > 1) {
    cat("\nCorrelations:\n")
    print(x$correlations, digits = digits)
  }
  if (!is.null(x$warning)) cat("\nWarning: ", x$warning, "\n", sep = "")
  invisible(x)
}

summary.vorn_design <- function(object, ...) {
  truth <- vorn_truth(object)
  v <- object$variables
  # The population figures pooled over the cells, weighted by their sizes: what a
  # generated data set's scores approach.
  pooled <- lapply(v$name, function(name) {
    rows <- truth$variable %in% name
    n <- truth$expected[truth$statistic == "n"]
    mean <- truth$expected[rows & truth$statistic == "mean"]
    sd <- truth$expected[rows & truth$statistic == "sd"]
    share <- function(statistic) {
      s <- truth$expected[rows & truth$statistic == statistic]
      if (length(s) && sum(n)) sum(n * s) / sum(n) else NA_real_
    }
    grand <- if (sum(n)) sum(n * mean) / sum(n) else NA_real_
    data.frame(mean = grand,
               within_sd = if (sum(n)) sqrt(sum(n * sd^2) / sum(n)) else NA_real_,
               at_min = share("share_at_min"), at_max = share("share_at_max"))
  })
  expected <- do.call(rbind, pooled)
  rownames(expected) <- v$name
  correlations <- object$correlations
  pairs <- truth[truth$statistic == "r", ]
  expected_r <- diag(nrow(v))
  dimnames(expected_r) <- dimnames(correlations)
  for (i in seq_len(nrow(pairs))) {
    a <- match(pairs$variable[i], v$name)
    b <- match(pairs$variable2[i], v$name)
    expected_r[a, b] <- expected_r[b, a] <- pairs$expected[i]
  }
  structure(list(title = object$title, size = design_size_line(object), variables = object$variables,
                 cells = object$cells, expected = expected, correlations = correlations,
                 expected_correlations = expected_r, warning = object$warning),
            class = "summary.vorn_design")
}

print.summary.vorn_design <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("VORN design", if (nzchar(x$title)) paste0(": ", x$title), "\n", sep = "")
  cat(x$size, "\n\n", sep = "")
  cat("Variables:\n")
  print(variable_table(x$variables, digits), digits = digits)
  cat("\nCells (size and means):\n")
  print(x$cells, digits = digits, row.names = FALSE)
  cat("\nExpected in the population (censoring and rounding included):\n")
  expected <- format(x$expected, digits = digits)
  expected[is.na(x$expected)] <- ""
  print(expected)
  if (nrow(x$variables) > 1) {
    cat("\nExpected pooled within-cell correlations of the observed scores:\n")
    print(x$expected_correlations, digits = digits, na.print = "")
  }
  if (!is.null(x$warning)) cat("\nWarning: ", x$warning, "\n", sep = "")
  invisible(x)
}
