# Sourced by the benchmark scripts: times a command of ours next to its anchor in the same run.
#
# side_by_side LABEL RUNS PREPARE_OURS OURS PREPARE_ANCHOR ANCHOR
#   Runs OURS and ANCHOR (each a shell command line) in turn, RUNS times each after one run of each that is
#   not counted, each after its PREPARE (a command line, ":" for none), untimed. Prints both
#   commands, the median wall time of each and the median of the run-by-run ratios, so that a machine whose
#   speed drifts during the run moves both sides alike.
side_by_side() {
  local label=$1 runs=$2 prepare_ours=$3 ours=$4 prepare_anchor=$5 anchor=$6
  local a=() b=() r=() i start end ta tb
  for ((i = 0; i <= runs; i++)); do
    eval "$prepare_ours"
    start=$(date +%s%N); eval "$ours" || { echo "failed: $ours" >&2; return 1; }; end=$(date +%s%N)
    ta=$(((end - start) / 1000))
    eval "$prepare_anchor"
    start=$(date +%s%N); eval "$anchor" || { echo "failed: $anchor" >&2; return 1; }; end=$(date +%s%N)
    tb=$(((end - start) / 1000))
    [ "$i" -eq 0 ] && continue # warm-up
    a+=("$ta"); b+=("$tb"); r+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f", x / y }')")
  done
  local ma mb mr
  ma=$(printf '%s\n' "${a[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
  mb=$(printf '%s\n' "${b[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
  mr=$(printf '%s\n' "${r[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
  echo "-- $label ($runs runs each, alternating)"
  echo "   ours:   $ours"
  echo "   anchor: $anchor"
  awk -v a="$ma" -v b="$mb" -v r="$mr" -v l="$label" \
    'BEGIN { printf "   median %.3f s vs %.3f s   ratio %.2fx   (%s)\n", a / 1e6, b / 1e6, r, l }'
}
