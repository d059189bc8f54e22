#!/usr/bin/env bash
# Installs the built tree into a fresh prefix, as `make install PREFIX=...` does, and checks
# that the package is complete: both programs runnable, the menu entry naming the installed
# program and an icon that exists.
#
# Usage: install_test.sh <build directory> <scratch directory>
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <build directory> <scratch directory>" >&2
  exit 2
fi
build=$1
prefix=$2/prefix
rm -rf "$prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install into $prefix"

for program in lyravine lyravine-server; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is missing or not executable"
done
entry=$prefix/share/applications/com.korvel.lyravine.desktop
[[ -f $entry ]] || fail "the menu entry is missing"
grep -qx 'Exec=lyravine' "$entry" || fail "the menu entry does not start lyravine"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "icon $icon is missing"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi
echo "PASS: the package installs into $prefix without root"
