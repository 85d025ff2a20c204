#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need, when missing.
# Sourced by run.sh, test.sh and tools/windows.sh; "$1" names the set: run, test or windows.
set -euo pipefail

rukt_packages_run=(
  build-essential cmake pkg-config
  libfltk1.3-dev libfontconfig-dev libxft-dev
  fonts-ipafont-gothic
  libjpeg62-turbo-dev libpng-dev libgif-dev libwebp-dev liblcms2-dev libexif-dev
  xdg-utils
)
rukt_packages_test=(
  "${rukt_packages_run[@]}"
  googletest libgtest-dev libgmock-dev
  fonts-nanum fonts-symbola  # what the window's font lacks of the checks' names: Hangul, emoji
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  libjpeg-turbo-progs liblcms2-utils chromium
  locales uim-xim uim-anthy
  dpkg-dev file lintian appstream desktop-file-utils
)
# The Windows cross build: the compiler with posix threads (not the mingw-w64 metapackage,
# which adds the 32-bit compilers), what the third-party libraries' own builds need, and
# Wine with fonts and the Japanese locale for the tests, a display for the window's, and
# NSIS and zip for the packages (unzip for the zip's check), osslsigncode to sign them and
# openssl for the check's throw-away certificate.
rukt_packages_windows=(
  cmake make pkg-config dpkg-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm autoconf automake libtool autopoint
  googletest
  wine wine64 fonts-wine fonts-ipafont-gothic locales
  xvfb xauth xdotool imagemagick
  nsis zip unzip osslsigncode openssl
)

rukt_install_packages() {
  local set_name=$1
  local -n wanted="rukt_packages_${set_name}"
  local missing=()
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install ${missing[*]}"
    exit 1
  fi
}
