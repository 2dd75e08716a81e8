# Installs the Debian packages the build needs that are not installed yet.
# Sourced by ./test and ./run; runs without standard input, as CI does.
vorn_install_deps() {
    local packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev libcli11-dev
                    libmpfr-dev pybind11-dev python3-dev python3-numpy python3-pandas python3-pytest
                    python3-setuptools python3-pip)
    if [[ "${VORN_FUZZ:-0}" == 1 ]]; then
        packages+=(clang libclang-rt-14-dev)
    fi
    if [[ "${VORN_FORMAT:-0}" == 1 ]]; then
        packages+=(clang-format-14)
    fi
    # The R package (r/) and its tests; bench/compare_numpy_r.sh uses the same R and numpy.
    packages+=(r-base-dev r-cran-rcpp r-cran-testthat)
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=()
        [[ $(id -u) -ne 0 ]] && sudo=(sudo -n)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q < /dev/null
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}" < /dev/null
    fi
}
