# Setup files: what vorn_write_setup writes opens with vorn-batch and in R again.

design_1x2 <- function(title = "Two groups") {
  vorn_design(data.frame(name = c("x", "y"), mean = c(5, 7.25), sd = c(1, 2), min = c(NA, 0)),
              matrix(c(1, -0.25, -0.25, 1), 2), data.frame(f = 1:2, n = c(3, 4), x = c(5, 6)),
              title = title, seed = 17)
}

test_that("the saved file is the windows' save form, line for line", {
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design_1x2(), path)
  bytes <- readBin(path, "raw", file.size(path))
  text <- rawToChar(bytes)
  expect_match(text, "\r\n$")
  lines <- strsplit(text, "\r\n", fixed = TRUE)[[1]]
  # 1 factor of 2 levels, 2 variables: 44 lines, then the names' block.
  expect_length(lines, 48)
  expect_equal(lines[1:3], c("VORN Input File", "===================Title for Output", "Two groups"))
  expect_equal(lines[8:15], c("====================VAR 1", "5", "1", "1", "2", "", "", "====================VAR 2"))
  expect_equal(lines[22:24], c("====================CORRELATIONS", "  1.0000 -0.2500", " -0.2500  1.0000"))
  expect_equal(lines[31:34], c("===================Total Rows", "3", "===================Total Columns", "4"))
  expect_equal(lines[35:38], c("====================CELL 1", "3", "5", "7.25"))
  expect_equal(lines[43:44], c("===================Seed", "17"))
  expect_equal(lines[45:48], c("[VORN extensions 1]", "factor 1 name = f", "variable 1 name = x",
                               "variable 2 name = y"))
})

test_that("names save, read back and name the data file's columns", {
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design_1x2(), path)
  again <- vorn_read_setup(path)
  expect_equal(names(again$levels), "f")
  expect_equal(again$variables$name, c("x", "y"))
  dir <- run_batch(path, "-o", "data.TXT")
  expect_equal(readLines(file.path(dir, "data.TXT"), n = 1), "f,x,y")
  expect_equal(names(vorn_generate(again, 1)), c("f", "x", "y"))
  # Names the file cannot hold are refused with the field and the rule.
  expect_error(vorn_design(data.frame(name = "a,b"), NULL, data.frame(g = 1, n = 2)),
               "Variable 1 name \"a,b\" must not hold a comma.", fixed = TRUE, class = "vorn_error")
})

test_that("a design made in R and saved gives vorn-batch the same data and files", {
  design <- design_1x2()
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design, path)
  dir <- run_batch(path, "-o", "data.TXT")
  expect_same_values(vorn_generate(design), file.path(dir, "data.TXT"))
  # The run's setup file is the saved one in its run form: the trailer after the seed,
  # then the same block of names.
  saved <- readLines(path)
  run <- readLines(file.path(dir, "data_SETUP.TXT"))
  block <- seq(which(saved == "[VORN extensions 1]"), length(saved))
  expect_equal(run[-2][seq_len(min(block) - 2)], saved[-2][seq_len(min(block) - 2)])
  expect_equal(tail(run, length(block)), saved[block])
  expect_equal(run[2], "===================Title for Setupput")

  again <- vorn_read_setup(path)
  expect_equal(again$variables[, -1], design$variables[, -1])
  expect_equal(unname(again$correlations), unname(design$correlations))
  expect_equal(again$seed, 17L)
  copy <- tempfile(fileext = ".TXT")
  vorn_write_setup(again, copy)
  expect_identical(readBin(copy, "raw", 1e5), readBin(path, "raw", 1e5))
})

test_that("correlations finer than the file's 4 decimals are saved rounded, with a warning", {
  design <- vorn_design(data.frame(mean = c(0, 0)), matrix(c(1, 0.07776, 0.07776, 1), 2),
                        data.frame(g = 1, n = 5))
  path <- tempfile(fileext = ".TXT")
  expect_warning(vorn_write_setup(design, path), "score2 with score1: 0.07776 as 0.0778", fixed = TRUE)
  expect_equal(vorn_read_setup(path)$correlations[2, 1], 0.0778)
})

test_that("a title too long for the file to read back is refused before writing", {
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design_1x2(), path)
  over <- 64 * 1024 * 1024 + 1
  long <- design_1x2(strrep("t", over - (file.size(path) - nchar("Two groups"))))
  unlink(path)
  expect_error(vorn_write_setup(long, path),
               sprintf("The title is too long: the setup file would hold %.0f bytes", over), fixed = TRUE,
               class = "vorn_error")
  expect_false(file.exists(path))
})

test_that("files that are no setup file or hold refused values are errors", {
  path <- tempfile(fileext = ".TXT")
  writeLines("Not a VORN file", path)
  expect_error(vorn_read_setup(path), class = "vorn_error")
  expect_error(vorn_read_setup(tempfile()), class = "vorn_error")

  lines <- readLines(source_file("examples", "two_by_three.TXT"))
  lines[match("====================VAR 2", lines) + 2] <- "-0.8"
  writeLines(lines, path)
  expect_error(vorn_read_setup(path), "At least one of the Standard deviations is not valid", fixed = TRUE,
               class = "vorn_error")

  out <- file.path(tempfile(), "no-such-folder", "x.TXT")
  expect_error(vorn_write_setup(design_1x2(), out), class = "vorn_error")
  expect_false(file.exists(out))
})

test_that("within factors save, read back and leave the data as they were", {
  mixed <- function(within) {
    vorn_design(data.frame(name = c("pre", "post"), mean = c(5, 6)), matrix(c(1, 0.5, 0.5, 1), 2),
                data.frame(group = 1:2, n = c(3, 4)), seed = 17, within = within)
  }
  design <- mixed(list(time = c("before", NA)))
  expect_equal(design$within, list(time = c("before", "")))
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design, path)
  lines <- readLines(path)
  expect_equal(lines[45:length(lines)],
               c("[VORN extensions 1]", "factor 1 name = group", "variable 1 name = pre", "variable 2 name = post",
                 "within factor 1 name = time", "within factor 1 levels = 2",
                 "within factor 1 level 1 label = before"))
  again <- vorn_read_setup(path)
  expect_equal(again$within, design$within)
  expect_equal(vorn_generate(again, 3), vorn_generate(mixed(NULL), 3))
  expect_equal(mixed(list(2))$within, list(within1 = 2L))
  expect_null(mixed(NULL)$within)
  # Refusals: the core's message, or the argument's shape.
  expect_error(mixed(list(time = 3)), "The within factor's 3 levels need 3 variables; the design has 2.",
               fixed = TRUE, class = "vorn_error")
  expect_error(mixed(list(group = 2)), "Within factor 1 name \"group\" must differ from the other factor names",
               fixed = TRUE, class = "vorn_error")
  expect_error(mixed("time"), "within must be NULL or a named list", fixed = TRUE, class = "vorn_error")
})

test_that("exact samples save, read back and give each cell the design's moments", {
  exact <- function(exact, n = c(6, 9)) {
    vorn_design(data.frame(mean = c(5, 6), sd = c(2, 1), reliability = c(1, 0.64), decimals = 6),
                matrix(c(1, 0.5, 0.5, 1), 2), data.frame(factor1 = 1:2, n = n, score1 = c(5, 8)), seed = 17,
                exact = exact)
  }
  design <- exact(TRUE)
  expect_true(design$exact)
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design, path)
  lines <- readLines(path)
  expect_equal(lines[45:length(lines)], c("[VORN extensions 1]", "exact samples = yes"))
  again <- vorn_read_setup(path)
  expect_true(again$exact)
  data <- vorn_generate(again, 3)
  expect_equal(data, vorn_generate(design, 3))
  for (g in 1:2) {
    cell <- data[data$factor1 == g, c("score1", "score2")]
    expect_equal(colMeans(cell), c(score1 = c(5, 8)[g], score2 = 6), tolerance = 1e-6)
    expect_equal(apply(cell, 2, sd), c(score1 = 2, score2 = 1 / 0.8), tolerance = 1e-6)
    expect_equal(cor(cell)[1, 2], 0.5 * 0.8, tolerance = 1e-6)
  }
  expect_false(isTRUE(all.equal(vorn_generate(exact(FALSE), 3), data)))
  expect_error(exact(TRUE, c(6, 2)),
               paste("an exact sample of 2 variables needs at least 3 cases in each cell, and cell 2 (level 2)",
                     "has 2."), fixed = TRUE, class = "vorn_error")
  expect_error(exact(NA), "exact must be TRUE or FALSE.", fixed = TRUE, class = "vorn_error")
})

test_that("score shapes save, read back and generate as vorn-batch does", {
  shaped <- function(...) {
    vorn_design(data.frame(name = c("x", "y"), mean = c(5, 6), reliability = c(0.8, 1), ...),
                matrix(c(1, 0.5, 0.5, 1), 2), data.frame(group = 1:2, n = c(30, 40)), seed = 17,
                correlations_as_written = TRUE)
  }
  design <- shaped(skewness = c(1, 0), kurtosis = c(2.5, 0))
  expect_equal(design$variables$shape, c("skewed", "normal"))
  expect_true(design$correlations_as_written)
  path <- tempfile(fileext = ".TXT")
  vorn_write_setup(design, path)
  lines <- readLines(path)
  expect_equal(lines[(length(lines) - 2):length(lines)],
               c("variable 1 skewness = 1", "variable 1 kurtosis = 2.5", "correlations = as written"))
  again <- vorn_read_setup(path)
  expect_equal(again$variables, design$variables)
  expect_true(again$correlations_as_written)
  expect_same_values(vorn_generate(again, 9), file.path(run_batch(path, "-s", 9, "-o", "data.TXT"), "data.TXT"))
  expect_false(isTRUE(all.equal(vorn_generate(again, 9)$x,
                                vorn_generate(shaped(), 9)$x)))
  # Refusals: the core's message, or the argument's shape.
  expect_error(shaped(skewness = c(2, 0), kurtosis = c(7, 0)),
               "The shape of x: excess kurtosis 7 is out of reach at skewness 2 and reliability 0.8: it can be from 8.017 to 27.648.",
               fixed = TRUE, class = "vorn_error")
  expect_error(shaped(shape = c("lumpy", "normal")), 'The shape of variable 1 must be "normal" or "skewed", not "lumpy".',
               fixed = TRUE, class = "vorn_error")
  expect_error(shaped(shape = c("normal", "normal"), skewness = c(1, 0)), "Variable 1 is normal but has a skewness",
               fixed = TRUE, class = "vorn_error")
})
