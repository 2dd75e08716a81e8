# Every argument of a wrong type, length or value is refused with the package's own
# error naming it, before anything reaches the core.

one_variable <- data.frame(mean = 0)
one_cell <- data.frame(group = 1:2, n = 3)

test_that("vorn_design refuses wrong arguments by name", {
  cases <- list(
    list(args = list(cells = one_cell[0, ]), msg = "cells must be a data frame with one row per cell"),
    list(args = list(cells = list(group = 1, n = 3)), msg = "cells must be a data frame with a column n"),
    list(args = list(variables = list(mean = 0)), msg = "variables must be a data frame"),
    list(args = list(variables = data.frame(sd = "a")), msg = "variables$sd must be numbers"),
    list(args = list(correlations = "0.5"), msg = "correlations must be a numeric matrix"),
    list(args = list(title = 1), msg = "title must be one character string"),
    list(args = list(title = NA_character_), msg = "title must be one character string"),
    list(args = list(title = c("a", "b")), msg = "title must be one character string"),
    list(args = list(allow_inexact = NA), msg = "allow_inexact must be TRUE or FALSE"),
    list(args = list(allow_inexact = "yes"), msg = "allow_inexact must be TRUE or FALSE"),
    list(args = list(cells = data.frame(group = c(1, 2.5), n = 3)), msg = "cells$group must hold whole level numbers"),
    list(args = list(cells = data.frame(group = c(TRUE, FALSE), n = 3)),
         msg = "cells$group must hold whole level numbers"),
    list(args = list(cells = data.frame(group = c("1", "2"), n = 3)),
         msg = "cells$group must hold whole level numbers"),
    list(args = list(cells = data.frame(group = c(NA, 1), n = 3)), msg = "cells$group must hold whole level numbers"),
    list(args = list(cells = data.frame(group = c(0, 1), n = 3)), msg = "The cell (0) is not in the design"),
    list(args = list(cells = data.frame(group = c(1, 3e9), n = 3)), msg = "cells$group must hold whole level numbers"),
    list(args = list(cells = data.frame(group = 1:2, n = c("3", "3"))), msg = "cells$n must be numbers of cases"),
    list(args = list(cells = data.frame(group = 1:2, n = c(NA, 3))), msg = "cells$n must be numbers of cases"),
    list(args = list(cells = data.frame(group = 1:2, n = TRUE)), msg = "cells$n must be numbers of cases")
  )
  seeds <- list(TRUE, NA, NA_real_, c(1, 2), "1", 1.5, Inf, 2^31)
  cases <- c(cases, lapply(seeds, function(seed) list(args = list(seed = seed), msg = "seed must be NULL or one whole")))
  for (case in cases) {
    args <- list(variables = one_variable, cells = one_cell)
    args[names(case$args)] <- case$args
    expect_error(do.call(vorn_design, args), case$msg, fixed = TRUE, class = "vorn_error",
                 info = paste(deparse(case$args), collapse = ""))
  }
})

test_that("vorn_generate refuses seeds and counts that are no whole number", {
  design <- vorn_design(one_variable, cells = one_cell, seed = 1)
  bad <- list(TRUE, NA, NA_real_, c(1, 2), "1", 1.5, Inf, list(1))
  for (value in bad) {
    info <- paste(deparse(value), collapse = "")
    expect_error(vorn_generate(design, seed = value), "seed must be one whole number", fixed = TRUE,
                 class = "vorn_error", info = info)
    expect_error(vorn_generate(design, 1, replications = value), "replications must be one whole number",
                 fixed = TRUE, class = "vorn_error", info = info)
  }
  expect_error(vorn_generate(list(seed = 1), 1), "design must be a vorn_design", fixed = TRUE, class = "vorn_error")
})

test_that("paths must be one file name", {
  design <- vorn_design(one_variable, cells = one_cell)
  for (path in list(1, NA_character_, NA, c("a.TXT", "b.TXT"), character(0), NULL)) {
    info <- paste(deparse(path), collapse = "")
    expect_error(vorn_read_setup(path), "path must be one file name", fixed = TRUE, class = "vorn_error", info = info)
    expect_error(vorn_write_setup(design, path), "path must be one file name", fixed = TRUE, class = "vorn_error",
                 info = info)
  }
})

# An R object can replace a design's hidden core object with anything; the core's
# object is checked before use, so none of them is taken for a design.
test_that("a foreign object in a design's core is an error, not a crash", {
  foreign <- list(getNativeSymbolInfo("vorn_build", "vorn")$address, 42, "pointer", NULL)
  uses <- list(function(d) vorn_generate(d, 1), vorn_truth, function(d) vorn_write_setup(d, tempfile()))
  for (k in seq_along(foreign)) {
    for (use in uses) {
      design <- vorn_design(one_variable, cells = one_cell)
      design$core$pointer <- foreign[[k]]
      expect_error(use(design), "design$core$pointer is not a design's core object", fixed = TRUE,
                   class = "vorn_error", info = k)
    }
  }
})
