# vorn_tests against base R's own type III tables and lm; vorn_truth's effects against
# the same tables of the population cell means.

# Eight decimals keep the rounding's share of the variances (10^-16 / 12) out of the
# population figures, which the tests below take from the typed SDs alone.
unequal_design <- function() {
  vorn_design(data.frame(name = c("y", "x1", "x2"), mean = c(10, 50, 0), sd = c(2, 10, 1), decimals = 8),
              matrix(c(1, .4, .3, .4, 1, .2, .3, .2, 1), 3),
              data.frame(A = rep(1:2, each = 3), B = rep(1:3, 2), n = c(6, 9, 4, 8, 5, 7),
                         y = c(10, 11, 12, 10.5, 13, 11), x1 = 50, x2 = 0))
}

type3 <- function(y, A, B) {
  fit <- lm(y ~ A * B, contrasts = list(A = contr.sum, B = contr.sum))
  drop1(fit, . ~ ., test = "F")
}

test_that("the observed ANOVA is R's drop1 with sum-to-zero contrasts", {
  design <- unequal_design()
  data <- vorn_generate(design, seed = 11)
  tests <- vorn_tests(design, data)
  expect_equal(names(tests), c("variable", "effect", "reason", "ss", "df", "ms", "F", "p", "partial_eta_sq"))
  for (v in c("y", "x1", "x2")) {
    a <- type3(data[[v]], factor(data$A), factor(data$B))
    mine <- tests[tests$variable == v & tests$effect != "Residual", ]
    # The effects take the factors' names, the cell table's columns, as drop1 names its rows.
    expect_equal(mine$effect, rownames(a)[-1])
    expect_equal(mine$ss, a[["Sum of Sq"]][-1], tolerance = 1e-9)
    expect_equal(mine$F, a[["F value"]][-1], tolerance = 1e-9)
    expect_equal(mine$p, a[["Pr(>F)"]][-1], tolerance = 1e-9)
    expect_equal(tests$ss[tests$variable == v & tests$effect == "Residual"], a$RSS[1], tolerance = 1e-9)
  }
})

test_that("the regression is lm's, within cells, for any criterion", {
  design <- unequal_design()
  data <- vorn_generate(design, seed = 12)
  cell <- interaction(data$A, data$B)
  for (criterion in list(NULL, "x1")) {
    r <- vorn_tests(design, data, "regression", criterion = criterion)
    y <- if (is.null(criterion)) "x2" else criterion
    x <- setdiff(c("y", "x1", "x2"), y)
    fit <- lm(reformulate(c("cell", x), y), data = cbind(data, cell = cell))
    expect_equal(unique(r$criterion), y)
    expect_equal(r$predictor, x)
    s <- summary(fit)$coefficients[x, ]
    expect_equal(r$b, unname(s[, "Estimate"]), tolerance = 1e-9)
    expect_equal(r$se, unname(s[, "Std. Error"]), tolerance = 1e-9)
    expect_equal(r$p, unname(s[, "Pr(>|t|)"]), tolerance = 1e-9)
    within <- 1 - deviance(fit) / deviance(lm(reformulate("cell", y), data = cbind(data, cell = cell)))
    expect_equal(r$r_squared[1], within, tolerance = 1e-9)
  }
  expect_error(vorn_tests(design, data, "regression", criterion = "z"), "criterion must name", class = "vorn_error")
})

test_that("replications are tested one by one", {
  design <- unequal_design()
  data <- vorn_generate(design, seed = 20, replications = 3)
  tests <- vorn_tests(design, data)
  expect_equal(unique(tests$replication), 1:3)
  second <- vorn_tests(design, vorn_generate(design, seed = 21))
  expect_equal(tests[tests$replication == 2, -1], second, ignore_attr = TRUE)
})

test_that("the population effects are the type III tables of the population means", {
  design <- unequal_design()
  effects <- vorn_truth(design, "effects")
  # Each cell's scores: its population mean plus deviations that sum to zero, so that
  # the effects' sums of squares are those of the means.
  cells <- design$cells
  scores <- unlist(mapply(function(m, k) m + c(-1, 1, rep(0, k - 2)), cells$y, cells$n))
  a <- type3(scores, factor(rep(cells$A, cells$n)), factor(rep(cells$B, cells$n)))
  y <- effects[effects$variable == "y", ]
  expect_equal(y$lambda, a[["Sum of Sq"]][-1] / 2^2, tolerance = 1e-10)
  df2 <- sum(cells$n) - 6
  expect_equal(y$df2, rep(df2, 3))
  expect_equal(y$power_05, pf(qf(.95, y$df1, df2), y$df1, df2, ncp = y$lambda, lower.tail = FALSE), tolerance = 1e-8)
  expect_false(any(effects$approximate))
  # x1 and x2 have the same mean in every cell: no effect, power at the level.
  expect_equal(effects$power_01[effects$variable == "x2"], rep(0.01, 3), tolerance = 1e-12)

  regression <- vorn_truth(design, "regression", criterion = 1)
  beta <- solve(matrix(c(1, .2, .2, 1), 2), c(.4, .3))
  expect_equal(regression$beta, beta, tolerance = 1e-12)
  expect_equal(regression$b, beta * 2 / c(10, 1), tolerance = 1e-12)
  expect_equal(regression$r_squared[1], sum(beta * c(.4, .3)), tolerance = 1e-12)
})

test_that("tests that cannot be made say why", {
  design <- vorn_design(data.frame(mean = c(0, 0)), NULL, data.frame(g = 1:2, n = c(5, 0)))
  effects <- vorn_truth(design, "effects")
  expect_equal(effects$reason, c("Cell 2 has no cases.", "Cell 2 has no cases."))
  expect_true(all(is.na(effects$lambda)))
  tests <- vorn_tests(design, vorn_generate(design, seed = 3))
  expect_equal(unique(tests$reason), "Cell 2 has no cases.")
})
