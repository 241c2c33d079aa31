#!/usr/bin/env bash
# Start-up time to the login window next to an empty Qt window's, as a ratio.
# Usage: bench/startup.sh [RUNS]   (BUILD_DIR: a configured build, default build/release)
# Each run is a fresh process; the probe prints the time from main() to the window standing on screen and
# the script times the whole process from start to exit. Medians are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
dir=${BUILD_DIR:-build/release}
[ -f "$dir/CMakeCache.txt" ] || BUILD_DIR=$dir scripts/build Release >/dev/null
cmake --build "$dir" --target taxinvoice-startup-probe taxinvoice-tool >/dev/null
work=$(mktemp -d /tmp/taxinvoice-startup.XXXXXX)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# The probe in a program directory of its own, with the embedded database and its Config.Ini.
cp "$dir/bin/taxinvoice-startup-probe" "$work/"
"$dir/bin/taxinvoice-tool" initdb "Provider=SQLite;Data Source=data/BKdata.mdb" --dir "$work" >/dev/null 2>&1
"$dir/bin/taxinvoice-tool" config set "Provider=SQLite;Data Source=data/BKdata.mdb" --dir "$work" >/dev/null 2>&1
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v Xvfb >/dev/null; then
    for n in $(seq 90 130); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
    Xvfb ":$n" -screen 0 1280x800x24 >/dev/null 2>&1 & xvfb=$!
    export DISPLAY=":$n"
    sleep 1
  else
    export QT_QPA_PLATFORM=offscreen
  fi
fi
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
measure() { # mode -> "inprocess_ms wall_ms" per line
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    inner=$("$work/taxinvoice-startup-probe" "$1" 2>/dev/null | tail -n 1)
    end=$(date +%s%N)
    echo "$inner $(( (end - start) / 1000000 ))"
  done
}
"$work/taxinvoice-startup-probe" empty >/dev/null 2>&1 || true # warm the file cache
"$work/taxinvoice-startup-probe" login >/dev/null 2>&1 || true
measure login >"$work/login.txt"
measure empty >"$work/empty.txt"
li=$(cut -d' ' -f1 "$work/login.txt" | median); lw=$(cut -d' ' -f2 "$work/login.txt" | median)
ei=$(cut -d' ' -f1 "$work/empty.txt" | median); ew=$(cut -d' ' -f2 "$work/empty.txt" | median)
echo "platform: ${QT_QPA_PLATFORM:-xcb on $DISPLAY}, runs: $runs, medians in ms"
printf '%-28s %10s %10s\n' "" "main→shown" "process"
printf '%-28s %10s %10s\n' "login window (program)" "$li" "$lw"
printf '%-28s %10s %10s\n' "empty Qt window" "$ei" "$ew"
awk -v a="$li" -v b="$ei" -v c="$lw" -v d="$ew" \
  'BEGIN { printf "ratio login/empty: %.2f (main→shown), %.2f (whole process)\n", a / (b ? b : 1), c / (d ? d : 1) }'
