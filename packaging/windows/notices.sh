#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows packages:
#   notices.sh OUT PREFIX VERSION PROGRAM=MAP...
# PREFIX is the folder the third-party libraries were built into (its VERSIONS names the
# Debian source packages, whose files tools/windows.sh keeps in PREFIX/../downloads);
# each MAP is the linker's map of PROGRAM. The notices are those of the libraries the maps
# show linked, taken from those sources and from this machine's Debian copyright files; a
# library the script knows no notice for fails the build, so none goes out unnamed.
set -euo pipefail
out=$1 prefix=$2 version=$3
shift 3
downloads=$prefix/../downloads

die() {
  echo "notices.sh: $*" >&2
  exit 1
}

# The archives and start files a map shows linked, one per line.
linked_files() {
  sed -n '/^Archive member included/,/^Discarded input sections/p' "$1" |
    sed -n 's/^\([^ ]*\.a\)(.*/\1/p'
  sed -n 's/^LOAD \(.*\.o\)$/\1/p' "$1"
}
linked_once() { linked_files "$1" | sort -u; }

# One notice for each file: "debian:SOURCE" for a third-party library built from Debian's
# sources, "system:SOURCE" for the source of the Debian package that holds one of the
# compiler's and the runtime's, nothing for our own.
declare -A users=()
add_user() { users[$1]="${users[$1]:+${users[$1]}, }$2"; }
for pair in "$@"; do
  program=${pair%%=*}
  map=${pair#*=}
  [ -s "$map" ] || die "no linker map $map"
  while read -r file; do
    name=${file##*/}
    case $file in
      */third-party/*/lib/*)
        case $name in
          libjpeg.a) notice=debian:libjpeg-turbo ;;
          libpng*.a) notice=debian:libpng1.6 ;;
          libgif.a) notice=debian:giflib ;;
          libwebp*.a | libsharpyuv.a) notice=debian:libwebp ;;
          liblcms2.a) notice=debian:lcms2 ;;
          libexif.a) notice=debian:libexif ;;
          *) die "$program links $name, which has no notice here" ;;
        esac ;;
      /*)
        package=$(dpkg -S "$(realpath "$file")" 2>/dev/null | cut -d: -f1) ||
          die "$program links $file, which no Debian package holds"
        notice=system:$(dpkg-query -W -f='${source:Package}' "$package") ;;
      librukt_*.a | */librukt_*.a | CMakeFiles/*/objects.a) continue ;;
      *) die "$program links $file, which has no notice here" ;;
    esac
    [[ ", ${users[$notice]:-}, " == *", $program, "* ]] || add_user "$notice" "$program"
  done < <(linked_once "$map")
done

# Debian's name_version of a source package, from the prefix's list.
debian_version() {
  awk -v name="$1" 'index($0, name "_") == 1 && !found { print substr($0, length(name) + 2); found = 1 }' \
    "$prefix/VERSIONS"
}

# A file at the top of a source package's upstream tarball.
upstream_file() {
  local source=$1 file=$2 version tarball top
  version=$(debian_version "$source")
  tarball=$(find "$downloads" -maxdepth 1 -name "${source}_${version%-*}.orig.tar.*" ! -name '*.asc' |
            sort | sed -n 1p)
  [ -n "$tarball" ] || die "no upstream tarball of $source $version in $downloads"
  top=$(tar -tf "$tarball" | awk -F/ -v file="$file" 'NF == 2 && $2 == file && !found { print; found = 1 }')
  [ -n "$top" ] || die "$tarball has no $file"
  tar -xOf "$tarball" "$top"
}

# The paragraphs of a Debian copyright file (DEP-5) that begin with FIELD: VALUE.
dep5_paragraphs() {
  awk -v head="$2: $3" 'BEGIN { RS = ""; ORS = "\n\n" } index($0, head "\n") == 1 || $0 == head' "$1"
}

heading() {
  printf '%s\n' "================================================================================"
  printf '%s\n' "$@"
  printf '%s\n\n' "================================================================================"
}

debian_heading() {
  local source=$1 title=$2 version
  version=$(debian_version "$source")
  [ -n "$version" ] || die "$prefix/VERSIONS names no $source"
  heading "$title ${version%-*}" "In: ${users[debian:$source]}" \
    "Source: the Debian source package $source $version," \
    "        https://snapshot.debian.org/package/$source/$version/"
}

# PACKAGE: a binary package of the source whose notice this is.
system_heading() {
  local package=$1 title=$2 source
  source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package")
  heading "$title" "In: ${users[system:${source% *}]}" \
    "Source: the Debian source package $source," \
    "        https://snapshot.debian.org/package/${source% *}/${source#* }/"
}

section() {
  case $1 in
    debian:libjpeg-turbo)
      debian_heading libjpeg-turbo libjpeg-turbo
      echo "This software is based in part on the work of the Independent JPEG Group."
      echo
      upstream_file libjpeg-turbo LICENSE.md
      echo
      echo "The IJG License, from libjpeg-turbo's README.ijg:"
      echo
      upstream_file libjpeg-turbo README.ijg | awk '/^LEGAL ISSUES$/ { on = 1 } /^REFERENCES$/ { on = 0 } on'
      ;;
    debian:libpng1.6)
      debian_heading libpng1.6 libpng
      upstream_file libpng1.6 LICENSE ;;
    debian:giflib)
      debian_heading giflib giflib
      upstream_file giflib COPYING ;;
    debian:libwebp)
      debian_heading libwebp libwebp
      upstream_file libwebp COPYING
      echo
      upstream_file libwebp PATENTS ;;
    debian:lcms2)
      debian_heading lcms2 "Little CMS (lcms2)"
      upstream_file lcms2 COPYING ;;
    debian:libexif)
      debian_heading libexif libexif
      local exif
      exif=$(debian_version libexif)
      cat <<EOF
libexif is free software under the GNU Lesser General Public License, version 2.1,
whose full text follows. ruk.exe contains it, linked statically and unchanged from the
Debian source package named above, which is where its source is to be had.

The source of RUK Tolvane $version, which is under the MIT licence, comes from the same
place as this package. Its tools/windows.sh fetches libexif $exif from Debian, builds it
and links ruk.exe with it. To link ruk.exe with a libexif of your own (README.md in our
source says what the build needs):

  1. tools/windows.sh build-windows
     (builds the libraries into build-windows/third-party/<versions>/ and the programs)
  2. Build your libexif for x86_64-w64-mingw32 as a static library and put it in place
     of build-windows/third-party/<versions>/lib/libexif.a (and its headers in place of
     include/libexif/ there, when they changed).
  3. cmake --build build-windows --target ruk_exe
     The new ruk.exe is build-windows/bin/ruk.exe.

EOF
      upstream_file libexif COPYING ;;
    system:libz-mingw-w64)
      system_heading libz-mingw-w64-dev "zlib (used by libpng)"
      local copyright=/usr/share/doc/libz-mingw-w64-dev/copyright
      dep5_paragraphs "$copyright" Files '*'
      dep5_paragraphs "$copyright" License Zlib ;;
    system:mingw-w64)
      system_heading mingw-w64-x86-64-dev \
        "The mingw-w64 runtime (start-up code, C runtime, import libraries) and winpthreads"
      echo "Debian's copyright file of mingw-w64; winpthreads is mingw-w64-libraries/winpthreads."
      echo
      cat /usr/share/doc/mingw-w64-x86-64-dev/copyright ;;
    system:gcc-mingw-w64)
      system_heading gcc-mingw-w64-x86-64-posix \
        "The GCC runtime libraries (libgcc, libstdc++), under the GCC Runtime Library Exception"
      awk '/^The following runtime libraries are licensed/ { on = 1 }
           /^GCC RUNTIME LIBRARY EXCEPTION$/ { on = 1 }
           on && /^The documentation is licensed/ { on = 0 }
           on && /^libquadmath\// { on = 0; done = 1 }
           on && !done' /usr/share/doc/gcc-mingw-w64-x86-64-posix/copyright ;;
    *) die "no notice for ${1#*:}" ;;
  esac
}

# The runtime's notices last, each library once, in a fixed order.
order=(debian:libjpeg-turbo debian:libpng1.6 system:libz-mingw-w64 debian:giflib
       debian:libwebp debian:lcms2 debian:libexif system:mingw-w64 system:gcc-mingw-w64)
for notice in "${!users[@]}"; do
  [[ " ${order[*]} " == *" $notice "* ]] || die "no notice for ${notice#*:}"
done

{
  cat <<EOF
RUK Tolvane $version: サードパーティーのライセンス / Third-party notices

rukt.exe と ruk.exe には、次のライブラリが組み込まれています。それぞれの著作権表示と
ライセンスを、原文 (英語) のまま載せます。RUK Tolvane 自体のライセンスは LICENSE.txt
(MIT ライセンス) にあります。

rukt.exe and ruk.exe contain the libraries below. Their copyright notices and licences
follow as their authors wrote them. RUK Tolvane itself is under the MIT licence
(LICENSE.txt).

EOF
  for notice in "${order[@]}"; do
    [ -n "${users[$notice]:-}" ] || continue
    section "$notice"
    echo
  done
} >"$out.tmp"
# As the read-me: UTF-8 with a byte order mark and CRLF line ends, for every Notepad.
{ printf '\xef\xbb\xbf'; sed 's/\r$//; s/$/\r/' "$out.tmp"; } >"$out"
rm -f "$out.tmp"
