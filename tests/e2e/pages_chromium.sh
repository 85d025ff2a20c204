#!/usr/bin/env bash
# A moved copy of a tour and of an index, opened in headless Chromium: every image must
# load and every link must lead to a file or folder of the copy. A few lines added to the
# test copy of each page report what the browser found; the pages themselves are not
# changed otherwise. Exits 77 (skipped) where Chromium is missing or cannot start.
set -euo pipefail

RUKT_BIN=${RUKT_BIN:?the folder holding ruk.exe}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "SKIP: no chromium"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state  # where ruk.exe keeps its thumbnail key
chrome() {
  # Root has no user namespace sandbox here; the pages are our own.
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
    --user-data-dir="$work/profile" "$@" 2>/dev/null
}
if ! chrome --dump-dom about:blank | grep -q '<body>'; then
  echo "SKIP: chromium does not start here"
  exit 77
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

make_folder() {
  local folder=$1
  mkdir -p "$folder/旅行"
  # Large enough for a second, smaller viewing copy.
  convert -size 1200x800 gradient:'#c04020-#2040c0' "$folder/写真 1.jpg"
  convert -size 300x450 plasma:fractal -seed 7 "$folder/b&w #2.jpg" 2>/dev/null ||
    convert -size 300x450 gradient:white-black "$folder/b&w #2.jpg"
  convert -size 200x200 xc:'#30a040' -alpha set -channel A -evaluate set 60% "$folder/c.png"
  printf 'notes\n' >"$folder/メモ.txt"
}

# check_page FILE: prints "img-ok URL", "img-broken URL" and "link URL" lines as Chromium
# saw them once the page had loaded.
check_page() {
  local page=$1 probe
  probe='<script>window.addEventListener("load",function(){var out=[];'
  probe+='document.querySelectorAll("img").forEach(function(i){'
  probe+='out.push((i.complete&&i.naturalWidth>0?"img-ok ":"img-broken ")+(i.currentSrc||i.src));'
  probe+='out.push("width "+Math.round(i.getBoundingClientRect().width));'
  # The copies the browser did not choose must be there too.
  probe+='i.srcset.split(",").forEach(function(c){c=c.trim().split(" ")[0];'
  probe+='if(c)out.push("link "+new URL(c,document.baseURI).href);});});'
  probe+='document.querySelectorAll("a[href],link[href]").forEach(function(a){'
  probe+='if(a.rel!="icon")out.push("link "+a.href);});'
  probe+='var p=document.createElement("pre");p.id="ruk-check";p.textContent=out.join("\n");'
  probe+='document.body.appendChild(p);});</script>'
  # Lazy images would wait for a scroll that a headless load never makes. A script after
  # the end of the page still runs in its body.
  sed -i -e 's/ loading="lazy"//' "$page"
  printf '%s\n' "$probe" >>"$page"
  chrome --allow-file-access-from-files --virtual-time-budget=5000 ${window:+--window-size=$window} \
    --dump-dom "file://$page" |
    sed -n '/<pre id="ruk-check">/,/<\/pre>/p' | sed -e 's/<pre id="ruk-check">//' -e 's|</pre>.*||'
}

# file:///a%20b/c -> /a b/c
url_path() {
  local path=${1#file://}
  path=${path%%#*}
  printf '%b' "${path//%/\\x}"
}

# check_series MOVED_FOLDER PAGES...: each page's images load and its links stay inside.
check_series() {
  local folder=$1 images=0 links=0 line kind url target
  shift
  for page in "$@"; do
    [ -f "$folder/$page" ] || fail "$page is missing"
    local report
    report=$(check_page "$folder/$page")
    [ -n "$report" ] || fail "$page: the browser reported nothing"
    while IFS= read -r line; do
      kind=${line%% *}
      url=${line#* }
      case $kind in
        img-ok) images=$((images + 1)) ;;
        img-broken) fail "$page: broken image $url" ;;
        link)
          case $url in
            file://*) ;;
            *) fail "$page: link that leaves the folder: $url" ;;
          esac
          target=$(url_path "$url")
          case $target in
            "$folder"/*) ;;
            *) fail "$page: link outside the moved copy: $target" ;;
          esac
          [ -e "$target" ] || fail "$page: broken link $url"
          links=$((links + 1))
          ;;
      esac
    done <<<"$report"
  done
  echo "$# pages: $images images, $links links"
  [ "$images" -gt 0 ] && [ "$links" -gt 0 ] || fail "nothing was checked"
}

# The tour: written in one place, moved, the original gone.
make_folder "$work/tour"
(cd "$work/tour" && "$RUKT_BIN/ruk.exe" /t /A1 /I) || fail "the tour run failed"
mv "$work/tour" "$work/tour moved"
check_series "$work/tour moved" TOUR000.HTM TOUR001.HTM TOUR002.HTM TOUR003.HTM
[ ! -e "$work/tour moved/TOUR004.HTM" ] || fail "one tour page too many"
# The large photograph's page: a narrow or a low window takes the small copy, a large one
# the large copy.
photo_page=$(grep -l 'v800' "$work/tour moved"/TOUR00?.HTM | head -n 1)
[ -n "$photo_page" ] || fail "no tour page offers a small viewing copy"
for case in "500,900 v800" "1400,1100 v1600" "1400,600 v800"; do
  window=${case% *}
  copy=${case#* }
  cp "$photo_page" "$work/tour moved/probe.htm"
  report=$(check_page "$work/tour moved/probe.htm")
  chosen=$(sed -n 's/^img-ok //p' <<<"$report")
  case $chosen in
    *".$copy.jpg") ;;
    *) fail "a window of $window showed ${chosen:-nothing}, not the $copy copy" ;;
  esac
  # The page lays the image out as wide as it would without the choice of copies.
  sed -e 's/ srcset="[^"]*"//' -e 's/ sizes="[^"]*"//' "$photo_page" >"$work/tour moved/probe.htm"
  plain=$(check_page "$work/tour moved/probe.htm" | sed -n 's/^width //p')
  shown=$(sed -n 's/^width //p' <<<"$report")
  [ -n "$shown" ] && [ "$shown" = "$plain" ] ||
    fail "a window of $window shows the image ${shown:-?} px wide, without the copies $plain px"
done
unset window
rm "$work/tour moved/probe.htm"

# The index, relative as /R asks, with thumbnails, a folder and a text file; copied.
make_folder "$work/index"
(cd "$work/index" && "$RUKT_BIN/ruk.exe" Index ALL /P80 /R /Q /S3 /I) || fail "the index run failed"
cp -r "$work/index" "$work/index copy"
rm -rf "$work/index"
check_series "$work/index copy" Index.HTM

# A split index: the page bar's links too.
make_folder "$work/split"
(cd "$work/split" && "$RUKT_BIN/ruk.exe" Index /D1 /P80 /R /S1) || fail "the split run failed"
mv "$work/split" "$work/split moved"
check_series "$work/split moved" Inde000.HTM Inde001.HTM Inde002.HTM
echo "PASS"
