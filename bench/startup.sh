#!/usr/bin/env bash
# Start-up time to the login window next to an empty Qt window's, as ratios.
# Usage: bench/startup.sh [RUNS]   (BUILD_DIR: a configured build, default build/release)
# Each run is a fresh process of the probe (bench/startup_probe.cpp), which prints the time from main() to the
# window standing on screen (its first paint done) and, for the login window, to "ready" (the connection step
# after it done, the operator list filled); the script times the whole process from start to exit, the
# login's ending as the window's 退 出 does. Medians are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-41} # enough for medians that hold on a shared machine, where one start-up varies by a third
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
# Each start waits a moment after the one before, so that every window starts on the same idle machine: started
# back to back, a window's time depended on which one had run just before it (on this machine the ratio moved
# by up to 0.1 between two orders of the same three windows; with the pause, by no more than between two runs).
settle=${SETTLE:-0.1}
once() { # mode -> "wall_ms launch_to_shown_ms shown_ms [ready_ms]"
  sleep "$settle"
  start=$(date +%s%N)
  inner=$("$work/taxinvoice-startup-probe" "$1" 2>/dev/null | tail -n 1)
  end=$(date +%s%N)
  shown_at=${inner##* } # the wall clock in microseconds when the window stood
  echo "$(( (end - start) / 1000000 )) $(( (shown_at - start / 1000) / 1000 )) ${inner% *}"
}
"$work/taxinvoice-startup-probe" empty >/dev/null 2>&1 || true # warm the file cache
"$work/taxinvoice-startup-probe" login >/dev/null 2>&1 || true
# Turn about, so that a change in the machine's load weighs on both alike.
for _ in $(seq "$runs"); do
  once login >>"$work/login.txt"
  once empty >>"$work/empty.txt"
  once text >>"$work/text.txt"
done
lw=$(cut -d' ' -f1 "$work/login.txt" | median); ll=$(cut -d' ' -f2 "$work/login.txt" | median)
lsh=$(cut -d' ' -f3 "$work/login.txt" | median); lr=$(cut -d' ' -f4 "$work/login.txt" | median)
ew=$(cut -d' ' -f1 "$work/empty.txt" | median); el=$(cut -d' ' -f2 "$work/empty.txt" | median)
es=$(cut -d' ' -f3 "$work/empty.txt" | median)
tw=$(cut -d' ' -f1 "$work/text.txt" | median); tl=$(cut -d' ' -f2 "$work/text.txt" | median)
ts=$(cut -d' ' -f3 "$work/text.txt" | median)
echo "platform: ${QT_QPA_PLATFORM:-xcb on $DISPLAY}, runs: $runs, medians in ms, ${settle} s between starts"
echo "commands (in a directory with the probe, data/BKdata.mdb and Config.Ini made by taxinvoice-tool):"
echo "  $dir/bin/taxinvoice-startup-probe login   (the program's start-up; ends as 退 出 does once ready)"
echo "  $dir/bin/taxinvoice-startup-probe empty   (an empty QWidget of the same size, same binary)"
echo "  $dir/bin/taxinvoice-startup-probe text    (the same with one label of the login window's texts in its font)"
echo "launch: the process started to the window's first paint done (loading of the program included);"
echo "shown: main() to the same moment; ready: main() to the connection step after it done, the operator list"
echo "filled; process: start to exit of the whole process"
printf '%-28s %10s %10s %10s %10s\n' "" "launch" "shown" "ready" "process"
printf '%-28s %10s %10s %10s %10s\n' "login window (program)" "$ll" "$lsh" "$lr" "$lw"
printf '%-28s %10s %10s %10s %10s\n' "empty Qt window" "$el" "$es" "-" "$ew"
printf '%-28s %10s %10s %10s %10s\n' "window with the texts only" "$tl" "$ts" "-" "$tw"
awk -v l="$ll" -v el="$el" 'BEGIN { printf "ratio login/empty: %.2f from the launch to the window shown\n", l / (el ? el : 1) }'
awk -v s="$lsh" -v r="$lr" -v e="$es" -v lw="$lw" -v ew="$ew" -v t="$ts" -v tw="$tw" 'BEGIN {
  e = e ? e : 1; ew = ew ? ew : 1; t = t ? t : 1; tw = tw ? tw : 1
  printf "ratio login/empty: %.2f to the window shown, %.2f to ready with the operator list (against the\n", s / e, r / e
  printf "empty window shown), %.2f whole process\n", lw / ew
  printf "the texts alone: %.2f of the empty window shown (login/texts: %.2f shown, %.2f whole process)\n", t / e, s / t, lw / tw }'
