#!/usr/bin/python3
"""Reads the running program through AT-SPI as a screen reader does: the clock's texts, the alarm
window's alert and message at 12:45:00, the popup menu opened by Shift+F10 and プロパティ closed by
Escape, then the version page. Every step waits on a condition,
with a deadline, never for a fixed time.

Usage: screen_reader.py DATE PID (the program's day, YYYY-MM-DD, and its process)"""
import datetime
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WEEKDAYS = ["月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


PROGRAM_PID = int(sys.argv[2])


def running():
    """Whether the program still runs: a process that ended stays a zombie until the script that
    started it waits, after this reader."""
    try:
        with open("/proc/%d/stat" % PROGRAM_PID) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_for(what, probe, seconds):
    """Calls probe until it gives something other than None; fails after `seconds`, or at once
    when the program has ended."""
    deadline = time.monotonic() + seconds
    while True:
        if not running():
            fail("the program ended while waiting for %s" % what)
        try:
            found = probe()
        except GLib.Error:  # an object that went away while it was read
            found = None
        if found is not None:
            return found
        if time.monotonic() > deadline:
            app = program()
            windows = [(w.get_role_name(), w.get_name(), showing(w)) for w in children(app)] if app else []
            fail("no %s within %d s; the program's windows: %r" % (what, seconds, windows))
        time.sleep(0.05)


def children(obj):
    return [obj.get_child_at_index(i) for i in range(obj.get_child_count())]


def showing(obj):
    return obj.get_state_set().contains(Atspi.StateType.SHOWING)


def program():
    for app in children(Atspi.get_desktop(0)):
        if app is not None and app.get_name() == "somira":
            return app
    return None


def window(role, name):
    app = program()
    if app is None:
        return None
    for w in children(app):
        if w is not None and w.get_role_name() == role and w.get_name() == name and showing(w):
            return w
    return None


def labels(win):
    """The names of the window's showing labels, in the window's order."""
    return [c.get_name() for c in children(win) if c.get_role_name() == "label" and showing(c)]


def text_of(obj):
    return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj))


def seconds_of(hms):
    h, m, s = (int(x) for x in hms.split(":"))
    return h * 3600 + m * 60 + s


def read_clock(day):
    """The clock's date, time, weekday, titles and countdowns, once a tick has written them, read
    within one second (the time reads the same before and after)."""
    clock = window("frame", "ソミラ")
    if clock is None:
        return None
    first = labels(clock)
    if len(first) != 7 or not re.fullmatch(r"\d\d:\d\d:\d\d \((AM|PM)\)", first[1]):
        return None  # before the first tick the labels show their design texts
    if first[1] < "12:44:00":
        return None  # a tick from before the test set the clock near 12:45
    again = labels(clock)
    return first if again == first else None


def check_clock(texts, day):
    date, now, weekday, title1, left1, title2, left2 = texts
    print("clock reads: " + " | ".join(texts))
    expected_date = "%04d年%02d月%02d日" % (day.year, day.month, day.day)
    if date != expected_date:
        fail("date %r, not %r" % (date, expected_date))
    if weekday != WEEKDAYS[day.weekday()]:
        fail("weekday %r on %s" % (weekday, day))
    t = seconds_of(now.split(" ")[0])
    if not now.endswith("(PM)") or not 12 * 3600 + 44 * 60 <= t <= 12 * 3600 + 46 * 60:
        fail("time %r, not a few seconds round 12:45" % now)
    # Schedule 1 at 12:45 and schedule 2 at 16:20 with nothing stored.
    if title1 != ("昼食 まで" if t < seconds_of("12:45:00") else "昼食 から"):
        fail("schedule 1 title %r at %s" % (title1, now))
    if title2 != "授業の終わり まで":
        fail("schedule 2 title %r" % title2)
    if seconds_of(left1) != abs(seconds_of("12:45:00") - t):
        fail("schedule 1 countdown %r at %s" % (left1, now))
    if seconds_of(left2) != seconds_of("16:20:00") - t:
        fail("schedule 2 countdown %r at %s" % (left2, now))


class Announcements:
    """What a reader is told without asking: windows that become active, objects that show and
    objects that take the focus."""

    def __init__(self):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.heard)
        for event in ("window:activate", "object:state-changed:showing", "object:state-changed:focused"):
            self.listener.register(event)

    def heard(self, event):
        if event.type == "object:state-changed:focused" and not event.detail1:
            return  # the focus leaving
        try:
            self.seen.append((event.type, event.source.get_role_name(), event.source.get_name()))
        except GLib.Error:
            pass

    def wait(self, role, name, seconds):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            for seen in self.seen:
                if seen[1:] == (role, name):
                    return seen
            time.sleep(0.05)
        return None


def main():
    day = datetime.date.fromisoformat(sys.argv[1])
    told = Announcements()

    wait_for("program on the accessibility bus", program, 60)
    check_clock(wait_for("clock after a tick near 12:45", lambda: read_clock(day), 30), day)

    # The alarm of 12:45:00: an alert a reader is told of, whose labels say its kind and message
    # and no description says them a second time.
    alert = wait_for("alarm window", lambda: window("alert", "アラーム"), 60)
    kind, message = labels(alert)
    print("alarm reads: %s | %s | %r" % (kind, message, alert.get_description()))
    if (kind, message) != ("ｽｹｼﾞｭｰﾙ 1", "「昼食」 の時間です。"):
        fail("the alarm says %r, %r" % (kind, message))
    if alert.get_description():
        fail("the alert's description %r repeats what its labels say" % alert.get_description())
    heard = told.wait("alert", "アラーム", 10)
    if heard is None:
        fail("no reader was told of the alarm: heard %r" % told.seen)
    print("a reader heard: %s %s %r" % heard)

    # 確認 through its accessible action, as a reader's user presses it.
    button = [c for c in children(alert) if c.get_role_name() == "push button"][0]
    Atspi.Action.do_action(button, 0)
    wait_for("alarm window gone", lambda: True if window("alert", "アラーム") is None else None, 10)

    # A popup is no window of the accessible tree: it shows as one more window of the program.
    def shown_windows():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "somira"],
                               capture_output=True, text=True).stdout.split()
        return set(found)
    clock_id = subprocess.check_output(["xdotool", "search", "--onlyvisible", "--name", "^ソミラ$"]).split()[0]

    # The popup from the keyboard, its first item told to a reader; Enter chooses it, and Escape
    # leaves the dialog it opened.
    subprocess.check_call(["xdotool", "windowfocus", "--sync", clock_id])
    before = shown_windows()
    subprocess.check_call(["xdotool", "key", "shift+F10"])
    wait_for("popup menu from Shift+F10", lambda: True if shown_windows() - before else None, 10)
    if told.wait("menu item", "設定", 10) is None:
        fail("no reader was told of the menu's first item: heard %r" % told.seen)
    subprocess.check_call(["xdotool", "key", "Return"])
    wait_for("プロパティ from the menu's first item", lambda: window("dialog", "プロパティ"), 20)
    subprocess.check_call(["xdotool", "key", "Escape"])
    wait_for("プロパティ closed by Escape", lambda: True if window("dialog", "プロパティ") is None else None, 20)
    print("Shift+F10, Enter and Escape: the menu's first item, プロパティ opened and closed")

    # The version page, from the clock's popup menu (a right click on the window's own surface).
    before = shown_windows()
    subprocess.check_call(["xdotool", "mousemove", "--window", clock_id, "3", "3", "click", "3"])
    wait_for("popup menu", lambda: True if shown_windows() - before else None, 10)
    subprocess.check_call(["xdotool", "key", "Down", "Down", "Return"])
    version = wait_for("version window", lambda: window("frame", "バージョン情報"), 20)
    page = [c for c in children(version) if c.get_role_name() == "document frame"][0]
    lines = text_of(page).split("\n")
    print("version page reads: %r" % lines)
    if lines[0] != "ソミラ" or lines[1] != "\tfor Win95,NT" or "Version.1.00" not in lines[2]:
        fail("the version page reads %r" % lines)
    if not page.get_state_set().contains(Atspi.StateType.FOCUSED):
        fail("the version page, first in its window's tab order, does not have the focus")


main()
