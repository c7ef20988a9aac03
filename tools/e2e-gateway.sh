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
# Runs the gateway command in the background and waits (bounded) for the address it listens on.
e2e_start_gateway() {
  "$@" >"$work/listen" 2>"$work/gateway.log" &
  gateway_pid=$!
  for _ in $(seq 200); do
    if grep -q "^listening on " "$work/listen"; then break; fi
    kill -0 "$gateway_pid" 2>/dev/null || fail "the gateway exited"
    sleep 0.05
  done
  url=$(sed -n 's/^listening on //p' "$work/listen")
  [ -n "$url" ] || fail "the gateway did not say where it listens"
}
