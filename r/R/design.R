# Designs: R data frames in, the core's checked design out.

# Runs a call into the core and gives its refusal as an R error of class "vorn_error",
# raised from the user's own call, the core's message word for word.
vorn_core <- function(expr, call) {
  tryCatch(expr, error = function(e) {
    stop(structure(class = c("vorn_error", "error", "condition"),
                   list(message = conditionMessage(e), call = call)))
  })
}

vorn_stop <- function(message, call) {
  stop(structure(class = c("vorn_error", "error", "condition"),
                 list(message = message, call = call)))
}

# One whole number: TRUE, NA, a string or a vector of two is none; its range is the
# caller's to check.
is_whole_number <- function(x) {
  is.numeric(x) && length(x) == 1 && is.finite(x) && x == round(x)
}

variable_defaults <- list(mean = 0, sd = 1, reliability = 1, decimals = 2)

# The variables' columns as the core takes them: editor defaults for a column left
# out, NA limits for "no limit".
variable_columns <- function(variables, call) {
  if (!is.data.frame(variables))
    vorn_stop("variables must be a data frame with one row per variable.", call)
  n <- nrow(variables)
  known <- c("name", "mean", "sd", "reliability", "decimals", "min", "max", "shape", "skewness", "kurtosis")
  unknown <- setdiff(names(variables), known)
  if (length(unknown))
    vorn_stop(sprintf("variables has a column VORN does not know: %s (known: %s).",
                      unknown[1], paste(known, collapse = ", ")), call)
  out <- list()
  out$name <- if (is.null(variables$name)) sprintf("score%d", seq_len(n)) else as.character(variables$name)
  if (anyNA(out$name) || any(out$name == ""))
    vorn_stop("variables$name must name every variable.", call)
  if ("n" %in% out$name)
    vorn_stop("A variable cannot be named n: cells$n holds the cells' sizes.", call)
  for (column in names(variable_defaults)) {
    values <- variables[[column]]
    if (is.null(values)) values <- rep(variable_defaults[[column]], n)
    if (!is.numeric(values) || anyNA(values))
      vorn_stop(sprintf("variables$%s must be numbers, without NA.", column), call)
    out[[column]] <- as.double(values)
  }
  for (column in c("min", "max")) {
    values <- variables[[column]]
    if (is.null(values)) values <- rep(NA_real_, n)
    if (!is.numeric(values) && !all(is.na(values)))
      vorn_stop(sprintf("variables$%s must be numbers, NA for no limit.", column), call)
    out[[column]] <- as.double(values)
  }
  # A shape's numbers of 0 ask for nothing, so that a design's own variables (normal
  # ones with skewness and kurtosis 0) build it again.
  for (column in c("skewness", "kurtosis")) {
    values <- variables[[column]]
    if (is.null(values)) values <- rep(0, n)
    if (!is.numeric(values) || anyNA(values))
      vorn_stop(sprintf("variables$%s must be numbers, without NA.", column), call)
    out[[column]] <- as.double(values)
  }
  shape <- variables$shape
  if (is.null(shape)) shape <- ifelse(out$skewness != 0 | out$kurtosis != 0, "skewed", "normal")
  if (!is.character(shape) || anyNA(shape))
    vorn_stop('variables$shape must be "normal" or "skewed".', call)
  normal_but_shaped <- shape == "normal" & (out$skewness != 0 | out$kurtosis != 0)
  if (any(normal_but_shaped))
    vorn_stop(sprintf('Variable %d is normal but has a skewness or kurtosis; give shape "skewed".',
                      which(normal_but_shaped)[1]), call)
  out$shape <- shape
  out
}

# The correlations as the core takes them: NULL for all 0, else the rows of the full
# matrix, or of its lower triangle when everything above the diagonal is NA.
correlation_rows <- function(correlations, n, call) {
  if (is.null(correlations)) return(NULL)
  if (!is.matrix(correlations) || !is.numeric(correlations))
    vorn_stop("correlations must be a numeric matrix (or NULL for none).", call)
  if (nrow(correlations) != ncol(correlations) || nrow(correlations) != n)
    vorn_stop(sprintf("correlations must be the %d x %d matrix of the %d variables; it is %d x %d.",
                      n, n, n, nrow(correlations), ncol(correlations)), call)
  upper <- correlations[upper.tri(correlations)]
  lower_only <- length(upper) > 0 && all(is.na(upper))
  if (anyNA(correlations[!upper.tri(correlations)]) || (!lower_only && anyNA(upper)))
    vorn_stop("correlations has NA below or on the diagonal, or in part of the upper triangle.", call)
  lapply(seq_len(n), function(i) {
    row <- as.double(correlations[i, ])
    if (lower_only) row[seq_len(i)] else row
  })
}

# The cells as the core takes them: the factor columns are every column but n and the
# variables' mean columns; a mean column left out, or NA, is the variable's mean, as
# an empty cell of the cell editor is.
cell_columns <- function(cells, variables, call) {
  if (!is.data.frame(cells) || is.null(cells$n))
    vorn_stop("cells must be a data frame with a column n and one column per factor.", call)
  if (nrow(cells) == 0)
    vorn_stop("cells must be a data frame with one row per cell; it has no rows.", call)
  factors <- setdiff(names(cells), c("n", variables$name))
  if (length(factors) < 1 || length(factors) > 3)
    vorn_stop(sprintf(paste("cells must have one column per factor, 1 to 3, beside n and the variables'",
                            "mean columns; it has %d other columns."), length(factors)), call)
  clash <- intersect(factors, c("replication", "seed"))
  if (length(clash))
    vorn_stop(sprintf("A factor cannot be named %s: the generated data have a column of that name.", clash[1]),
              call)
  levels <- vapply(factors, function(f) {
    values <- cells[[f]]
    if (is.factor(values)) values <- as.integer(values)
    if (!is.numeric(values) || anyNA(values) || any(values != round(values)) ||
        any(abs(values) > .Machine$integer.max))
      vorn_stop(sprintf("cells$%s must hold whole level numbers from 1.", f), call)
    as.integer(values)
  }, integer(nrow(cells)))
  levels <- matrix(levels, nrow = nrow(cells), dimnames = list(NULL, factors))
  if (!is.numeric(cells$n) || anyNA(cells$n))
    vorn_stop("cells$n must be numbers of cases, without NA.", call)
  means <- vapply(seq_along(variables$name), function(v) {
    values <- cells[[variables$name[v]]]
    if (is.null(values)) return(rep(variables$mean[v], nrow(cells)))
    if (!is.numeric(values))
      vorn_stop(sprintf("cells$%s must be the cells' means of %s.", variables$name[v], variables$name[v]), call)
    ifelse(is.na(values), variables$mean[v], as.double(values))
  }, double(nrow(cells)))
  list(factors = factors,
       levels = apply(levels, 2, max),
       cell_levels = levels,
       cell_n = as.double(cells$n),
       cell_means = matrix(means, nrow = nrow(cells)))
}

# The within factors as the core takes them: a named list in order, each a character
# vector of its levels' labels (NA or "" for none) or its number of levels.
within_parts <- function(within, call) {
  if (is.null(within)) return(NULL)
  if (!is.list(within) || is.data.frame(within) || length(within) == 0)
    vorn_stop(paste("within must be NULL or a named list of within factors, each its levels' labels",
                    "or its number of levels."), call)
  names <- if (is.null(names(within))) rep("", length(within)) else names(within)
  labels <- lapply(seq_along(within), function(w) {
    levels <- within[[w]]
    if (is.character(levels)) return(ifelse(is.na(levels), "", levels))
    if (is_whole_number(levels) && abs(levels) <= .Machine$integer.max) return(character(0))
    vorn_stop(sprintf("within[[%d]] must be its levels' labels or its number of levels.", w), call)
  })
  counts <- vapply(seq_along(within), function(w) {
    if (is.character(within[[w]])) length(within[[w]]) else as.integer(within[[w]])
  }, integer(1))
  list(within_names = ifelse(is.na(names), "", names), within_levels = counts, within_labels = labels)
}

# The within factors of the core's description as vorn_design takes them: each named
# ("within1", ... where it has no name), its labels when any level has one ("" where
# a level has none), else its number of levels. NULL when there are none.
within_of <- function(d) {
  if (length(d$within_names) == 0) return(NULL)
  within <- lapply(seq_along(d$within_names), function(w) {
    labels <- d$within_labels[[w]]
    if (length(labels) && any(nzchar(labels))) labels else as.integer(d$within_levels[w])
  })
  names(within) <- ifelse(nzchar(d$within_names), d$within_names, sprintf("within%d", seq_along(within)))
  within
}

vorn_design <- function(variables, correlations = NULL, cells, title = "", seed = NULL,
                        allow_inexact = FALSE, within = NULL, correlations_as_written = FALSE, exact = FALSE) {
  call <- match.call()
  if (!is.character(title) || length(title) != 1 || is.na(title))
    vorn_stop("title must be one character string.", call)
  if (!is.null(seed) && (!is_whole_number(seed) || abs(seed) > .Machine$integer.max))
    vorn_stop("seed must be NULL or one whole number within the 32-bit range.", call)
  if (!is.logical(allow_inexact) || length(allow_inexact) != 1 || is.na(allow_inexact))
    vorn_stop("allow_inexact must be TRUE or FALSE.", call)
  if (!is.logical(exact) || length(exact) != 1 || is.na(exact))
    vorn_stop("exact must be TRUE or FALSE.", call)
  if (!is.logical(correlations_as_written) || length(correlations_as_written) != 1 || is.na(correlations_as_written))
    vorn_stop("correlations_as_written must be TRUE or FALSE.", call)
  vars <- variable_columns(variables, call)
  cell_parts <- cell_columns(cells, vars, call)
  input <- c(list(title = title, levels = cell_parts$levels, factor_names = cell_parts$factors), vars,
            list(correlations = correlation_rows(correlations, length(vars$name), call),
                 cell_levels = cell_parts$cell_levels, cell_n = cell_parts$cell_n,
                 cell_means = cell_parts$cell_means,
                 seed = if (is.null(seed)) NULL else as.integer(seed),
                 allow_inexact = allow_inexact, correlations_as_written = correlations_as_written, exact = exact),
            within_parts(within, call))
  built <- vorn_core(.Call(C_vorn_build, input), call)
  if (nzchar(built$warning)) warning(built$warning, call. = FALSE)
  new_design(built, cell_parts$factors)
}

# The R object: the design as the core accepted it (its defaults filled in), and an
# environment holding the core's object, which a saved and loaded design rebuilds.
new_design <- function(built, factors) {
  d <- built$description
  names <- d$name
  variables <- data.frame(name = names, mean = d$mean, sd = d$sd, reliability = d$reliability,
                          decimals = as.integer(d$decimals), min = d$min, max = d$max, shape = d$shape,
                          skewness = d$skewness, kurtosis = d$kurtosis, stringsAsFactors = FALSE)
  correlations <- d$correlations
  dimnames(correlations) <- list(names, names)
  cells <- as.data.frame(d$cell_levels)
  names(cells) <- factors
  cells$n <- d$cell_n
  means <- as.data.frame(d$cell_means)
  names(means) <- names
  cells <- cbind(cells, means)
  design <- list(title = d$title, levels = stats::setNames(as.integer(d$levels), factors),
                 variables = variables, correlations = correlations, cells = cells,
                 seed = d$seed, allow_inexact = d$allow_inexact, within = within_of(d),
                 correlations_as_written = d$correlations_as_written, exact = d$exact,
                 warning = if (nzchar(built$warning)) built$warning else NULL)
  core <- new.env(parent = emptyenv())
  core$pointer <- built$pointer
  core$built_from <- design
  design$core <- core
  structure(design, class = "vorn_design")
}

# The core's object of a design. A design whose parts were changed in R, or that was
# saved and loaded again (which empties an external pointer), is rebuilt through the
# core's checks first.
design_pointer <- function(design, call) {
  if (!inherits(design, "vorn_design"))
    vorn_stop("design must be a vorn_design (from vorn_design() or vorn_read_setup()).", call)
  core <- design$core
  plain <- unclass(design)
  plain$core <- NULL
  if (!is.environment(core) || !identical(plain, core$built_from) ||
      !vorn_core(.Call(C_vorn_is_live, core$pointer), call)) {
    rebuilt <- vorn_core(suppressWarnings(vorn_design(design$variables, design$correlations, design$cells,
                                                      design$title, design$seed, design$allow_inexact,
                                                      design$within, isTRUE(design$correlations_as_written),
                                                      isTRUE(design$exact))),
                       call)
    if (!is.environment(core)) return(rebuilt$core$pointer)
    core$pointer <- rebuilt$core$pointer
    core$built_from <- plain
  }
  core$pointer
}
