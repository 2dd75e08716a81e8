import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("VORN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = sorted((SOURCE / "examples").glob("*.TXT"))


@pytest.fixture
def batch(tmp_path):
    """Runs this build's vorn-batch on a setup file in a folder of its own, writing
    data.TXT there (the report names the data file as given); returns its path."""
    program = os.environ.get("VORN_BATCH")
    if not program:
        pytest.skip("VORN_BATCH names no vorn-batch (ctest sets it)")

    def run(setup, *options, folder="batch"):
        output = tmp_path / folder / "data.TXT"
        output.parent.mkdir(exist_ok=True)
        subprocess.run([program, "-q", "-o", output.name, *options, str(pathlib.Path(setup).resolve())],
                       check=True, cwd=output.parent, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return output

    return run


def read_data_file(path):
    """The header and the rows of a data file (or a --combined file), every field
    parsed as Python reads the text."""
    text = path.read_bytes().decode("ascii")
    lines = text.split("\r\n")
    assert lines[-1] == "", "every line ends with CR LF"
    header = lines[0].split(",")
    rows = [[float(field) for field in line.split(",")] for line in lines[1:-1]]
    return header, rows
