# shellcheck shell=bash disable=SC2034,SC2154  # variables that the sourcing script sets or reads
# What the scripts that drive the desktop programs' windows share, the end-to-end tests under Xvfb
# (and Wine) and the screenshot tools: sourced, it defines functions and starts nothing.
#
# A script sets test_name (its messages name it) and may set shot_name (where THA_E2E_SHOTS names
# a folder, a failure leaves there a picture of the screen under that name), then calls
# begin_session, after wine_session for the Windows program.

# The arguments of an end-to-end test of a window embedded in Horadex's: the case (which names
# the test), the program, the host program and the examples' folder.
case_arguments() {
  case_name=$1
  program=$2
  host_program=$3
  examples=$4
  test_name=$case_name
}

# Runs the calling script again with its arguments under a display of Xvfb's own, unless it
# already runs under one so started.
run_under_xvfb() {
  [ -z "${THA_UNDER_XVFB:-}" ] || return 0
  THA_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
}

# Makes $scratch and arranges the end: the processes in $app_pid and $host_pid killed, the Wine
# server ended where wine_session started one, $scratch removed. A script that has more to undo
# sets its own trap that calls cleanup first.
begin_session() {
  scratch=$(mktemp -d)
  app_pid=""
  host_pid=""
  trap cleanup EXIT
}
cleanup() {
  # A key held down by a killed xdotool would stay down for the next test on the display.
  xdotool keyup Return Escape F1 >/dev/null 2>&1 || true
  for pid in $app_pid $host_pid; do kill "$pid" >/dev/null 2>&1 || true; done
  if [ -n "${own_wineserver:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}

fail() {
  echo "FAIL ($test_name): $*" >&2
  if [ -n "${THA_E2E_SHOTS:-}" ] && [ -n "${shot_name:-}" ]; then
    mkdir -p "$THA_E2E_SHOTS"
    import -window root "$THA_E2E_SHOTS/$shot_name.png" 2>/dev/null || true
  fi
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.2
  done
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_visible_window() { [ -n "$(visible_window "$1")" ]; }
# wait_for_window SECONDS NAME: the id of the visible window NAME, once there is one.
wait_for_window() {
  wait_for "$1" "the window \"$2\"" has_visible_window "$2"
  visible_window "$2"
}

# Gives the window named $1 the keyboard and presses $2.
press() {
  local window
  window=$(visible_window "$1")
  [ -n "$window" ] || fail "no window \"$1\" for the key $2"
  timeout 10 xdotool windowfocus --sync "$window" || true
  timeout 10 xdotool key --window "$window" "$2"
}

type_into() {
  local window
  window=$(visible_window "$1")
  [ -n "$window" ] || fail "no window \"$1\" to type into"
  timeout 10 xdotool windowfocus --sync "$window" || true
  timeout 30 xdotool type --window "$window" --delay 10 "$2"
}

# shoot WINDOW FILE: a picture of the window, once it has finished painting.
shoot() {
  sleep 1
  import -window "$1" "$2"
  echo "$2"
}

program_running() { kill -0 "$app_pid" 2>/dev/null; }
program_ended() { ! program_running; }

# The program's end, with its exit code in $exit_code.
wait_for_end() {
  wait_for 30 "the program to end" program_ended
  set +e
  wait "$app_pid"
  exit_code=$?
  set -e
  app_pid=""
}

# The outcome the program leaves for Horadex beside itself, in $scratch/programa.
expect_ini() {
  local expected=$1
  [ -f "$scratch/programa/Horadex.ini" ] || fail "Horadex.ini was not written"
  grep -qx "Transformado=$expected"$'\r'"\?" "$scratch/programa/Horadex.ini" ||
    fail "Horadex.ini holds $(cat "$scratch/programa/Horadex.ini"), not Transformado=$expected"
}

# The Windows program under Wine.

# wine_session PREFIX: Wine quiet, in PREFIX, with no menu entries of its own on the build
# machine and no Gecko or Mono installer; and a Wine server of the script's own, ended with it:
# Wine's desktop opens on the X display of the Wine server's first window, so a server left by an
# earlier run would draw elsewhere.
wine_session() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree="
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  own_wineserver=1
}

# A path of the build machine as a Windows program under Wine names it.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# The tests' own Win32 program in $host_program: a host window, and what Windows itself knows of
# the windows on the screen (their texts, their places), and closes or moves them.
helper() { timeout 20 wine "$host_program" "$@" | tr -d '\r'; }

# Whether the visible window $1 shows a text that matches $2, an extended expression, or a whole
# line with the grep options -xF as $3.
shows() { helper texts "$1" | grep -q "${3:--E}" -- "$2"; }

# Whether Windows itself shows a window $1 (the X window may outlive it for a moment).
shown() { helper texts "$1" >/dev/null; }

# Presses a key until Windows shows the window named $1 no more; a press that a completion list
# took is followed by another only once the window had time to go.
press_until_closed() {
  local name=$1 key=$2
  for _ in 1 2 3; do
    shown "$name" || return 0
    press "$name" "$key"
    for _ in 1 2 3 4 5 6; do
      shown "$name" || return 0
      sleep 0.5
    done
  done
  fail "\"$name\" does not close with $key"
}
