# Shared by the end-to-end tests: a private Xvfb, a temporary settings folder, and clean-up.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/xvfb-start"

E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME=$E2E_TMP/config XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
e2e_pids=()
e2e_cleanup() {
    for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    xvfb_stop
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
xvfb_start 1024x768x24

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $2 seconds for a window whose name is exactly $1; prints its id.
wait_window() {
    local name=$1 seconds=${2:-10} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
