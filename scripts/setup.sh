#!/usr/bin/env bash
# Shared set-up for ./play and ./test: installs the Debian packages the build needs (only the missing
# ones), then configures and builds one build tree. Quick when everything is already in place: an
# up-to-date tree is neither reconfigured nor relinked.
#   scripts/setup.sh [--target NAME]... <build-dir> <build-type> [extra cmake args...]
# Without --target everything is built (game, tools, tests, benchmarks).
# CMAKE_BUILD_PARALLEL_LEVEL caps the build jobs (default: every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

targets=()
while [ "${1:-}" = "--target" ]; do
  targets+=(--target "$2")
  shift 2
done

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev libcurl4-openssl-dev libdbus-1-dev dbus-daemon libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-droid-fallback fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >&2
  $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

build_dir=$1; build_type=$2; shift 2
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}

# True when every -DNAME=VALUE (or -DNAME:TYPE=VALUE) argument already holds in the tree's cache.
cache_matches() {
  local a
  for a in "$@"; do
    [[ "$a" == -D*=* ]] || return 1
    a=${a#-D}
    awk -v name="${a%%=*}" -v value="${a#*=}" '
      BEGIN { sub(/:.*/, "", name) }
      { eq = index($0, "="); key = substr($0, 1, eq - 1); sub(/:.*/, "", key) }
      eq && key == name && substr($0, eq + 1) == value { found = 1 }
      END { exit !found }' "$build_dir/CMakeCache.txt" || return 1
  done
}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
elif ! cache_matches "$@"; then
  cmake "$build_dir" "$@" >/dev/null
fi
# The build reconfigures by itself when a CMakeLists.txt changed or a source file came or went. Its
# chatter goes to stderr, so that what the program prints (`./play --print-tracks 5 > t.json`) is
# all that reaches stdout.
cmake --build "$build_dir" -j "$jobs" "${targets[@]}" >&2
