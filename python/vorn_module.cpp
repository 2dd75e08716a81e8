// The compiled half of the Python package vorn: the core's design facade, with the
// data handed over as numpy arrays. The Python half (vorn/__init__.py) turns dicts,
// lists and data frames into inputs and arrays into data frames.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/machine_resources.h"
#include "script/design_input.h"
#include "script/generate_into.h"
#include "script/test_tables.h"

namespace py = pybind11;

namespace {

// The exception types, made once when the module is imported.
PyObject* g_error = nullptr;
PyObject* g_design_error = nullptr;
PyObject* g_file_error = nullptr;

// A message as Python text: the core's messages quote file names and texts as they
// stand, which need not be UTF-8.
void SetError(PyObject* type, const std::string& message) {
    PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
    PyErr_SetObject(type, text);
    Py_XDECREF(text);
}

// A path for the system: it would end at a NUL byte, and so name another file, which
// Python's own open() refuses as well.
const std::string& SystemPath(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        SetError(g_design_error, "embedded null byte");
        throw py::error_already_set();
    }
    return path;
}

// A structured array of `rows` records with one int32 field for each whole-number
// column of `layout` and a float64 field for each score.
py::array Records(const vorn::GeneratedLayout& layout, bool labels) {
    const std::vector<std::string>& names = labels ? layout.labels : layout.names;
    py::list field_names;
    py::list formats;
    py::list offsets;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const bool whole = k < layout.whole_columns;
        field_names.append(py::str(names[k]));
        formats.append(py::dtype(whole ? "int32" : "float64"));
        offsets.append(offset);
        offset += whole ? 4 : 8;
    }
    const py::dtype record(field_names, formats, offsets, static_cast<py::ssize_t>(offset));
    return py::array(record, std::vector<py::ssize_t>{static_cast<py::ssize_t>(layout.rows)});
}

// Makes the data sets of `layout` into `places`. The GIL stays held, since generating
// writes the design's working storage; Ctrl+C is looked for before each data set is made
// or taken, and raises KeyboardInterrupt once every thread of the call has ended.
void Fill(vorn::Design& design, const vorn::GeneratedLayout& layout, const std::vector<vorn::ColumnPlace>& places,
          int jobs) {
    vorn::GenerateControl control;
    control.jobs = jobs;
    control.interrupted = [] { return PyErr_CheckSignals() != 0; };
    try {
        vorn::GenerateInto(design, layout, places, control);
    } catch (const vorn::GenerationInterrupted&) {
        throw py::error_already_set();  // the signal handler's exception, KeyboardInterrupt for SIGINT
    }
}

// The layout of a call, refused before anything is allocated when it is larger than
// the memory available.
// `format` is "wide" or "long" (the layer above checks it).
vorn::GeneratedLayout LayoutOf(const vorn::Design& design, long long seed, long long replications,
                               const std::string& format) {
    return vorn::LayOutGenerated(design, seed, replications, vorn::AvailableMemoryBytes(),
                                 format == "long" ? vorn::DataFormat::Long : vorn::DataFormat::Wide);
}

// Generated data sets as a structured array, written by the core straight into its
// records: "replication" and "seed" (with more than one data set) and the factors as
// int32, the scores as float64, each score column named as its variable when `labels`,
// else as the data file names it. Long, the score is the one float64.
py::array GenerateRecords(vorn::Design& design, long long seed, long long replications, bool labels, int jobs,
                          const std::string& format) {
    const vorn::GeneratedLayout layout = LayoutOf(design, seed, replications, format);
    py::array records = Records(layout, labels);
    char* first = static_cast<char*>(records.mutable_data());
    const auto width = static_cast<std::ptrdiff_t>(records.itemsize());
    std::vector<vorn::ColumnPlace> places;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < layout.names.size(); ++k) {
        const bool whole = k < layout.whole_columns;
        places.push_back({first + offset, width, whole});
        offset += whole ? 4 : 8;
    }
    Fill(design, layout, places, jobs);
    return records;
}

// The same data sets as columns for a data frame, written by the core where the frame
// keeps them: the whole-number columns as the rows of one int32 array of columns x rows,
// and the scores as one float64 array of rows x variables in column order; pandas takes
// each (the first as it is, the second transposed) as a block without a copy. Returns
// (names, whole columns, scores).
py::tuple GenerateColumns(vorn::Design& design, long long seed, long long replications, bool labels, int jobs,
                          const std::string& format) {
    const vorn::GeneratedLayout layout = LayoutOf(design, seed, replications, format);
    const auto rows = static_cast<py::ssize_t>(layout.rows);
    const auto score_columns = static_cast<py::ssize_t>(layout.names.size() - layout.whole_columns);
    py::array_t<std::int32_t, py::array::c_style> whole({static_cast<py::ssize_t>(layout.whole_columns), rows});
    std::vector<vorn::ColumnPlace> places;
    for (std::size_t k = 0; k < layout.whole_columns; ++k)
        places.push_back({whole.mutable_data(static_cast<py::ssize_t>(k), 0), sizeof(std::int32_t), true});
    py::array_t<double, py::array::f_style> scores({rows, score_columns});
    for (py::ssize_t v = 0; v < score_columns; ++v)
        places.push_back({scores.mutable_data(0, v), sizeof(double), false});
    Fill(design, layout, places, jobs);
    return py::make_tuple(labels ? layout.labels : layout.names, whole, scores);
}

// The population model as columns: statistic (str), cell, level1..level3, variable,
// variable2 (int, 0 for none), requested and expected (float, NaN for none).
py::dict TruthColumns(const vorn::Design& design) {
    const std::vector<vorn::TruthRow> rows = vorn::Truth(design);
    const auto n = static_cast<py::ssize_t>(rows.size());
    py::list statistic;
    py::array_t<std::int32_t> cell(n);
    py::array_t<std::int32_t> levels({n, py::ssize_t{3}});
    py::array_t<std::int32_t> variable(n);
    py::array_t<std::int32_t> variable2(n);
    py::array_t<double> requested(n);
    py::array_t<double> expected(n);
    auto cells = cell.mutable_unchecked<1>();
    auto level = levels.mutable_unchecked<2>();
    auto first = variable.mutable_unchecked<1>();
    auto second = variable2.mutable_unchecked<1>();
    auto asked = requested.mutable_unchecked<1>();
    auto model = expected.mutable_unchecked<1>();
    for (py::ssize_t i = 0; i < n; ++i) {
        const vorn::TruthRow& row = rows[static_cast<std::size_t>(i)];
        statistic.append(row.statistic);
        cells(i) = row.cell;
        for (py::ssize_t f = 0; f < 3; ++f)
            level(i, f) = row.levels[static_cast<std::size_t>(f)];
        first(i) = row.variable;
        second(i) = row.variable2;
        asked(i) = row.requested.value_or(std::nan(""));
        model(i) = row.expected.value_or(std::nan(""));
    }
    py::dict columns;
    columns["statistic"] = statistic;
    columns["cell"] = cell;
    columns["levels"] = levels;
    columns["variable"] = variable;
    columns["variable2"] = variable2;
    columns["requested"] = requested;
    columns["expected"] = expected;
    return columns;
}

// A core table as a list of (name, column) pairs in order: texts as lists of str,
// numbers as float arrays (NaN where a figure does not exist).
py::list TableColumns(const vorn::Table& table) {
    py::list columns;
    for (const vorn::TableColumn& column : table.columns) {
        if (column.text)
            columns.append(py::make_tuple(column.name, py::cast(column.texts)));
        else
            columns.append(py::make_tuple(
                column.name,
                py::array_t<double>(static_cast<py::ssize_t>(column.numbers.size()), column.numbers.data())));
    }
    return columns;
}

}  // namespace

PYBIND11_MODULE(_vorn, m) {
    m.doc() = "The VORN core: designs checked by the editors' rules, data as vorn-batch writes it.";

    g_error = PyErr_NewExceptionWithDoc("vorn.Error", "A fault the VORN core reports.", PyExc_RuntimeError, nullptr);
    g_design_error = PyErr_NewExceptionWithDoc(
        "vorn.DesignError", "A design or setup file that VORN refuses, with the message its windows show.",
        PyExc_ValueError, nullptr);
    g_file_error = PyErr_NewExceptionWithDoc("vorn.FileError", "A file that could not be read or written.",
                                             PyExc_OSError, nullptr);
    m.attr("Error") = py::handle(g_error);
    m.attr("DesignError") = py::handle(g_design_error);
    m.attr("FileError") = py::handle(g_file_error);
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const vorn::InputError& error) {
            SetError(g_design_error, error.Message());
        } catch (const vorn::FileError& error) {
            SetError(g_file_error, error.Message());
        } catch (const vorn::Error& error) {
            SetError(g_error, error.Message());
        }
    });

    py::class_<vorn::VariableInput>(m, "VariableInput")
        .def(py::init<>())
        .def_readwrite("name", &vorn::VariableInput::name)
        .def_readwrite("mean", &vorn::VariableInput::mean)
        .def_readwrite("sd", &vorn::VariableInput::sd)
        .def_readwrite("reliability", &vorn::VariableInput::reliability)
        .def_readwrite("decimals", &vorn::VariableInput::decimals)
        .def_readwrite("min", &vorn::VariableInput::min)
        .def_readwrite("max", &vorn::VariableInput::max)
        .def_readwrite("shape", &vorn::VariableInput::shape)
        .def_readwrite("skewness", &vorn::VariableInput::skewness)
        .def_readwrite("kurtosis", &vorn::VariableInput::kurtosis);

    py::class_<vorn::CellInput>(m, "CellInput")
        .def(py::init<>())
        .def_readwrite("levels", &vorn::CellInput::levels)
        .def_readwrite("n", &vorn::CellInput::n)
        .def_readwrite("means", &vorn::CellInput::means);

    py::class_<vorn::WithinFactor>(m, "WithinFactor")
        .def(py::init<>())
        .def_readwrite("name", &vorn::WithinFactor::name)
        .def_readwrite("levels", &vorn::WithinFactor::levels)
        .def_readwrite("labels", &vorn::WithinFactor::labels);

    py::class_<vorn::DesignInput>(m, "DesignInput")
        .def(py::init<>())
        .def_readwrite("title", &vorn::DesignInput::title)
        .def_readwrite("factor_levels", &vorn::DesignInput::factor_levels)
        .def_readwrite("factor_names", &vorn::DesignInput::factor_names)
        .def_readwrite("level_labels", &vorn::DesignInput::level_labels)
        .def_readwrite("within", &vorn::DesignInput::within)
        .def_readwrite("variables", &vorn::DesignInput::variables)
        .def_readwrite("correlations", &vorn::DesignInput::correlations)
        .def_readwrite("cells", &vorn::DesignInput::cells)
        .def_readwrite("seed", &vorn::DesignInput::seed)
        .def_readwrite("correlations_as_written", &vorn::DesignInput::correlations_as_written)
        .def_readwrite("allow_inexact_correlations", &vorn::DesignInput::allow_inexact_correlations)
        .def_readwrite("exact", &vorn::DesignInput::exact);

    py::class_<vorn::Design>(m, "Design")
        .def_property_readonly("names", &vorn::Design::Names)
        .def_property_readonly("warning", &vorn::Design::Warning)
        .def_property_readonly("total_cases", [](const vorn::Design& design) { return design.State().TotalCases; });

    m.def("build", &vorn::BuildDesign, py::arg("input"), "A design accepted by every editor; DesignError if refused.");
    m.def("describe", &vorn::DescribeDesign, py::arg("design"));
    m.def(
        "read_setup", [](const std::string& path) { return vorn::ReadSetup(SystemPath(path)); }, py::arg("path"));
    m.def(
        "write_setup",
        [](const vorn::Design& design, const std::string& path) { vorn::WriteSetup(design, SystemPath(path)); },
        py::arg("design"), py::arg("path"));
    m.def("generate", &GenerateRecords, py::arg("design"), py::arg("seed"), py::arg("replications") = 1,
          py::arg("labels") = true, py::arg("jobs") = 0, py::arg("format") = "wide");
    m.def("generate_columns", &GenerateColumns, py::arg("design"), py::arg("seed"), py::arg("replications") = 1,
          py::arg("labels") = true, py::arg("jobs") = 0, py::arg("format") = "wide");
    m.def("truth", &TruthColumns, py::arg("design"));
    m.def(
        "truth_table",
        [](const vorn::Design& design, const std::string& table, int criterion) {
            return TableColumns(vorn::TruthTable(design, table, criterion));
        },
        py::arg("design"), py::arg("table"), py::arg("criterion"));
    m.def(
        "tests_table",
        [](const vorn::Design& design, std::vector<double> replication, std::vector<std::vector<double>> factors,
           std::vector<std::vector<double>> scores, const std::string& table, int criterion) {
            vorn::TestData data{std::move(replication), std::move(factors), std::move(scores)};
            return TableColumns(vorn::TestsTable(design, data, table, criterion));
        },
        py::arg("design"), py::arg("replication"), py::arg("factors"), py::arg("scores"), py::arg("table"),
        py::arg("criterion"));
}
