# Data sets and the population model.

vorn_generate <- function(design, seed = design$seed, replications = 1, jobs = NULL, format = "wide") {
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
  if (!(is.character(format) && length(format) == 1 && format %in% c("wide", "long")))
    vorn_stop('format must be "wide" or "long".', call)
  columns <- vorn_core(.Call(C_vorn_generate, pointer, as.double(seed), as.double(replications),
                           if (is.null(jobs)) 0 else as.double(jobs), format), call)
  factors <- names(design$levels)
  k <- length(factors)
  first <- if (replications > 1) 2 else 0
  if (format == "long") {
    # After case: the factors, then the within factors or the variable's number, shown
    # as a factor of the variables' names in their order.
    names(columns)[first + 1 + seq_len(k)] <- factors
    if (identical(names(columns)[length(columns) - 1], "variable")) {
      variables <- design$variables$name
      columns$variable <- factor(variables[columns$variable], levels = variables)
    }
  } else {
    names(columns)[first + seq_len(k)] <- factors
    names(columns)[first + k + seq_len(nrow(design$variables))] <- design$variables$name
  }
  structure(columns, class = "data.frame", row.names = .set_row_names(length(columns[[1]])))
}

vorn_truth <- function(design, table = c("figures", "effects", "regression"), criterion = NULL) {
  call <- match.call()
  table <- match.arg(table)
  pointer <- design_pointer(design, call)
  if (table != "figures") {
    number <- criterion_number(design, criterion, call)
    return(table_frame(vorn_core(.Call(C_vorn_truth_table, pointer, table, number), call)))
  }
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

# The observed tests of generated data: vorn_generate's data frame (one data set, or
# several with their replication column).
vorn_tests <- function(design, data, table = c("anova", "regression"), criterion = NULL) {
  call <- match.call()
  table <- match.arg(table)
  pointer <- design_pointer(design, call)
  if (!is.data.frame(data))
    vorn_stop("data must be a data frame as vorn_generate gives it.", call)
  factors <- names(design$levels)
  variables <- design$variables$name
  missing <- setdiff(c(factors, variables), names(data))
  if (length(missing))
    vorn_stop(sprintf("data has no column %s: it needs the design's factors and variables.", missing[1]), call)
  columns <- list(replication = if (is.null(data$replication)) numeric(0) else as.double(data$replication),
                  factors = lapply(factors, function(f) as.double(data[[f]])),
                  scores = lapply(variables, function(v) as.double(data[[v]])))
  number <- criterion_number(design, criterion, call)
  table_frame(vorn_core(.Call(C_vorn_tests_table, pointer, columns, table, number), call))
}

# The criterion as the core takes it: a variable's number or name; NULL for the last.
criterion_number <- function(design, criterion, call) {
  variables <- design$variables$name
  if (is.null(criterion))
    return(as.double(length(variables)))
  if (is.character(criterion) && length(criterion) == 1 && criterion %in% variables)
    return(as.double(match(criterion, variables)))
  if (is_whole_number(criterion) && criterion >= 1 && criterion <= length(variables))
    return(as.double(criterion))
  vorn_stop(sprintf("criterion must name one of the variables (%s) or give its number from 1 to %d.",
                    paste(variables, collapse = ", "), length(variables)), call)
}

table_frame <- function(columns) {
  if (!is.null(columns$approximate))
    columns$approximate <- columns$approximate == 1
  structure(columns, class = "data.frame", row.names = .set_row_names(length(columns[[1]])))
}
