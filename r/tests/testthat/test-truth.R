# vorn_truth states the population model; print and summary show the design.

test_that("the population model matches closed forms of censoring, rounding and reliability", {
  # Variable 1 censored at 0 in a cell whose mean is 0 and written with 2 decimals:
  # half the scores sit at the limit, and those below 0.005 are written 0 as well.
  # The written mean and SD by exact sums over the written values g with their masses.
  design <- vorn_design(data.frame(mean = c(1, 0), min = c(0, NA), reliability = c(1, 0.64)),
                        matrix(c(1, 0.5, 0.5, 1), 2), data.frame(g = 1, n = 100, score1 = 0, score2 = 3))
  truth <- vorn_truth(design)
  get <- function(statistic, variable = "score1") truth[truth$statistic == statistic & truth$variable %in% variable, ]
  g <- (0:1500) / 100
  p <- pnorm(g + 0.005) - pnorm(pmax(g - 0.005, 0))
  p[1] <- p[1] + 0.5
  m <- sum(p * g)
  expect_equal(get("share_at_min")$expected, pnorm(0.005), tolerance = 1e-12)
  expect_equal(get("mean")$expected, m, tolerance = 1e-10)
  expect_equal(get("sd")$expected, sqrt(sum(p * (g - m)^2)), tolerance = 1e-10)
  # Before rounding: E max(X, 0) = 1 / sqrt(2 pi) for X ~ N(0, 1); rounding moves it.
  expect_gt(abs(get("mean")$expected - 1 / sqrt(2 * pi)), 1e-6)
  expect_equal(get("mean", "score2")$requested, 3)
  # Reliability 0.64: observed SD 1 / 0.8; no limits, so expected = requested but for
  # the rounding to 2 decimals, which adds 0.01^2 / 12 to the variance (Sheppard).
  expect_equal(get("sd", "score2")$requested, 1.25)
  expect_equal(get("sd", "score2")$expected, sqrt(1.25^2 + 0.01^2 / 12), tolerance = 1e-12)
  # Over data sets of 100: c4(100) times the expected SD for the uncensored score2.
  c4 <- sqrt(2 / 99) * exp(lgamma(50) - lgamma(49.5))
  expect_equal(get("sd_sample_mean", "score2")$expected, c4 * get("sd", "score2")$expected, tolerance = 1e-10)
  expect_true(is.na(get("sd_sample_mean")$expected))
  expect_equal(nrow(get("share_at_min", "score2")), 0)
  r <- truth[truth$statistic == "r", ]
  expect_equal(r$variable2, "score2")
  expect_equal(r$requested, 0.5 * 0.8)
  expect_equal(get("n", NA)$expected, 100)
  expect_equal(names(truth), c("statistic", "cell", "g", "variable", "variable2", "requested", "expected"))
})

test_that("print and summary show the design and its expected figures", {
  design <- vorn_read_setup(source_file("examples", "two_by_three.TXT"))
  shown <- capture.output(print(design))
  expect_match(shown[1], "two_by_three|2 x 3 design", fixed = FALSE)
  expect_match(shown[2], "2 factors (2 x 3, 6 cells), 3 variables, 120 cases", fixed = TRUE)
  expect_true(any(grepl("^Correlations:", shown)))

  s <- summary(design)
  expect_s3_class(s, "summary.vorn_design")
  expect_equal(rownames(s$expected), c("score1", "score2", "score3"))
  # score3 has no limits: the pooled expected mean is the cells' means weighted by n.
  expect_equal(s$expected["score3", "mean"], weighted.mean(design$cells$score3, design$cells$n))
  expect_true(isSymmetric(s$expected_correlations))
  expect_output(print(s), "Expected in the population")
})
