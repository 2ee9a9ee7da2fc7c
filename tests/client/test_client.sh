#!/usr/bin/env bash
# binpop under a real BOINC client (Debian's boinc-client), offline: a client data directory
# laid out by hand in a fresh temporary folder, one project on a closed port of 127.0.0.1, one
# task whose main program is binpop. Three scenarios, each from a fresh directory:
#   suspend  the task is suspended and resumed through the client at random instants;
#   quit     the client is quit at random instants and started again: the task resumes;
#   kill     the application is killed with signal 9 at random instants: the client restarts it.
# Each must end with exit status 0, no task error, and the four output files byte for byte
# those of an uninterrupted standalone run of the same "param.in". The time from the client's
# request (its message reaching the task's shared memory) to the process sleeping or ending is
# measured for every suspend and quit; it must stay within the time of the system in progress
# plus the library's polling period, and the process must never stop inside a system. To know
# where the systems begin and end, every binpop process (the client passes its environment on)
# is preloaded with pass_times.cpp, which forwards the two critical-section calls unchanged and
# writes the moments of each; the standalone run also shows that its records are complete.
#
# Usage: test_client.sh BINPOP [SCENARIO...]
#        test_client.sh --lay-out DIR BINPOP   (only writes such a client directory, for a run by hand)
# Tunable: BINPOP_CLIENT_SYSTEMS (num_tested, default 2500: checkpoints after systems 1000, 2000
# and the last), BINPOP_CLIENT_HUB (hub_val, default 10 Myr), BINPOP_CLIENT_EVENTS (requests per
# scenario, default 3), BINPOP_CLIENT_SEED (the random instants), BINPOP_CLIENT_KEEP=1 keeps the
# temporary folder.
set -uo pipefail

top="$(cd "$(dirname "$0")/../.." && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
layout_dir=""
if [ "${1:-}" = --lay-out ] && [ $# -ge 3 ]; then
  layout_dir="$2"
  shift 2
fi
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 BINPOP [suspend|quit|kill ...]" >&2
  exit 2
fi
binpop="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(suspend quit kill)

systems="${BINPOP_CLIENT_SYSTEMS:-2500}"
hub="${BINPOP_CLIENT_HUB:-10}"
events="${BINPOP_CLIENT_EVENTS:-3}"
seed="${BINPOP_CLIENT_SEED:-$(( $(date +%s) % 32768 ))}"
RANDOM=$seed

# The library looks at the client's messages from its timer thread, at least once a second.
POLL_PERIOD=1.0
# Our own sampling of the process.
SAMPLE=0.02
OUTPUTS=(data0.dat data1.dat data2.dat error.dat)
URL="http://127.0.0.1:1/binpop/"  # nothing listens on port 1: every attempt to reach it fails
PROJ="127.0.0.1_1_binpop"
RESULT="res"
START=$EPOCHSECONDS
TOTAL_LIMIT=900  # seconds for the whole test

command -v boinc >/dev/null && command -v boinccmd >/dev/null || bash "$top/scripts/setup.sh"
command -v boinc >/dev/null || { echo "FAIL: boinc-client is not installed" >&2; exit 1; }

work=""
client_pid=""
failures=0
max_quit=0
max_suspend=0

log() { printf '[%5ds] %s\n' $((EPOCHSECONDS - START)) "$*"; }
fail() {
  log "FAIL: $*"
  failures=$((failures + 1))
}

# The application process of our task: a child of our client whose working directory is its slot.
app_pid() {
  [ -n "$client_pid" ] || return 1
  local p kids
  kids="$(cat "/proc/$client_pid/task/$client_pid/children" 2>/dev/null)" ||
    kids="$(awk -v c="$client_pid" '{ sub(/.*\) /, ""); if ($2 == c) print FILENAME }' /proc/[0-9]*/stat 2>/dev/null |
      cut -d/ -f3)"
  for p in $kids; do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in
      "$work"/*/slots/*) echo "$p"; return 0 ;;
    esac
  done
  return 1
}

# Stops our own client by its PID (asking first, then signal 9), and the application with it.
stop_client() {
  [ -n "$client_pid" ] || return 0
  local app
  app="$(app_pid)"
  if kill -0 "$client_pid" 2>/dev/null; then
    kill -TERM "$client_pid" 2>/dev/null
    local t=$((EPOCHSECONDS + 20))
    while kill -0 "$client_pid" 2>/dev/null && [ $EPOCHSECONDS -lt $t ]; do sleep 0.1; done
    kill -0 "$client_pid" 2>/dev/null && kill -KILL "$client_pid" 2>/dev/null
  fi
  wait "$client_pid" 2>/dev/null
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null && kill -KILL "$app" 2>/dev/null
  client_pid=""
}

# Signal 9 to every process whose PID a file below the folder recorded (clients, applications,
# the standalone run) and that still runs in the folder.
kill_recorded() {
  local f p
  for f in "$work"/*/pids; do
    [ -f "$f" ] || continue
    for p in $(cat "$f"); do
      case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in
        "$work"/*) kill -KILL "$p" 2>/dev/null ;;
      esac
    done
  done
}

sub_pids=()
cleanup() {
  local p
  for p in "${sub_pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  for p in "${sub_pids[@]}"; do wait "$p" 2>/dev/null; done
  kill_recorded
  if [ "${BINPOP_CLIENT_KEEP:-0}" = 1 ] || [ $failures -gt 0 ]; then
    echo "files kept in $work"
  else
    rm -rf "$work"
  fi
}
over_time() { [ $((EPOCHSECONDS - START)) -ge $TOTAL_LIMIT ]; }

# Float comparisons and arithmetic through awk.
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
le() { awk "BEGIN { exit !(($1) <= ($2)) }"; }

# A port of 127.0.0.1 on which nothing listens now.
# $1: the scenario's number, which picks its own stretch of ports.
free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((40000 + 5000 * $1 + RANDOM % 5000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return 0; }
  done
  return 1
}

RUN_SEED=-4242
param_text() {
  printf 'SET num_tested %s\nSET hub_val %s\nSET OUTPUT 8\nSET idum %s\n' "$systems" "$hub" "$RUN_SEED"
}

# The client data directory: account, preferences, configuration, RPC password and the state
# file with the project, the app, its version (binpop), the workunit ("param.in") and the result,
# whose output files the client copies back into the project directory when the task ends.
lay_out() {
  local d="$1" port="$2"
  local p="$d/projects/$PROJ"
  mkdir -p "$p"
  cp "$binpop" "$p/binpop"
  param_text >"$p/param_in"
  echo "$port" >"$d/port"
  printf 'binpop-%s\n' "$RANDOM$RANDOM" >"$d/gui_rpc_auth.cfg"
  cat >"$d/account_$PROJ.xml" <<EOF
<account>
  <master_url>$URL</master_url>
  <authenticator>offline</authenticator>
  <project_name>binpop</project_name>
</account>
EOF
  cat >"$d/cc_config.xml" <<EOF
<cc_config>
  <log_flags><task>1</task><task_debug>1</task_debug><app_msg_send>1</app_msg_send></log_flags>
  <options>
    <ncpus>1</ncpus>
    <no_gpus>1</no_gpus>
    <skip_cpu_benchmarks>1</skip_cpu_benchmarks>
    <no_info_fetch>1</no_info_fetch>
    <dont_contact_ref_site>1</dont_contact_ref_site>
    <allow_multiple_clients>1</allow_multiple_clients>
  </options>
</cc_config>
EOF
  # Run at once and always; never suspended for CPU load, user activity or time of day; a
  # suspended task stays in memory (otherwise the client quits it instead).
  cat >"$d/global_prefs_override.xml" <<EOF
<global_preferences>
  <run_if_user_active>1</run_if_user_active>
  <idle_time_to_run>0</idle_time_to_run>
  <suspend_if_no_recent_input>0</suspend_if_no_recent_input>
  <suspend_cpu_usage>0</suspend_cpu_usage>
  <cpu_usage_limit>100</cpu_usage_limit>
  <max_ncpus_pct>100</max_ncpus_pct>
  <run_on_batteries>1</run_on_batteries>
  <start_hour>0</start_hour><end_hour>0</end_hour>
  <leave_apps_in_memory>1</leave_apps_in_memory>
  <cpu_scheduling_period_minutes>1440</cpu_scheduling_period_minutes>
  <disk_max_used_gb>0</disk_max_used_gb><disk_max_used_pct>100</disk_max_used_pct><disk_min_free_gb>0</disk_min_free_gb>
  <ram_max_used_busy_pct>100</ram_max_used_busy_pct><ram_max_used_idle_pct>100</ram_max_used_idle_pct>
  <work_buf_min_days>0</work_buf_min_days><work_buf_additional_days>0</work_buf_additional_days>
</global_preferences>
EOF
  local size outs="" refs="" f
  size=$(stat -c %s "$p/binpop")
  for f in "${OUTPUTS[@]}" log.txt; do
    outs+="<file><name>${RESULT}_$f</name><max_nbytes>1e10</max_nbytes><status>0</status><upload_url>http://127.0.0.1:1/upload</upload_url></file>"$'\n'
    refs+="  <file_ref><file_name>${RESULT}_$f</file_name><open_name>$f</open_name><copy_file/></file_ref>"$'\n'
  done
  cat >"$d/client_state.xml" <<EOF
<client_state>
<user_run_request>1</user_run_request>
<user_network_request>3</user_network_request>
<project><master_url>$URL</master_url><project_name>binpop</project_name><dont_request_more_work/></project>
<app><name>binpop</name><user_friendly_name>binpop</user_friendly_name></app>
<file><name>binpop</name><nbytes>$size</nbytes><status>1</status><executable/></file>
<app_version>
  <app_name>binpop</app_name><version_num>1</version_num><platform>x86_64-pc-linux-gnu</platform>
  <avg_ncpus>1</avg_ncpus>
  <file_ref><file_name>binpop</file_name><main_program/></file_ref>
</app_version>
<file><name>param_in</name><status>1</status></file>
<workunit>
  <name>wu</name><app_name>binpop</app_name><version_num>1</version_num>
  <rsc_fpops_est>1e12</rsc_fpops_est><rsc_fpops_bound>1e18</rsc_fpops_bound>
  <rsc_memory_bound>1e9</rsc_memory_bound><rsc_disk_bound>1e10</rsc_disk_bound>
  <file_ref><file_name>param_in</file_name><open_name>param.in</open_name><copy_file/></file_ref>
</workunit>
$outs<result>
  <name>$RESULT</name><wu_name>wu</wu_name><version_num>1</version_num><platform>x86_64-pc-linux-gnu</platform>
  <received_time>$EPOCHSECONDS</received_time><report_deadline>4102444800</report_deadline>
$refs</result>
</client_state>
EOF
}

# Starts our client on its own directory and port, its RPC on 127.0.0.1 only.
start_client() {
  local d="$1"
  (cd "$d" && exec env BINPOP_PASS_LOG="$d/passes" LD_PRELOAD="$work/pass_times.so" \
     boinc --dir "$d" --gui_rpc_port "$(cat "$d/port")" --allow_multiple_clients --no_priority_change \
       --skip_cpu_benchmarks --no_gpus --no_info_fetch --suppress_net_info >>"$d/client.log" 2>&1) &
  client_pid=$!
  echo "$client_pid" >>"$d/pids"
}

rpc() {
  local d="$1"
  shift
  timeout 20 boinccmd --host "127.0.0.1:$(cat "$d/port")" --passwd "$(cat "$d/gui_rpc_auth.cfg")" "$@"
}

# Waits up to $2 seconds for the application to run; prints its PID.
wait_app() {
  local limit=$((EPOCHSECONDS + $2)) p
  while [ $EPOCHSECONDS -lt $limit ] && ! over_time; do
    if p="$(app_pid)"; then echo "$p" >>"$1/pids"; echo "$p"; return 0; fi
    kill -0 "$client_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

task_done() { grep -q "Computation for task $RESULT finished" "$1/client.log"; }

fraction() { rpc "$1" --get_tasks 2>/dev/null | awk '/fraction done:/ { print $3; exit }'; }

# Waits until the task reports at least fraction $2 (or ends); $3 seconds at most.
wait_fraction() {
  local d="$1" want="$2" limit=$((EPOCHSECONDS + $3)) f
  while [ $EPOCHSECONDS -lt $limit ] && ! over_time; do
    task_done "$d" && return 1
    f="$(fraction "$d")"
    [ -n "$f" ] && le "$want" "$f" && return 0
    sleep 0.2
  done
  return 1
}

# The text of the message channel from the client to the application (in its shared memory).
chan_text() {
  local pid="$1" addr
  addr="$(awk '/\/SYSV/ { split($1, a, "-"); print a[1]; exit }' "/proc/$pid/maps" 2>/dev/null)"
  [ -n "$addr" ] || return 1
  dd if="/proc/$pid/mem" bs=64 count=1 iflag=skip_bytes skip=$((16#$addr)) 2>/dev/null |
    tr -c '<>/a-z_' ' ' | awk '{ print $1 }'
}

# Wall clock in microseconds.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Sets st_state and st_ticks to the state letter and CPU ticks of the main thread of a process
# (the library's own threads tick on while it sleeps); fails when the process is gone.
read_state() {
  local line
  { read -r line <"/proc/$1/task/$1/stat"; } 2>/dev/null || return 1
  line="${line##*) }"
  local -a f=($line)
  st_state="${f[0]}"
  st_ticks=$((f[11] + f[12]))
}

# Waits (up to $4 s) for the message $2 to reach the application's channel. Prints the last
# moment the channel was seen without it (at first $3, taken before the request) and the first
# moment it was seen with it: the message came between the two. Status 2: the process ended
# before the message was seen.
wait_message() {
  local pid="$1" msg="$2" last="$3" t limit
  limit=$(($(now_us) + $4 * 1000000))
  while :; do
    t=${EPOCHREALTIME/./}
    [ "$t" -le "$limit" ] || return 1
    [ "$(chan_text "$pid")" = "$msg" ] && { echo "$last $t"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "$last $t"; return 2; }
    last=$t
    sleep "$SAMPLE"
  done
}

# Waits (up to $2 s) for the main thread to stop computing: its CPU time then grows by at most
# one tick in a second (a suspended task wakes once a second to look for the resume). Prints the
# last sample before the stop and the first one after it: the stop came between the two.
wait_asleep() {
  local pid="$1" limit t since prev base
  limit=$(($(now_us) + $2 * 1000000))
  read_state "$pid" || return 1
  since=${EPOCHREALTIME/./}
  prev=$since
  base=$st_ticks
  while :; do
    sleep "$SAMPLE"
    t=${EPOCHREALTIME/./}
    [ "$t" -le "$limit" ] || return 1
    read_state "$pid" || return 1
    if [ $((st_ticks - base)) -gt 1 ]; then
      prev=$since
      since=$t
      base=$st_ticks
    elif [ $((t - since)) -ge 1000000 ]; then
      echo "$prev $since"
      return 0
    fi
  done
}

# Waits (up to $2 s) for the process to end; prints the last moment it was seen running and the
# first moment it was seen gone.
wait_gone() {
  local pid="$1" limit t prev
  limit=$(($(now_us) + $2 * 1000000))
  prev=${EPOCHREALTIME/./}
  while :; do
    t=${EPOCHREALTIME/./}
    [ "$t" -le "$limit" ] || return 1
    read_state "$pid" || { echo "$prev $t"; return 0; }
    [ "$st_state" = Z ] && { echo "$prev $t"; return 0; }
    prev=$t
    sleep 0.005
  done
}

# Checks one response against the pass log of the process: it stopped only after a system had
# ended, and within the polling period plus the longest system in progress between the request
# and the stop. $2 and $3: the two moments that bracket the request (wait_message) and the stop
# (wait_asleep, wait_gone). Prints the response from the earlier request moment to the later stop
# moment (so never too short) and the longest system in the way; fails when even the shortest
# response the samples allow is over the allowance.
check_response() {
  awk -v r1="${2% *}" -v r2="${2#* }" -v s1="${3% *}" -v s2="${3#* }" -v poll="$POLL_PERIOD" '
    BEGIN { r1 /= 1e6; r2 /= 1e6; s1 /= 1e6; s2 /= 1e6; if (r2 > s2) r2 = s2 }
    $1 == "b" { n++; B[n] = $2; E[n] = "" }
    $1 == "e" { E[n] = $2 }
    END {
      cur = 0
      for (i = 1; i <= n; i++) {
        if (B[i] > s2) break
        if (E[i] != "" && E[i] < r1) continue
        if (E[i] == "") { inside = 1; continue }
        if (E[i] - B[i] > cur) cur = E[i] - B[i]
      }
      printf "%.3f %.3f", s2 - r1, cur
      bad = 0
      if (inside) { printf " (stopped inside a system)"; bad = 1 }
      if (s1 - r2 > cur + poll) {
        printf " (at least %.3f s: over the allowance %.3f s = system %.3f s + polling %.1f s)", s1 - r2, cur + poll, cur, poll
        bad = 1
      }
      exit bad
    }' "$1"
}

# The pass log of a process must end outside a pass (it slept or ended between two systems).
ends_outside_pass() { [ "$(tail -n 1 "$1" | cut -c1)" = e ]; }

# Standalone reference run of the same "param.in", preloaded with the pass timer too.
reference() {
  local r="$work/ref" st
  mkdir -p "$r"
  param_text >"$r/param.in"
  (cd "$r" && exec env BINPOP_PASS_LOG="$r/passes" LD_PRELOAD="$work/pass_times.so" "$binpop" \
     >"$r/stdout.txt" 2>"$r/stderr.txt") &
  echo $! >"$r/pids"
  wait $!
  st=$?
  echo "$st" >"$r/status.new" && mv "$r/status.new" "$r/status"
}

# Waits (10 minutes at most) for the standalone run to end.
wait_reference() {
  local limit=$((EPOCHSECONDS + 600))
  while [ ! -s "$work/ref/status" ] && [ $EPOCHSECONDS -lt $limit ] && ! over_time; do sleep 0.5; done
  [ -s "$work/ref/status" ]
}

# Runs one scenario in a fresh directory.
scenario() {
  local name="$1" port pid
  local d="$work/$name"
  log "scenario $name"
  port="$(free_port "$2")" || { fail "$name: no free port"; return; }
  lay_out "$d" "$port"
  start_client "$d"
  pid="$(wait_app "$d" 60)" || { fail "$name: the task did not start"; stop_client; return; }
  log "$name: task running, pid $pid"
  local i n_done=0
  for ((i = 0; i < events; i++)); do
    # A random instant in the i-th of $events equal stretches of the run's progress.
    local lo hi want
    lo=$(calc "0.05 + 0.9 * $i / $events")
    hi=$(calc "0.05 + 0.9 * ($i + 1) / $events")
    want=$(calc "$lo + ($hi - $lo) * $((RANDOM % 1000)) / 1000")
    wait_fraction "$d" "$want" 240 || break
    pid="$(app_pid)" || { fail "$name: no application process at fraction $want"; break; }
    case "$name" in
      suspend)
        local t0 t_msg t_stop r k0
        t0=$(now_us)
        rpc "$d" --task "$URL" "$RESULT" suspend || { fail "suspend: RPC failed"; break; }
        t_msg="$(wait_message "$pid" "<suspend/>" "$t0" 10)" || { fail "suspend: no message reached the task"; break; }
        t_stop="$(wait_asleep "$pid" 30)" || { fail "suspend: the task did not sleep within 30 s"; break; }
        r="$(check_response "$d/passes.$pid" "$t_msg" "$t_stop")" || fail "suspend response $r"
        log "suspend at fraction $want: asleep ${r%% *} s after the request (longest system in the way $(echo "$r" | cut -d' ' -f2) s)"
        max_suspend=$(awk -v a="$max_suspend" -v b="${r%% *}" 'BEGIN { print (b > a ? b : a) }')
        read_state "$pid" && k0=$st_ticks
        sleep "$(calc "1 + $((RANDOM % 2000)) / 1000")"
        read_state "$pid" && [ $((st_ticks - k0)) -le 2 ] || fail "suspend: the task computed while suspended"
        ends_outside_pass "$d/passes.$pid" || fail "suspend: the task sleeps inside a system"
        rpc "$d" --task "$URL" "$RESULT" resume || { fail "resume: RPC failed"; break; }
        [ "$(app_pid)" = "$pid" ] || fail "suspend: the task left memory"
        ;;
      quit)
        local t0 t_msg t_stop r
        t0=$(now_us)
        rpc "$d" --quit || { fail "quit: RPC failed"; break; }
        t_msg="$(wait_message "$pid" "<quit/>" "$t0" 10)"
        [ $? -ne 1 ] || { fail "quit: no message reached the task"; break; }
        t_stop="$(wait_gone "$pid" 60)" || { fail "quit: the task did not end within 60 s"; break; }
        r="$(check_response "$d/passes.$pid" "$t_msg" "$t_stop")" || fail "quit response $r"
        ends_outside_pass "$d/passes.$pid" || fail "quit: the task ended inside a system"
        log "quit at fraction $want: ended ${r%% *} s after the request (longest system in the way $(echo "$r" | cut -d' ' -f2) s)"
        max_quit=$(awk -v a="$max_quit" -v b="${r%% *}" 'BEGIN { print (b > a ? b : a) }')
        local limit=$((EPOCHSECONDS + 30))
        while kill -0 "$client_pid" 2>/dev/null && [ $EPOCHSECONDS -lt $limit ]; do sleep 0.1; done
        kill -0 "$client_pid" 2>/dev/null && { fail "quit: the client did not exit within 30 s"; break; }
        wait "$client_pid" 2>/dev/null
        client_pid=""
        start_client "$d"
        pid="$(wait_app "$d" 60)" || { fail "quit: the task did not start again"; break; }
        ;;
      kill)
        kill -KILL "$pid"
        log "kill -9 at fraction $want (pid $pid)"
        wait_gone "$pid" 10 >/dev/null || { fail "kill: the task survived signal 9"; break; }
        pid="$(wait_app "$d" 120)" || { fail "kill: the client did not restart the task"; break; }
        ;;
    esac
    n_done=$((n_done + 1))
  done
  [ $n_done -eq "$events" ] || fail "$name: only $n_done of $events requests made before the run ended (raise BINPOP_CLIENT_SYSTEMS)"

  local limit=$((EPOCHSECONDS + 300))
  while ! task_done "$d" && [ $EPOCHSECONDS -lt $limit ] && ! over_time; do
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.5
  done
  task_done "$d" || fail "$name: the task did not finish"
  # The client keeps the outputs while it tries (and fails) to upload them; quit it.
  rpc "$d" --quit >/dev/null 2>&1
  local limit2=$((EPOCHSECONDS + 30))
  while kill -0 "$client_pid" 2>/dev/null && [ $EPOCHSECONDS -lt $limit2 ]; do sleep 0.1; done
  stop_client
  check_outcome "$name" "$d"
}

# Exit status 0, no task error in the client's log, the outputs equal to the reference.
check_outcome() {
  wait_reference || { fail "$1: the standalone run did not end"; return; }
  local name="$1" d="$2" f
  local p="$d/projects/$PROJ"
  local status state
  status="$(awk '/<result>/ { r = 1 } r && /<exit_status>/ { gsub(/[^0-9-]/, ""); print; exit }' "$d/client_state.xml")"
  [ "$status" = 0 ] || fail "$name: exit status '${status}' in the client state"
  # Result states 4 and 5: files uploading or uploaded (3 is a computation error).
  state="$(awk '/<result>/ { r = 1 } r && /<state>/ { gsub(/[^0-9-]/, ""); print; exit }' "$d/client_state.xml")"
  [ "$state" = 4 ] || [ "$state" = 5 ] || fail "$name: result state '${state}' in the client state"
  grep -n -i -E 'error|abort|exceeded|absent|too many|premature|fail' "$d/client.log" |
    grep -v -i -E 'project communication failed|scheduler request failed|upload.*fail|Backing off' >"$d/task_errors"
  [ -s "$d/task_errors" ] && { fail "$name: task errors in the client's log:"; cat "$d/task_errors"; }
  for f in "${OUTPUTS[@]}"; do
    if ! cmp -s "$p/${RESULT}_$f" "$work/ref/$f"; then
      fail "$name: $f differs from the standalone run ($(stat -c %s "$p/${RESULT}_$f" 2>/dev/null || echo missing) vs $(stat -c %s "$work/ref/$f") bytes)"
    fi
  done
  local starts checkpoints
  starts=$(grep -c 'PROGRAM START' "$p/${RESULT}_log.txt" 2>/dev/null)
  checkpoints=$(grep -o 'making checkpoint: j: [0-9]*' "$p/${RESULT}_log.txt" 2>/dev/null | sort -u | wc -l)
  log "$name: $starts starts, $checkpoints checkpoints, outputs compared"
  [ "$checkpoints" -ge 3 ] || fail "$name: only $checkpoints checkpoints crossed"
  case "$name" in
    quit | kill) [ "$starts" -ge $((events + 1)) ] || fail "$name: the task started only $starts times" ;;
  esac
}

# The records of a finished run, checked on their own: the black-hole lines of "data1.dat" (which
# end with the seed and the draw count of their system) cover every stretch between two
# checkpoints and never go back, and no system has two ended-system lines in "data2.dat" (the
# draw count before the seed). $1: the folder; $2: its "log.txt".
check_records() {
  local dir="$1" runlog="$2"
  grep -o -E -- " $RUN_SEED [0-9]+" "$dir/data1.dat" | awk '{ print $2 }' >"$dir/data1.ids"
  grep -o -E "[0-9]+ $RUN_SEED " "$dir/data2.dat" | awk '{ print $1 }' >"$dir/data2.ids"
  grep -o 'making checkpoint: j: [0-9]*; iidd: [0-9]*' "$runlog" | awk '{ print $6 }' | sort -n -u >"$dir/cp.ids"
  awk -v f1="$dir/cp.ids" -v f2="$dir/data1.ids" '
       FILENAME == f1 { cp[++ncp] = $1; next }
       FILENAME == f2 { if ($1 < prev) { printf "data1.dat goes back from draw %d to %d\n", prev, $1; bad = 1 }
                prev = $1; for (k = 1; k <= ncp && $1 >= cp[k]; k++); seen[k]++; next }
       { if (FNR > 1 && $1 <= last) { printf "data2.dat: system %d after %d\n", $1, last; bad = 1 }
                last = $1 }
       END { for (k = 1; k <= ncp; k++) if (!seen[k]) { printf "data1.dat has no record before checkpoint %d (draw %d)\n", k, cp[k]; bad = 1 }
             exit bad }' "$dir/cp.ids" "$dir/data1.ids" "$dir/data2.ids"
}

if [ -n "$layout_dir" ]; then
  [ ! -e "$layout_dir" ] || { echo "$layout_dir exists already" >&2; exit 2; }
  lay_out "$layout_dir" "$(free_port 0)"
  d="$(cd "$layout_dir" && pwd)"
  echo "client directory: $d (outputs end up in $d/projects/$PROJ/${RESULT}_*)"
  echo "start:  boinc --dir $d --gui_rpc_port $(cat "$d/port") --allow_multiple_clients >>$d/client.log 2>&1 &"
  echo "drive:  boinccmd --host 127.0.0.1:$(cat "$d/port") --passwd $(cat "$d/gui_rpc_auth.cfg") --get_tasks"
  echo "        ... --task $URL $RESULT suspend|resume;  ... --quit"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/binpop-client.XXXXXX")"
trap cleanup EXIT
trap 'fail "interrupted"; exit 1' INT TERM
log "binpop $binpop; $systems systems of $hub Myr; seed of the instants $seed; in $work"
c++ -std=c++17 -O2 -shared -fPIC -o "$work/pass_times.so" "$here/pass_times.cpp" -ldl ||
  { fail "cannot build the pass timer"; exit 1; }

# Every scenario in a process of its own, beside the standalone run: as many at a time as there
# are cores (each runs one binpop; its client mostly waits), the others as those end.
slots=$(nproc)
wait_for_a_core() {
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
}
reference &
sub_pids+=($!)
index=0
for s in "${scenarios[@]}"; do
  case "$s" in
    suspend | quit | kill) ;;
    *) fail "unknown scenario $s"; continue ;;
  esac
  mkdir -p "$work/$s"
  index=$((index + 1))
  wait_for_a_core
  (
    RANDOM=$((seed + index))
    trap stop_client EXIT
    trap 'fail "$s: interrupted"; echo "$failures $max_suspend $max_quit" >"$work/$s/summary"; exit 1' INT TERM
    scenario "$s" "$index"
    echo "$failures $max_suspend $max_quit" >"$work/$s/summary"
  ) &
  sub_pids+=($!)
done
for p in "${sub_pids[@]}"; do wait "$p"; done
sub_pids=()
for s in "${scenarios[@]}"; do
  [ -s "$work/$s/summary" ] || { fail "$s: scenario ended without a summary"; continue; }
  read -r f ms mq <"$work/$s/summary"
  failures=$((failures + f))
  max_suspend=$(awk -v a="$max_suspend" -v b="$ms" 'BEGIN { print (b > a ? b : a) }')
  max_quit=$(awk -v a="$max_quit" -v b="$mq" 'BEGIN { print (b > a ? b : a) }')
done

wait_reference
log "reference run: status $(cat "$work/ref/status" 2>/dev/null)"
[ "$(cat "$work/ref/status" 2>/dev/null)" = 0 ] || fail "the standalone run did not end with status 0"
ref_cp=$(grep -c 'making checkpoint' "$work/ref/log.txt" 2>/dev/null)
[ "$ref_cp" -ge 3 ] || fail "the standalone run made only $ref_cp checkpoints (raise BINPOP_CLIENT_SYSTEMS)"
ref_max=$(awk '$1 == "b" { b = $2 } $1 == "e" { d = $2 - b; if (d > m) m = d } END { printf "%.3f", m }' \
  "$work"/ref/passes.*)
log "longest system of the standalone run: $ref_max s"
check_records "$work/ref" "$work/ref/log.txt" >"$work/ref/records" || { fail "records of the standalone run:"; cat "$work/ref/records"; }

log "longest suspend response: $max_suspend s; longest quit response: $max_quit s (allowance: the system in progress + $POLL_PERIOD s)"
if [ $failures -gt 0 ]; then
  log "$failures failure(s)"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "client: 1 passed, 0 failed"
exit 0
