#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 and runs their tests under Wine.
#   tools/windows.sh [--no-tests] [BUILD_FOLDER]        (default: build-windows)
# It ends with the portable zip and the installer in BUILD_FOLDER/packages, installed and
# uninstalled once under Wine; --no-tests leaves out every other test (the packages' check
# stays, since it is what says the packages work).
# The third-party libraries come from Debian's own source packages, fetched through a
# private apt configuration in the build folder (the machine's apt sources stay as they
# are), and are built into a prefix named after their versions, reused while it is there.
# RUKT_JOBS limits the parallel jobs (default: every core); RUKT_LINUX_BUILD names a Linux
# build whose window and generator the Windows ones are compared with (built here when it
# lacks them).
set -euo pipefail
cd "$(dirname "$0")/.."
# Every Wine process of the run without address randomisation (see tools/wine_test.sh).
if [ -z "${RUKT_FIXED_LAYOUT:-}" ] && setarch -R true 2>/dev/null; then
  RUKT_FIXED_LAYOUT=1 exec setarch -R bash "$PWD/tools/windows.sh" "$@"
fi
source tools/deps.sh
rukt_install_packages windows
rukt_install_packages run  # the Linux window and generator, to compare with

run_tests=true
if [ "${1:-}" = "--no-tests" ]; then
  run_tests=false
  shift
fi
build=$(realpath -m "${1:-build-windows}")
jobs=${RUKT_JOBS:-$(nproc)}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
mkdir -p "$build"

as_root_or_say() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root: $*"
    exit 1
  fi
}

# Wine takes its code page from the locale, and only from one that really exists.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  as_root_or_say localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  echo "Generating the ja_JP.UTF-8 locale"
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# ---- Debian's sources, through apt with its own configuration

apt_dir=$build/apt
source_packages=(libjpeg-turbo libpng1.6 giflib libwebp lcms2 libexif)

private_apt() {
  APT_CONFIG=$apt_dir/apt.conf "$@"
}

# The mirror of a suite, as the machine's own apt configuration names it.
system_mirror() {
  apt-get indextargets --format '$(SITE) $(RELEASE)' | awk -v suite="$1" '$2 == suite { print $1; exit }'
}

setup_private_apt() {
  local main security
  main=$(system_mirror bookworm)
  if [ -z "$main" ]; then
    as_root_or_say apt-get update
    apt-get update -qq
    main=$(system_mirror bookworm)
  fi
  security=$(system_mirror bookworm-security)
  if [ -z "$main" ] || [ -z "$security" ]; then
    echo "The machine's apt sources name no bookworm and bookworm-security mirrors" >&2
    exit 1
  fi
  mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,parts,preferences}
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $main bookworm main
deb-src [signed-by=$keyring] $security bookworm-security main
EOF
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/parts";
Dir::Etc::Preferences "$apt_dir/preferences/none";
Dir::Etc::PreferencesParts "$apt_dir/preferences";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
APT::Sandbox::User "root";
EOF
  # The source lists are refreshed once a day, so security updates reach the libraries.
  if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 -print -quit)" ]; then
    echo "Updating the private source lists"
    private_apt apt-get update -qq
  fi
}

# Fetches the newest source of a package whose files the mirror serves (a security
# update can be listed before its files reach the mirror) into the download folder, where
# files already there are not fetched again. Prints "name_version".
fetch_source() {
  local package=$1 version
  for version in $(private_apt apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' |
                   sort -u -V -r); do
    if (cd "$downloads" && private_apt apt-get source --download-only -qq "$package=$version" \
          >>"$downloads/fetch.log" 2>&1); then
      echo "${package}_${version#*:}"
      return 0
    fi
    echo "   the mirror does not serve $package $version; trying the one before" >&2
  done
  echo "No source of $package could be fetched; see $downloads/fetch.log" >&2
  exit 1
}

# ---- The third-party libraries

setup_private_apt
downloads=$build/third-party/downloads
mkdir -p "$downloads"
versions=()
for package in "${source_packages[@]}"; do
  versions+=("$(fetch_source "$package")")
done
versions+=("googletest_$(dpkg-query -W -f='${Version}' googletest)")
key=$(printf '%s\n' "${versions[@]}" | sed 's/^lib//' | paste -sd '_')
prefix=$build/third-party/$key
sources=$build/third-party/sources

# Runs a step of one library's build with its output in that library's log, which is shown
# when the step fails.
logged() {
  local name=$1
  shift
  if ! "$@" >>"$sources/$name.log" 2>&1; then
    echo "Building $name failed; the end of $sources/$name.log:" >&2
    tail -n 40 "$sources/$name.log" >&2
    exit 1
  fi
}

cmake_library() {
  local name=$1
  shift
  echo "   $name"
  logged "$name" cmake -S "$sources/$name" -B "$sources/build-$name" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  logged "$name" cmake --build "$sources/build-$name" -j "$jobs"
  logged "$name" cmake --install "$sources/build-$name"
}

# Builds and installs the named subfolders of an autotools library and its pkg-config file.
autotools_library() {
  local name=$1 parts=() part
  shift
  while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do
    parts+=("$1")
    shift
  done
  echo "   $name"
  # Debian regenerates the scripts some sources ship without, and so do we.
  [ -x "$sources/$name/configure" ] || (cd "$sources/$name" && logged "$name" autoreconf -fi)
  mkdir -p "$sources/build-$name"
  (cd "$sources/build-$name" &&
    logged "$name" "$sources/$name/configure" --host="$triple" --prefix="$prefix" \
      --disable-shared --enable-static CC="$triple-gcc-posix" "$@")
  for part in "${parts[@]}"; do
    logged "$name" make -C "$sources/build-$name/$part" -j "$jobs" install
  done
  logged "$name" make -C "$sources/build-$name" install-pkgconfigDATA
}

build_libraries() {
  # Prefixes of other versions are of no more use.
  find "$build/third-party" -mindepth 1 -maxdepth 1 ! -name downloads -exec rm -rf {} +
  mkdir -p "$prefix/lib" "$prefix/include" "$sources"
  echo "== third-party libraries for Windows into $prefix"
  local fetched
  for fetched in "${versions[@]:0:${#source_packages[@]}}"; do
    # Unpacking applies Debian's patches.
    logged "${fetched%%_*}" dpkg-source -x "$downloads/$fetched.dsc" "$sources/${fetched%%_*}"
  done
  local zlib=(-DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include)

  cmake_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
  cmake_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF "${zlib[@]}"

  echo "   giflib"
  logged giflib make -C "$sources/giflib" -j "$jobs" libgif.a CC="$triple-gcc-posix" \
    AR="$triple-ar"
  install -m 644 "$sources/giflib/libgif.a" "$prefix/lib/"
  install -m 644 "$sources/giflib/gif_lib.h" "$prefix/include/"

  cmake_library libwebp -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF \
    -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  # Their own configure scripts, cross and static; only the libraries, not their tools.
  autotools_library lcms2 src include --without-jpeg --without-tiff --without-zlib
  autotools_library libexif libexif --disable-nls --disable-docs
  ln -s /usr/src/googletest "$sources/googletest"
  cmake_library googletest

  printf '%s\n' "${versions[@]}" >"$prefix/VERSIONS"
  rm -rf "$sources"
}

if [ -f "$prefix/VERSIONS" ]; then
  echo "== third-party libraries for Windows: reusing $prefix"
else
  build_libraries
fi

# ---- Wine: one fresh prefix for this run, kept running until the tests end

# The same environment as the test programs get from the toolchain file.
wine_env=(env WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
          LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
rm -rf "$build/wine"
mkdir -p "$build/wine"
echo "== Wine prefix"
# Wine's own services start with the first program and hold on to its output; started here,
# with the server kept up, they hold /dev/null instead of a test's pipe.
"${wine_env[@]}" wineserver -p >/dev/null 2>&1
trap '"${wine_env[@]}" wineserver -k 2>/dev/null || true' EXIT
"${wine_env[@]}" wineboot --init </dev/null >/dev/null 2>&1
acp=$("${wine_env[@]}" wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP |
      tr -d '\r' | awk '$1 == "ACP" { print $3 }')
if [ "$acp" != 932 ]; then
  echo "The Wine prefix came up with code page ${acp:-unknown}, not 932" >&2
  exit 1
fi

# The DLLs that Wine has and a stock Windows lacks, disabled for our programs.
grep -v -e '^#' -e '^$' packaging/windows/wine-only-dlls.txt | while read -r dll programs; do
  for program in $programs; do
    "${wine_env[@]}" wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\DllOverrides" \
      /v "$dll" /t REG_SZ /d '' /f </dev/null >/dev/null 2>&1
  done
done

# The window's font by its own name: IPAPGothic (fonts-ipafont-gothic) stands in for it.
"${wine_env[@]}" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
  /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1

# ---- The programs and their tests

echo "== Windows build and test"
# Libraries found in a prefix of other versions stay in the cache after that prefix is gone.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_FIND_ROOT_PATH:UNINITIALIZED=$prefix" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRUKT_WERROR="$werror" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$build" -j "$jobs"
if "$run_tests"; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 -LE window

  # ---- The Linux programs both builds are compared with

  # RUKT_LINUX_BUILD names a Linux build that already holds them (test.sh's).
  linux_build=${RUKT_LINUX_BUILD:+$(realpath -m "$RUKT_LINUX_BUILD")}
  if [ -z "$linux_build" ] || [ ! -x "$linux_build/bin/ruk.exe" ] ||
    [ ! -x "$linux_build/bin/ruk_bench_photos" ] || [ ! -x "$linux_build/bin/rukt" ]; then
    echo "== Linux build to compare with"
    linux_build=$build/linux
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKT_WERROR="$werror" \
      -DRUKT_TESTS=OFF -DRUKT_BENCH=ON >/dev/null
    cmake --build "$linux_build" -j "$jobs" --target rukt ruk_exe ruk_bench_photos >/dev/null
  fi

  # ---- The window, on a display of its own; Wine's services start again with it
  echo "== Windows window checks under Wine"
  "${wine_env[@]}" wineserver -k 2>/dev/null || true
  RUKT_LINUX_BIN="$linux_build/bin" xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure --timeout 300 -L window
  "${wine_env[@]}" wineserver -k 2>/dev/null || true

  # ---- The same pages and thumbnails from the Linux and the Windows generator

  echo "== the same folder through both generators"
  tests/e2e/windows_same_output.sh "$linux_build/bin/ruk.exe" "$linux_build/bin/ruk_bench_photos" \
    "$build/bin/ruk.exe" "$build/same-output" "${wine_env[@]}" wine
else
  echo "== --no-tests: the Windows tests are left out"
fi

# ---- The packages, installed, upgraded and uninstalled in the test prefix

echo "== Windows packages"
cmake --build "$build" --target windows_packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
"${wine_env[@]}" wineserver -k 2>/dev/null || true
WINEPREFIX="$build/wine" xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  bash tests/e2e/windows_package.sh "$build/packages/rukt-$version-setup.exe" \
  "$build/packages/rukt-$version-windows-x64.zip"
