#!/usr/bin/env bash
# Makes the Debian package from the build folder and checks what it declares and holds: its
# name, version and dependencies, exactly the files it installs with their modes, a manual page
# and changelog that Debian's tools can read, a menu entry that validates, and a program that
# runs. Exit 77 (skipped) only when dpkg-deb is missing.
#   package_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3

command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package not checked"; exit 77; }

work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; exit 1; }

failed=0
fail() { echo "FAILED: $*"; failed=1; }

deb="$work/folimar_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work"; echo "FAILED: no $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = folimar ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
depends=$(field Depends)
for needed in fonts-ipafont-gothic libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  # A dependency is a whole name, possibly with a version: "libqt6widgets6 (>= 6.1.2)".
  grep -Eq "(^|, )${needed//+/\\+}( \(|,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# Regular files with their modes, as "mode path".
listed=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $1, $6 }' | sort)
expected="-rw-r--r-- ./usr/share/applications/folimar.desktop
-rw-r--r-- ./usr/share/doc/folimar/changelog.gz
-rw-r--r-- ./usr/share/doc/folimar/copyright"
for size in 16 24 32 48 64 128 256; do
  expected+=$'\n'"-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/folimar.png"
done
expected+=$'\n'"-rw-r--r-- ./usr/share/man/man1/folimar.1.gz"
expected+=$'\n'"-rwxr-xr-x ./usr/bin/folimar"
expected=$(sort <<<"$expected")
[ "$listed" = "$expected" ] || fail "files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$listed") || true)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
version_line=$("$root/usr/bin/folimar" --version) || fail "folimar --version exited $?"
[ "$version_line" = "folimar (FOLIMAR for Linux) $version" ] || fail "--version says: $version_line"
gzip -t "$root/usr/share/man/man1/folimar.1.gz" || fail "manual page is not gzip"
warnings=$(zcat "$root/usr/share/man/man1/folimar.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -K utf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "manual page: $warnings"
zcat "$root/usr/share/doc/folimar/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) || fail "changelog: $changelog_version"
[ "$changelog_version" = "$version" ] || fail "changelog version: $changelog_version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/usr/share/doc/folimar/copyright" || fail "copyright is not in the machine-readable format"
validation=$(desktop-file-validate "$root/usr/share/applications/folimar.desktop" 2>&1) ||
  fail "desktop-file-validate failed"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"

exit $failed
