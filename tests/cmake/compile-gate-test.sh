#!/usr/bin/env bash
# The compile gate (scripts/compile-gate): which compile starts and which waits for memory, read
# from a process table, a ledger and a queue of the test's own, and a compile held back (and queued)
# until the one holding the memory has ended.
set -u
gate=${1:?usage: compile-gate-test.sh path/to/compile-gate}
work=$(mktemp -d "${TMPDIR:-/tmp}/compile-gate-test-XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failures=0
page_kb=$(( $(getconf PAGESIZE) / 1024 ))

# A process in the fake /proc: pid, parent, start time, resident MB, name (may hold spaces).
process() {
  mkdir -p "$work/proc/$1"
  echo "$1 ($5) S $2 $1 $1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 $3 1000 $(( $4 * 1024 / page_kb )) 0" \
    > "$work/proc/$1/stat"
}

# name | processes (pid:parent:start:MB:name, comma-separated) | ledger (pid:start:MB) |
# queue of waiting compiles, first first (pid:start:MB) | available MB | source | expected
cases=(
  "nothing else runs, however little memory||||100|b/Unity/unity_app_0_cxx.cxx|start"
  "a heavy compile just started, room for both|500:1:70:0:bash|500:70:3100||8000|b/Unity/unity_app_1_cxx.cxx|start"
  "a heavy compile just started, no room for a second|500:1:70:0:bash|500:70:3100||7000|b/Unity/unity_app_1_cxx.cxx|wait"
  "the running compile's compiler child already holds most of its peak|500:1:70:10:bash,501:500:71:5:ccache,502:501:72:3000:cc1plus|500:70:3100||7000|b/Unity/unity_app_1_cxx.cxx|start"
  "a small source fits where a grouped unit does not|500:1:70:0:bash|500:70:3100||5200|src/inference/InferenceMessage.cpp|start"
  "a grouped unit in the same room waits|500:1:70:0:bash|500:70:3100||5200|b/Unity/unity_app_2_cxx.cxx|wait"
  "an ended compile holds nothing||500:70:3100||500|b/Unity/unity_app_1_cxx.cxx|start"
  "a pid taken again by another process holds nothing|500:1:99:0:bash|500:70:3100||500|b/Unity/unity_app_1_cxx.cxx|start"
  "names with spaces and brackets are read|500:1:70:0:bash,600:1:5:10:tmux: server (1)|500:70:3100||7000|b/Unity/unity_app_1_cxx.cxx|wait"
  "two compiles each still growing|500:1:70:0:bash,510:1:80:1000:bash|500:70:3100,510:80:3100||9000|b/Unity/unity_app_3_cxx.cxx|wait"
  "a process that ended while the table was read does not hide the rest|500:1:70:0:bash,550:1:90:0:gone|500:70:3100||7000|b/Unity/unity_app_1_cxx.cxx|wait"
  "two compiles near their peaks|500:1:70:3000:bash,510:1:80:3000:bash|500:70:3100,510:80:3100||9000|b/Unity/unity_app_3_cxx.cxx|start"
  "a small source waits behind a grouped unit queued before it|500:1:70:0:bash,520:1:75:0:bash|500:70:3100|520:75:3100|5200|src/inference/InferenceMessage.cpp|wait"
  "a queued compile that has ended holds no place|500:1:70:0:bash|500:70:3100|520:75:3100|5200|src/inference/InferenceMessage.cpp|start"
  "a pid of the queue taken again holds no place|500:1:70:0:bash,520:1:99:0:bash|500:70:3100|520:75:3100|5200|src/inference/InferenceMessage.cpp|start"
  "with nothing running the first in the queue goes first|520:1:75:0:bash||520:75:3100|3000|b/Unity/unity_app_1_cxx.cxx|wait"
  "room for the queued compile and this one|500:1:70:0:bash,520:1:75:0:bash|500:70:3100|520:75:3100|12000|b/Unity/unity_app_1_cxx.cxx|start"
  "two queued before it, room for one of them only|500:1:70:3000:bash,520:1:75:0:bash,530:1:76:0:bash|500:70:3100|520:75:1033,530:76:3100|6000|src/x.cpp|wait"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name processes ledger queue available source expected <<<"$row"
  rm -rf "$work/proc" "$work/gate"
  mkdir -p "$work/proc" "$work/gate"
  IFS=',' read -ra list <<<"$processes"
  for entry in "${list[@]}"; do
    IFS=':' read -r pid parent start mb pname <<<"$entry"
    process "$pid" "$parent" "$start" "$mb" "$pname"
    # "gone" ended between the listing of /proc and the read of its stat.
    if [ "$pname" = gone ]; then
      rm "$work/proc/$pid/stat"
      ln -s "$work/proc/$pid/ended" "$work/proc/$pid/stat"
    fi
  done
  : > "$work/gate/ledger"
  IFS=',' read -ra list <<<"$ledger"
  for entry in "${list[@]}"; do
    echo "${entry//:/ }" >> "$work/gate/ledger"
  done
  : > "$work/gate/queue"
  IFS=',' read -ra list <<<"$queue"
  for entry in "${list[@]}"; do
    echo "${entry//:/ }" >> "$work/gate/queue"
  done
  echo "MemAvailable:   $(( available * 1024 )) kB" > "$work/proc/meminfo"
  got=$(PLOXEN_GATE_PROC="$work/proc" PLOXEN_GATE_DIR="$work/gate" PLOXEN_GATE_RESERVE_MB=1024 \
    "$gate" --decide 3100 "$source")
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $name: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done

# End to end on this machine's own processes, with a memory figure of the test's own: the first
# compile starts and its ledger line names the compiler's own process; the second waits for it and
# starts once it has ended.
rm -rf "$work/gate"
echo "MemAvailable:   $(( 2000 * 1024 )) kB" > "$work/meminfo"
mkfifo "$work/hold" "$work/started"
export PLOXEN_GATE_DIR="$work/gate" PLOXEN_GATE_MEMINFO="$work/meminfo" PLOXEN_GATE_RESERVE_MB=1024
"$gate" 3100 bash -c 'echo $$ > "$0/first.pid"; echo > "$0/started"; read < "$0/hold"' "$work" \
  -c b/Unity/unity_app_0_cxx.cxx &
first=$!
read < "$work/started"
first_pid=$(cat "$work/first.pid")
if [ "$first_pid" != "$first" ] || ! grep -q "^$first " "$work/gate/ledger"; then
  echo "FAILED: the ledger does not name the started compile's own process ($first, $first_pid):"
  cat "$work/gate/ledger"
  failures=$((failures + 1))
fi
if [ "$("$gate" --decide 3100 b/Unity/unity_app_1_cxx.cxx)" != wait ]; then
  echo "FAILED: a second grouped unit would start beside the first in 2000 MB"
  failures=$((failures + 1))
fi
"$gate" 3100 bash -c 'touch "$0"' "$work/second-ran" -c b/Unity/unity_app_1_cxx.cxx &
second=$!
# The waiting compile takes its place in the queue at its first wait (its first poll; a gate that
# never queues is given a hundred of them).
for _ in $(seq 1 100); do
  grep -q "^$second " "$work/gate/queue" 2>/dev/null && break
  sleep 0.1
done
if ! grep -q "^$second " "$work/gate/queue"; then
  echo "FAILED: the waiting compile is not in the queue"
  failures=$((failures + 1))
fi
echo > "$work/hold"
wait "$first"
wait "$second"
status=$?
if [ "$status" != 0 ] || [ ! -e "$work/second-ran" ]; then
  echo "FAILED: the waiting compile did not run once the first had ended (status $status)"
  failures=$((failures + 1))
fi
"$gate" 3100 true -c src/x.cpp
if grep -q "^$first " "$work/gate/ledger"; then
  echo "FAILED: an ended compile stays in the ledger"
  failures=$((failures + 1))
fi
if grep -q "^$second " "$work/gate/queue"; then
  echo "FAILED: a compile that started stays in the queue"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "compile gate: all cases passed"
exit $((failures > 0))
