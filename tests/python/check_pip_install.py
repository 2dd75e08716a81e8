"""Installs the Python package as a user does, with pip from a copy of the repository's
python/ folder (and the core beside it), and from a source distribution made of it,
each into a folder of its own, without build isolation or any download; then checks
that each installed vorn imports from there and generates the same bytes as the
module of this build.

    check_pip_install.py SOURCE_DIR BUILD_PYTHON_DIR
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

PROBE = r"""
import hashlib, pathlib, sys
import vorn
sys.path.insert(0, sys.argv[2])
from designs import full_capacity
digest = hashlib.sha256()
for example in sorted(pathlib.Path(sys.argv[1]).glob("*.TXT")):
    digest.update(vorn.generate(vorn.read_setup(example), 20261216, replications=3, as_frame=False).tobytes())
digest.update(vorn.generate(full_capacity(), 99, as_frame=False).tobytes())
print(vorn.__file__)
print(digest.hexdigest())
"""


def probe(source, python_path):
    """The file vorn was imported from and the digest of its data, with `python_path`."""
    environment = dict(os.environ, PYTHONPATH=str(python_path), PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run([sys.executable, "-c", PROBE, str(source / "examples"), str(source / "tests" / "python")],
                          env=environment, check=True, capture_output=True, text=True)
    module, digest = done.stdout.split()
    return pathlib.Path(module), digest


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    built = pathlib.Path(sys.argv[2]).resolve()
    with tempfile.TemporaryDirectory(prefix="vorn-pip-") as work:
        work = pathlib.Path(work)
        # A copy, so that pip's build files stay out of the working tree.
        tree = work / "vorn"
        ignore = shutil.ignore_patterns("build", "*.egg-info", "__pycache__")
        for part in ("python", "core", "cmake"):
            shutil.copytree(source / part, tree / part, ignore=ignore)
        shutil.copy2(source / "CMakeLists.txt", tree)
        environment = dict(os.environ, VORN_BUILD_JOBS=os.environ.get("VORN_BUILD_JOBS", "3"))
        # And a source distribution of it, which must build without the repository.
        subprocess.run([sys.executable, "setup.py", "-q", "sdist", "-d", str(work / "dist")], cwd=tree / "python",
                       env=environment, check=True, capture_output=True)
        (sdist,) = (work / "dist").glob("vorn-*.tar.gz")
        built_module, expected = probe(source, built)
        for what, package in (("python/", tree / "python"), ("the source distribution", sdist)):
            target = work / f"target-{package.name}"
            subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
                            "--no-deps", "--target", str(target), str(package)], env=environment, check=True)
            installed_module, installed = probe(source, target)
            if not installed_module.is_relative_to(target):
                sys.exit(f"the vorn installed from {what} was not the one imported: {installed_module}")
            if installed != expected:
                sys.exit(f"the vorn installed from {what} ({installed_module}) gives other data than {built_module}")
    print("vorn installed from python/ and from its source distribution imports and generates this build's bytes")


if __name__ == "__main__":
    main()
