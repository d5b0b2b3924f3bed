# Every process a test script starts ends on every way out: success, failure, `exit`, SIGINT,
# SIGTERM, SIGHUP, and a CTest time-out. Source it before the script starts anything:
#
#   . tests/e2e/processes.sh       sets the traps on EXIT INT TERM HUP (use proc_on_exit, not trap)
#   CMD & proc_track $!            a process the script started; at the end: SIGTERM, up to
#                                  10 s for it to go (--grace N: N s), then SIGKILL; newest first
#   proc_run [--grace N] CMD...    runs CMD as a tracked child and waits for it, so that a signal
#                                  to the script acts at once; returns CMD's status
#   proc_end PID...                ends tracked processes now, waiting until they have gone
#   proc_env VAR=VALUE [USER]      at the end, also ends the processes (of USER) whose environment
#                                  holds VAR=VALUE: what D-Bus activated or what daemonized, for
#                                  example everything of a session's XDG_RUNTIME_DIR
#   proc_folder DIR...             removed at the end, once the processes have gone
#   proc_display N                 the X display N that the script's server serves, for the run's
#                                  leftover check (what still runs on it)
#   proc_on_exit COMMAND           run at the end once the tracked processes have gone, before
#                                  the rest (wineserver -k, apt-get purge, ...); may fail
#   proc_no_scan                   see below; for a script whose commands start shared services
#                                  that must outlive it (wine's, kept by scripts/test-windows.sh)
#
# Every process started below the script inherits TESSARIN_PROCS, which names this script and
# the scripts around it. At the end, whatever still carries this script's name is ended too,
# wherever it went (a double fork, a D-Bus activation under the script's bus). A script that
# starts a child with `env -i` passes TESSARIN_PROCS="$TESSARIN_PROCS" on.
#
# CTest ends a test at its time-out with SIGSTOP and then SIGKILL to the test's process and,
# walking /proc by parent, to each of its descendants: no trap runs, and a process reparented
# to init (a daemon, sway's swaybg, wine's server) is not reached. So a guard outside that tree
# watches the script and does the same clean-up when the script went without doing it.
# What a whole run left: `processes.sh --left-by RUN_TOKEN` (test.sh; see _proc_left_by).

# shellcheck shell=bash
_proc_self=$(readlink -f "${BASH_SOURCE[0]}")

# _proc_stat PID: sets _proc_state_char, _proc_ppid, _proc_pgrp and _proc_start (the process's
# start time in clock ticks after boot, which tells a process from a later one with the same
# number)
_proc_stat() {
    local line
    read -r line 2>/dev/null <"/proc/$1/stat" || return 1
    line=${line##*) }
    # shellcheck disable=SC2086
    set -- $line
    _proc_state_char=$1 _proc_ppid=$2 _proc_pgrp=$3 _proc_start=${20}
}

# _proc_family PID: the processes below PID now (by parent), and, when PID leads a process
# group of its own, the rest of that group (what a double fork left there); never this shell,
# its group or the processes above it. As PID:START.
_proc_family() {
    local root=$1 p cur own spared
    local -A children=()
    local -A starts=()
    local -a queue=() group=()
    _proc_stat "$BASHPID" && own=$_proc_pgrp
    _proc_stat "$root" || return 0
    local leads=
    [ "$_proc_pgrp" = "$root" ] && [ "$root" != "${own:-}" ] && leads=1
    for p in /proc/[0-9]*; do
        p=${p##*/}
        _proc_stat "$p" || continue
        children[$_proc_ppid]+=" $p"
        starts[$p]=$_proc_start
        [ -n "$leads" ] && [ "$_proc_pgrp" = "$root" ] && [ "$p" != "$root" ] && group+=("$p")
    done
    spared=" $(_proc_spared | tr '\n' ' ') "
    local -A seen=()
    queue=("$root")
    while [ ${#queue[@]} -gt 0 ]; do
        cur=${queue[0]}
        queue=("${queue[@]:1}")
        for p in ${children[$cur]:-}; do
            [ -n "${seen[$p]:-}" ] && continue
            seen[$p]=1
            queue+=("$p")
        done
    done
    for p in "${group[@]}"; do seen[$p]=1; done
    for p in "${!seen[@]}"; do
        [[ "$spared" == *" $p "* ]] || echo "$p:${starts[$p]}"
    done
}

# _proc_gone PID [START]: the process has ended (or is a zombie, or the number is another's now)
_proc_gone() {
    _proc_stat "$1" || return 0
    [ "$_proc_state_char" = Z ] && return 0
    [ -n "${2:-}" ] && [ "$2" != "$_proc_start" ] && return 0
    return 1
}

# _proc_wait_gone SECONDS PID[:START]...: true when all have gone within the time
_proc_wait_gone() {
    local limit=$(($1 * 20)) i p left
    shift
    for ((i = 0; i <= limit; i++)); do
        left=0
        for p in "$@"; do
            _proc_gone "${p%%:*}" "${p#*:}" || left=1
        done
        [ "$left" = 0 ] && return 0
        [ "$i" -lt "$limit" ] && _proc_sleep 0.05
    done
    return 1
}

_proc_sleep() {
    # A fifo nobody writes to: read times out without starting a process.
    if [ -n "${_proc_tick:-}" ]; then
        read -r -t "$1" -u "$_proc_tick" 2>/dev/null || true
    else
        sleep "$1"
    fi
}

# _proc_stop PID START GRACE: SIGTERM to it and its family (_proc_family), up to GRACE seconds,
# SIGKILL; reaps it if it is a child. The family goes with it: a child that cleared its
# environment (env -i) carries no TESSARIN_PROCS for the scan at the end, and one whose parent
# has gone is no longer found below it.
_proc_stop() {
    local - pid=$1 start=$2 grace=$3 p family=()
    set +e
    if ! _proc_gone "$pid" "$start"; then
        # No "Killed" notice from the shell for a job ended here.
        disown "$pid" 2>/dev/null
        mapfile -t family < <(_proc_family "$pid")
        kill -TERM "$pid" 2>/dev/null
        for p in "${family[@]}"; do _proc_gone "${p%%:*}" "${p#*:}" || kill -TERM "${p%%:*}" 2>/dev/null; done
        # A process stopped by SIGSTOP takes SIGTERM only once it runs again.
        kill -CONT "$pid" 2>/dev/null
        for p in "${family[@]}"; do _proc_gone "${p%%:*}" "${p#*:}" || kill -CONT "${p%%:*}" 2>/dev/null; done
        if ! _proc_wait_gone "$grace" "$pid:$start" "${family[@]}"; then
            echo "processes.sh: $pid ($(_proc_name "$pid")) or its family ignored SIGTERM for $grace s: SIGKILL" >&2
            kill -KILL "$pid" 2>/dev/null
            for p in "${family[@]}"; do _proc_gone "${p%%:*}" "${p#*:}" || kill -KILL "${p%%:*}" 2>/dev/null; done
            _proc_wait_gone 5 "$pid:$start" "${family[@]}"
        fi
    fi
    # Reaps it when it is the shell's own child.
    wait "$pid" 2>/dev/null
    return 0
}

_proc_name() { tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | cut -c1-120; }

# _proc_regex TEXT: TEXT as an extended regular expression that matches only itself
_proc_regex() { sed 's/[][\.*^$(){}+?|]/\\&/g' <<<"$1"; }

# _proc_carrying TOKEN: the processes whose TESSARIN_PROCS names TOKEN
_proc_carrying() {
    local re
    re=$(_proc_regex "$1")
    grep -lzsE "^TESSARIN_PROCS=(.*:)?$re(:.*)?\$" /proc/[0-9]*/environ 2>/dev/null |
        cut -d/ -f3
}

# _proc_with_env VAR=VALUE [USER]: the processes (of USER) whose environment holds VAR=VALUE
_proc_with_env() {
    local pid uid=
    if [ -n "${2:-}" ] && [ "$2" != - ]; then uid=$(id -u "$2" 2>/dev/null) || return 0; fi
    for pid in $(grep -lzsxF -e "$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
        [ -z "$uid" ] || [ "$(stat -c %u "/proc/$pid" 2>/dev/null)" = "$uid" ] && echo "$pid"
    done
}

# _proc_spared: this shell and the processes above it, which a clean-up must never end
_proc_spared() {
    local pid=$BASHPID
    while [ -n "$pid" ] && [ "$pid" -gt 1 ]; do
        echo "$pid"
        _proc_stat "$pid" || break
        pid=$_proc_ppid
    done
}

# _proc_end_found GRACE PID...: SIGTERM to all, up to GRACE seconds, SIGKILL to what is left
_proc_end_found() {
    local - grace=$1 pid list=()
    set +e
    shift
    for pid in "$@"; do
        _proc_stat "$pid" || continue
        [ "$_proc_state_char" = Z ] && continue
        echo "processes.sh: ending $pid ($(_proc_name "$pid"))" >&2
        list+=("$pid:$_proc_start")
        kill -TERM "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done
    [ ${#list[@]} -gt 0 ] || return 0
    _proc_wait_gone "$grace" "${list[@]}" && return 0
    for pid in "${list[@]}"; do
        _proc_gone "${pid%%:*}" "${pid#*:}" || kill -KILL "${pid%%:*}" 2>/dev/null
    done
    _proc_wait_gone 5 "${list[@]}"
    return 0
}

# _proc_end_tracked STATE: the tracked processes, newest first
_proc_end_tracked() {
    local pid start grace
    [ -f "$1/pids" ] || return 0
    while read -r pid start grace; do
        _proc_stop "$pid" "$start" "$grace"
    done < <(tac "$1/pids")
}

# _proc_finish STATE: the clean-up, from the script's trap or from its guard
_proc_finish() {
    local - state=$1 line pid user pattern dir found=() spared
    set +e
    [ -d "$state" ] || return 0
    _proc_end_tracked "$state"
    # What carries the script's name or a registered environment, wherever it is now.
    spared=" $(_proc_spared | tr '\n' ' ') $(cat "$state/guard" 2>/dev/null) "
    {
        [ -f "$state/no-scan" ] || _proc_carrying "$state"
        if [ -f "$state/env" ]; then
            while IFS=$'\t' read -r user pattern; do
                _proc_with_env "$pattern" "$user"
            done <"$state/env"
        fi
    } | sort -un >"$state/found"
    while read -r pid; do
        [[ "$spared" == *" $pid "* ]] || found+=("$pid")
    done <"$state/found"
    _proc_end_found 5 "${found[@]}"
    if [ -f "$state/folders" ]; then
        while read -r dir; do
            [ -n "$dir" ] && [ "$dir" != / ] || continue
            # A file system mounted inside (the document portal's, under a runtime folder)
            # would take rm into it: off first, the deepest first.
            for line in $(awk -v d="$dir/" 'index($5 "/", d) == 1 {print $5}' /proc/self/mountinfo |
                sort -r); do
                fusermount3 -u -z "$line" 2>/dev/null || umount -l "$line" 2>/dev/null ||
                    echo "processes.sh: could not unmount $line" >&2
            done
            chmod -R u+w "$dir" 2>/dev/null
            rm -rf "$dir" 2>/dev/null || echo "processes.sh: could not remove $dir" >&2
        done < <(tac "$state/folders")
    fi
    rm -rf "$state"
}

# The guard: outside CTest's tree (setsid, its parent gone), watching the script by number and
# start time; when the script has gone without its clean-up, it does the clean-up.
_proc_guard() {
    local state=$1 pid=$2 start=$3 fd
    for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
    done
    mkfifo "$state/guard-tick" 2>/dev/null || exit 0
    exec {_proc_tick}<>"$state/guard-tick"
    echo "$BASHPID" >"$state/guard"
    while [ -d "$state" ] && ! _proc_gone "$pid" "$start"; do
        _proc_sleep 0.5
    done
    [ -d "$state" ] || exit 0
    _proc_finish "$state"
}

# Leftovers of the run whose outermost script is TOKEN, one line each, the first word its class:
#   run    carries TOKEN, is one of the run's guards, or runs on one of the run's X displays
#   user   a test user's (tessarin-*) started since the run began, of no other run in progress
#   older  a test user's started before the run began (another run's, or left earlier)
# then PID USER ELAPSED COMMAND. The run's guards still cleaning up get 15 s first.
_proc_left_by() {
    local token=$1 pid u run owner own i begun spared ours users=() older=()
    read -r owner begun <"$token/owner" || return 1
    _proc_run_guards() {
        grep -lzsxF -e "TESSARIN_PROCS_RUN=$token" /proc/[0-9]*/environ 2>/dev/null |
            grep -v "^/proc/$BASHPID/" | cut -d/ -f3 | while read -r pid; do
            grep -qzsxF -e "TESSARIN_PROCS_GUARD=$token" "/proc/$pid/environ" || echo "$pid"
        done
    }
    for ((i = 0; i < 30; i++)); do
        [ -z "$(_proc_run_guards)" ] && break
        sleep 0.5
    done
    ours=$(
        _proc_carrying "$token"
        _proc_run_guards
        if [ -f "$token/displays" ]; then
            while read -r u; do
                # A display served now by another run's server is no longer ours.
                pid=$(tr -dc 0-9 2>/dev/null <"/tmp/.X$u-lock" || true)
                if [ -n "$pid" ] && ! _proc_gone "$pid" &&
                    ! grep -qzsF "$token" "/proc/$pid/environ"; then
                    continue
                fi
                grep -lzsxF -e "DISPLAY=:$u" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
            done <"$token/displays"
        fi
    )
    for u in $(getent passwd | cut -d: -f1 | grep '^tessarin-'); do
        for pid in $(ps -o pid= -u "$u" 2>/dev/null); do
            grep -qxF "$pid" <<<"$ours" && continue
            _proc_stat "$pid" || continue
            if [ "$_proc_start" -lt "$begun" ]; then
                older+=("$pid")
                continue
            fi
            # Another run's, while that run goes on: not ours to judge.
            run=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
                sed -n 's/^TESSARIN_PROCS=\([^:]*\).*/\1/p')
            if [ -n "$run" ] && [ -f "$run/owner" ] && read -r owner own <"$run/owner" &&
                ! _proc_gone "$owner" "$own"; then
                continue
            fi
            users+=("$pid")
        done
    done
    # Nothing of this check itself, nor of the script that asks.
    spared=" $(_proc_spared | tr '\n' ' ') "
    _proc_line() {
        [[ "$spared" == *" $2 "* ]] && return 0
        _proc_gone "$2" && return 0
        ps -o pid=,user=,etime=,args= -p "$2" 2>/dev/null | cut -c1-200 | sed "s/^/$1 /"
    }
    for pid in $(sort -un <<<"$ours"); do _proc_line run "$pid"; done
    for pid in "${users[@]}"; do _proc_line user "$pid"; done
    for pid in "${older[@]}"; do _proc_line older "$pid"; done
    return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    # Run as a program: the guard, or the leftover list.
    {
        set -u
        case "${1:-}" in
            --guard) _proc_guard "$2" "$3" "$4" ;;
            --left-by) _proc_left_by "$2" ;;
            *) echo "processes.sh: source it, or --left-by TOKEN" >&2; exit 2 ;;
        esac
        exit 0
    }
fi

# ---- sourced: this script's record, traps and guard

proc_track() {
    local - grace=10 pid
    set +e
    if [ "${1:-}" = --grace ]; then grace=$2; shift 2; fi
    for pid in "$@"; do
        _proc_stat "$pid" && echo "$pid $_proc_start $grace" >>"$_proc_state/pids"
    done
    return 0
}

proc_run() {
    local grace=10 pid rc=0
    if [ "${1:-}" = --grace ]; then grace=$2; shift 2; fi
    "$@" <&0 &
    pid=$!
    proc_track --grace "$grace" "$pid"
    wait "$pid" || rc=$?
    return "$rc"
}

proc_end() {
    local - pid start grace p
    set +e
    for p in "$@"; do
        while read -r pid start grace; do
            [ "$pid" = "$p" ] && _proc_stop "$pid" "$start" "$grace"
        done <"$_proc_state/pids"
    done
    return 0
}

proc_env() { printf '%s\t%s\n' "${2:--}" "$1" >>"$_proc_state/env"; }
proc_folder() {
    local d
    for d in "$@"; do echo "$d" >>"$_proc_state/folders"; done
}
proc_display() {
    echo "$1" >>"$_proc_state/displays"
    # The run's outermost script keeps the list for the leftover check.
    local outer=${TESSARIN_PROCS%%:*}
    [ "$outer" = "$_proc_state" ] || echo "$1" >>"$outer/displays" 2>/dev/null || true
}
proc_on_exit() { _proc_hooks+=("$1"); }
proc_no_scan() { : >"$_proc_state/no-scan"; }

_proc_exit() {
    local rc=$1 i guard
    trap - EXIT INT TERM HUP ERR
    set +e +u
    _proc_end_tracked "$_proc_state"
    for ((i = ${#_proc_hooks[@]} - 1; i >= 0; i--)); do eval "${_proc_hooks[i]}"; done
    guard=$(cat "$_proc_state/guard" 2>/dev/null)
    _proc_finish "$_proc_state"
    # The guard leaves by itself once the record has gone; at once is tidier.
    if [ -n "$guard" ] &&
        grep -qzsxF -e "TESSARIN_PROCS_GUARD=$_proc_state" "/proc/$guard/environ"; then
        kill "$guard" 2>/dev/null
    fi
    exit "$rc"
}
_proc_signal() {
    trap - INT TERM HUP
    _proc_exit $((128 + $1))
}

_proc_state=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-procs.XXXXXX")
chmod 755 "$_proc_state"
_proc_stat "$$"
echo "$$ $_proc_start" >"$_proc_state/owner"
_proc_hooks=()
export TESSARIN_PROCS=${TESSARIN_PROCS:+$TESSARIN_PROCS:}$_proc_state
# The guard carries no TESSARIN_PROCS (a clean-up must not end another's guard), but the run's
# name, so that the leftover check can wait for it.
env -u TESSARIN_PROCS TESSARIN_PROCS_GUARD="$_proc_state" TESSARIN_PROCS_RUN="${TESSARIN_PROCS%%:*}" \
    setsid -f bash "$_proc_self" --guard "$_proc_state" "$$" "$_proc_start" \
    </dev/null >/dev/null 2>&1
trap '_proc_exit $?' EXIT
trap '_proc_signal 1' HUP
trap '_proc_signal 2' INT
trap '_proc_signal 15' TERM
