# Designs are checked with the editors' rules and refused with their messages.

two_variables <- function(...) {
  variables <- data.frame(name = c("anxiety", "score"), mean = c(10, 50), sd = c(2, 10), reliability = c(0.8, 0.9),
                          decimals = c(1, 0), min = c(NA, 0), max = c(NA, 100))
  changes <- list(...)
  for (k in names(changes)) variables[[k]] <- changes[[k]]
  variables
}
two_cells <- data.frame(group = 1:2, n = c(10, 12), anxiety = c(9, 11), score = c(48, 52))

test_that("a design keeps its values, names and the editors' defaults", {
  design <- vorn_design(data.frame(mean = c(1.5, -2)), cells = data.frame(group = 1, n = 4, score1 = 7),
                        title = "defaults")
  expect_equal(design$variables$name, c("score1", "score2"))
  expect_equal(design$variables$sd, c(1, 1))
  expect_equal(design$variables$reliability, c(1, 1))
  expect_equal(design$variables$decimals, c(2L, 2L))
  expect_true(all(is.na(c(design$variables$min, design$variables$max))))
  expect_equal(design$correlations, diag(2), ignore_attr = TRUE)
  # A mean column left out is the variable's mean, as an empty cell of the editor.
  expect_equal(unlist(design$cells[1, c("score1", "score2")]), c(score1 = 7, score2 = -2))

  lower <- matrix(c(1, 0.3, NA, 1), 2)
  design <- vorn_design(two_variables(), lower, two_cells, title = "lower triangle")
  expect_equal(design$correlations, matrix(c(1, 0.3, 0.3, 1), 2), ignore_attr = TRUE)
  expect_equal(names(vorn_generate(design, 3)), c("group", "anxiety", "score"))
  expect_equal(design$levels, c(group = 2L))
})

test_that("bad designs give the editors' messages and make nothing", {
  corr <- diag(2)
  cases <- list(
    list(vars = two_variables(sd = c(2, -1)), msg = "At least one of the Standard deviations is not valid"),
    list(vars = two_variables(reliability = c(0.00009, 1)), msg = "At least one of the Reliability values is not valid"),
    list(vars = two_variables(decimals = c(-1, 0)), msg = "At least one of the # Decimal values is not valid"),
    list(vars = two_variables(min = c(NA, 50)), msg = "At least one of the Min Score values is not valid"),
    list(vars = two_variables(max = c(10, 100)), msg = "At least one of the Max Score values is not valid"),
    # Only the last failed check is shown: rows in order, checks in order within a row.
    list(vars = two_variables(reliability = c(2, 1), sd = c(2, -1)),
         msg = "At least one of the Standard deviations is not valid"),
    list(corr = matrix(c(1, 1.01, 1.01, 1), 2), msg = "At least one correlation is not valid"),
    list(cells = transform(two_cells, n = c(1500, 1501)),
         msg = "TOTAL SAMPLE SIZE (3001) is too large.  Reduce some of the cell sizes"),
    list(cells = data.frame(group = 1:9, n = 1),
         msg = paste("You must enter an appropriate integer value for the NUMBER OF LEVELS; that is,",
                     "the number of LEVELS for Factor 1 must be 1-8.")),
    list(cells = expand.grid(a = 1, b = 1:5, n = 1),
         msg = paste("You must enter an appropriate integer value for the NUMBER OF LEVELS; that is,",
                     "the number of LEVELS for Factor 2 must be 1-4.")),
    list(vars = data.frame(mean = rep(0, 37)), corr = NULL, cells = data.frame(g = 1, n = 1),
         msg = paste("You must enter an appropriate integer value for the NUMBER OF VARIABLES; that is,",
                     "the number of VARIABLES must be 1-36.")),
    list(cells = data.frame(a = 1, b = 1, c = 1, d = 1, n = 1),
         msg = "cells must have one column per factor, 1 to 3"),
    list(cells = expand.grid(a = 1:2, b = 1:2, n = 5)[-2, ], msg = "The cell (2, 1) is missing"),
    list(corr = diag(3), msg = "correlations must be the 2 x 2 matrix"),
    list(vars = two_variables(name = c("anxiety", "anxiety")), cells = two_cells[c("group", "n", "anxiety")],
         msg = "The variable name \"anxiety\" is used twice"),
    list(vars = two_variables(name = c("n", "score")), msg = "A variable cannot be named n")
  )
  for (case in cases) {
    vars <- if (is.null(case$vars)) two_variables() else case$vars
    cells <- if (is.null(case$cells)) two_cells else case$cells
    correlations <- if ("corr" %in% names(case)) case$corr else corr
    design <- "untouched"
    expect_error(design <- vorn_design(vars, correlations, cells), case$msg, fixed = TRUE, class = "vorn_error",
                 info = case$msg)
    expect_identical(design, "untouched")
  }
})

test_that("a matrix the generator cannot reproduce is refused unless allowed", {
  vars <- data.frame(mean = c(0, 0, 0))
  corr <- matrix(c(1, 0.9, 0.9, 0.9, 1, -0.9, 0.9, -0.9, 1), 3)
  cells <- data.frame(g = 1, n = 20)
  expect_error(vorn_design(vars, corr, cells), "score2 with score3|Var02 with Var03", class = "vorn_error")
  expect_warning(design <- vorn_design(vars, corr, cells, allow_inexact = TRUE), "Var02 with Var03|score2")
  expect_match(design$warning, "Var02 with Var03|score2")
  expect_equal(nrow(vorn_generate(design, 1)), 20)
})
