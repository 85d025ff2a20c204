#!/bin/bash
# Lighthouse's four scores (performance, accessibility, best practices, SEO) of the pages
# ruk.exe writes, on a phone: an index with thumbnails, a page of a split index and a tour
# page, made from sample photographs and served over HTTP from 127.0.0.1. Each page is
# measured $RUNS times with the mobile profile; the median of each score is printed.
#
#   bench/lighthouse.sh [BUILD_DIR]            (default: build)
#   WORK=/tmp/ruk-lighthouse RUNS=3 bench/lighthouse.sh build-release
#
# Needs Chromium (Debian: apt-get install chromium) and Node; Lighthouse 12.2.3 is installed
# into $WORK with npm when it is not there (the next major needs a newer Node than Debian's):
#   npm install --prefix "$WORK" lighthouse@12.2.3
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-lighthouse}
runs=${RUNS:-3}
port=${PORT:-8765}
source "$here/generator_lib.sh"
find_generator_tools

chrome=${CHROME_PATH:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$chrome" ] || { echo "no Chromium: apt-get install chromium" >&2; exit 1; }
command -v node >/dev/null || { echo "no Node: apt-get install nodejs npm" >&2; exit 1; }
lighthouse=$work/node_modules/.bin/lighthouse
if [ ! -x "$lighthouse" ] || [ "$("$lighthouse" --version)" != 12.2.3 ]; then
  mkdir -p "$work"
  npm install --prefix "$work" --no-audit --no-fund lighthouse@12.2.3 >/dev/null
fi

site=$work/site
photos=$site/写真
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" != 24 ]; then
  rm -rf "$site" && mkdir -p "$photos"
  "$maker" photos "$photos" 24 3000 2000 >/dev/null
fi
rm -rf "$photos/ruk_thumbs" "$photos"/*.HTM
# The window's default index, a split index of three rows of four, and the tour.
(cd "$photos" && "$ruk" Index /P100 /M /R /L /S4 /C >/dev/null)
(cd "$photos" && "$ruk" Page /D3 /P100 /M /R /L /S4 /C >/dev/null)
(cd "$photos" && "$ruk" /t /C >/dev/null)
pages=(Index.HTM Page001.HTM TOUR003.HTM)
for page in "${pages[@]}"; do
  [ -f "$photos/$page" ] || { echo "ruk.exe wrote no $page" >&2; exit 1; }
done

python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

reports=$work/reports
rm -rf "$reports" && mkdir -p "$reports"
encoded=$(node -e 'process.stdout.write(encodeURIComponent(process.argv[1]))' "写真")
echo "Lighthouse $("$lighthouse" --version), mobile, median of $runs runs:"
printf '  %-14s %11s %13s %14s %4s\n' page performance accessibility best-practices seo
for page in "${pages[@]}"; do
  for run in $(seq "$runs"); do
    CHROME_PATH=$chrome "$lighthouse" "http://127.0.0.1:$port/$encoded/$page" --quiet \
      --chrome-flags="--headless=new --no-sandbox --disable-gpu" \
      --only-categories=performance,accessibility,best-practices,seo \
      --output=json --output-path="$reports/$page.$run.json" >/dev/null 2>&1 ||
      { echo "Lighthouse failed on $page" >&2; exit 1; }
  done
  node - "$page" "$reports/$page".*.json <<'EOF'
const fs = require("fs");
const [page, ...files] = process.argv.slice(2);
const reports = files.map((f) => JSON.parse(fs.readFileSync(f, "utf8")));
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const score = (id) => Math.round(100 * median(reports.map((r) => r.categories[id].score)));
const ids = ["performance", "accessibility", "best-practices", "seo"];
console.log("  " + page.padEnd(14) + ids.map((id, i) =>
  String(score(id)).padStart([11, 13, 14, 4][i] + 1)).join(""));
// What kept a category below 100 in the last run, for whoever fixes it.
const last = reports[reports.length - 1];
for (const id of ids) {
  if (last.categories[id].score === 1) continue;
  for (const ref of last.categories[id].auditRefs) {
    const audit = last.audits[ref.id];
    if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
      console.log(`      ${id}: ${ref.id} (${audit.displayValue || audit.score})`);
    }
  }
}
EOF
done
