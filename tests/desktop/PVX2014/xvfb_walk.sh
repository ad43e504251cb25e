#!/usr/bin/env bash
# One run of the built PVX2014 under Xvfb, driven by xdotool as a user: a fresh
# home, the language choice, the sample's Motor DE velocity spectrum from the
# tree, a view change from the graph's context menu by keys, then the frame's
# close. Passes when the program ends with 0 and printed no sanitizer report.
#
#   xvfb_walk.sh PROGRAM
#
# PVX_RENDER_DIR, when set, keeps the program's output there.
set -uo pipefail
program=${1:?usage: xvfb_walk.sh PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  if [ -s "${work:-/nonexistent}/program.log" ]; then
    echo "--- program output ---" >&2
    tail -n 60 "$work/program.log" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program"

work=$(mktemp -d "${TMPDIR:-/tmp}/pvx-xvfb.XXXXXX")
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  if [ -n "${PVX_RENDER_DIR:-}" ] && [ -f "$work/program.log" ]; then
    cp "$work/program.log" "$PVX_RENDER_DIR/xvfb_walk.log"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free display: Xvfb names it on the descriptor it is given.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2> /dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb named no display within 10 s"
export DISPLAY=":$(head -n 1 "$work/display")"

# The fresh home: nothing of the user's own settings, data or runtime folder.
# No GL on the X platform: Mesa's driver, loaded and dropped again, leaves
# allocations the leak check cannot name; nothing here draws with GL.
mkdir -p "$work/home" && mkdir -m 700 "$work/run"
env -u QT_QPA_PLATFORM -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none \
  LSAN_OPTIONS="suppressions=$here/xcb_lsan.supp:${LSAN_OPTIONS:-}" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  "$program" > "$work/program.log" 2>&1 &
program_pid=$!

# Waits up to $2 seconds for a shown window whose title matches $1; prints its id.
wait_window() {
  local id
  for _ in $(seq $(($2 * 5))); do
    kill -0 "$program_pid" 2> /dev/null || fail "the program ended while waiting for the window '$1'"
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  fail "no window '$1' within $2 s; shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2> /dev/null | tr '\n' '|')"
}

# Presses keys one by one, as a user does, with the program still there after each.
keys() {
  for key in "$@"; do
    xdotool key "$key" || fail "xdotool could not press $key"
    sleep 0.25
    kill -0 "$program_pid" 2> /dev/null || fail "the program ended after the key $key"
  done
}

# Clicks with button $1 at $2,$3 of the frame.
click() {
  xdotool mousemove --window "$frame" "$2" "$3" click "$1" || fail "xdotool could not click at $2,$3"
  sleep 0.5
  kill -0 "$program_pid" 2> /dev/null || fail "the program ended after the click at $2,$3"
}

# A fresh home asks for the language first: the only row, then OK.
# (A failed wait ends only its command substitution, hence the exits.)
language=$(wait_window '^Language$' 40) || exit 1
xdotool windowfocus --sync "$language" || fail "the language window took no focus"
keys space Return

frame=$(wait_window '^PVX 2014' 40) || exit 1
xdotool windowfocus --sync "$frame" || fail "the frame took no focus"
# The frame opens at its default size; the points below are inside it.
read -r width height < <(xdotool getwindowgeometry --shell "$frame" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}')
[ "${width:-0}" -ge 1000 ] && [ "${height:-0}" -ge 700 ] || fail "the frame is ${width}x${height}, too small to walk"
sleep 2

# Expand All on the ribbon's Tree tab, the root row, then down to
# PVX_2014 > North Plant > Pump P-101 > Motor DE > Velocity spectrum.
click 1 160 60
click 1 50 164
keys Down Down Down Down Down Down Down
# The preview loads on a worker.
sleep 3

# Right button on the spectrum, then Graph Type > Waterfall by keys (Amplitude,
# Amplitude + Trend, Amplitude Stacked, Waterfall): the canvases are rebuilt
# from inside their own menu.
click 3 800 450
keys Down Right Down Down Down Return
sleep 2

python3 "$here/close_window.py" "$frame" || fail "the close message did not reach the frame"
for _ in $(seq 150); do
  kill -0 "$program_pid" 2> /dev/null || break
  sleep 0.2
done
if kill -0 "$program_pid" 2> /dev/null; then
  fail "the program did not end within 30 s of the frame's close"
fi
wait "$program_pid"
code=$?
program_pid=
[ "$code" -eq 0 ] || fail "the program ended with $code"
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$work/program.log"; then
  fail "the program printed a sanitizer report"
fi
echo "PVX2014 walked under Xvfb and ended with 0"
