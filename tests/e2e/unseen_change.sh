#!/usr/bin/env bash
# A minimised clock sleeps until its next alarm, and a change made elsewhere wakes it at once: an
# alarm another program writes into the settings file rings in its second, and so does one that a
# change of the zone brings forward (the file TZ names, a link replaced by rename as the system's
# /etc/localtime is).
#   unseen_change.sh PROGRAM [settings|zone]    both, or the one named (bench/unseen-ring)
E2E_TZ=Asia/Tokyo # the test's dates and times
. "$(dirname "$0")/lib.sh"
bin=$1
only=${2:-}
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
mkdir -p "${ini%/*}"
zone=$E2E_TMP/zone
ln -s /usr/share/zoneinfo/Asia/Tokyo "$zone"
E2E_PROGRAM_TZ=:$zone
day=2026-01-15

iconic() { xprop -id "$clock" WM_STATE 2>/dev/null | grep -q 'Iconic'; }
# The clock up at faked $1 (its start however long it took), then minimised.
start_minimised() {
    set_clock "$day $1"
    start_faked "$bin"
    clock=$(wait_window ソミラ)
    set_clock "$day $1"
    xdotool windowminimize "$clock"
    wait_for "the clock window to be iconified" iconic
    echo "the clock was iconified by $(faked_time)" >&2
}
# The alarm window up within the second it is due in, on the test's clock.
rings_in_its_second() {
    alarm_at "$1" "$day $2"
    local late=$((seen_ms - $(epoch_of "$day $2") * 1000))
    echo "the alarm window of $1 came $late ms into its second" >&2
    ((late < 1000)) || fail "the alarm window of $1 came $late ms after its second began"
}

start_openbox

# Nothing in use: the minimised clock sleeps for good, until another program saves an alarm 12:00
# (a new file renamed over the old one, as editors and the clock itself save).
if [ "$only" != zone ]; then
    printf '[Start_up]\nuse1=0\nuse2=0\n警告1=0\n' >"$ini"
    start_minimised 11:59:48
    printf '[Start_up]\nS1h=12\nS1m=00\nuse1=1\nuse2=0\n警告1=0\n' >"$ini.other"
    mv "$ini.other" "$ini"
    echo "another program saved the alarm at $(faked_time)" >&2
    rings_in_its_second "12:00, saved elsewhere" 12:00:00
    kill "$FAKED_PID"
    wait_exit "$FAKED_PID" || true
fi

# 11:00 is past in Tokyo: the clock sleeps until tomorrow's. The zone becomes Shanghai's, an hour
# behind, where 11:00 is in a few seconds.
if [ "$only" != settings ]; then
    printf '[Start_up]\nS1h=11\nS1m=00\nuse1=1\nuse2=0\n警告1=0\n' >"$ini"
    start_minimised 11:59:50
    ln -s /usr/share/zoneinfo/Asia/Shanghai "$zone.new"
    mv -T "$zone.new" "$zone"
    echo "the zone became Shanghai's at $(faked_time)" >&2
    rings_in_its_second "11:00 in Shanghai" 12:00:00
fi
