import math
import os
import signal
import time

import numpy as np
import pytest

import vorn
from conftest import EXAMPLES, SOURCE, read_data_file
from designs import full_capacity


def two_by_three(**changes):
    """examples/two_by_three.TXT written as code."""
    means = {(1, 1): [18, 3.2, 95], (1, 2): [20, 3.5, 100], (1, 3): [22, 3.8, 105],
             (2, 1): [19, 3.3, 98], (2, 2): [21, 3.6, 102], (2, 3): [24, 4.1, 110]}
    arguments = dict(
        title="2 x 3 design: teaching method by class size, three measures",
        variables=[{"mean": 20, "sd": 4, "reliability": 0.8, "decimals": 1, "min": 0, "max": 40},
                   {"mean": 3.5, "sd": 0.8, "reliability": 0.7, "decimals": 2, "min": 1, "max": 5},
                   {"mean": 100, "sd": 15, "reliability": 1, "decimals": 0}],
        correlations=[[1, 0.5, 0.3], [0.5, 1, 0.4], [0.3, 0.4, 1]],
        cells=[{"levels": levels, "n": 20, "means": m} for levels, m in means.items()],
        seed=777)
    arguments.update(changes)
    return vorn.design(**arguments)


def assert_same_values(records, path):
    """The generated records hold exactly the numbers of the data file at `path`."""
    header, rows = read_data_file(path)
    assert list(records.dtype.names) == header
    assert len(records) == len(rows)
    expected = np.array(rows)
    for k, name in enumerate(header):
        np.testing.assert_array_equal(records[name].astype(float), expected[:, k], err_msg=name)


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.stem)
def test_generate_holds_the_data_file_of_each_example(example, batch):
    design = vorn.read_setup(example)
    assert_same_values(vorn.generate(design, 20261216, as_frame=False), batch(example, "-s", "20261216"))


def test_generate_holds_the_data_file_of_the_full_capacity_design(tmp_path, batch):
    design = full_capacity()
    setup = tmp_path / "full.TXT"
    vorn.write_setup(design, setup)
    records = vorn.generate(design, 99, as_frame=False)
    assert len(records) == 3000 and len(records.dtype.names) == 39
    assert_same_values(records, batch(setup, "-s", "99"))


def test_replications_are_the_batch_seeds_in_turn(tmp_path, batch):
    example = SOURCE / "examples" / "two_by_three.TXT"
    combined = tmp_path / "all.csv"
    batch(example, "-s", "500", "-n", "3", "--data-only", "--combined", str(combined))
    records = vorn.generate(vorn.read_setup(example), 500, replications=3, as_frame=False)
    assert_same_values(records, combined)
    assert records.dtype["replication"] == np.int32 and records.dtype["seed"] == np.int32
    assert sorted(set(zip(records["replication"], records["seed"]))) == [(1, 500), (2, 501), (3, 502)]


def test_the_long_form_is_the_wide_one_reshaped(tmp_path, batch):
    plain = two_by_three()
    variables = [dict(row, name=name) for row, name in zip(
        [{"mean": 20, "sd": 4, "reliability": 0.8, "decimals": 1, "min": 0, "max": 40},
         {"mean": 3.5, "sd": 0.8, "reliability": 0.7, "decimals": 2, "min": 1, "max": 5},
         {"mean": 100, "sd": 15, "reliability": 1, "decimals": 0}], ["reading", "grade", "iq"])]
    design = two_by_three(variables=variables)
    wide = vorn.generate(design, 8, replications=2, as_frame=False)
    stacked = vorn.generate(design, 8, replications=2, as_frame=False, format="long")
    assert stacked.dtype.names == ("replication", "seed", "case", "factor1", "factor2", "variable", "score")
    expected = [(row["replication"], row["seed"], k % 120 + 1, row["factor1"], row["factor2"], name, row[name])
                for k, row in enumerate(wide) for name in ("reading", "grade", "iq")]
    assert [tuple(row) for row in stacked.tolist()] == expected
    if vorn._pandas() is not None:
        frame = vorn.generate(design, 8, replications=2, as_frame=True, format="long")
        assert [tuple(row) for row in frame.itertuples(index=False)] == expected
    # vorn-batch --format long writes the same fields, the scores as the wide file's texts.
    saved = tmp_path / "plain.TXT"
    vorn.write_setup(plain, saved)
    one = vorn.generate(plain, 8, as_frame=False, format="long")
    lines = [line.split(",") for line in batch(saved, "-s", "8", "--format", "long").read_text().splitlines()]
    assert lines[0] == ["case", "factor1", "factor2", "variable", "score"]
    assert [fields[:4] for fields in lines[1:]] == [
        [str(row["case"]), str(row["factor1"]), str(row["factor2"]), row["variable"]] for row in one]
    assert [float(fields[4]) for fields in lines[1:]] == list(one["score"])
    with pytest.raises(vorn.DesignError, match='format must be "wide" or "long"'):
        vorn.generate(design, 8, format="tall")


def test_a_design_in_code_saves_as_the_windows_save_it(tmp_path):
    saved = tmp_path / "saved.TXT"
    vorn.write_setup(two_by_three(), saved)
    assert saved.read_bytes() == (SOURCE / "examples" / "two_by_three.TXT").read_bytes()


def test_names_save_read_back_and_name_the_columns(tmp_path, batch):
    design = two_by_three(factor_names=["method", None], level_labels=[["lecture", "seminar"], None])
    assert design.factor_names == ["method", ""]
    assert design.level_labels == [["lecture", "seminar"], ["", "", ""]]
    saved = tmp_path / "named.TXT"
    vorn.write_setup(design, saved)
    example = (SOURCE / "examples" / "two_by_three.TXT").read_bytes()
    assert saved.read_bytes() == example + (b"[VORN extensions 1]\r\nfactor 1 name = method\r\n"
                                            b"factor 1 level 1 label = lecture\r\n"
                                            b"factor 1 level 2 label = seminar\r\n")
    again = vorn.read_setup(saved)
    assert again.factor_names == design.factor_names and again.level_labels == design.level_labels
    records = vorn.generate(again, 8, as_frame=False)
    assert list(records.dtype.names) == ["method", "factor2", "score1", "score2", "score3"]
    assert_same_values(records, batch(saved, "-s", "8"))
    labelled = batch(saved, "-s", "8", "--level-labels", folder="labels").read_text().splitlines()
    assert {line.split(",")[0] for line in labelled[1:]} == {"lecture", "seminar"}
    assert vorn.read_setup(SOURCE / "examples" / "two_by_three.TXT").factor_names is None


def test_within_factors_save_read_back_and_leave_the_data(tmp_path, batch):
    design = two_by_three(factor_names=["group", None], within={"time": ["pre", None, "follow-up"]})
    assert design.within == {"time": ["pre", "", "follow-up"]}
    saved = tmp_path / "mixed.TXT"
    vorn.write_setup(design, saved)
    example = (SOURCE / "examples" / "two_by_three.TXT").read_bytes()
    assert saved.read_bytes() == example + (b"[VORN extensions 1]\r\nfactor 1 name = group\r\n"
                                            b"within factor 1 name = time\r\nwithin factor 1 levels = 3\r\n"
                                            b"within factor 1 level 1 label = pre\r\n"
                                            b"within factor 1 level 3 label = follow-up\r\n")
    again = vorn.read_setup(saved)
    assert again.within == design.within
    assert_same_values(vorn.generate(again, 8, as_frame=False), batch(saved, "-s", "8"))
    plain = vorn.generate(two_by_three(), 8, as_frame=False)
    assert all(np.array_equal(vorn.generate(again, 8, as_frame=False)[f"score{v}"], plain[f"score{v}"])
               for v in (1, 2, 3))
    assert two_by_three(within={None: 3}).within == {"within1": 3}
    assert two_by_three().within is None


def test_exact_samples_save_read_back_and_run_as_vorn_batch_runs_them(tmp_path, batch):
    design = two_by_three(exact=True)
    assert design.exact and not two_by_three().exact
    saved = tmp_path / "exact.TXT"
    vorn.write_setup(design, saved)
    example = (SOURCE / "examples" / "two_by_three.TXT").read_bytes()
    assert saved.read_bytes() == example + b"[VORN extensions 1]\r\nexact samples = yes\r\n"
    again = vorn.read_setup(saved)
    assert again.exact
    records = vorn.generate(again, 8, as_frame=False)
    assert_same_values(records, batch(saved, "-s", "8"))
    # The third variable has no limits and reliability 1: each cell's mean and SD are the
    # design's to its rounding to whole numbers.
    for levels, mean in (((1, 1), 95), ((2, 3), 110)):
        cell = records["score3"][(records["factor1"] == levels[0]) & (records["factor2"] == levels[1])]
        assert abs(cell.mean() - mean) < 0.5 and abs(cell.std(ddof=1) - 15) < 0.5
    with pytest.raises(vorn.DesignError, match=r"cell 1 \(levels 1, 1\) has 3\."):
        two_by_three(exact=True, cells=[{"levels": (a, b), "n": 3 if (a, b) == (1, 1) else 20}
                                        for a in (1, 2) for b in (1, 2, 3)])


def skewed_third(**changes):
    """two_by_three with its third variable skewed."""
    variables = [{"mean": 20, "sd": 4, "reliability": 0.8, "decimals": 1, "min": 0, "max": 40},
                 {"mean": 3.5, "sd": 0.8, "reliability": 0.7, "decimals": 2, "min": 1, "max": 5},
                 {"mean": 100, "sd": 15, "reliability": 1, "decimals": 0, "skewness": 1, "kurtosis": 2.5}]
    return two_by_three(variables=changes.pop("variables", variables), **changes)


def test_score_shapes_save_read_back_and_generate_as_the_batch_program(tmp_path, batch):
    design = skewed_third(correlations_as_written=True)
    assert design.variables[2]["shape"] == "skewed" and design.variables[0]["shape"] == "normal"
    assert design.correlations_as_written
    saved = tmp_path / "shaped.TXT"
    vorn.write_setup(design, saved)
    example = (SOURCE / "examples" / "two_by_three.TXT").read_bytes()
    assert saved.read_bytes() == example + (b"[VORN extensions 1]\r\nvariable 3 skewness = 1\r\n"
                                            b"variable 3 kurtosis = 2.5\r\ncorrelations = as written\r\n")
    again = vorn.read_setup(saved)
    assert again.variables == design.variables and again.correlations_as_written
    records = vorn.generate(again, 8, as_frame=False)
    assert_same_values(records, batch(saved, "-s", "8"))
    plain = vorn.generate(two_by_three(), 8, as_frame=False)
    assert not np.array_equal(records["score3"], plain["score3"])
    assert two_by_three(variables=design.variables, correlations_as_written=True).variables == design.variables


@pytest.mark.parametrize("variable, message", [
    ({"shape": "lumpy"}, 'The shape of variable 3 must be "normal" or "skewed", not "lumpy".'),
    ({"shape": "normal", "skewness": 1}, 'variable 3 is normal but has a skewness or kurtosis; give shape "skewed"'),
    ({"skewness": 2, "kurtosis": 1},
     "The shape of score3: excess kurtosis 1 is below 2, the least of any distribution with skewness 2; here it can "
     "be from 6.332 to 43.3."),
    ({"skewness": 1, "kurtosis": 2, "min": 50},
     "Correlations as written of a skewed variable with limits cannot be made: score3 has a limit."),
])
def test_bad_score_shapes_are_refused(variable, message):
    variables = [{"mean": 20}, {"mean": 3.5}, {"mean": 100, **variable}]
    with pytest.raises(vorn.DesignError) as refused:
        skewed_third(variables=variables, correlations_as_written=True)
    assert str(refused.value) == message


@pytest.mark.parametrize("change, message", [
    ({"within": {"time": 2}}, "The within factor's 2 levels need 2 variables; the design has 3."),
    ({"within": {"time": ["a", "a", "b"]}},
     'Within factor 1 level 2 label "a" must differ from the other labels of within factor 1; level 1 has it too.'),
    ({"within": ["time"]}, "within must be a dict of name to labels or number of levels, not list"),
    ({"factor_names": ["a,b", None]}, 'Factor 1 name "a,b" must not hold a comma.'),
    ({"factor_names": ["x" * 33, None]}, 'Factor 1 name "' + "x" * 33 + '" must have at most 32 characters, not 33.'),
    ({"level_labels": [["a", "a"], None]},
     'Factor 1 level 2 label "a" must differ from the other labels of factor 1; level 1 has it too.'),
    ({"factor_names": ["score1", None]},
     'Factor 1 name "score1" must differ from the other column names; column score1 is named so too.'),
])
def test_bad_names_are_refused_with_the_field_and_the_rule(change, message):
    with pytest.raises(vorn.DesignError) as refused:
        two_by_three(**change)
    assert str(refused.value) == message


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.stem)
def test_a_saved_design_gives_the_batch_the_same_files(example, tmp_path, batch):
    saved = tmp_path / "saved.TXT"
    vorn.write_setup(vorn.read_setup(example), saved)
    original = batch(example, "-s", "31", folder="original")
    again = batch(saved, "-s", "31", folder="again")
    for name in ("data.TXT", "data_INFO.TXT", "data_SETUP.TXT"):
        assert (original.parent / name).read_bytes() == (again.parent / name).read_bytes(), name


# Each case changes one thing of the two-by-three design; the message is the windows'.
BAD_DESIGNS = [
    ("four factors", dict(levels=(2, 3, 1, 1)),
     "You must enter an appropriate integer value for the NUMBER OF FACTORS; that is, the number of FACTORS "
     "must be 1-3."),
    ("negative SD", dict(variables=[{"mean": 20, "sd": -4}, {}, {}]),
     "At least one of the Standard deviations is not valid"),
    ("reliability above 1", dict(variables={"mean": [20, 3.5, 100], "reliability": [1, 1.5, 1]}),
     "At least one of the Reliability values is not valid"),
    ("maximum below the mean", dict(variables=[{"mean": 20, "max": 10}, {}, {}]),
     "At least one of the Max Score values is not valid"),
    ("a word for a mean", dict(variables=[{"mean": "abc"}, {}, {}]),
     "'abc' is not a valid floating point value (variable 1, mean)"),
    ("correlation below -1", dict(correlations=[[0.5], [-1.2, 0.4]]), "At least one correlation is not valid"),
    ("five levels of factor 2", dict(levels=(2, 5)),
     "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of LEVELS for "
     "Factor 2 must be 1-4."),
    ("a negative cell size", dict(cells=[{"levels": (a, b), "n": -1 if (a, b) == (1, 2) else 20}
                                         for a in (1, 2) for b in (1, 2, 3)]),
     "CELL SIZE in row 2 (-1) is not valid.  Enter a whole number of cases\n \nCell sizes must be whole numbers "
     "from 0 up"),
    ("3001 cases", dict(cells=[{"levels": (a, b), "n": 501 if (a, b) == (2, 3) else 500}
                               for a in (1, 2) for b in (1, 2, 3)]),
     "TOTAL SAMPLE SIZE (3001) is too large.  Reduce some of the cell sizes\n \nMaximum total sample size is 3000"),
    ("a cell missing", dict(cells=[{"levels": (1, b), "n": 20} for b in (1, 2, 3)], levels=(2, 3)),
     "The cell (2, 1) is missing: give every cell of the design once."),
    ("a name twice", dict(variables=[{"name": "x"}, {"name": "x"}, {}]),
     "The variable name \"x\" is used twice or names another column (replication, seed, factor1 to factor3)."),
    ("an unknown key", dict(variables=[{"mean": 1, "sdd": 2}, {}, {}]),
     "variable 1 has the unknown key 'sdd'; the keys are name, mean, sd, reliability, decimals, min, max, "
     "shape, skewness, kurtosis"),
    # Arguments of the wrong kind, named with what they take.
    ("means of digits", dict(cells=[{"levels": (a, b), "n": 20, "means": "123"} for a in (1, 2) for b in (1, 2, 3)]),
     "cell 1, means must be a list of numbers or a dict by name, not str"),
    ("a number for the means", dict(cells=[{"levels": (a, b), "n": 20, "means": 5} for a in (1, 2) for b in (1, 2, 3)]),
     "cell 1, means must be a list of numbers or a dict by name, not int"),
    ("a word for the variables", dict(variables="abc"),
     "variables must be a list of dicts, a dict of lists or a DataFrame, not str"),
    ("a number for the cells", dict(cells=6), "cells must be a list of dicts, a dict of lists or a DataFrame, not int"),
    ("a number in a dict of lists", dict(variables={"mean": 5}), "the variables' mean must be a list, not int"),
    ("digits for the correlations", dict(correlations="123"),
     "correlations must be the full matrix or its lower triangle, as nested lists or a numpy array, not str"),
    ("a flat list of correlations", dict(correlations=[1, 0.5, 1]),
     "correlations must be the full matrix or its lower triangle, as nested lists or a numpy array, not int"),
]


@pytest.mark.parametrize("change,message", [(c, m) for _, c, m in BAD_DESIGNS], ids=[w for w, _, _ in BAD_DESIGNS])
def test_bad_designs_raise_the_editors_messages(change, message):
    with pytest.raises(vorn.DesignError) as raised:
        two_by_three(**change)
    assert str(raised.value) == message
    assert isinstance(raised.value, ValueError)


def test_a_matrix_the_generator_cannot_reproduce_needs_consent():
    impossible = [[0.9], [0.9, -0.9]]
    with pytest.raises(vorn.DesignError, match="Var02 with Var03: requested -0.9000"):
        two_by_three(correlations=impossible)
    design = two_by_three(correlations=impossible, allow_inexact_correlations=True)
    assert "Var02 with Var03" in design.warning
    assert "Var02 with Var03" in repr(design)


def test_bad_setup_files_and_seeds(tmp_path):
    bad = tmp_path / "bad.TXT"
    lines = (SOURCE / "examples" / "two_by_three.TXT").read_bytes().split(b"\r\n")
    lines[10] = b"1.5"  # the first variable's reliability
    bad.write_bytes(b"\r\n".join(lines))
    with pytest.raises(vorn.DesignError) as raised:
        vorn.read_setup(bad)
    assert str(raised.value) == (
        f"{bad}: At least one of the Reliability values is not valid\n"
        f"Setup file \"{bad}\", line 11: Var01 RELIABILITY is \"1.5\"; it must be a number from 0.0001 to 1.")
    with pytest.raises(vorn.FileError):
        vorn.read_setup(tmp_path / "missing.TXT")

    design = two_by_three()
    with pytest.raises(vorn.DesignError, match=r'^The seed must be a whole number from 1 to 2147483647, not "0"\.$'):
        vorn.generate(design, 0)
    with pytest.raises(vorn.DesignError, match="^The seeds 2147483646 to 2147483648 of 3 data sets"):
        vorn.generate(design, 2147483646, replications=3)


def test_a_title_too_long_to_read_back_is_refused_before_writing(tmp_path):
    example = SOURCE / "examples" / "two_by_three.TXT"
    title = "2 x 3 design: teaching method by class size, three measures"
    over = 64 * 1024 * 1024 + 1
    design = two_by_three(title="t" * (over - (example.stat().st_size - len(title))))
    saved = tmp_path / "saved.TXT"
    with pytest.raises(vorn.DesignError, match=rf"^The title is too long: the setup file would hold {over} bytes"):
        vorn.write_setup(design, saved)
    assert list(tmp_path.iterdir()) == []


def test_frames_name_the_scores_as_the_variables():
    pandas = pytest.importorskip("pandas")
    design = two_by_three(variables=[{"name": "test", "mean": 20, "sd": 4},
                                     {"name": "rating", "mean": 3.5, "sd": 0.8},
                                     {"name": "iq", "mean": 100, "sd": 15, "decimals": 0}])
    frame = vorn.generate(design, replications=2)  # the design's own seed, 777
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["replication", "seed", "factor1", "factor2", "test", "rating", "iq"]
    records = vorn.generate(design, 777, replications=2, as_frame=False)
    for name in records.dtype.names:  # the frame's columns are written apart from the records
        assert frame[name].dtype == records.dtype[name], name
        np.testing.assert_array_equal(frame[name].to_numpy(), records[name], err_msg=name)
    assert frame.groupby("seed").size().to_dict() == {777: 120, 778: 120}
    # Made from the core's two blocks, the frame is the one inserting its columns gives,
    # and holds the core's arrays; Debian's pandas (1.5) takes the blocks.
    columns = vorn._vorn.generate_columns(vorn._core_of(design), 777, 2, jobs=1)
    by_blocks = vorn._frame_of_blocks(*columns)
    pandas.testing.assert_frame_equal(by_blocks, vorn._frame_of_blocks(*columns, by_blocks=False))
    pandas.testing.assert_frame_equal(by_blocks, frame)
    assert np.shares_memory(by_blocks["iq"].to_numpy(), columns[2])
    assert np.shares_memory(by_blocks["factor2"].to_numpy(), columns[1])
    if pandas.__version__.startswith("1.5"):
        assert by_blocks._mgr.nblocks == 2
    assert "test" in repr(design) and "2 x 3 levels" in repr(design)


def test_truth_states_the_population():
    table = vorn.truth(two_by_three(), as_frame=False)
    assert table.dtype.names == ("statistic", "cell", "level1", "level2", "variable", "variable2", "requested",
                                 "expected")

    def row(statistic, cell, variable, variable2=""):
        found = table[(table["statistic"] == statistic) & (table["cell"] == cell) & (table["variable"] == variable)
                      & (table["variable2"] == variable2)]
        assert len(found) == 1, (statistic, cell, variable)
        return found[0]

    # Cell 4 is (2, 1); variable 1 has mean 19, SD 4 / sqrt(0.8) and a minimum of 0.
    sd = 4 / math.sqrt(0.8)
    assert (row("n", 4, "")["level1"], row("n", 4, "")["level2"]) == (2, 1)
    assert row("sd", 4, "score1")["requested"] == pytest.approx(sd, rel=1e-12)
    share = row("share_at_min", 4, "score1")
    assert math.isnan(share["requested"])
    # Written with 1 decimal: the scores below 0.05 are the file's zeros.
    assert share["expected"] == pytest.approx(0.5 * math.erfc((19 - 0.05) / sd / math.sqrt(2)), rel=1e-9)
    assert row("r", 0, "score2", "score3")["requested"] == pytest.approx(0.4 * math.sqrt(0.7), rel=1e-12)


@pytest.mark.parametrize("operation", ["read_setup", "write_setup"])
def test_a_path_with_a_nul_byte_is_refused(operation, tmp_path):
    precious = tmp_path / "precious.TXT"
    original = (SOURCE / "examples" / "two_by_three.TXT").read_bytes()
    precious.write_bytes(original)
    design = vorn.read_setup(SOURCE / "examples" / "univariate.TXT")
    for path in (f"{precious}\x00.new", f"{precious}\x00.new".encode()):
        with pytest.raises(ValueError, match="^embedded null byte$") as raised:
            if operation == "read_setup":
                vorn.read_setup(path)
            else:
                vorn.write_setup(design, path)
        assert isinstance(raised.value, vorn.DesignError)
    assert precious.read_bytes() == original
    assert sorted(p.name for p in tmp_path.iterdir()) == ["precious.TXT"]


BAD_WHOLE_NUMBERS = [
    ("generate", dict(seed=1.5), "seed must be a whole number from 1 to 2147483647, not 1.5"),
    ("generate", dict(seed=True), "seed must be a whole number from 1 to 2147483647, not True"),
    ("generate", dict(seed="7"), "seed must be a whole number from 1 to 2147483647, not '7'"),
    ("generate", dict(seed=float("nan")), "seed must be a whole number from 1 to 2147483647, not nan"),
    ("generate", dict(seed=2**64), f"seed must be a whole number from 1 to 2147483647, not {2**64}"),
    ("generate", dict(seed=1, replications=2.9), "replications must be a whole number from 1 to 2147483647, not 2.9"),
    ("generate", dict(seed=1, replications=np.True_),
     "replications must be a whole number from 1 to 2147483647, not True"),
    ("generate", dict(seed=1, replications="3"), "replications must be a whole number from 1 to 2147483647, not '3'"),
    ("generate", dict(seed=1, replications=-2**63 - 1),
     f"replications must be a whole number from 1 to 2147483647, not {-2**63 - 1}"),
    ("generate", dict(seed=1, jobs=0), "jobs must be a whole number from 1 to 256, not 0"),
    ("generate", dict(seed=1, jobs=2.5), "jobs must be a whole number from 1 to 256, not 2.5"),
    ("generate", dict(seed=1, jobs=257), "jobs must be a whole number from 1 to 256, not 257"),
    ("design", dict(seed=0.5), "seed must be a whole number from -2147483648 to 2147483647, not 0.5"),
    ("design", dict(seed=False), "seed must be a whole number from -2147483648 to 2147483647, not False"),
    ("design", dict(levels=(2, 3.5)), "levels must be a whole number from 1 to 4, not 3.5"),
    ("design", dict(levels="23"), "levels must be a whole number from 1 to 4, not '23'"),
    ("design", dict(levels=(2, 2**40)), f"levels must be a whole number from 1 to 4, not {2**40}"),
    ("design", dict(cells=[{"levels": (a, b + 0.5 * (a == 2)), "n": 20} for a in (1, 2) for b in (1, 2, 3)]),
     "cell 4, levels must be a whole number from 1 to 4, not 1.5"),
]


@pytest.mark.parametrize("operation,arguments,message", BAD_WHOLE_NUMBERS,
                         ids=[f"{b[0]}-{'-'.join(b[1])}-{i}" for i, b in enumerate(BAD_WHOLE_NUMBERS)])
def test_seeds_counts_and_levels_must_be_whole_numbers(operation, arguments, message):
    with pytest.raises(vorn.DesignError) as raised:
        if operation == "generate":
            vorn.generate(two_by_three(), as_frame=False, **arguments)
        else:
            two_by_three(**arguments)
    assert str(raised.value) == message


@pytest.mark.parametrize("seed,replications", [(np.int64(9), np.int32(2)), (np.uint16(9), 2), (9.0, np.float64(2.0)),
                                               (9, 2)])
def test_numpy_integers_and_whole_floats_are_taken(seed, replications):
    records = vorn.generate(two_by_three(seed=np.int16(9)), seed, replications, as_frame=False)
    expected = vorn.generate(two_by_three(), 9, 2, as_frame=False)
    np.testing.assert_array_equal(records, expected)


def test_lists_may_be_any_iterable_but_a_string():
    listed = vorn.design(variables={"mean": [1, 2]}, cells=[{"levels": 1, "n": 5}, {"levels": 2, "n": 5}],
                         correlations=[[1], [0.2, 1]], levels=[2])
    iterated = vorn.design(variables={"mean": range(1, 3)}, cells=({"levels": c, "n": 5} for c in range(1, 3)),
                           correlations=(row for row in ((1,), (0.2, 1))), levels=range(2, 3))
    np.testing.assert_array_equal(vorn.generate(iterated, 3, as_frame=False), vorn.generate(listed, 3, as_frame=False))


@pytest.mark.parametrize("call,message", [
    (lambda d: vorn.generate("d", 1), "design must be a vorn.Design, not str"),
    (lambda d: vorn.truth(d._core), "design must be a vorn.Design, not Design"),
    (lambda d: vorn.write_setup(None, "x.TXT"), "design must be a vorn.Design, not NoneType"),
    (lambda d: vorn.write_setup(d, 5), "path must be a str, bytes or os.PathLike, not int"),
    (lambda d: vorn.read_setup(["x.TXT"]), "path must be a str, bytes or os.PathLike, not list"),
], ids=["generate", "truth", "write_setup-design", "write_setup-path", "read_setup-path"])
def test_wrong_arguments_of_the_operations_are_named(call, message, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(vorn.DesignError) as raised:
        call(two_by_three())
    assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []


def test_tests_are_the_answer_keys_tests(batch):
    # The observed tables are the ones vorn-batch --summary writes for the same seed,
    # a data set at a time when the data hold several replications.
    example = SOURCE / "examples" / "two_by_three.TXT"
    design = vorn.read_setup(example)
    key = batch(example, "-s", "31", "--summary").with_name("data_SUMMARY.csv")
    rows = [line.split(",") for line in key.read_text().splitlines()[1:]]
    from_key = {(r[0], r[5], r[6]): float(r[9]) for r in rows if r[0] in ("F", "p", "b") and r[9]}
    anova = vorn.tests(design, vorn.generate(design, 31, as_frame=False), as_frame=False)
    names = ["score1", "score2", "score3"]
    checked = 0
    for variable, effect, f, p in zip(anova["variable"], anova["effect"], anova["F"], anova["p"]):
        if effect == "Residual":
            continue
        score = names[design.names.index(variable)]
        assert f == pytest.approx(from_key[("F", score, effect)], rel=1e-9)
        assert p == pytest.approx(from_key[("p", score, effect)], rel=1e-9)
        checked += 1
    assert checked == 9
    several = vorn.tests(design, vorn.generate(design, 30, replications=2), table="regression")
    assert list(several["replication"]) == [1, 1, 2, 2]
    second = several[several["replication"] == 2]
    assert list(second["b"]) == pytest.approx([from_key[("b", "score3", "score1")],
                                               from_key[("b", "score3", "score2")]], rel=1e-9)


def test_one_cell_regression_is_least_squares():
    design = vorn.read_setup(SOURCE / "examples" / "regression.TXT")
    data = vorn.generate(design, 7, as_frame=False)
    x = np.column_stack([np.ones(len(data))] + [data[name] for name in design.names[1:]])
    y = data[design.names[0]]
    b, residual, _, _ = np.linalg.lstsq(x, y, rcond=None)
    table = vorn.tests(design, data, table="regression", criterion=1, as_frame=False)
    assert list(table["predictor"]) == design.names[1:]
    assert table["b"] == pytest.approx(b[1:], rel=1e-9)
    assert table["r_squared"][0] == pytest.approx(1 - residual[0] / np.sum((y - y.mean()) ** 2), rel=1e-9)
    assert len(vorn.tests(design, data, as_frame=False)["variable"]) == 0  # one cell: no ANOVA
    with pytest.raises(vorn.DesignError, match="criterion must name"):
        vorn.tests(design, data, table="regression", criterion=9)


def test_truth_states_effects_and_power():
    # Two groups of 20, SD 10, means 45 and 55: f = 0.5, lambda = N f^2 = 10. Six
    # decimals keep the rounding's share of the variance (10^-12 / 12) out of the figures.
    d = vorn.design(variables=[{"mean": 50, "sd": 10, "decimals": 6}], levels=[2],
                    cells=[{"levels": 1, "n": 20, "means": [45]}, {"levels": 2, "n": 20, "means": [55]}])
    effects = vorn.truth(d, table="effects", as_frame=False)
    assert list(effects["effect"]) == ["F1"]
    named = vorn.design(variables=[{"mean": 50, "sd": 10, "decimals": 6}], levels=[2], factor_names=["group"],
                        cells=[{"levels": 1, "n": 20, "means": [45]}, {"levels": 2, "n": 20, "means": [55]}])
    assert list(vorn.truth(named, table="effects", as_frame=False)["effect"]) == ["group"]
    assert list(vorn.tests(named, vorn.generate(named, 3, as_frame=False), as_frame=False)["effect"]) == [
        "group", "Residual"]
    assert effects["lambda"][0] == pytest.approx(10, rel=1e-12)
    assert effects["f"][0] == pytest.approx(0.5, rel=1e-12)
    assert not effects["approximate"][0]
    # R: pf(qf(.95, 1, 38), 1, 38, ncp = 10, lower.tail = FALSE) = 0.8689530279
    assert effects["power_05"][0] == pytest.approx(0.8689530279, abs=1e-8)
def test_every_number_of_jobs_gives_the_same_data_sets():
    design = full_capacity()
    one = vorn.generate(design, 31, replications=6, jobs=1, as_frame=False)
    assert list(np.unique(one["seed"])) == list(range(31, 37))
    for jobs in (4, None):
        np.testing.assert_array_equal(vorn.generate(design, 31, replications=6, jobs=jobs, as_frame=False), one)


def test_a_result_larger_than_memory_is_refused_up_front():
    # 120 cases x 10^9 data sets x 7 columns: terabytes on any machine.
    with pytest.raises(vorn.DesignError, match=r"^The data sets cannot be held: 120000000000 rows x 7 columns x 8 "
                                               r"bytes is 6720000000000 bytes, more than the \d+ bytes of memory "
                                               r"available\.$"):
        vorn.generate(two_by_three(), 1, replications=10**9)


def _threads():
    return len(os.listdir("/proc/self/task"))


@pytest.mark.skipif(not hasattr(signal, "setitimer") or not os.path.isdir("/proc/self/task"),
                    reason="needs setitimer and /proc")
@pytest.mark.parametrize("jobs", [1, 4])
def test_an_interrupt_from_a_timer_stops_a_long_call(jobs):
    """SIGALRM raises KeyboardInterrupt as SIGINT does: the call ends soon after it,
    its threads gone, where the whole call takes 6 s on 4 processors (17 ms a data set);
    its 1.5 GB are touched only as far as it got."""
    design = full_capacity()
    threads_before = _threads()
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    try:
        started = time.monotonic()
        signal.setitimer(signal.ITIMER_REAL, 0.3)
        with pytest.raises(KeyboardInterrupt):
            vorn.generate(design, 1, replications=1500, jobs=jobs, as_frame=False)
        interrupted = time.monotonic()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert interrupted - started < 2
    assert _threads() == threads_before
