#!/usr/bin/env bash
# The Windows packages under Wine:
#   windows_package.sh SETUP.exe PORTABLE.zip    (WINEPREFIX: a prefix with no install yet)
# The installer, silent: the programs in the user's programs folder, the Start-menu entry
# starting in it, the installed-apps entry; the window from that folder and Exit writing
# RUKT.CFG there; an upgrade that keeps RUKT.CFG; the silent uninstall, which keeps it too.
# The installer's pages, and its finish page starting the window as the Start-menu entry
# does; an upgrade and an uninstall while the window runs, which ask to close it first and
# change nothing. The portable zip, unpacked into a fresh folder, starting there. The
# licence and the notices in both packages; the packages signed with a throw-away
# certificate (the build folder's signing settings, for one build, then back).
setup=$(realpath "${1:?the installer}")
zip=$(realpath "${2:?the portable zip}")
# The programs come from the packages: start_app takes them from RUKT_BIN, set per start.
RUKT_BIN=none
source "$(dirname "$0")/windows_lib.sh"

version=$(basename "$setup")
version=${version#rukt-}
version=${version%-setup.exe}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\RUK Tolvane'

build=$(dirname "$(dirname "$setup")")  # the packages are in BUILD/packages

# The installed-apps entry as "name<TAB>value" lines.
uninstall_entry() {
  wine reg query "$key" 2>/dev/null | tr -d '\r' |
    awk -F '    ' 'NF >= 4 { print $2 "\t" $4 }'
}
entry_value() { awk -F '\t' -v name="$1" '$1 == name { print $2 }' <<<"$entry"; }

# The window from FOLDER, where ruk.exe is; Exit saves RUKT.CFG with thumbnails off.
run_window_from() {
  RUKT_BIN=$1
  start_app "$1"
  [ -n "$main_window" ] || fail "no window from $1: $(cat "$RUKT_EVENT_LOG")"
  click_control CheckBox3  # off, so the saved record is not the defaults
  wait_log '^changed CheckBox3 0$'
  click_control OK  # Exit
  wait_log '^closed'
  wait_exit || fail "exit code $?"
  [ "$(stat -c %s "$1/RUKT.CFG" 2>/dev/null)" = 48 ] || fail "no 48-byte RUKT.CFG in $1"
}

# The working folder of a shell link: a UTF-16 string after its length (which Wine counts
# with the closing null, Windows without), looked for as that byte sequence.
link_has_working_folder() {
  local link=$1 folder=$2 bytes text count
  bytes=$(od -An -tx1 -v "$link" | tr -s ' \n' ' ')
  text=$(printf '%s' "$folder" | iconv -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ' ')
  for count in ${#folder} $((${#folder} + 1)); do
    [[ "$bytes" == *"$(printf ' %02x %02x' $((count % 256)) $((count / 256)))$text"* ]] && return 0
  done
  return 1
}

# The programs of FOLDER import only system DLLs, and its ruk.exe writes a page in a folder
# (the DLLs Wine has and Windows lacks are disabled here, so a missing one fails the run).
check_programs_run() {
  bash "$(dirname "$0")/windows_imports.sh" "$1/rukt.exe" "$1/ruk.exe" ||
    fail "the programs in $1 need DLLs that a stock Windows lacks"
  local photos=$work/photos-$RANDOM
  mkdir -p "$photos"
  echo note >"$photos/note.txt"
  (cd "$photos" && wine "$1/ruk.exe" Index) >"$work/ruk.log" 2>&1 ||
    fail "ruk.exe from $1 ended with $?: $(cat "$work/ruk.log")"
  [ -s "$photos/Index.HTM" ] || fail "ruk.exe from $1 wrote no Index.HTM"
}

# The processes of this prefix whose command line matches PATTERN.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      echo "$pid"
  done
  return 0
}

# Return on the installer's window until it is gone: through its pages to the finish page,
# whose default button ends it.
press_through() {
  local pid=$1 id i
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    id=$(xdotool search --onlyvisible --name 'セットアップ' 2>/dev/null | head -1 || true)
    # With no window manager the keys go to the window under the pointer.
    if [ -n "$id" ] && xdotool mousemove --window "$id" 5 5 2>/dev/null; then
      xdotool windowfocus "$id" 2>/dev/null || true
      xdotool key Return
    fi
    sleep 0.2
  done
  fail "the installer's pages did not end"
}

# The silent uninstaller runs on from a copy of itself in a ~nsu*.tmp folder; this waits
# for the copy.
wait_uninstaller_copy() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ -z "$(prefix_pids '~nsu[0-9A-F]*\.tmp')" ] && return 0
    sleep 0.05
  done
  fail "the uninstaller's copy did not end"
}

# What an upgrade or uninstall must leave as it was: the files with their sizes and times,
# and the installed-apps entry.
install_state() { stat -c '%n %s %Y' "$install"/* && uninstall_entry; }

# The licence and the third-party notices of FOLDER (WHERE names it): the MIT licence of
# the source, and a notice for each library linked into the programs, each with its own
# licence's words, and libexif's LGPL in full with where the sources are and the relinking.
check_notices() {
  local folder=$1 where=$2 notices=$1/THIRD-PARTY-NOTICES.txt
  cmp -s <(tr -d '\r' <"$folder/LICENSE.txt") "$(dirname "$0")/../../LICENSE" ||
    fail "LICENSE.txt $where is not the source's LICENSE"
  [ "$(head -c 3 "$notices" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "THIRD-PARTY-NOTICES.txt $where has no byte order mark"
  ! grep -qv $'\r$' "$notices" || fail "THIRD-PARTY-NOTICES.txt $where has a line without CRLF"
  local heading words
  while IFS='|' read -r heading words; do
    # The heading line, then the words in the text that follows it.
    awk -v heading="$heading" -v words="$words" '
      { sub(/\r$/, "") }
      index($0, heading) == 1 && previous ~ /^=+$/ { on = 1 }
      on && index($0, words) { found = 1 }
      { previous = $0 }
      END { exit !found }' "$notices" || fail "THIRD-PARTY-NOTICES.txt $where: no '$heading' with '$words'"
  done <<'EOF'
libjpeg-turbo 2.1|the work of the Independent JPEG Group
libpng 1.6|PNG Reference Library License version 2
zlib|Jean-loup Gailly and Mark Adler
giflib 5|The GIFLIB distribution is Copyright (c) 1997  Eric S. Raymond
libwebp 1|Additional IP Rights Grant (Patents)
Little CMS (lcms2) 2|Copyright (c) 1998-2020 Marti Maria Saguer
libexif 0|GNU LESSER GENERAL PUBLIC LICENSE
libexif 0|cmake --build build-windows --target ruk_exe
libexif 0|https://snapshot.debian.org/package/libexif/
The mingw-w64 runtime|mingw-w64-libraries/winpthreads
The GCC runtime libraries|GCC RUNTIME LIBRARY EXCEPTION
EOF
  # Only the runtime is in both programs; the image libraries are the generator's.
  grep -A1 -a '^The GCC runtime libraries' "$notices" | grep -q 'In: rukt.exe, ruk.exe' ||
    fail "THIRD-PARTY-NOTICES.txt $where: the GCC runtime not named for both programs"
  ! grep -a -q -i fltk "$notices" || fail "THIRD-PARTY-NOTICES.txt $where names FLTK, which is not linked"
}

# ---- Install
[ -z "$(uninstall_entry)" ] || fail "the prefix already has an install"
wine "$setup" /S || fail "the installer ended with $?"
entry=$(uninstall_entry)
location=$(entry_value InstallLocation)
[[ "$location" == *'\AppData\Local\Programs\RUK Tolvane' ]] ||
  fail "installed into '$location', not the user's programs folder"
while IFS='|' read -r name value; do
  [ "$(entry_value "$name")" = "$value" ] ||
    fail "$name is '$(entry_value "$name")', not '$value'"
done <<EOF
DisplayName|RUK Tolvane
DisplayVersion|$version
Publisher|RUK Tolvane developers
DisplayIcon|$location\\rukt.exe,0
UninstallString|"$location\\uninstall.exe"
QuietUninstallString|"$location\\uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
EOF
size=$(entry_value EstimatedSize)
[[ "$size" =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -gt 100 ] || fail "EstimatedSize '$size'"

install=$(wine winepath -u "$location" 2>/dev/null | tr -d '\r')
install=${install%/}
for file in rukt.exe ruk.exe Rukt.hlp LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
  [ -f "$install/$file" ] || fail "$file not installed"
done
check_notices "$install" installed
[ ! -e "$install/RUKT.CFG" ] || fail "the installer put a RUKT.CFG"
check_programs_run "$install"
link=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/RUK Tolvane.lnk' | head -1)
[ -n "$link" ] || fail "no Start-menu entry"
link_has_working_folder "$link" "$location" || fail "the Start-menu entry does not start in $location"
# Its arguments, UTF-16 in the link: --menu.
od -An -tx1 -v "$link" | tr -d ' \n' | grep -q 2d002d006d0065006e007500 ||
  fail "the Start-menu entry does not pass --menu"

run_window_from "$install"
settings=$(md5sum <"$install/RUKT.CFG")

# ---- Upgrade: the programs are written again, RUKT.CFG is not.
touch -d 2000-01-01 "$install/rukt.exe"
wine "$setup" /S || fail "the upgrade ended with $?"
[ "$(stat -c %Y "$install/rukt.exe")" -gt "$(date -d 2000-01-02 +%s)" ] ||
  fail "the upgrade left rukt.exe as it was"
[ "$(md5sum <"$install/RUKT.CFG")" = "$settings" ] || fail "the upgrade changed RUKT.CFG"

# ---- Uninstall, as the installed-apps list does it. The uninstaller runs on from a copy
# of itself, which removes uninstall.exe last.
wine "$install/uninstall.exe" /S || fail "the uninstaller ended with $?"
for _ in $(seq 600); do [ -e "$install/uninstall.exe" ] || break; sleep 0.05; done
[ ! -e "$install/uninstall.exe" ] || fail "uninstall.exe is still there"
for file in rukt.exe ruk.exe Rukt.hlp LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ ! -e "$install/$file" ] || fail "$file left after the uninstall"
done
[ ! -e "$link" ] || fail "the Start-menu entry left after the uninstall"
[ -z "$(uninstall_entry)" ] || fail "the installed-apps entry left after the uninstall"
[ "$(md5sum <"$install/RUKT.CFG" 2>/dev/null)" = "$settings" ] ||
  fail "the uninstall did not keep RUKT.CFG"

# ---- The installer's pages, Return on each: the finish page's 実行 (ticked) starts the
# window as the Start-menu entry does, from the install folder with --menu.
: >"$RUKT_EVENT_LOG"
wine "$setup" >"$work/setup.out" 2>&1 &
setup_pid=$!
press_through "$setup_pid"
wait "$setup_pid" || fail "the installer's pages ended with $?"
wait_log '^drawn'
window_pid=$(prefix_pids 'rukt\.exe' | head -1)
[ -n "$window_pid" ] || fail "the finish page started no rukt.exe"
[ "$(readlink "/proc/$window_pid/cwd")" = "$(realpath "$install")" ] ||
  fail "the finish page started rukt.exe in $(readlink "/proc/$window_pid/cwd")"
started=$(tr '\0' ' ' <"/proc/$window_pid/cmdline" | sed 's/ *$//')
[[ "$started" == *'\rukt.exe --menu' ]] || fail "the finish page started '$started', not rukt.exe --menu"

# ---- While the window runs, an upgrade and an uninstall ask to close it first; Cancel,
# the silent answer, leaves the files and the entry as they are. Wine, like Windows, keeps
# a running program's file from being opened for writing, which is how they tell.
touch -d 2000-01-01 "$install/rukt.exe"
before=$(install_state)
rc=0
wine "$setup" /S || rc=$?
[ "$rc" = 2 ] || fail "the silent upgrade while the window runs ended with $rc, not 2"
[ "$(install_state)" = "$before" ] || fail "the silent upgrade while the window runs changed the install"
# With its pages: the question comes before them, and Escape (Cancel) ends the installer.
wine "$setup" >"$work/setup.out" 2>&1 &
setup_pid=$!
for ((i = 0; i < 200; i++)); do
  id=$(xdotool search --onlyvisible --name 'セットアップ' 2>/dev/null | head -1 || true)
  [ -n "$id" ] && break
  sleep 0.05
done
[ -n "$id" ] || fail "the installer showed nothing while the window runs"
xdotool mousemove --window "$id" 5 5
xdotool windowfocus "$id" 2>/dev/null || true
xdotool key Escape
for ((i = 0; i < 100; i++)); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$setup_pid" 2>/dev/null && fail "the installer did not end on Escape: no close-first question"
rc=0
wait "$setup_pid" || rc=$?
[ "$rc" = 2 ] || fail "the installer while the window runs ended with $rc, not 2"
[ "$(install_state)" = "$before" ] || fail "the upgrade while the window runs changed the install"
wine "$install/uninstall.exe" /S || fail "the uninstaller ended with $?"
wait_uninstaller_copy
[ "$(install_state)" = "$before" ] || fail "the uninstall while the window runs changed the install"
main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
key_main alt+F4
wait_log '^closed'
for ((i = 0; i < 200; i++)); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done

# ---- A file the uninstaller cannot remove (here a folder in Rukt.hlp's place): the entry
# and the uninstaller stay, so the install can still be removed once the file can be.
rm "$install/Rukt.hlp"
mkdir -p "$install/Rukt.hlp/held"
wine "$install/uninstall.exe" /S || fail "the uninstaller ended with $?"
wait_uninstaller_copy
[ -n "$(uninstall_entry)" ] || fail "the installed-apps entry went while Rukt.hlp stayed"
[ -e "$install/uninstall.exe" ] || fail "uninstall.exe went while Rukt.hlp stayed"
rm -r "$install/Rukt.hlp"
wine "$install/uninstall.exe" /S || fail "the uninstaller ended with $?"
wait_uninstaller_copy
[ -z "$(uninstall_entry)" ] || fail "the installed-apps entry left after the second uninstall"
[ -z "$(find "$install" -name '*.exe')" ] || fail "programs left after the second uninstall"

# ---- The portable zip, in a folder of the user's with a Japanese name
[ "$(unzip -Z1 "$zip" | paste -sd ' ')" = \
  "LICENSE.txt README.txt Rukt.hlp THIRD-PARTY-NOTICES.txt ruk.exe rukt.exe" ] ||
  fail "the zip holds: $(unzip -Z1 "$zip" | paste -sd ' ')"
portable=$work/持ち歩き
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
[ "$(head -c 3 "$portable/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "the read-me has no byte order mark"
! grep -qv $'\r$' "$portable/README.txt" || fail "the read-me has a line without CRLF"
# Unblocking the zip before it is unpacked: プロパティ → 許可する.
grep -q 'プロパティ' "$portable/README.txt" && grep -q '許可する' "$portable/README.txt" ||
  fail "the read-me does not say how to unblock the zip"
check_notices "$portable" "in the zip"
# A library linked without a notice stops the packages: the generator's map with one more.
prefix=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")
sed '0,/^Archive member included.*/s//&\n..\/third-party\/x\/lib\/libtiff.a(tif_open.o)/' \
  "$build/packaging/windows/ruk_exe.map" >"$work/more.map"
! bash "$(dirname "$0")/../../packaging/windows/notices.sh" "$work/notices.txt" "$prefix" 0 \
  ruk.exe="$work/more.map" 2>"$work/notices.err" ||
  fail "the notices were written for a library they do not know"
grep -q 'libtiff.a, which has no notice' "$work/notices.err" ||
  fail "the notices' refusal does not name the library: $(cat "$work/notices.err")"
check_programs_run "$portable"
run_window_from "$portable"

# ---- Signing: the packages made again with a throw-away certificate, without a time stamp
# (no network here), verified against that certificate; then made again unsigned.
signing=$work/signing
mkdir -p "$signing"
printf 'throw-away\n' >"$signing/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$signing/key.pem" -out "$signing/cert.pem" \
  -subj '/CN=RUK Tolvane test signing' -days 1 -addext extendedKeyUsage=codeSigning 2>/dev/null ||
  fail "no throw-away certificate"
openssl pkcs12 -export -in "$signing/cert.pem" -inkey "$signing/key.pem" \
  -passout "file:$signing/password" -out "$signing/test.p12" || fail "no PKCS#12 file"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
signing_settings=(-DRUKT_SIGN_PKCS12="$(cached RUKT_SIGN_PKCS12)"
                  -DRUKT_SIGN_PASSWORD_FILE="$(cached RUKT_SIGN_PASSWORD_FILE)"
                  -DRUKT_SIGN_TIMESTAMP_URL="$(cached RUKT_SIGN_TIMESTAMP_URL)")
restore_signing() { cmake "${signing_settings[@]}" "$build" >/dev/null; }
trap 'restore_signing; cleanup' EXIT
cmake -DRUKT_SIGN_PKCS12="$signing/test.p12" -DRUKT_SIGN_PASSWORD_FILE="$signing/password" \
  -DRUKT_SIGN_TIMESTAMP_URL=none "$build" >"$work/sign.log" || fail "configure for signing"
cmake --build "$build" --target windows_packages >>"$work/sign.log" 2>&1 ||
  { tail -20 "$work/sign.log"; fail "the signed packages were not made"; }
signed=$work/signed
mkdir -p "$signed"
unzip -q "$zip" rukt.exe ruk.exe -d "$signed"
wine "$setup" /S || fail "the signed installer ended with $?"
for file in "$setup" "$signed/rukt.exe" "$signed/ruk.exe" "$install/uninstall.exe"; do
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$file" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "$(basename "$file") is not signed with the given certificate"; }
  grep -q 'Subject: /CN=RUK Tolvane test signing' "$work/verify.log" ||
    fail "$(basename "$file") is signed by another: $(grep Subject "$work/verify.log")"
done
wine "$install/uninstall.exe" /S || fail "the uninstaller ended with $?"
wait_uninstaller_copy
restore_signing
trap cleanup EXIT
cmake --build "$build" --target windows_packages >>"$work/sign.log" 2>&1 ||
  { tail -20 "$work/sign.log"; fail "the unsigned packages were not made again"; }
! osslsigncode verify -CAfile "$signing/cert.pem" -in "$setup" >/dev/null 2>&1 ||
  fail "the packages made again are still signed"
echo "PASS windows_package"
