#!/usr/bin/env bash
# The Windows packages under Wine:
#   windows_package.sh SETUP.exe PORTABLE.zip    (WINEPREFIX: a prefix with no install yet)
# The installer, silent: the programs in the user's programs folder, the Start-menu entry
# starting in it, the installed-apps entry; the window from that folder and Exit writing
# RUKT.CFG there; an upgrade that keeps RUKT.CFG; the silent uninstall, which keeps it too.
# The portable zip, unpacked into a fresh folder, starting there.
setup=$(realpath "${1:?the installer}")
zip=$(realpath "${2:?the portable zip}")
# The programs come from the packages: start_app takes them from RUKT_BIN, set per start.
RUKT_BIN=none
source "$(dirname "$0")/windows_lib.sh"

version=$(basename "$setup")
version=${version#rukt-}
version=${version%-setup.exe}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\RUK Tolvane'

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
  click 320 141  # CheckBox3 off, so the saved record is not the defaults
  wait_log '^changed CheckBox3 0$'
  click 415 260  # Exit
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
for file in rukt.exe ruk.exe Rukt.hlp uninstall.exe; do
  [ -f "$install/$file" ] || fail "$file not installed"
done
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
for file in rukt.exe ruk.exe Rukt.hlp; do
  [ ! -e "$install/$file" ] || fail "$file left after the uninstall"
done
[ ! -e "$link" ] || fail "the Start-menu entry left after the uninstall"
[ -z "$(uninstall_entry)" ] || fail "the installed-apps entry left after the uninstall"
[ "$(md5sum <"$install/RUKT.CFG" 2>/dev/null)" = "$settings" ] ||
  fail "the uninstall did not keep RUKT.CFG"

# ---- The portable zip, in a folder of the user's with a Japanese name
[ "$(unzip -Z1 "$zip" | paste -sd ' ')" = "README.txt Rukt.hlp ruk.exe rukt.exe" ] ||
  fail "the zip holds: $(unzip -Z1 "$zip" | paste -sd ' ')"
portable=$work/持ち歩き
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
[ "$(head -c 3 "$portable/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "the read-me has no byte order mark"
! grep -qv $'\r$' "$portable/README.txt" || fail "the read-me has a line without CRLF"
check_programs_run "$portable"
run_window_from "$portable"
echo "PASS windows_package"
