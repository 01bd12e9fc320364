#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (the X11 platform as a user's desktop
# has it); the server picks a free display itself, so parallel runs never collide.
set -u
display_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$display_file" 2>/dev/null &
server=$!
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  kill "$server" 2>/dev/null
  echo "run-under-xvfb: the virtual X server did not start" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
