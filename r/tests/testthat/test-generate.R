# vorn_generate gives the numbers of the data file vorn-batch writes for the same
# design and seed.

test_that("the examples give the data files' values", {
  for (example in c("univariate", "regression", "two_by_three")) {
    setup <- source_file("examples", paste0(example, ".TXT"))
    design <- vorn_read_setup(setup)
    dir <- run_batch(setup, "-s", 4711, "-o", "data.TXT")
    expect_same_values(vorn_generate(design, seed = 4711), file.path(dir, "data.TXT"))
  }
})

test_that("many decimals and large values read back as the file's values", {
  # 12 decimals on values near a million: 19 significant digits, beyond a double's.
  for (name in c("g09_3000_cases", "g10_large_values", "g12_many_decimals")) {
    setup <- source_file("tests", "program", "golden", "designs", paste0(name, ".TXT"))
    design <- vorn_read_setup(setup)
    dir <- run_batch(setup, "-o", "data.TXT")
    expect_same_values(vorn_generate(design), file.path(dir, "data.TXT"))
  }
})

test_that("the full-capacity design made in R gives vorn-batch's data file", {
  design <- full_design()
  setup <- tempfile(fileext = ".TXT")
  vorn_write_setup(design, setup)
  dir <- run_batch(setup, "-o", "data.TXT")
  data <- vorn_generate(design)
  expect_equal(dim(data), c(3000L, 39L))
  expect_same_values(data, file.path(dir, "data.TXT"))
})

test_that("replications are vorn-batch's combined study, seeds counting up", {
  setup <- source_file("examples", "two_by_three.TXT")
  dir <- run_batch(setup, "-s", 5, "-n", 3, "--data-only", "--combined", "all.csv", "-o", "study.TXT")
  design <- vorn_read_setup(setup)
  data <- vorn_generate(design, seed = 5, replications = 3)
  expect_equal(names(data)[1:2], c("replication", "seed"))
  expect_equal(unique(data$seed), 5:7)
  expect_same_values(data, file.path(dir, "all.csv"))
})

test_that("seeds and counts are checked as vorn-batch checks them", {
  design <- vorn_design(data.frame(mean = 0), cells = data.frame(factor1 = 1, n = 3), seed = 9)
  expect_equal(vorn_generate(design), vorn_generate(design, seed = 9))
  expect_false(identical(vorn_generate(design, 1), vorn_generate(design, 2)))
  for (bad in list(list(0, 1), list(-3, 1), list(2147483648, 1), list(2147483647, 2), list(1, 0), list(1.5, 1)))
    expect_error(vorn_generate(design, bad[[1]], bad[[2]]), class = "vorn_error")
  no_seed <- vorn_design(data.frame(mean = 0), cells = data.frame(factor1 = 1, n = 3))
  expect_error(vorn_generate(no_seed), "seed", class = "vorn_error")
})

test_that("a design saved with saveRDS or changed in R generates as rebuilt", {
  design <- vorn_read_setup(source_file("examples", "two_by_three.TXT"))
  file <- tempfile(fileext = ".rds")
  saveRDS(design, file)
  expect_identical(vorn_generate(readRDS(file), 31), vorn_generate(design, 31))

  changed <- design
  changed$variables$decimals[1] <- 0L
  expect_true(all(vorn_generate(changed, 31)$score1 %% 1 == 0))
  expect_false(all(vorn_generate(design, 31)$score1 %% 1 == 0))
  changed$variables$sd[2] <- -1
  expect_error(vorn_generate(changed, 31), "At least one of the Standard deviations is not valid",
               fixed = TRUE, class = "vorn_error")
})

test_that("every number of jobs gives the same data sets", {
  design <- vorn_read_setup(source_file("bench", "full_capacity.TXT"))
  one <- vorn_generate(design, seed = 31, replications = 6, jobs = 1)
  expect_equal(unique(one$seed), 31:36)
  expect_identical(vorn_generate(design, seed = 31, replications = 6, jobs = 4), one)
  expect_identical(vorn_generate(design, seed = 31, replications = 6), one)
  for (bad in list(0, 257, 2.5, "2", NA))
    expect_error(vorn_generate(design, 1, 2, jobs = bad), "jobs must be one whole number from 1 to 256",
                 fixed = TRUE, class = "vorn_error")
})

test_that("a result larger than memory is refused up front", {
  design <- vorn_read_setup(source_file("examples", "two_by_three.TXT"))
  # 120 cases x 10^9 data sets x 7 columns: terabytes on any machine.
  expect_error(vorn_generate(design, 1, 1e9),
               paste("^The data sets cannot be held: 120000000000 rows x 7 columns x 8 bytes is 6720000000000",
                     "bytes, more than the [0-9]+ bytes of memory available\\.$"), class = "vorn_error")
})

test_that("SIGINT stops a long call soon, as an interrupt condition", {
  skip_on_os("windows")
  setup <- source_file("bench", "full_capacity.TXT")
  # 1500 data sets of 17 ms each: 6 s on 4 processors, far longer on one.
  for (jobs in c(1, 4)) {
    out <- tempfile()
    script <- tempfile(fileext = ".R")
    writeLines(c(
      sprintf("library(vorn, lib.loc = %s)", deparse(dirname(find.package("vorn")))),
      sprintf("design <- vorn_read_setup(%s)", deparse(setup)),
      "threads <- function() length(list.files('/proc/self/task'))",
      "before <- threads()",
      sprintf("cat('started\\n', file = %s)", deparse(out)),
      sprintf("r <- tryCatch({ vorn_generate(design, 1, 1500, jobs = %d); 'finished' },", jobs),
      "              interrupt = function(e) 'interrupted')",
      sprintf("cat(r, before == threads(), '\\n', file = %s, append = TRUE)", deparse(out))), script)
    pid <- as.integer(system(sprintf("%s --vanilla %s > /dev/null 2>&1 & echo $!",
                                     shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script)), intern = TRUE))
    wait_for <- function(lines, seconds) {
      deadline <- Sys.time() + seconds
      while (Sys.time() < deadline) {
        if (file.exists(out) && length(readLines(out, warn = FALSE)) >= lines) return(TRUE)
        Sys.sleep(0.02)
      }
      FALSE
    }
    expect_true(wait_for(1, 60))
    Sys.sleep(0.3)
    tools::pskill(pid, tools::SIGINT)
    sent <- Sys.time()
    ended <- wait_for(2, 30)
    if (!ended) tools::pskill(pid, tools::SIGKILL)
    expect_true(ended)
    expect_lt(as.double(Sys.time() - sent, units = "secs"), 2)
    expect_equal(readLines(out)[2], "interrupted TRUE ")
  }
})

test_that("the long form is the wide one reshaped, as vorn-batch --format long writes it", {
  setup <- source_file("examples", "two_by_three.TXT")
  design <- vorn_read_setup(setup)
  variables <- design$variables$name
  factors <- names(design$levels)
  wide <- vorn_generate(design, seed = 5, replications = 2)
  long <- vorn_generate(design, seed = 5, replications = 2, format = "long")
  expect_identical(names(long), c("replication", "seed", "case", factors, "variable", "score"))
  rows <- rep(seq_len(nrow(wide)), each = length(variables))
  for (column in c("replication", "seed", factors))
    expect_identical(long[[column]], wide[[column]][rows])
  expect_identical(long$case, rep(ave(seq_len(nrow(wide)), wide$replication, FUN = seq_along), each = 3))
  expect_identical(long$variable, factor(rep(variables, nrow(wide)), levels = variables))
  expect_identical(long$score, as.vector(t(as.matrix(wide[variables]))))

  dir <- run_batch(setup, "-s", 5, "--format", "long", "-o", "data.TXT")
  one <- vorn_generate(design, seed = 5, format = "long")
  written <- read.csv(file.path(dir, "data.TXT"), colClasses = "character")
  expect_identical(names(written), names(one))
  expect_identical(written$variable, as.character(one$variable))
  for (column in c("case", factors))
    expect_identical(written[[column]], as.character(one[[column]]))
  expect_identical(text_values(written$score)$value, one$score)
  expect_error(vorn_generate(design, seed = 5, format = "tall"), 'format must be "wide" or "long"')
})
