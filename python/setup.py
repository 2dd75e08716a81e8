"""Builds the Python package vorn: vorn/ and the compiled core vorn._vorn, from
vorn_module.cpp and every source of the core folder beside this one (../core), with the
compiler flags that keep the core's numbers the same as vorn-batch's.

    pip install --no-build-isolation ./python
    pip install --no-build-isolation --target DIR ./python
    python3 setup.py sdist       # a source distribution that carries the core's sources

pybind11 is taken from its Python package when one is importable, else from the
headers of Debian's pybind11-dev; numpy is needed at run time only."""

import concurrent.futures
import os
import pathlib
import re
import shutil
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = pathlib.Path(__file__).resolve().parent


def source_root():
    """The folder that holds core/, cmake/vorn_version.h.in and CMakeLists.txt: the
    repository around this folder, or this folder itself in a source distribution, which
    carries copies of them."""
    for root in (HERE.parent, HERE):
        if (root / "core" / "script" / "design_input.h").is_file():
            return root
    raise RuntimeError(f"the VORN core is missing: build from the repository's python/ folder ({HERE})")


TOP = source_root()
CORE = TOP / "core"


def project_version():
    """The version that project() sets in the top CMakeLists.txt."""
    found = re.search(r"^project\(vorn VERSION ([0-9.]+)", (TOP / "CMakeLists.txt").read_text(), re.MULTILINE)
    if not found:
        raise RuntimeError(f"no project version in {TOP / 'CMakeLists.txt'}")
    return found.group(1)


def pybind11_include():
    """The folder that holds pybind11/pybind11.h."""
    try:
        import pybind11
        return pybind11.get_include()
    except ImportError:
        pass
    for folder in (sysconfig.get_paths()["include"], "/usr/local/include", "/usr/include"):
        if (pathlib.Path(folder) / "pybind11" / "pybind11.h").is_file():
            return folder
    raise RuntimeError("pybind11 is missing: install Debian's pybind11-dev (or the pybind11 package)")


def relative(path):
    """A source as setuptools wants it, relative to this folder."""
    return os.path.relpath(path, HERE)


class BuildCore(build_ext):
    """build_ext with the generated version header and the core's flags."""

    def build_extensions(self):
        generated = pathlib.Path(self.build_temp) / "generated"
        generated.mkdir(parents=True, exist_ok=True)
        template = (TOP / "cmake" / "vorn_version.h.in").read_text()
        (generated / "vorn_version.h").write_text(template.replace("@PROJECT_VERSION@", project_version()))
        for extension in self.extensions:
            extension.include_dirs.append(str(generated))
        self.compiler.compile = self.compile_in_parallel
        super().build_extensions()

    def compile_in_parallel(self, sources, output_dir=None, macros=None, include_dirs=None, debug=0,
                            extra_preargs=None, extra_postargs=None, depends=None):
        """The compiler's compile(), the sources on as many threads as VORN_BUILD_JOBS
        says (default: the processors): the core has some seventy of them."""
        compiler = self.compiler
        macros, objects, extra_postargs, pp_opts, build = compiler._setup_compile(
            output_dir, macros, include_dirs, sources, depends, extra_postargs)
        cc_args = compiler._get_cc_args(pp_opts, debug, extra_preargs)

        def one(target):
            source, extension = build[target]
            compiler._compile(target, source, extension, cc_args, extra_postargs, pp_opts)

        jobs = int(os.environ.get("VORN_BUILD_JOBS", 0)) or os.cpu_count() or 1
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            list(pool.map(one, objects))
        return objects


class SourceDistribution(sdist):
    """sdist with copies of what the build takes from beside this folder: the core's
    sources, the version header's template and the CMakeLists.txt that holds the version."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        base = pathlib.Path(base_dir)
        for path in sorted(CORE.glob("*/*")):
            if path.suffix in (".cpp", ".h", ".inc"):
                target = base / "core" / path.parent.name / path.name
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(path, target)
        (base / "cmake").mkdir(exist_ok=True)
        shutil.copy2(TOP / "cmake" / "vorn_version.h.in", base / "cmake")
        shutil.copy2(TOP / "CMakeLists.txt", base)


sources = [relative(HERE / "vorn_module.cpp")] + sorted(relative(path) for path in CORE.glob("*/*.cpp"))

setup(
    name="vorn",
    version=project_version(),
    description="VORN inside Python: simulated research data of known properties",
    packages=["vorn"],
    python_requires=">=3.9",
    install_requires=["numpy"],
    ext_modules=[Extension(
        "vorn._vorn",
        sources=sources,
        include_dirs=[str(CORE), pybind11_include()],
        language="c++",
        # ISO C++20 without fused multiply-adds: a fused product and sum is rounded once,
        # which would change the data on machines that have the instruction.
        extra_compile_args=["-std=c++20", "-ffp-contract=off", "-fvisibility=hidden", "-pthread"],
        extra_link_args=["-pthread"],
    )],
    cmdclass={"build_ext": BuildCore, "sdist": SourceDistribution},
    zip_safe=False,
)
