"""VORN inside Python: designs written as code, checked by the VORN editors' rules,
and data sets equal, value for value, to the data files vorn-batch writes.

    import vorn
    d = vorn.design(
        variables=[{"name": "anxiety", "mean": 50, "sd": 10, "reliability": 0.8},
                   {"name": "score", "mean": 100, "sd": 15, "decimals": 0}],
        correlations=[[1, 0.3], [0.3, 1]],
        cells=[{"levels": 1, "n": 50, "means": [48, 95]},
               {"levels": 2, "n": 50, "means": [53, 105]}])
    data = vorn.generate(d, seed=1, replications=1000)

Six operations: design, read_setup, write_setup, generate, truth, tests. A design VORN
refuses raises DesignError (a ValueError) with the message the windows show.
"""

import math
import numbers
import os
import warnings

import numpy as np

from . import _vorn
from ._vorn import DesignError, Error, FileError

__all__ = ["Design", "DesignError", "Error", "FileError", "design", "generate", "read_setup", "tests", "truth",
           "write_setup"]

_VARIABLE_KEYS = ("name", "mean", "sd", "reliability", "decimals", "min", "max", "shape", "skewness", "kurtosis")
_CELL_KEYS = ("levels", "n", "means")


def _pandas():
    """pandas when it can be imported, else None."""
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _number(value, what):
    """A float, or DesignError with the editors' text for a value that is no number."""
    if isinstance(value, (numbers.Real, np.number)) and not isinstance(value, bool):
        return float(value)
    if isinstance(value, str):
        try:
            return float(value)
        except ValueError:
            pass
    raise DesignError(f"'{value}' is not a valid floating point value ({what})")


def _whole(value, what, low, high, bits):
    """An int from an int, a numpy integer or a whole float (never a bool), else
    DesignError naming `what` and the range [low, high]. A whole number outside that
    range but within `bits` bits goes on to the core, which refuses it with its own
    message; beyond them the binding could not carry it."""
    if isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_)):
        if isinstance(value, (numbers.Integral, np.integer)):
            number = int(value)
        elif math.isfinite(value) and float(value).is_integer():
            number = int(value)
        else:
            number = None
        if number is not None and -2**(bits - 1) <= number < 2**(bits - 1):
            return number
    raise DesignError(f"{what} must be a whole number from {low} to {high}, not {value!r}")


def _sequence(value, what, takes):
    """`value` as a list when it is a list, tuple, array, Series or other iterable;
    DesignError naming `what` and what it `takes` otherwise. A str or bytes is no list
    of its characters, and a dict no list of its keys."""
    if not isinstance(value, (str, bytes, dict)):
        try:
            return list(value)
        except TypeError:
            pass
    raise DesignError(f"{what} must be {takes}, not {type(value).__name__}")


def _path(path):
    """A path as the core takes it; the core refuses one with a NUL byte."""
    try:
        return os.fspath(path)
    except TypeError:
        raise DesignError(f"path must be a str, bytes or os.PathLike, not {type(path).__name__}") from None


def _core_of(design):
    if not isinstance(design, Design):
        raise DesignError(f"design must be a vorn.Design, not {type(design).__name__}")
    return design._core


def _limit(value, what):
    """A limit: None, or NaN as a data frame shows a missing value, means none."""
    if value is None:
        return None
    number = _number(value, what)
    return None if math.isnan(number) else number


def _records(table, what):
    """Rows as dicts from a list of dicts, a dict of equally long lists or a DataFrame."""
    pandas = _pandas()
    if pandas is not None and isinstance(table, pandas.DataFrame):
        return table.to_dict("records")
    if isinstance(table, dict):
        columns = {key: _sequence(values, f"the {what}' {key}", "a list") for key, values in table.items()}
        lengths = {len(values) for values in columns.values()}
        if len(lengths) > 1:
            raise DesignError(f"the {what} given as a dict of lists need lists of one length")
        count = lengths.pop() if lengths else 0
        return [{key: values[i] for key, values in columns.items()} for i in range(count)]
    rows = _sequence(table, what, "a list of dicts, a dict of lists or a DataFrame")
    for i, row in enumerate(rows, 1):
        if not isinstance(row, dict):
            raise DesignError(f"{what} {i} must be a dict, not {type(row).__name__}")
    return rows


def _check_keys(row, allowed, what):
    unknown = sorted(set(row) - set(allowed))
    if unknown:
        raise DesignError(f"{what} has the unknown key {unknown[0]!r}; the keys are {', '.join(allowed)}")


def _variable_input(row, v):
    what = f"variable {v}"
    _check_keys(row, _VARIABLE_KEYS, what)
    input = _vorn.VariableInput()
    name = row.get("name")
    input.name = "" if name is None else str(name)
    for key in ("mean", "sd", "reliability", "decimals"):
        if key in row and row[key] is not None:
            setattr(input, key, _number(row[key], f"{what}, {key}"))
    input.min = _limit(row.get("min"), f"{what}, min")
    input.max = _limit(row.get("max"), f"{what}, max")
    shape = row.get("shape")
    # d.variables gives normal variables skewness and kurtosis 0, so 0 asks for nothing.
    skewed = any(row.get(key) is not None and row.get(key) != 0 for key in ("skewness", "kurtosis"))
    if shape is None:
        shape = "skewed" if skewed else "normal"
    if not isinstance(shape, str):
        raise DesignError(f"{what}, shape must be \"normal\" or \"skewed\", not {type(shape).__name__}")
    if shape == "normal" and skewed:
        raise DesignError(f"{what} is normal but has a skewness or kurtosis; give shape \"skewed\"")
    input.shape = shape
    for key in ("skewness", "kurtosis"):
        if row.get(key) is not None:
            setattr(input, key, _number(row[key], f"{what}, {key}"))
    return input


def _levels_of(value, what):
    """Levels as ints: one number for one factor, else a list or tuple of them. The
    binding carries 32 bits; the core checks the range."""
    if isinstance(value, (numbers.Real, str, bytes)) or not hasattr(value, "__iter__"):
        value = [value]
    return [_whole(level, what, 1, 4, 32) for level in value]


def _cell_input(row, c, names, variable_means):
    what = f"cell {c}"
    _check_keys(row, _CELL_KEYS, what)
    if "levels" not in row or "n" not in row:
        raise DesignError(f"{what} needs its levels and its n")
    input = _vorn.CellInput()
    input.levels = _levels_of(row["levels"], f"{what}, levels")
    input.n = _number(row["n"], f"{what}, n")
    means = row.get("means")
    if isinstance(means, dict):
        unknown = sorted(set(means) - set(names))
        if unknown:
            raise DesignError(f"{what} gives a mean of {unknown[0]!r}, which is no variable of the design")
        # A variable left out takes its own mean, as an empty cell of the editor does.
        means = [means.get(name, mean) for name, mean in zip(names, variable_means)]
    if means is not None:
        means = _sequence(means, f"{what}, means", "a list of numbers or a dict by name")
        input.means = [_number(mean, f"{what}, mean") for mean in means]
    return input


class Design:
    """A design accepted by every VORN editor. Make one with design() or read_setup()."""

    __slots__ = ("_core",)

    def __init__(self, core):
        self._core = core

    def _input(self):
        return _vorn.describe(self._core)

    @property
    def title(self):
        return self._input().title

    @property
    def levels(self):
        """The levels of each factor, as a tuple."""
        return tuple(self._input().factor_levels)

    @property
    def names(self):
        """The variables' names: the score columns of generate()."""
        return list(self._core.names)

    @property
    def factor_names(self):
        """The factors' names ("" where a factor has none), or None when none has one."""
        names = self._input().factor_names
        return list(names) if names else None

    @property
    def level_labels(self):
        """The levels' labels, a list per factor ("" where a level has none), or None when
        no level has one."""
        labels = self._input().level_labels
        return [list(factor) for factor in labels] if labels else None

    @property
    def within(self):
        """The within factors in order, a dict of name ("within1", ... where a factor has
        none) to its levels' labels ("" where a level has none), or to its number of
        levels when no level has a label; None when the design declares none."""
        factors = self._input().within
        if not factors:
            return None
        return {factor.name or f"within{w}": list(factor.labels) if any(factor.labels) else factor.levels
                for w, factor in enumerate(factors, 1)}

    @property
    def variables(self):
        """The variables as a list of dicts (min and max None where there is none; shape
        "normal" with skewness and kurtosis 0, or "skewed")."""
        return [{"name": v.name, "mean": v.mean, "sd": v.sd, "reliability": v.reliability,
                 "decimals": int(v.decimals), "min": v.min, "max": v.max, "shape": v.shape,
                 "skewness": v.skewness, "kurtosis": v.kurtosis} for v in self._input().variables]

    @property
    def correlations_as_written(self):
        """True when the correlations are those of the scores as written, False when they
        are the true scores'."""
        return self._input().correlations_as_written

    @property
    def correlations(self):
        """The full correlation matrix."""
        return np.array(self._input().correlations)

    @property
    def cells(self):
        """The cells as a list of dicts, factor 1 varying slowest."""
        return [{"levels": tuple(c.levels), "n": int(c.n), "means": list(c.means)} for c in self._input().cells]

    @property
    def seed(self):
        """The seed the design was saved with, or None."""
        return self._input().seed

    @property
    def exact(self):
        """Whether each cell's sample is made exact (design(exact=True))."""
        return self._input().exact

    @property
    def total_cases(self):
        return self._core.total_cases

    @property
    def warning(self):
        """The correlation editor's warning when allow_inexact_correlations let a matrix
        through that the generator cannot reproduce; empty otherwise."""
        return self._core.warning

    def __repr__(self):
        input = self._input()
        levels = " x ".join(str(level) for level in input.factor_levels)
        seed = "" if input.seed is None else f", seed {input.seed}"
        lines = [f"vorn.Design {input.title!r}: {len(input.factor_levels)} factor"
                 f"{'s' if len(input.factor_levels) > 1 else ''} ({levels} levels), {len(input.cells)} cells, "
                 f"{self.total_cases} cases{seed}"]
        width = max(8, *(len(v.name) for v in input.variables))
        lines.append(f"  {'variable':<{width}} {'mean':>10} {'sd':>10} {'rel':>6} {'dec':>4} {'min':>10} {'max':>10}")
        for v in input.variables:
            def limit(x):
                return "-" if x is None else f"{x:g}"
            lines.append(f"  {v.name:<{width}} {v.mean:>10g} {v.sd:>10g} {v.reliability:>6g} {int(v.decimals):>4} "
                         f"{limit(v.min):>10} {limit(v.max):>10}")
        if self.warning:
            lines.append("  " + self.warning.replace("\n", "\n  "))
        return "\n".join(lines)


def design(variables, cells, correlations=None, levels=None, title="", seed=None,
           allow_inexact_correlations=False, factor_names=None, level_labels=None, within=None,
           correlations_as_written=False, exact=False):
    """A design, checked as the VORN windows check it.

    variables: a list of dicts, a dict of lists or a DataFrame with the keys name, mean,
        sd, reliability, decimals, min, max; a key left out takes the variable editor's
        default (mean 0, sd 1, reliability 1, decimals 2, no min, no max). sd is the SD of
        the true scores: the observed SD is sd / sqrt(reliability). shape is "normal" (the
        default) or "skewed", with skewness and kurtosis (excess) the observed score's
        before limits and rounding; a skewness or kurtosis alone makes it "skewed".
    cells: one per cell of the design, as a list of dicts (or dict of lists, DataFrame)
        with levels (an int for one factor, else a tuple, each from 1), n and means
        (a list, one per variable, or a dict by name; left out: the variables' means).
    correlations: None (all 0), the full matrix (nested lists or a numpy array) or its
        lower triangle.
    levels: the levels of each factor; by default the highest level the cells give.
    seed: recorded in the setup file, and used by generate() when it gets none.
    allow_inexact_correlations: take a matrix that is not positive definite, which the
        generator cannot reproduce (the warning is in Design.warning).
    factor_names: one name per factor, the data's column instead of factor1, ...; ""
        or None for a factor without a name.
    level_labels: one list per factor of one label per level ("" for none), or None for
        a factor without labels. Names and labels are kept in the setup file; each is at
        most 32 characters, without comma, double quote or line break, and the columns'
        names all differ.
    within: the within-subject factors the variables are the cells of, a dict (in
        order) of name to its levels' labels ("" for none) or to its number of levels,
        e.g. {"time": ["pre", "post", "follow-up"]}; the last factor's level changes
        fastest from one variable to the next, and the levels multiply to the number of
        variables. Kept in the setup file; the data are generated as without them.
    correlations_as_written: the correlations are those of the scores as the data are
        written (limits, rounding, shapes and reliabilities included) rather than the
        true scores' (the default).
    exact: exact samples: each cell's sample means, SDs and correlations of the observed
        scores are exactly the design's before the limits and the rounding (the cell's
        means, sd / sqrt(reliability), each correlation times the square root of the two
        reliabilities). Every cell needs at least the number of variables + 1 cases.
        Kept in the setup file ("exact samples = yes").

    Raises DesignError with the editors' message when VORN refuses the design.
    """
    input = _vorn.DesignInput()
    input.title = str(title)
    variable_rows = _records(variables, "variables")
    input.variables = [_variable_input(row, v) for v, row in enumerate(variable_rows, 1)]
    names = [v.name or f"score{i}" for i, v in enumerate(input.variables, 1)]
    variable_means = [v.mean for v in input.variables]
    input.cells = [_cell_input(row, c, names, variable_means) for c, row in enumerate(_records(cells, "cells"), 1)]
    if levels is None:
        given = [cell.levels for cell in input.cells]
        levels = [max(column) for column in zip(*given)] if given else []
    input.factor_levels = _levels_of(levels, "levels")
    if correlations is not None:
        if hasattr(correlations, "to_numpy"):
            correlations = correlations.to_numpy()
        rows = correlations.tolist() if isinstance(correlations, np.ndarray) else correlations
        takes = "the full matrix or its lower triangle, as nested lists or a numpy array"
        rows = [_sequence(row, "correlations", takes) for row in _sequence(rows, "correlations", takes)]
        input.correlations = [[_number(r, "correlation") for r in row] for row in rows]
    if seed is not None:
        seed = _whole(seed, "seed", -2**31, 2**31 - 1, 64)
        if not -2**31 <= seed < 2**31:
            raise DesignError(f"the seed {seed} does not fit in 32 bits")
        input.seed = seed
    if factor_names is not None:
        names_given = _sequence(factor_names, "factor_names", "a list of str, one per factor")
        input.factor_names = ["" if name is None else str(name) for name in names_given]
    if level_labels is not None:
        lists = _sequence(level_labels, "level_labels", "a list per factor of str, one per level")
        input.level_labels = [[] if labels is None else
                              ["" if label is None else str(label)
                               for label in _sequence(labels, "level_labels", "a list of str, one per level")]
                              for labels in lists]
    if within is not None:
        input.within = _within_input(within)
    input.correlations_as_written = bool(correlations_as_written)
    input.allow_inexact_correlations = bool(allow_inexact_correlations)
    input.exact = bool(exact)
    return Design(_vorn.build(input))


def _within_input(within):
    if not isinstance(within, dict):
        raise DesignError("within must be a dict of name to labels or number of levels, "
                          f"not {type(within).__name__}")
    factors = []
    for name, levels in within.items():
        factor = _vorn.WithinFactor()
        factor.name = "" if name is None else str(name)
        if isinstance(levels, (int, np.integer)) and not isinstance(levels, bool):
            factor.levels = int(levels)
        else:
            labels = _sequence(levels, "within", "a list of str, one per level, or a number of levels")
            factor.labels = ["" if label is None else str(label) for label in labels]
            factor.levels = len(factor.labels)
        factors.append(factor)
    return factors


def read_setup(path, allow_inexact_correlations=False):
    """The design of a setup file, as vorn-batch opens it. Raises DesignError with
    vorn-batch's message (the file and the line of a refused value), FileError when the
    file cannot be read."""
    input = _vorn.read_setup(_path(path))
    input.allow_inexact_correlations = bool(allow_inexact_correlations)
    return Design(_vorn.build(input))


def write_setup(design, path):
    """Writes the setup file that the windows' File > Save VORN File writes for the
    design, its names (variables, factors, levels) and within factors in the extension
    block after it."""
    _vorn.write_setup(_core_of(design), _path(path))


def _jobs(jobs):
    """The jobs argument as the core takes it: 0 for every processor."""
    if jobs is None:
        return 0
    number = _whole(jobs, "jobs", 1, 256, 32)
    if not 1 <= number <= 256:
        raise DesignError(f"jobs must be a whole number from 1 to 256, not {jobs!r}")
    return number


def _want_frame(as_frame):
    if as_frame is None:
        return _pandas() is not None
    if as_frame and _pandas() is None:
        raise ImportError("as_frame=True needs pandas")
    return bool(as_frame)


def generate(design, seed=None, replications=1, as_frame=None, jobs=None, format="wide"):
    """The data sets vorn-batch -s SEED -n REPLICATIONS writes for the design, data set i
    from seed SEED + i - 1: the data file's columns (factor1.., then the scores, named
    as the variables) with replication and seed in front when replications > 1. Every
    score is the number the data file holds (rounded to the variable's decimals).

    format: "wide" (above) or "long", as vorn-batch --format long writes it: a row per
        case and variable, the columns case (1.. within each data set), the factors, the
        within factors' level numbers or, without them, variable (the variable's name,
        str), and score.

    seed: 1 to 2147483647; by default the design's own seed.
    as_frame: a pandas DataFrame (the default when pandas can be imported) or a numpy
        structured array.
    jobs: how many data sets are made at once, 1 to 256; by default one per processor
        this process may use. The data are the same whatever it is.

    A result larger than the memory available (rows x columns x 8 bytes) is refused with
    DesignError before anything is made. Ctrl+C stops the call within a data set's time
    and raises KeyboardInterrupt."""
    core = _core_of(design)
    if seed is None:
        seed = design.seed
        if seed is None:
            raise DesignError("give a seed: the design has none")
    # 64 bits reach the core, which refuses what is outside its range with vorn-batch's
    # messages for -s and -n.
    arguments = (core, _whole(seed, "seed", 1, 2**31 - 1, 64), _whole(replications, "replications", 1, 2**31 - 1, 64))
    if format not in ("wide", "long"):
        raise DesignError('format must be "wide" or "long", not %r' % (format,))
    if not _want_frame(as_frame):
        records = _vorn.generate(*arguments, jobs=_jobs(jobs), format=format)
        return _named_variables(records, design) if format == "long" else records
    # The core writes the columns where the frame keeps them: a block of whole numbers
    # and one of floats, neither copied.
    names, whole, scores = _vorn.generate_columns(*arguments, jobs=_jobs(jobs), format=format)
    frame = _frame_of_blocks(names, whole, scores)
    if format == "long" and "variable" in names:
        frame["variable"] = np.array(design.names, dtype=object)[frame["variable"].to_numpy() - 1]
    return frame


def _frame_of_blocks(names, whole, scores, by_blocks=True):
    """The DataFrame of generate_columns' result. Made from its two blocks through pandas'
    block manager where this pandas offers it as 1.5 does, without a warning; otherwise
    (or with by_blocks False) by inserting the whole-number columns one by one into the
    frame of the scores, which for the full-capacity design takes three times as long
    (0.47 against 0.16 ms). Either way the frame holds the core's arrays themselves."""
    pandas = _pandas()
    if by_blocks:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("error")
                from pandas.core.internals import BlockManager, make_block
                count = len(whole)
                blocks = [make_block(whole, placement=slice(0, count)),
                          make_block(scores.T, placement=slice(count, len(names)))]
                manager = BlockManager(blocks, [pandas.Index(names), pandas.RangeIndex(len(scores))])
                return pandas.DataFrame(manager, copy=False)
        except Exception:  # noqa: BLE001 - any other pandas takes the public way
            pass
    frame = pandas.DataFrame(scores, columns=names[len(whole):], copy=False)
    for k, column in enumerate(whole):
        frame.insert(k, names[k], column)
    return frame


def _named_variables(records, design):
    """Long records with the variable's number (from 1) turned into its name."""
    if "variable" not in records.dtype.names:
        return records
    names = np.array(design.names)
    fields = [(field, names.dtype if field == "variable" else records.dtype[field]) for field in records.dtype.names]
    named = np.empty(records.shape, dtype=fields)
    for field in records.dtype.names:
        named[field] = names[records["variable"] - 1] if field == "variable" else records[field]
    return named


def truth(design, as_frame=None, table="figures", criterion=None):
    """The population model: one row per figure, as the answer key's CSV has them.

    table: "figures" (below), "effects" or "regression". "effects": per variable and
        effect ("F1", "F2", "F1:F2", ..., a factor by its name where it has one) of a
        design of more than one cell, the type III
        F test's df1 and df2 (N - cells), its noncentrality lambda with the design's own
        cell sizes, Cohen's f (sqrt(lambda / N)), partial_eta_sq (lambda / (lambda + N)),
        power_05 and power_01, approximate (True for a variable censored at a limit) and
        the reason a test cannot be made (its figures then NaN). "regression": the
        population regression of the criterion on the other variables within cells:
        per predictor the standardized beta, the raw b, and r_squared.
    criterion: the regression's criterion, a variable's name or number (from 1); by
        default the last variable.

    statistic: n, mean, sd, share_at_min, share_at_max (per cell and variable; the
        shares only for a variable with that limit), r (per pair of variables, pooled
        within cells), each followed by its figures over data sets of the design in
        expected (NaN where no closed form holds): mean_se; sd_sample_mean (c4(n) times
        the expected SD, uncensored variables only) and sd_se; share_at_min_se,
        share_at_max_se; r_sample_mean (Olkin and Pratt's expectation, uncensored
        pairs only) and r_se; cell (0 for r), level1.. of the design's factors (0 for r),
        variable and variable2 (names; "" where none), requested (what the design asks
        for; NaN for the shares) and expected (what the data file holds in the
        population: censoring, a matrix the generator cannot reproduce and the rounding
        to the decimals included; a share counts the scores written as the limit is)."""
    if table != "figures":
        return _table(_vorn.truth_table(_core_of(design), table, _criterion(design, criterion)), as_frame)
    columns = _vorn.truth(_core_of(design))
    names = np.array([""] + design.names)
    data = {"statistic": np.array(columns["statistic"], dtype=str), "cell": columns["cell"]}
    for f in range(len(design.levels)):
        data[f"level{f + 1}"] = columns["levels"][:, f]
    data["variable"] = names[columns["variable"]]
    data["variable2"] = names[columns["variable2"]]
    data["requested"] = columns["requested"]
    data["expected"] = columns["expected"]
    if _want_frame(as_frame):
        return _pandas().DataFrame(data)
    records = np.empty(len(data["cell"]), dtype=[(key, value.dtype) for key, value in data.items()])
    for key, value in data.items():
        records[key] = value
    return records


def _criterion(design, criterion):
    """The criterion's number from 1: the last variable for None."""
    names = design.names
    if criterion is None:
        return len(names)
    if isinstance(criterion, str) and criterion in names:
        return names.index(criterion) + 1
    if isinstance(criterion, numbers.Integral) and not isinstance(criterion, bool) and 1 <= criterion <= len(names):
        return int(criterion)
    raise DesignError(f"criterion must name one of the variables ({', '.join(names)}) "
                      f"or give its number from 1 to {len(names)}")


def _table(columns, as_frame):
    """A core table as a DataFrame or a dict of columns in order."""
    data = {}
    for name, column in columns:
        if name == "approximate":
            column = np.asarray(column) == 1
        data[name] = np.asarray(column, dtype=str) if isinstance(column, list) else column
    if _want_frame(as_frame):
        return _pandas().DataFrame(data)
    return data


def tests(design, data, table="anova", criterion=None, as_frame=None):
    """The observed tests the answer key states, for data as generate returns it (a
    DataFrame or structured array; with a replication column each replication is
    tested on its own, and the table begins with it).

    table: "anova": per variable and effect ("F1", ... or the factors' names, then
        "Residual") ss, df, ms, F,
        p and partial_eta_sq as R's drop1(lm(y ~ F1 * F2, contrasts = contr.sum), . ~ .,
        test = "F") gives them; "regression": the criterion on each other variable
        within cells (lm(y ~ cell + x1 + ...)): b, se, t, p, the standardized beta,
        r_squared (within cells), adjusted_r_squared and df_residual. A test that
        cannot be made has NaN figures and its reason.
    criterion: as for truth."""
    core = _core_of(design)
    names = data.dtype.names if hasattr(data, "dtype") and data.dtype.names else list(data.columns)
    # The factors' columns as generate names them: a factor's name, or factor1, ...
    given = design.factor_names or []
    factors = [given[f] if f < len(given) and given[f] else f"factor{f + 1}" for f in range(len(design.levels))]
    for name in factors + list(design.names):
        if name not in names:
            raise DesignError(f"data has no column {name}: it needs the design's factors and variables")

    def column(name):
        return np.asarray(data[name], dtype=float).tolist()

    replication = column("replication") if "replication" in names else []
    return _table(_vorn.tests_table(core, replication, [column(f) for f in factors],
                                    [column(v) for v in design.names], table, _criterion(design, criterion)),
                  as_frame)
