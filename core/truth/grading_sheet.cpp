/*
 * Builds the header and the rows of the grading sheet from one walk over the columns, so names and
 * figures cannot drift out of step. EachColumn hands `put` two callbacks per column, one for the
 * name and one for the figure. The header and the duplicate check pass no key and call the name
 * alone; GradingSheetFigures passes a key and calls the figure alone. Which columns exist depends
 * on the design and the criterion, not on the key, so a header and its rows need the same
 * criterion.
 */
#include "truth/grading_sheet.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "design/design_names.h"
#include "truth/anova.h"
#include "truth/repeated_measures.h"

namespace vorn {

namespace {

// Walks the columns in order, for the header (no key: `put` gets the names) or a data
// set's row (`put` gets the names and the figures).
template <typename Put>
void EachColumn(const DesignState& design, int criterion, const AnswerKey* key, Put put) {
    const auto at = [](int index) { return static_cast<std::size_t>(index); };
    // The figure callback here dereferences `key`, which is null in a header walk; a `put` used
    // without a key must therefore not call it.
    for (int c = 1; c <= design.NumCells(); ++c)
        for (int v = 1; v <= design.NumVars; ++v)
            put([&] { return "cell" + std::to_string(c) + "_" + VariableName(design, v) + "_mean"; },
                [&]() -> std::optional<double> { return key->cells[at(c - 1)].variables[at(v - 1)].achieved_mean; });

    const std::vector<FactorialEffect> effects = FactorialEffects(design);
    for (int v = 1; v <= design.NumVars; ++v) {
        // A short or empty anova list leaves the table null, and the variable's columns stay in
        // place with empty fields. key->tests itself is read without a check.
        const VariableAnova* table =
            key != nullptr && at(v - 1) < key->tests->anova.size() ? &key->tests->anova[at(v - 1)] : nullptr;
        for (const FactorialEffect& effect : effects) {
            // The skip rests on the design's effect, so it drops the same columns from the header
            // and from each row.
            if (effect.df <= 0)
                continue;
            const AnovaRow* row = nullptr;
            // Rows are matched by name, not position, because a test that was left out has no row;
            // `row` then stays null.
            if (table != nullptr)
                for (const AnovaRow& candidate : table->rows)
                    row = candidate.effect == effect.name ? &candidate : row;
            const std::string stem = VariableName(design, v) + "_" + ColumnEffectName(effect.name);
            // The callbacks capture `row` and `stem` by reference, so `put` has to call them at
            // once and not keep them beyond this pass of the loop.
            put([&] { return stem + "_F"; }, [&] { return row != nullptr ? row->f : std::nullopt; });
            put([&] { return stem + "_p"; }, [&] { return row != nullptr ? row->p : std::nullopt; });
            put([&] { return stem + "_partial_eta_sq"; },
                [&] { return row != nullptr ? row->partial_eta_sq : std::nullopt; });
        }
    }

    // The repeated-measures ANOVA of declared within factors, every effect of a positive df.
    if (HasRepeatedMeasures(design))
        for (const RepeatedEffect& effect : RepeatedEffects(design)) {
            if (effect.df <= 0)
                continue;
            const RepeatedTestRow* row = nullptr;
            if (key != nullptr && key->repeated_tests)
                for (const RepeatedTestRow& candidate : key->repeated_tests->rows)
                    row = candidate.effect == effect.name ? &candidate : row;
            // These members are plain doubles, so the missing row is turned into an empty optional
            // here; p_gg and p_hf are optional already and are read directly below.
            const auto pick = [&row](double RepeatedTestRow::*member) -> std::optional<double> {
                return row != nullptr ? std::optional<double>(row->*member) : std::nullopt;
            };
            const std::string stem = "rm_" + ColumnEffectName(effect.name);
            put([&] { return stem + "_F"; }, [&] { return pick(&RepeatedTestRow::f); });
            put([&] { return stem + "_p"; }, [&] { return pick(&RepeatedTestRow::p); });
            // Decided by the effect, not by whether the row has corrected p values, so a data set
            // without them still gets both fields.
            if (!effect.within.empty()) {
                put([&] { return stem + "_p_gg"; }, [&] { return row != nullptr ? row->p_gg : std::nullopt; });
                put([&] { return stem + "_p_hf"; }, [&] { return row != nullptr ? row->p_hf : std::nullopt; });
            }
            put([&] { return stem + "_partial_eta_sq"; }, [&] { return pick(&RepeatedTestRow::partial_eta_sq); });
        }

    if (design.NumVars < 2)
        return;
    const ObservedRegression* regression =
        key != nullptr && key->tests->regression ? &*key->tests->regression : nullptr;
    // With three variables and criterion 2, the predictors are 1 and 3, in that order.
    for (int x = 1; x <= design.NumVars; ++x) {
        if (x == criterion)
            continue;
        const RegressionCoefficient* coefficient = nullptr;
        // Coefficients are found by predictor number; without a regression the pointer stays null
        // and the three fields are empty.
        if (regression != nullptr)
            for (const RegressionCoefficient& candidate : regression->coefficients)
                coefficient = candidate.predictor == x ? &candidate : coefficient;
        const auto pick = [&coefficient](double RegressionCoefficient::*member) -> std::optional<double> {
            return coefficient != nullptr ? std::optional<double>(coefficient->*member) : std::nullopt;
        };
        const std::string stem = VariableName(design, criterion) + "_on_" + VariableName(design, x);
        put([&] { return stem + "_b"; }, [&] { return pick(&RegressionCoefficient::b); });
        put([&] { return stem + "_beta"; }, [&] { return pick(&RegressionCoefficient::beta); });
        put([&] { return stem + "_p"; }, [&] { return pick(&RegressionCoefficient::p); });
    }
    put([&] { return VariableName(design, criterion) + "_r_squared"; },
        [&]() -> std::optional<double> {
            return regression != nullptr ? std::optional<double>(regression->r_squared) : std::nullopt;
        });
}

}  // namespace

std::string GradingSheetHeader(const DesignState& design, int criterion) {
    std::string text;
    EachColumn(design, criterion, nullptr, [&text](const auto& name, const auto&) {
        text += ',';
        text += name();
    });
    return text;
}

// Collects the names in a set during a header walk; a failed insertion marks a repeat. The walk
// runs to the end, but only the first repeat is kept.
std::optional<std::string> RepeatedGradingColumn(const DesignState& design, int criterion) {
    std::set<std::string> columns;
    std::optional<std::string> repeated;
    EachColumn(design, criterion, nullptr, [&](const auto& name, const auto&) {
        if (std::string column = name(); !columns.insert(column).second && !repeated)
            repeated = std::move(column);
    });
    return repeated;
}

std::string GradingSheetFigures(const DesignState& design, const AnswerKey& key) {
    std::string text;
    // The criterion comes from the key's effects, so the header must be built with that same one
    // for the regression columns to line up.
    EachColumn(design, key.effects->criterion, &key, [&text](const auto&, const auto& figure) {
        // The comma is written before the figure is checked, so a missing or non-finite value
        // still takes up its field: nothing followed by 0.5 gives ",,0.5".
        text += ',';
        if (const std::optional<double> x = figure(); x && std::isfinite(*x))
            text += CsvNumber(*x);
    });
    return text;
}

}  // namespace vorn
