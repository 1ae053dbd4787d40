# Shared by the scripts: the Debian packages the project needs, installed when missing.
# shellcheck shell=bash

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# REVELA_JOBS limits the build and test parallelism (default: every core).
JOBS=${REVELA_JOBS:-$(nproc 2>/dev/null || echo 4)}

BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config python3
    libplist-dev libicu-dev nlohmann-json3-dev
    qt6-base-dev qt6-base-private-dev
    libx11-dev libx11-xcb-dev libxcb1-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
    libxi-dev libxext-dev libxfixes-dev libxrandr-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libglib2.0-dev libatspi2.0-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxtst-dev
    qt6-svg-dev libxml2-dev libsodium-dev shared-mime-info adwaita-icon-theme
)
TEST_PACKAGES=(
    tigervnc-standalone-server xdotool x11-xkb-utils xkb-data x11-utils x11-xserver-utils
    dbus-daemon imagemagick libglib2.0-bin desktop-file-utils
    openbox tint2 picom wmctrl at-spi2-core python3-gi gir1.2-gtk-3.0
)
FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root or sudo: $*" >&2
        return 1
    fi
}

# ensure_packages PKG...: installs the packages that are not installed yet (one apt-get update).
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# configure DIR ARGS...: configures a Ninja build tree.
configure() {
    local dir=$1; shift
    cmake -S "$REPO" -B "$dir" -G Ninja "$@"
}
