#!/usr/bin/env bash
# Starts (or stops) what the tests need: an X server and a PulseAudio server
# with a null sink whose monitor the tests record. Source it:
#   source scripts/test-env.sh start   ...   test_env_stop
# Only what this script started is stopped again.
VEXLORA_SINK=vexlora_null
_te_started_x=""
_te_started_pulse=""
_te_monitor_pid=""

test_env_start() {
  if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
    local n
    for n in 99 98 97 96 95 94 93 92 91 90; do
      # A display whose server is gone leaves its lock and socket behind:
      # only a lock naming a live process keeps the number taken.
      if [[ -e /tmp/.X$n-lock ]] && kill -0 "$(tr -d ' ' </tmp/.X$n-lock)" 2>/dev/null; then continue; fi
      rm -f /tmp/.X$n-lock /tmp/.X11-unix/X$n
      Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/tmp/vexlora-xvfb.log 2>&1 &
      _te_started_x=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      break
    done
    if [[ -z "$_te_started_x" ]]; then
      # All ten taken (other shells' servers on a shared machine): the server
      # picks a free number itself and writes it to the file.
      local chosen
      chosen=$(mktemp /tmp/vexlora-xvfb-display.XXXXXX)
      Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$chosen" >/tmp/vexlora-xvfb.log 2>&1 &
      _te_started_x=$!
      for _ in $(seq 50); do [[ -s "$chosen" ]] && break; sleep 0.1; done
      export DISPLAY=":$(tr -d '[:space:]' <"$chosen")"
      rm -f "$chosen"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
  fi
  if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR}" ]]; then
    export XDG_RUNTIME_DIR=$(mktemp -d /tmp/vexlora-runtime.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
      --load=module-native-protocol-unix \
      --load="module-null-sink sink_name=$VEXLORA_SINK" \
      --log-target=file:/tmp/vexlora-pulse.log >/dev/null 2>&1 || true
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    _te_started_pulse=1
  fi
  if ! pactl list short sinks 2>/dev/null | grep -q "$VEXLORA_SINK"; then
    pactl load-module module-null-sink sink_name=$VEXLORA_SINK >/dev/null
  fi
  pactl set-default-sink "$VEXLORA_SINK"
  # A low-latency reader on the monitor keeps the null sink's blocks small;
  # without it a new stream stalls for half a second.
  parec --latency-msec=10 -d "$VEXLORA_SINK.monitor" >/dev/null 2>&1 &
  _te_monitor_pid=$!
  export VEXLORA_TEST_SINK=$VEXLORA_SINK
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
}

test_env_stop() {
  [[ -n "$_te_monitor_pid" ]] && kill "$_te_monitor_pid" 2>/dev/null
  [[ -n "$_te_started_pulse" ]] && pulseaudio --kill 2>/dev/null
  [[ -n "$_te_started_x" ]] && kill "$_te_started_x" 2>/dev/null
  return 0
}

if [[ "${1:-}" == "start" ]]; then test_env_start; fi
