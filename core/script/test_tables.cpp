/*
 * Turns a design's population figures, or the tests computed from data, into tables of named
 * columns. Both entry points refuse an unknown table name before computing anything, get their
 * figures from the truth code and feed them to a builder that ends one row at a time and fills
 * what was not set. TruthTable needs the design alone. TestsTable groups the data's rows by
 * replication, runs the tests once for each group and appends the results to one builder, so the
 * groups end up stacked in a single table. A test that could not be made becomes a row with its
 * reason and blank figures.
 */
#include "script/test_tables.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "base/errors.h"
#include "truth/anova.h"
#include "truth/effects.h"
#include "truth/population_model.h"

namespace vorn {

namespace {

// NaN compares unequal even to itself, so a reader must test for it with std::isnan, not ==.
constexpr double kNothing = std::numeric_limits<double>::quiet_NaN();

// Builds a table row by row: Set each column of the row, then Next.
class TableBuilder {
public:
    // Fixes the order of the finished table: text columns first, then numbers, whatever order a
    // row sets them in. That is why "reason" stands before the figures.
    TableBuilder(std::initializer_list<const char*> text_columns, std::initializer_list<const char*> number_columns) {
        for (const char* name : text_columns)
            table_.columns.push_back({name, true, {}, {}});
        for (const char* name : number_columns)
            table_.columns.push_back({name, false, {}, {}});
    }
    // Set a column at most once in a row. A second value would put the column one entry ahead,
    // Next would not notice, and its later values would sit in the wrong rows.
    TableBuilder& Text(const std::string& name, const std::string& value) {
        Column(name).texts.push_back(value);
        return *this;
    }
    // An empty optional becomes NaN, so a figure that may be absent, such as the F of the residual
    // row, is passed on unchecked.
    TableBuilder& Number(const std::string& name, std::optional<double> value) {
        Column(name).numbers.push_back(value.value_or(kNothing));
        return *this;
    }
    [[nodiscard]] std::size_t RowCount() const { return rows_; }
    // Ends the row: a column not set in it gets nothing.
    void Next() {
        // The count goes up first, so a column still shorter than it was not set in this row. When
        // the third row ends, a column with 2 entries gets a filler and one with 3 is left alone.
        ++rows_;
        for (TableColumn& column : table_.columns) {
            if (column.text && column.texts.size() < rows_)
                column.texts.emplace_back();
            if (!column.text && column.numbers.size() < rows_)
                column.numbers.push_back(kNothing);
        }
    }
    // The table with a first column of `replication` for each row, when given.
    Table Done(const std::vector<double>& replication_of_rows) && {
        // An empty vector adds no column; otherwise it must hold one number for each ended row, or
        // the columns would differ in length.
        if (!replication_of_rows.empty())
            table_.columns.insert(table_.columns.begin(), {"replication", false, replication_of_rows, {}});
        // The table is moved out, which is why Done can be called only on an rvalue: the builder
        // is spent afterwards.
        return std::move(table_);
    }

private:
    // A wrong name is a mistake in the calling code, not in the user's input, hence logic_error
    // and not InputError.
    TableColumn& Column(const std::string& name) {
        for (TableColumn& column : table_.columns)
            if (column.name == name)
                return column;
        throw std::logic_error("no column " + name);
    }
    Table table_;
    std::size_t rows_ = 0;
};

// Variables count from 1 and Names() from 0: variable 1 is at index 0, and v must be at least 1.
const std::string& NameOf(const Design& design, int v) { return design.Names()[static_cast<std::size_t>(v - 1)]; }

// Here `name` is the column that receives `value`. The figures are not set, so Next makes them
// NaN.
void AddLeftOut(TableBuilder& rows, const std::string& name, const std::string& value,
                const std::vector<LeftOutTest>& left_out) {
    for (const LeftOutTest& test : left_out) {
        rows.Text(name, value).Text("effect", test.effect).Text("reason", test.reason);
        rows.Next();
    }
}

void AddAnova(TableBuilder& rows, const Design& design, const ObservedTests& tests) {
    for (const VariableAnova& table : tests.anova) {
        const std::string& name = NameOf(design, table.variable);
        for (const AnovaRow& row : table.rows) {
            rows.Text("variable", name).Text("effect", row.effect).Number("ss", row.ss).Number("df", row.df);
            rows.Number("ms", row.ms)
                .Number("F", row.f)
                .Number("p", row.p)
                .Number("partial_eta_sq", row.partial_eta_sq);
            rows.Next();
        }
        AddLeftOut(rows, "variable", name, table.left_out);
    }
}

// `criterion` must be the resolved variable number, not the 0 that asks for the default. It names
// the criterion only in the row for a regression left out. With one variable neither part of
// `tests` is set and no row is added.
void AddRegression(TableBuilder& rows, const Design& design, const ObservedTests& tests, int criterion) {
    if (tests.regression_left_out) {
        rows.Text("criterion", NameOf(design, criterion)).Text("reason", tests.regression_left_out->reason);
        rows.Next();
    }
    if (!tests.regression)
        return;
    const ObservedRegression& r = *tests.regression;
    for (const RegressionCoefficient& c : r.coefficients) {
        rows.Text("criterion", NameOf(design, r.criterion)).Text("predictor", NameOf(design, c.predictor));
        rows.Number("b", c.b).Number("se", c.se).Number("t", c.t).Number("p", c.p).Number("beta", c.beta);
        // Figures of the whole regression are repeated in each predictor's row, as a flat table
        // has no other place for them.
        rows.Number("r_squared", r.r_squared).Number("adjusted_r_squared", r.adjusted_r_squared);
        rows.Number("df_residual", r.df_residual);
        rows.Next();
    }
}

}  // namespace

// Looks at the first column alone and relies on the columns being equally long; `text` tells which
// of its two vectors is the filled one.
std::size_t Table::Rows() const {
    if (columns.empty())
        return 0;
    return columns.front().text ? columns.front().texts.size() : columns.front().numbers.size();
}

Table TruthTable(const Design& design, const std::string& table, int criterion) {
    const DesignState& state = design.State();
    if (table != "effects" && table != "regression")
        throw InputError("The table must be \"effects\" or \"regression\", not \"" + table + "\".");
    const PopulationEffects effects = ComputePopulationEffects(state, ComputePopulationModel(state), criterion);
    if (table == "effects") {
        TableBuilder built({"variable", "effect", "reason"},
                           {"df1", "df2", "lambda", "f", "partial_eta_sq", "power_05", "power_01", "approximate"});
        for (const VariableEffects& figures : effects.variables) {
            const std::string& name = NameOf(design, figures.variable);
            for (const PopulationEffect& e : figures.effects) {
                built.Text("variable", name).Text("effect", e.effect).Number("df1", e.df1).Number("df2", e.df2);
                built.Number("lambda", e.lambda).Number("f", e.f).Number("partial_eta_sq", e.partial_eta_sq);
                built.Number("power_05", e.power_05).Number("power_01", e.power_01);
                built.Number("approximate", figures.approximate ? 1 : 0);
                built.Next();
            }
            for (const LeftOutTest& test : figures.left_out) {
                built.Text("variable", name).Text("effect", test.effect).Text("reason", test.reason);
                // This flag belongs to the variable, not to the effect, so a row without figures
                // still carries 0 or 1 instead of NaN.
                built.Number("approximate", figures.approximate ? 1 : 0);
                built.Next();
            }
        }
        return std::move(built).Done({});
    }
    TableBuilder rows({"criterion", "predictor", "reason"}, {"beta", "b", "r_squared"});
    if (effects.regression_left_out) {
        rows.Text("criterion", NameOf(design, effects.criterion)).Text("reason", effects.regression_left_out->reason);
        rows.Next();
    }
    if (effects.regression)
        for (const PopulationCoefficient& c : effects.regression->coefficients) {
            rows.Text("criterion", NameOf(design, effects.criterion)).Text("predictor", NameOf(design, c.predictor));
            rows.Number("beta", c.beta).Number("b", c.b).Number("r_squared", effects.regression->r_squared);
            rows.Next();
        }
    return std::move(rows).Done({});
}

Table TestsTable(const Design& design, const TestData& data, const std::string& table, int criterion) {
    const DesignState& state = design.State();
    if (table != "anova" && table != "regression")
        throw InputError("The table must be \"anova\" or \"regression\", not \"" + table + "\".");
    // Turns the default 0 into a real variable number, which AddRegression needs for NameOf. The 0
    // kept for fewer than two variables is never looked up, since no regression is reported then.
    const int y = state.NumVars >= 2 ? CriterionOf(state, criterion) : 0;
    const std::size_t rows_in = data.scores.empty() ? 0 : data.scores.front().size();
    // SumsOfCases checks lengths too, but only after rows have been picked by index below, where a
    // short column would be read past its end.
    for (const auto* columns : {&data.factors, &data.scores})
        for (const std::vector<double>& column : *columns)
            if (column.size() != rows_in)
                throw InputError("The data's columns must all have the same length.");
    if (!data.replication.empty() && data.replication.size() != rows_in)
        throw InputError("The data's columns must all have the same length.");

    // The rows of each replication, in the order the replications first appear.
    std::vector<double> replications;
    // A map sorts its keys, so the order of appearance is kept apart in `replications`.
    // Replication numbers 2, 2, 1, 1 give the order {2, 1}, with rows 0 and 1 under 2 and rows 2
    // and 3 under 1.
    std::map<double, std::vector<std::size_t>> rows_of;
    for (std::size_t i = 0; i < rows_in; ++i) {
        const double r = data.replication.empty() ? 0.0 : data.replication[i];
        if (rows_of.find(r) == rows_of.end())
            replications.push_back(r);
        rows_of[r].push_back(i);
    }
    // Data without rows still go through the tests once, as an empty group, so that the column
    // counts are checked and the reasons for untestable effects are reported.
    if (rows_in == 0)
        replications.push_back(0.0);

    TableBuilder rows =
        table == "anova"
            ? TableBuilder({"variable", "effect", "reason"}, {"ss", "df", "ms", "F", "p", "partial_eta_sq"})
            : TableBuilder({"criterion", "predictor", "reason"},
                           {"b", "se", "t", "p", "beta", "r_squared", "adjusted_r_squared", "df_residual"});
    std::vector<double> replication_of_rows;
    for (const double r : replications) {
        const std::vector<std::size_t>& picked = rows_of[r];
        // Copies the picked rows of each column in their order, so that SumsOfCases sees one
        // replication as a complete data set.
        const auto take = [&picked](const std::vector<std::vector<double>>& columns) {
            std::vector<std::vector<double>> out;
            for (const std::vector<double>& column : columns) {
                std::vector<double> part;
                part.reserve(picked.size());
                for (const std::size_t i : picked)
                    part.push_back(column[i]);
                out.push_back(std::move(part));
            }
            return out;
        };
        const ObservedTests tests =
            ComputeObservedTests(state, SumsOfCases(state, take(data.factors), take(data.scores)), criterion);
        if (table == "anova")
            AddAnova(rows, design, tests);
        else
            AddRegression(rows, design, tests, y);
        // Resizing fills only the rows just added. If replications 1 and 2 give 4 rows each, the
        // length goes from 0 to 4 with 1s, then to 8 with 2s.
        replication_of_rows.resize(rows.RowCount(), r);
    }
    // Without a replication column the collected numbers are only the placeholder 0 and are
    // dropped.
    return std::move(rows).Done(data.replication.empty() ? std::vector<double>{} : replication_of_rows);
}

}  // namespace vorn
