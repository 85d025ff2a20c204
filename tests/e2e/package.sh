#!/usr/bin/env bash
# The Debian package as the README's package line makes it: a Release build for /usr, packed
# by CPack, then what Debian would check. lintian --pedantic and the AppStream validator
# must report no error and no warning; the checks below catch what they only mention (or
# not at all): hardening, stripping, dependencies, icons, manual pages and maintainer scripts.
set -euo pipefail
source_dir=${RUKT_SOURCE:?the source folder}
build=${RUKT_PACKAGE_BUILD:?the folder for the package build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRUKT_HELP_DIR=/usr/share/rukt -DRUKT_TESTS=OFF -DRUKT_BENCH=OFF \
  -DRUKT_WERROR="${RUKT_WERROR:-OFF}" >"$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$build" -j "${RUKT_JOBS:-4}" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "build"; }
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(echo "$work"/out/rukt_*.deb)
[ -f "$deb" ] || fail "no package in $work/out"

echo "--- lintian --pedantic $(basename "$deb")"
lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt" || true
grep -E '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metainfo"
echo "--- appstreamcli validate --no-net"
appstreamcli validate --no-net "${metainfo[@]}" || fail "AppStream metainfo not valid"
desktop-file-validate "$root/usr/share/applications/rukt.desktop" || fail "desktop entry not valid"

# The licence of LICENSE, word for word, in the copyright file and named in the metainfo.
copyright=$root/usr/share/doc/rukt/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not say Expat (MIT)"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$copyright" ||
  fail "the copyright file's holder and year are not LICENSE's"
licence_words() { tr -s ' \n' '\n\n' | grep -v '^\.\?$'; }
diff <(awk '/^License: Expat$/ { n++ } n == 2' "$copyright" | sed 1d | licence_words) \
  <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | licence_words) >/dev/null ||
  fail "the copyright file's licence text is not LICENSE's"
grep -q '<project_license>MIT</project_license>' "${metainfo[@]}" ||
  fail "the metainfo does not name the MIT licence"

# Removing the package must leave each user's start folder (RUKT.CFG) alone.
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done

depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *//; s/[ :].*//')
for wanted in fonts-ipafont-gothic xdg-utils 'libc6 (>= ' 'libfltk1.3 (>= '; do
  grep -qF -- "$wanted" <<<"$depends" || fail "Depends lacks '$wanted': $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in xdg-user-dirs fonts-nanum fonts-symbola; do
  grep -qF -- "$wanted" <<<"$recommends" || fail "Recommends lacks '$wanted': $recommends"
done
for program in "$root"/usr/lib/rukt/rukt "$root"/usr/lib/rukt/ruk.exe; do
  name=${program#"$root"}
  sections=$(readelf -SW "$program")
  grep -qE '\.debug_|\.symtab' <<<"$sections" && fail "$name is not stripped"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no RELRO"
  readelf -dW "$program" | grep -qE 'FLAGS.*\bNOW\b' || fail "$name is not bound now"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -qE '__[a-z]+_chk\b' <<<"$symbols" || fail "$name has no fortified calls"
  # Every library the program loads comes from a package that Depends names.
  for soname in $(readelf -dW "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
    owners=$(dpkg-query -S "*/$soname" 2>/dev/null | sed -E 's/[:,].*//' | sort -u)
    [ -n "$owners" ] || fail "$name: no package holds $soname"
    found=
    for owner in $owners; do
      grep -qxF "$owner" <<<"$depends_names" && found=1
    done
    [ -n "$found" ] || fail "$name needs $soname ($owners), not in Depends: $depends"
  done
done

for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/rukt.png
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
[ -s "$root/usr/share/icons/hicolor/scalable/apps/rukt.svg" ] || fail "no scalable icon"

# The generator as a command, and its manual page naming every exit code it has.
"$root/usr/bin/ruk" --version | grep -q '^ruk.exe ' || fail "/usr/bin/ruk does not run the generator"
page=$(zcat "$root/usr/share/man/man1/ruk.1.gz")
[ "$(zcat "$root/usr/share/man/man1/ruk.exe.1.gz")" = "$page" ] || fail "man ruk.exe is not the generator's page"
exit_status=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH [^E]/p' <<<"$page")
codes=$(sed -nE 's/.*kExit[A-Za-z]+ = ([0-9]+);.*/\1/p' "$source_dir/src/protocol/exit_codes.h")
[ -n "$codes" ] || fail "no exit codes found in protocol/exit_codes.h"
for code in $codes; do
  grep -qx "\.B $code" <<<"$exit_status" || fail "ruk(1) does not list exit code $code"
done
grep -q '^\.I /usr/lib/rukt/ruk.exe$' <<<"$page" || fail "ruk(1) does not say where the program lives"
echo "PASS package"
