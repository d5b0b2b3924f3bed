#!/usr/bin/env bash
# Idle cost of the real program: starts it under a private Xvfb, lets it settle, then reads its
# CPU time over IDLE_SECONDS (default 60) of idling in the tool bar state and prints it as a
# share of one core (budget 0.3 %), with its resident memory; then the cost of one tick, from
# tick_bench (the main window's whole keyPollTick) and key_state_poll_bench (the key poll
# alone), when they are built beside the program.
#   bench/idle/run.sh [TESSARIN]        (default: build/tessarin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(realpath "${1:-$root/build/tessarin}")
[ -x "$bin" ] || { echo "no program at $bin (give its path)" >&2; exit 2; }

if [ -z "${TESSARIN_IDLE_INNER:-}" ]; then
    TESSARIN_IDLE_INNER=1 exec "$root/tests/with-xvfb.sh" -- "$0" "$bin"
fi

seconds=${IDLE_SECONDS:-60}
settle=${SETTLE_SECONDS:-3}
work=$(mktemp -d)
cp "$bin" "$work/tessarin"   # its settings file lands in this folder, not beside the build
(cd "$work" && exec ./tessarin >"$work/out.log" 2>&1) &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$work"' EXIT
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; echo "the program ended" >&2; exit 1; }

# CPU time of all threads in nanoseconds (schedstat), and in clock ticks (stat) as a cross-check.
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
cpu_ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }
wall_ns() { date +%s%N; }

n0=$(cpu_ns); t0=$(cpu_ticks); w0=$(wall_ns)
sleep "$seconds"
n1=$(cpu_ns); t1=$(cpu_ticks); w1=$(wall_ns)
hz=$(getconf CLK_TCK)
wall=$(( w1 - w0 ))
echo "idle program: $seconds s in the tool bar state, after $settle s to settle"
awk -v c=$((n1 - n0)) -v w=$wall 'BEGIN {
    printf "CPU (schedstat): %.1f ms, %.4f %% of one core (budget 0.3 %%, ratio %.3f)\n",
        c / 1e6, 100 * c / w, 100 * c / w / 0.3 }'
awk -v c=$((t1 - t0)) -v hz="$hz" -v w=$wall 'BEGIN {
    printf "CPU (utime+stime): %d ticks of 1/%d s, %.4f %% of one core\n",
        c, hz, 100 * (c / hz) / (w / 1e9) }'
awk '/^VmRSS|^VmHWM/ {printf "%s %s %s\n", $1, $2, $3}' /proc/"$pid"/status
grep -c . /proc/"$pid"/task/*/stat >/dev/null && echo "threads: $(ls /proc/"$pid"/task | wc -l)"

bindir=$(dirname "$bin")
for bench in "$bindir/bench/idle/tick_bench" "$bindir/bench/idle/key_state_poll_bench"; do
    if [ -x "$bench" ]; then
        echo "--- $(basename "$bench")"
        "$bench" 2>&1 | grep -v XDG_RUNTIME_DIR
    else
        echo "--- $(basename "$bench"): not built (configure with -DTESSARIN_BUILD_BENCH=ON)"
    fi
done
