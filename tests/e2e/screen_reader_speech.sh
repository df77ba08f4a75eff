#!/usr/bin/env bash
# What the Orca screen reader says of the real program, its speech written to a file: Where Am I on
# the clock tells the schedules and their countdowns in words; the alarm of 12:45:00 is spoken once
# as it appears, and its message is heard again from the window (Where Am I, flat review).
if [ -z "${SOMIRA_E2E_OWN_BUS:-}" ]; then
    # A session bus of this test's own, gone with it; the accessibility bus is started on it.
    SOMIRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
bin=$1
command -v orca >/dev/null || fail "orca is not installed"
dbus-update-activation-environment XDG_RUNTIME_DIR DISPLAY
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "no accessibility bus"

# Orca with a home of its own, its speech going through speech-dispatcher's generic module into a
# file, one line an utterance.
said=$E2E_TMP/said
home=$E2E_TMP/orca
mkdir -p "$home/.config/speech-dispatcher/modules" "$home/.local/share/orca" "$home/logs"
: >"$said"
printf 'pcm.!default { type null }\n' >"$home/.asoundrc"
cat >"$home/.config/speech-dispatcher/modules/recorder.conf" <<CONF
Debug 0
GenericExecuteSynth "echo \'\$DATA\' >> $said"
GenericLanguage "ja" "ja" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ja" "MALE1" "ja"
AddVoice "en" "MALE1" "en"
GenericRecodeFallback "utf-8"
GenericMaxChunkLength 5000
GenericDelimiters ""
CONF
cat >"$home/.config/speech-dispatcher/speechd.conf" <<CONF
Timeout 3
LogLevel 1
LogDir "$home/logs"
AudioOutputMethod "alsa"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "ja"
CONF
# Orca will not start beside another process of its user named "orca" (another test's, a desktop's):
# a copy named after this test's folder has the display and the bus of this test alone.
tag=orca-e2e-$$
sed -e "s/setProcessName('orca')/setProcessName('$tag')/" -e "s/-x orca'/-x $tag'/" "$(command -v orca)" \
    >"$home/reader"
chmod +x "$home/reader" # run by its own line: the system's Python, which has the reader's modules
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    "$home/reader" >"$home/reader.out" 2>&1 </dev/null &
wait_file "Orca to speak" "$said" 'Screen reader on'

# The lines Orca said after line $1 of the file.
said_after() { tail -n +"$(($1 + 1))" "$said"; }
said_lines() { wc -l <"$said"; }
# Until Orca, after line $2, said a line matching $3 (grep -E).
e2e_said() {
    E2E_LAST=$(said_after "$1" | tail -n 3 | tr '\n' '|')
    said_after "$1" | grep -qE "$2"
}
wait_said() { wait_for "Orca to say $3" e2e_said "$2" "$3"; }

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
set_clock 12:44:20
from=$(said_lines)
start_faked "$bin"
clock=$(wait_window ソミラ)
xdotool windowfocus --sync "$clock"
wait_said "the clock's window" "$from" 'ソミラ frame'

# Where Am I (the keypad's Enter in Orca's desktop layout): the date, time and weekday, then each
# schedule with its countdown in words, never its digits.
from=$(said_lines)
xdotool key KP_Enter
wait_said "Where Am I on the clock" "$from" 'ソミラ frame .*日曜日|ソミラ frame .*曜日'
heard=$(said_after "$from" | grep 'ソミラ frame')
echo "Where Am I on the clock: $heard"
[[ $heard =~ 昼食\ まで\ [0-9]+秒 ]] || fail "Where Am I did not tell schedule 1 in words: $heard"
[[ $heard =~ 授業の終わり\ まで\ [0-9]+時間[0-9]*分? ]] || fail "Where Am I did not tell schedule 2 in words: $heard"
[[ $heard != *00:* ]] || fail "Where Am I read a countdown's digits: $heard"

# The alarm: an alert whose message is spoken once as it appears; then Where Am I on 確認 tells it
# again. What Orca said of the alarm before it answered Where Am I is all it said as it appeared.
from=$(said_lines)
set_clock 12:44:55
wait_said "the alarm" "$from" 'alert アラーム'
wait_said "the alarm's message" "$from" '「昼食」 の時間です。'
xdotool key KP_Enter
wait_said "Where Am I on the alarm" "$from" '確認 push button.*「昼食」 の時間です。'
appeared=$(said_after "$from" | sed '/確認 push button.*「昼食」/,$d')
echo "as the alarm came: $(tr '\n' '|' <<<"$appeared")"
echo "Where Am I on the alarm: $(said_after "$from" | grep '確認 push button.*「昼食」')"
told=$(grep -c '「昼食」 の時間です。' <<<"$appeared")
((told == 1)) || fail "the alarm's message was spoken $told times as it appeared"

# Flat review from the button's line upwards reaches the message.
from=$(said_lines)
xdotool key KP_Up
wait_said "flat review's current line" "$from" '確認'
for _ in 1 2 3; do
    xdotool key KP_Home
    sleep 0.3
done
wait_said "flat review to reach the message" "$from" '^「昼食」 の時間です。'
echo "flat review: $(said_after "$from" | tr '\n' '|')"
