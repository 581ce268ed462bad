#!/usr/bin/python3
"""Run an entry of a file manager's menu as a person would: wait for the
window, select every file in it, open the File menu and choose the entry.
Through the accessibility bus (AT-SPI), so the entry is found by its label,
never by a position on the screen. Every step waits on a condition.

usage: desktop_menu_entry.py APPLICATION WINDOW-TITLE LABEL
Exit 0 when the entry was chosen; else 1, with the step that failed."""

import subprocess
import sys
import time

import pyatspi

TIMEOUT = 30


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under us while it is read
            found = None
        if found:
            return found
        time.sleep(0.1)
    sys.exit("no " + what + " after %d s" % TIMEOUT)


def nodes(root):
    for child in root:
        if child is None:
            continue
        yield child
        yield from nodes(child)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def main():
    name, title, label = sys.argv[1:4]
    app = wait_for("application " + name, lambda: application(name))
    frame = wait_for("window " + title, lambda: next(
        (n for n in app if n is not None and n.name == title), None))

    # Select all with the keyboard, the way a person would, until the
    # status bar shows a selection.
    window = wait_for("X window " + title, lambda: subprocess.run(
        ["xdotool", "search", "--name", "^" + title + "$"],
        capture_output=True, text=True).stdout.split())[0]

    def selected():
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+a"])
        time.sleep(0.2)
        return any(n.getRoleName() == "status bar" and
                   n.name.startswith("Selection:") for n in nodes(frame))
    wait_for("selection", selected)

    menu = wait_for("File menu", lambda: next(
        (n for n in nodes(frame)
         if n.getRoleName() == "menu" and n.name == "File"), None))

    def entry():
        menu.queryAction().doAction(0)
        return next((n for n in nodes(menu) if n.name == label), None)
    item = wait_for("entry " + label, entry)
    item.queryAction().doAction(0)


if __name__ == "__main__":
    main()
