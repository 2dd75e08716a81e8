# Data sets and the population model.

vorn_generate <- function(design, seed = design$seed, replications = 1, jobs = NULL) {
  call <- match.call()
  pointer <- design_pointer(design, call)
  if (is.null(seed))
    vorn_stop("Give a seed: the design has none.", call)
  if (!is_whole_number(seed))
    vorn_stop("seed must be one whole number.", call)
  if (!is_whole_number(replications))
    vorn_stop("replications must be one whole number.", call)
  if (!is.null(jobs) && !(is_whole_number(jobs) && jobs >= 1 && jobs <= 256))
    vorn_stop("jobs must be one whole number from 1 to 256, or NULL for every processor.", call)
  columns <- vorn_core(.Call(C_vorn_generate, pointer, as.double(seed), as.double(replications),
                           if (is.null(jobs)) 0 else as.double(jobs)), call)
  factors <- names(design$levels)
  k <- length(factors)
  first <- if (replications > 1) 2 else 0
  names(columns)[first + seq_len(k)] <- factors
  names(columns)[first + k + seq_len(nrow(design$variables))] <- design$variables$name
  structure(columns, class = "data.frame", row.names = .set_row_names(length(columns[[1]])))
}

vorn_truth <- function(design) {
  call <- match.call()
  pointer <- design_pointer(design, call)
  t <- vorn_core(.Call(C_vorn_truth, pointer), call)
  names <- design$variables$name
  levels <- as.data.frame(t$levels)
  names(levels) <- names(design$levels)
  out <- data.frame(statistic = t$statistic, cell = t$cell, stringsAsFactors = FALSE)
  out <- cbind(out, levels)
  out$variable <- names[t$variable]
  out$variable2 <- names[t$variable2]
  out$requested <- t$requested
  out$expected <- t$expected
  out
}
