# Setup files: the files the windows open and save, and vorn-batch runs.

vorn_read_setup <- function(path, allow_inexact = FALSE) {
  call <- match.call()
  if (!is.character(path) || length(path) != 1 || is.na(path))
    vorn_stop("path must be one file name.", call)
  d <- vorn_core(.Call(C_vorn_read_setup, path.expand(path)), call)
  factors <- d$factor_names
  cells <- as.data.frame(d$cell_levels)
  names(cells) <- factors
  cells$n <- d$cell_n
  means <- as.data.frame(d$cell_means)
  names(means) <- d$name
  variables <- data.frame(name = d$name, mean = d$mean, sd = d$sd, reliability = d$reliability,
                          decimals = d$decimals, min = d$min, max = d$max, shape = d$shape, skewness = d$skewness,
                          kurtosis = d$kurtosis, stringsAsFactors = FALSE)
  vorn_core(vorn_design(variables, d$correlations, cbind(cells, means), d$title, d$seed, allow_inexact,
                        within_of(d), d$correlations_as_written, d$exact),
            call)
}

vorn_write_setup <- function(design, path) {
  call <- match.call()
  if (!is.character(path) || length(path) != 1 || is.na(path))
    vorn_stop("path must be one file name.", call)
  pointer <- design_pointer(design, call)
  vorn_core(.Call(C_vorn_write_setup, pointer, path.expand(path)), call)
  # The file holds each correlation to 4 decimals, as the windows save it: a design with
  # finer ones opens from it with the rounded ones, and so generates other data.
  r <- design$correlations
  lost <- which(r != round(r, 4) & lower.tri(r), arr.ind = TRUE)
  if (nrow(lost))
    warning(sprintf(paste("The setup file holds correlations to 4 decimals: %d of them are saved rounded",
                          "(%s with %s: %s as %.4f), and the design opened from it generates other data."),
                    nrow(lost), rownames(r)[lost[1, 1]], colnames(r)[lost[1, 2]],
                    format(r[lost[1, 1], lost[1, 2]], digits = 15), r[lost[1, 1], lost[1, 2]]),
            call. = FALSE)
  invisible(path)
}
