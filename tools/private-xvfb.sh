# Sourced by the scripts that need an X server. start_private_xvfb starts Xvfb
# on a display number the server picks itself (never one that another program
# may hold), waits until it is ready, and sets DISPLAY and xvfb_pid. The caller
# ends it (kill "$xvfb_pid") in its own exit trap.
# Usage: start_private_xvfb <scratch dir> [screen geometry]
start_private_xvfb() {
    local dir="$1" geometry="${2:-1280x1024x24}"
    local number_file="$dir/xvfb-display"
    : > "$number_file"
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3> "$number_file" > "$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.05
    done
    if [ ! -s "$number_file" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$number_file")"
}
