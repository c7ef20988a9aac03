# Shared by the end-to-end scripts (sourced, not run): a throwaway folder removed at exit with the
# gateway they started, a failure that shows both sides' logs, and the gateway's start.
#   e2e_name=NAME; source tools/e2e-gateway.sh; e2e_start_gateway COMMAND...   (sets $url)
work=$(mktemp -d)
gateway_pid=""
cleanup() {
  if [ -n "$gateway_pid" ]; then kill -TERM "$gateway_pid" 2>/dev/null || true; wait "$gateway_pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$e2e_name: FAILED: $*"
  echo "--- gateway log"; cat "$work/gateway.log"
  for f in "$work"/game*.log; do echo "--- $f"; tail -n 20 "$f"; done
  exit 1
}
# Runs the gateway command in the background and waits for the address it listens on: its standard
# output is a pipe read until that first line, or until the gateway exits without it (end of file), so
# however slowly a loaded machine starts it, nothing here gives up early. The pipe stays open on
# descriptor 9 while the gateway runs.
e2e_start_gateway() {
  mkfifo "$work/listen"
  "$@" >"$work/listen" 2>"$work/gateway.log" &
  gateway_pid=$!
  exec 9<"$work/listen"
  local line=""
  read -r line <&9 || true
  case $line in
    "listening on "*) url=${line#listening on } ;;
    *) fail "the gateway did not say where it listens${line:+: $line}" ;;
  esac
}
