// The R package's bridge to the core: designs as plain R lists one way, the core's
// DesignInput the other, and the core's Design held behind an external pointer. The R
// functions in R/ shape data frames and check argument types; every rule about the
// design itself is the core's, so R refuses what the windows refuse, with their words.

#include <R_ext/Rdynload.h>
#include <Rcpp.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_resources.h"
#include "script/design_input.h"
#include "script/generate_into.h"
#include "script/test_tables.h"

namespace {

using Rcpp::IntegerMatrix;
using Rcpp::IntegerVector;
using Rcpp::List;
using Rcpp::NumericMatrix;
using Rcpp::NumericVector;
using Rcpp::XPtr;

using DesignPtr = XPtr<vorn::Design>;

// Both NA and NaN count as no limit. An infinite value is not missing and goes through as a limit.
std::optional<double> Limit(double x) {
    if (NumericVector::is_na(x))
        return std::nullopt;
    return x;
}

// The way back from Limit: an unset value becomes NA. VornTruth also uses it for figures that have
// no value.
double LimitValue(const std::optional<double>& x) { return x ? *x : NA_REAL; }

vorn::DesignInput InputFromList(const List& input) {
    vorn::DesignInput out;
    out.title = Rcpp::as<std::string>(input["title"]);
    out.factor_levels = Rcpp::as<std::vector<int>>(input["levels"]);
    if (input.containsElementNamed("factor_names"))
        out.factor_names = Rcpp::as<std::vector<std::string>>(input["factor_names"]);

    const auto names = Rcpp::as<std::vector<std::string>>(input["name"]);
    const NumericVector mean = input["mean"], sd = input["sd"], reliability = input["reliability"],
                        decimals = input["decimals"], min = input["min"], max = input["max"];
    for (R_xlen_t v = 0; v < mean.size(); ++v) {
        vorn::VariableInput variable;
        variable.name = names[static_cast<std::size_t>(v)];
        variable.mean = mean[v];
        variable.sd = sd[v];
        variable.reliability = reliability[v];
        variable.decimals = decimals[v];
        variable.min = Limit(min[v]);
        variable.max = Limit(max[v]);
        if (input.containsElementNamed("shape")) {
            variable.shape = Rcpp::as<std::vector<std::string>>(input["shape"])[static_cast<std::size_t>(v)];
            variable.skewness = NumericVector(input["skewness"])[v];
            variable.kurtosis = NumericVector(input["kurtosis"])[v];
        }
        out.variables.push_back(variable);
    }

    if (!Rf_isNull(input["correlations"])) {
        const List rows = input["correlations"];
        for (R_xlen_t i = 0; i < rows.size(); ++i)
            out.correlations.push_back(Rcpp::as<std::vector<double>>(rows[i]));
    }

    const IntegerMatrix cell_levels = input["cell_levels"];
    const NumericVector cell_n = input["cell_n"];
    const NumericMatrix cell_means = input["cell_means"];
    for (int c = 0; c < cell_levels.nrow(); ++c) {
        vorn::CellInput cell;
        for (int f = 0; f < cell_levels.ncol(); ++f)
            cell.levels.push_back(cell_levels(c, f));
        cell.n = cell_n[c];
        for (int v = 0; v < cell_means.ncol(); ++v)
            cell.means.push_back(cell_means(c, v));
        out.cells.push_back(cell);
    }

    if (input.containsElementNamed("within_names")) {
        const auto within_names = Rcpp::as<std::vector<std::string>>(input["within_names"]);
        const auto within_levels = Rcpp::as<std::vector<int>>(input["within_levels"]);
        const List within_labels = input["within_labels"];
        for (std::size_t w = 0; w < within_names.size(); ++w)
            out.within.push_back({within_names[w], within_levels[w],
                                  Rcpp::as<std::vector<std::string>>(within_labels[static_cast<R_xlen_t>(w)])});
    }

    if (!Rf_isNull(input["seed"]))
        out.seed = Rcpp::as<int>(input["seed"]);
    out.allow_inexact_correlations = Rcpp::as<bool>(input["allow_inexact"]);
    if (input.containsElementNamed("exact"))
        out.exact = Rcpp::as<bool>(input["exact"]);
    if (input.containsElementNamed("correlations_as_written"))
        out.correlations_as_written = Rcpp::as<bool>(input["correlations_as_written"]);
    return out;
}

List ListFromInput(const vorn::DesignInput& input) {
    const auto nv = static_cast<R_xlen_t>(input.variables.size());
    Rcpp::CharacterVector name(nv);
    NumericVector mean(nv), sd(nv), reliability(nv), decimals(nv), min(nv), max(nv), skewness(nv), kurtosis(nv);
    Rcpp::CharacterVector shape(nv);
    for (R_xlen_t v = 0; v < nv; ++v) {
        const vorn::VariableInput& variable = input.variables[static_cast<std::size_t>(v)];
        name[v] = variable.name;
        mean[v] = variable.mean;
        sd[v] = variable.sd;
        reliability[v] = variable.reliability;
        decimals[v] = variable.decimals;
        min[v] = LimitValue(variable.min);
        max[v] = LimitValue(variable.max);
        shape[v] = variable.shape;
        skewness[v] = variable.skewness;
        kurtosis[v] = variable.kurtosis;
    }

    NumericMatrix correlations(static_cast<int>(nv), static_cast<int>(nv));
    for (std::size_t i = 0; i < input.correlations.size(); ++i)
        for (std::size_t j = 0; j < input.correlations[i].size(); ++j)
            correlations(static_cast<int>(i), static_cast<int>(j)) = input.correlations[i][j];

    const auto cells = static_cast<int>(input.cells.size());
    const auto nf = static_cast<int>(input.factor_levels.size());
    IntegerMatrix cell_levels(cells, nf);
    NumericVector cell_n(cells);
    NumericMatrix cell_means(cells, static_cast<int>(nv));
    for (int c = 0; c < cells; ++c) {
        const vorn::CellInput& cell = input.cells[static_cast<std::size_t>(c)];
        for (int f = 0; f < nf; ++f)
            cell_levels(c, f) = cell.levels[static_cast<std::size_t>(f)];
        cell_n[c] = cell.n;
        for (int v = 0; v < static_cast<int>(nv); ++v)
            cell_means(c, v) = cell.means[static_cast<std::size_t>(v)];
    }

    // A factor without a name is named by its column, as the data file's header names it.
    std::vector<std::string> factor_names;
    for (std::size_t f = 0; f < input.factor_levels.size(); ++f)
        factor_names.push_back(f < input.factor_names.size() && !input.factor_names[f].empty()
                                   ? input.factor_names[f]
                                   : "factor" + std::to_string(f + 1));
    std::vector<std::string> within_names;
    std::vector<int> within_levels;
    List within_labels(static_cast<R_xlen_t>(input.within.size()));
    for (std::size_t w = 0; w < input.within.size(); ++w) {
        within_names.push_back(input.within[w].name);
        within_levels.push_back(input.within[w].levels);
        within_labels[static_cast<R_xlen_t>(w)] = input.within[w].labels;
    }
    // List::create takes at most 20 elements; the shapes and the rest follow.
    List described = List::create(
        Rcpp::Named("title") = input.title, Rcpp::Named("levels") = input.factor_levels,
        Rcpp::Named("within_names") = within_names, Rcpp::Named("within_levels") = within_levels,
        Rcpp::Named("within_labels") = within_labels, Rcpp::Named("factor_names") = factor_names,
        Rcpp::Named("name") = name, Rcpp::Named("mean") = mean, Rcpp::Named("sd") = sd,
        Rcpp::Named("reliability") = reliability, Rcpp::Named("decimals") = decimals, Rcpp::Named("min") = min,
        Rcpp::Named("max") = max, Rcpp::Named("correlations") = correlations, Rcpp::Named("cell_levels") = cell_levels,
        Rcpp::Named("cell_n") = cell_n, Rcpp::Named("cell_means") = cell_means,
        Rcpp::Named("seed") = input.seed ? Rcpp::wrap(*input.seed) : R_NilValue,
        Rcpp::Named("allow_inexact") = input.allow_inexact_correlations);
    described["exact"] = input.exact;
    described["shape"] = shape;
    described["skewness"] = skewness;
    described["kurtosis"] = kurtosis;
    described["correlations_as_written"] = input.correlations_as_written;
    return described;
}

// The tag every design's external pointer carries: R code cannot make an external
// pointer, let alone give one this tag, so a pointer without it (another package's, a
// native symbol's) is never taken for a Design.
SEXP CoreTag() { return Rf_install("vorn_design_core"); }

bool IsCorePointer(SEXP pointer) { return TYPEOF(pointer) == EXTPTRSXP && R_ExternalPtrTag(pointer) == CoreTag(); }

// The Design behind a design's hidden core object, checked before any use: anything but
// a live pointer this package made is an error, never a dereference.
vorn::Design& DesignOf(SEXP pointer) {
    if (!IsCorePointer(pointer) && !(TYPEOF(pointer) == EXTPTRSXP && R_ExternalPtrAddr(pointer) == nullptr))
        Rcpp::stop("design$core$pointer is not a design's core object from vorn_design(); make the design again.");
    DesignPtr design(pointer);
    if (design.get() == nullptr)
        Rcpp::stop("The design's core object is gone (a design saved and loaded again); rebuild it.");
    return *design;
}

List VornBuild(const List& input) {
    auto* design = new vorn::Design(vorn::BuildDesign(InputFromList(input)));
    DesignPtr pointer(design, true, CoreTag());
    return List::create(Rcpp::Named("pointer") = pointer,
                        Rcpp::Named("description") = ListFromInput(vorn::DescribeDesign(*design)),
                        Rcpp::Named("warning") = design->Warning());
}

// Returns only the plain description; no live design is created, so VornGenerate and VornTruth
// need a VornBuild first.
List VornReadSetup(const std::string& path) { return ListFromInput(vorn::ReadSetup(path)); }

// DesignOf runs before WriteSetup is entered, so an empty pointer stops the call before the file
// is touched.
void VornWriteSetup(SEXP pointer, const std::string& path) { vorn::WriteSetup(DesignOf(pointer), path); }

void CheckInterrupt(void*) { R_CheckUserInterrupt(); }

// R_CheckUserInterrupt jumps out of the function it was called in when Ctrl+C was
// pressed; inside R_ToplevelExec the jump ends only CheckInterrupt, so no C++ frame is
// skipped. The interrupt itself is raised by END_RCPP once the call has unwound.
bool UserInterrupted() { return R_ToplevelExec(CheckInterrupt, nullptr) == FALSE; }

// The data sets as a list of columns, written by the core straight into the R vectors:
// factor levels and the replication and seed columns as integers, the scores as
// doubles; names as the data file's header has them. `jobs` 0 is every processor. A
// result larger than the memory available is refused before anything is allocated.
// `format` "long" gives the long form (the R code checks it).
List VornGenerate(SEXP pointer, double first_seed, double replications, double jobs, const std::string& format) {
    if (!std::isfinite(first_seed) || first_seed != std::trunc(first_seed) || std::fabs(first_seed) > 9.0e15)
        Rcpp::stop("The seed must be a whole number.");
    if (!std::isfinite(replications) || replications != std::trunc(replications) || std::fabs(replications) > 9.0e15)
        Rcpp::stop("The number of replications must be a whole number.");
    if (!(jobs >= 0 && jobs <= 256 && jobs == std::trunc(jobs)))
        Rcpp::stop("jobs must be a whole number from 1 to 256.");
    vorn::Design& design = DesignOf(pointer);
    const vorn::GeneratedLayout layout = vorn::LayOutGenerated(
        design, static_cast<long long>(first_seed), static_cast<long long>(replications), vorn::AvailableMemoryBytes(),
        format == "long" ? vorn::DataFormat::Long : vorn::DataFormat::Wide);
    const auto rows = static_cast<R_xlen_t>(layout.rows);
    List columns(static_cast<R_xlen_t>(layout.names.size()));
    std::vector<vorn::ColumnPlace> places;
    for (std::size_t k = 0; k < layout.names.size(); ++k) {
        if (k < layout.whole_columns) {
            IntegerVector column(Rcpp::no_init(rows));
            places.push_back({INTEGER(column), sizeof(int), true});
            columns[static_cast<R_xlen_t>(k)] = column;
        } else {
            NumericVector column(Rcpp::no_init(rows));
            places.push_back({REAL(column), sizeof(double), false});
            columns[static_cast<R_xlen_t>(k)] = column;
        }
    }
    vorn::GenerateControl control;
    control.jobs = static_cast<int>(jobs);
    control.interrupted = UserInterrupted;
    try {
        vorn::GenerateInto(design, layout, places, control);
    } catch (const vorn::GenerationInterrupted&) {
        throw Rcpp::internal::InterruptedException();
    }
    columns.names() = layout.names;
    return columns;
}

// The population model, one row per figure, as columns.
List VornTruth(SEXP pointer) {
    const vorn::Design& design = DesignOf(pointer);
    const std::vector<vorn::TruthRow> rows = vorn::Truth(design);
    const auto count = static_cast<R_xlen_t>(rows.size());
    const int nf = design.State().NumFactors;
    Rcpp::CharacterVector statistic(count);
    IntegerVector cell(count), variable(count), variable2(count);
    // One column per factor the design has, so unused level slots of a row never reach R.
    IntegerMatrix levels(static_cast<int>(count), nf);
    NumericVector requested(count), expected(count);
    // The core writes 0 for "none", which R users would take for a real number. A row with
    // variable2 = 0 shows NA there, while 2 stays 2.
    const auto integer_or_na = [](int x) { return x == 0 ? NA_INTEGER : x; };
    for (R_xlen_t i = 0; i < count; ++i) {
        const vorn::TruthRow& row = rows[static_cast<std::size_t>(i)];
        statistic[i] = row.statistic;
        cell[i] = integer_or_na(row.cell);
        for (int f = 0; f < nf; ++f)
            levels(static_cast<int>(i), f) = integer_or_na(row.levels[static_cast<std::size_t>(f)]);
        variable[i] = integer_or_na(row.variable);
        variable2[i] = integer_or_na(row.variable2);
        requested[i] = LimitValue(row.requested);
        expected[i] = LimitValue(row.expected);
    }
    return List::create(Rcpp::Named("statistic") = statistic, Rcpp::Named("cell") = cell,
                        Rcpp::Named("levels") = levels, Rcpp::Named("variable") = variable,
                        Rcpp::Named("variable2") = variable2, Rcpp::Named("requested") = requested,
                        Rcpp::Named("expected") = expected);
}

// A core table as a list of columns: texts as character vectors ("" as NA), numbers as
// doubles (NaN as NA).
List ListOfTable(const vorn::Table& table) {
    List columns(static_cast<R_xlen_t>(table.columns.size()));
    std::vector<std::string> names;
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
        const vorn::TableColumn& column = table.columns[k];
        names.push_back(column.name);
        if (column.text) {
            Rcpp::CharacterVector texts(static_cast<R_xlen_t>(column.texts.size()));
            for (std::size_t i = 0; i < column.texts.size(); ++i)
                texts[static_cast<R_xlen_t>(i)] =
                    column.texts[i].empty() ? Rcpp::String(NA_STRING) : Rcpp::String(column.texts[i]);
            columns[static_cast<R_xlen_t>(k)] = texts;
        } else {
            NumericVector numbers(column.numbers.begin(), column.numbers.end());
            for (R_xlen_t i = 0; i < numbers.size(); ++i)
                if (std::isnan(numbers[i]))
                    numbers[i] = NA_REAL;
            columns[static_cast<R_xlen_t>(k)] = numbers;
        }
    }
    columns.names() = names;
    return columns;
}

int CriterionArgument(double criterion) {
    if (!std::isfinite(criterion) || criterion != std::trunc(criterion) || criterion < 1 || criterion > 1e6)
        Rcpp::stop("The criterion must be a variable from 1 to the number of variables.");
    return static_cast<int>(criterion);
}

List VornTruthTable(SEXP pointer, const std::string& table, double criterion) {
    return ListOfTable(vorn::TruthTable(DesignOf(pointer), table, CriterionArgument(criterion)));
}

List VornTestsTable(SEXP pointer, const List& data, const std::string& table, double criterion) {
    vorn::TestData columns;
    columns.replication = Rcpp::as<std::vector<double>>(data["replication"]);
    columns.factors = Rcpp::as<std::vector<std::vector<double>>>(data["factors"]);
    columns.scores = Rcpp::as<std::vector<std::vector<double>>>(data["scores"]);
    return ListOfTable(vorn::TestsTable(DesignOf(pointer), columns, table, CriterionArgument(criterion)));
}

// False for a pointer that a saved and loaded design brings back empty (which a design
// then rebuilds); an error for an object that is no design's core object at all.
bool VornIsLive(SEXP pointer) {
    if (TYPEOF(pointer) == EXTPTRSXP && R_ExternalPtrAddr(pointer) == nullptr)
        return false;
    DesignOf(pointer);
    return true;
}

}  // namespace

// The entry points R calls (.Call(C_vorn_build, ...) in R/), each turning a C++
// exception into an R error with its message, as Rcpp does.
extern "C" {
SEXP vorn_build(SEXP input) {
    BEGIN_RCPP
    return VornBuild(Rcpp::as<List>(input));
    END_RCPP
}
SEXP vorn_read_setup(SEXP path) {
    BEGIN_RCPP
    return VornReadSetup(Rcpp::as<std::string>(path));
    END_RCPP
}
SEXP vorn_write_setup(SEXP pointer, SEXP path) {
    BEGIN_RCPP
    VornWriteSetup(pointer, Rcpp::as<std::string>(path));
    return R_NilValue;
    END_RCPP
}
SEXP vorn_generate(SEXP pointer, SEXP first_seed, SEXP replications, SEXP jobs, SEXP format) {
    BEGIN_RCPP
    return VornGenerate(pointer, Rcpp::as<double>(first_seed), Rcpp::as<double>(replications), Rcpp::as<double>(jobs),
                        Rcpp::as<std::string>(format));
    END_RCPP
}
SEXP vorn_truth(SEXP pointer) {
    BEGIN_RCPP
    return VornTruth(pointer);
    END_RCPP
}
SEXP vorn_truth_table(SEXP pointer, SEXP table, SEXP criterion) {
    BEGIN_RCPP
    return VornTruthTable(pointer, Rcpp::as<std::string>(table), Rcpp::as<double>(criterion));
    END_RCPP
}
SEXP vorn_tests_table(SEXP pointer, SEXP data, SEXP table, SEXP criterion) {
    BEGIN_RCPP
    return VornTestsTable(pointer, Rcpp::as<List>(data), Rcpp::as<std::string>(table), Rcpp::as<double>(criterion));
    END_RCPP
}
SEXP vorn_is_live(SEXP pointer) {
    BEGIN_RCPP
    return Rcpp::wrap(VornIsLive(pointer));
    END_RCPP
}

void R_init_vorn(DllInfo* dll) {
    static const R_CallMethodDef methods[] = {
        {"vorn_build", reinterpret_cast<DL_FUNC>(&vorn_build), 1},
        {"vorn_read_setup", reinterpret_cast<DL_FUNC>(&vorn_read_setup), 1},
        {"vorn_write_setup", reinterpret_cast<DL_FUNC>(&vorn_write_setup), 2},
        {"vorn_generate", reinterpret_cast<DL_FUNC>(&vorn_generate), 5},
        {"vorn_truth", reinterpret_cast<DL_FUNC>(&vorn_truth), 1},
        {"vorn_truth_table", reinterpret_cast<DL_FUNC>(&vorn_truth_table), 3},
        {"vorn_tests_table", reinterpret_cast<DL_FUNC>(&vorn_tests_table), 4},
        {"vorn_is_live", reinterpret_cast<DL_FUNC>(&vorn_is_live), 1},
        {nullptr, nullptr, 0},
    };
    R_registerRoutines(dll, nullptr, methods, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
}
}
