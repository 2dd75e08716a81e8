#pragma once

#include <string>
#include <vector>

#include "script/design_input.h"

namespace vorn {

// The answer key's tests as tables for the R and Python packages: the population
// effects and power and the population regression of a design, and the observed ANOVA
// and regression of generated data. Each table is a list of named columns of equal
// length, numbers or texts, so that each package turns it into its data frame without
// knowing the tests.

struct TableColumn {
    std::string name;
    bool text = false;
    std::vector<double> numbers;     // NaN where a figure does not exist
    std::vector<std::string> texts;  // "" where nothing is said
};

struct Table {
    std::vector<TableColumn> columns;
    [[nodiscard]] std::size_t Rows() const;
};

// `table` "effects": one row per variable and effect: variable, effect ("F1", "F1:F2"),
// df1, df2, lambda, f, partial_eta_sq, power_05, power_01, approximate (1 for a censored
// variable, else 0) and reason (why the effect cannot be tested; its figures are then
// NaN). No rows with one cell.
// `table` "regression": the criterion on each other variable: criterion, predictor,
// beta, b, r_squared and reason; one row with predictor "" when it is left out, none
// with one variable.
// `criterion` as ComputePopulationEffects takes it. Throws InputError for another table
// name or a criterion outside the variables.
[[nodiscard]] Table TruthTable(const Design& design, const std::string& table, int criterion = 0);

// A data frame of generated data: the factor levels (factor f at [f - 1]) and the
// scores (variable v at [v - 1]), and optionally a replication number per row: then the
// tests are made for each replication and the tables begin with its column.
struct TestData {
    std::vector<double> replication;  // empty: one data set
    std::vector<std::vector<double>> factors;
    std::vector<std::vector<double>> scores;
};

// `table` "anova": variable, effect (or "Residual"), ss, df, ms, F, p, partial_eta_sq,
// reason (no rows with one cell). `table` "regression": criterion, predictor, b, se, t,
// p, beta, r_squared, adjusted_r_squared, df_residual, reason. The figures are those of
// ComputeObservedTests: R's drop1 type III table and lm. Throws InputError as
// SumsOfCases does, and for another table name or a criterion outside the variables.
[[nodiscard]] Table TestsTable(const Design& design, const TestData& data, const std::string& table, int criterion = 0);

}  // namespace vorn
