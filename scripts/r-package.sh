#!/usr/bin/env bash
# The R package's steps for ctest, each in WORK (a folder of the build):
#   r-package.sh build SOURCE WORK          r/ with the core's sources -> WORK/vorn_VERSION.tar.gz,
#                                           installed into WORK/library
#   r-package.sh test SOURCE WORK BATCH     the testthat tests against that library and vorn-batch
#   r-package.sh check SOURCE WORK          R CMD check of the tarball; fails on an ERROR or WARNING
# The compiler runs through ccache when there is one, as the CMake build does.
set -euo pipefail
step=$1
source_dir=$(cd "$2" && pwd)
work=$3
mkdir -p "$work"
work=$(cd "$work" && pwd)
export MAKEFLAGS="-j$(nproc)"
# Hits across the folders R builds in: the package compiles with relative paths only.
export CCACHE_NOHASHDIR=true
if command -v ccache > /dev/null; then
    echo "CXX20 = ccache $(R CMD config CXX20)" > "$work/Makevars"
    export R_MAKEVARS_USER="$work/Makevars"
fi
version=$(sed -n 's/^Version: *//p' "$source_dir/r/DESCRIPTION")
tarball="$work/vorn_$version.tar.gz"

case $step in
build)
    # The package version follows the project's.
    project_version=$(sed -n 's/^project(vorn VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
    if [[ "$version" != "$project_version" ]]; then
        echo "r/DESCRIPTION has version $version, CMakeLists.txt $project_version" >&2
        exit 1
    fi
    # A copy of r/ takes the core's sources, so the working tree gets none.
    rm -rf "$work/stage" "$work/library" "$tarball"
    mkdir -p "$work/stage" "$work/library"
    cp -R "$source_dir/r" "$work/stage/vorn"
    (cd "$work/stage/vorn" && VORN_CORE_DIR="$source_dir/core" ./configure)
    (cd "$work" && R CMD build --no-build-vignettes --no-manual stage/vorn)
    R CMD INSTALL -l "$work/library" "$tarball"
    ;;
test)
    export VORN_BATCH=$4 VORN_SOURCE_DIR=$source_dir
    cd "$source_dir/r/tests"
    Rscript -e 'library(testthat)' \
        -e "library(vorn, lib.loc = '$work/library')" \
        -e 'test_dir("testthat", reporter = "summary", stop_on_failure = TRUE)'
    ;;
check)
    rm -rf "$work/check"
    mkdir -p "$work/check"
    cd "$work/check"
    # No network here: the checks that would use it are left out.
    export _R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false
    R CMD check --no-manual "$tarball" | tee check.out
    if grep -E '^\* .*\.\.\. (ERROR|WARNING)' check.out || grep -E '^Status: .*(ERROR|WARNING)' check.out; then
        cat vorn.Rcheck/00check.log >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 build|test|check SOURCE WORK [BATCH]" >&2
    exit 2
    ;;
esac
