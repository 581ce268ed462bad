#!/usr/bin/python3
"""Run an entry of a Qt file manager's context menu as a person would:
wait for the window, select every file in it, open the context menu of
the selection with the keyboard's menu key and go down it to the entry.
Qt puts no pop-up menu on the accessibility bus (AT-SPI), but it tells
there which item each key made the current one, so the entry is found by
its label, never by its place. Every step waits on a condition.

usage: desktop_qt_menu_entry.py APPLICATION WINDOW-TITLE LABEL COUNT
WINDOW-TITLE ending in "*" matches a title that starts with the rest.
LABEL may name submenus on the way, "Actions>Paste type (Quennick)".
The selection is taken once a label of the window says COUNT are
selected (as Dolphin's status bar does); the list's rows are never
walked. Exit 0 when the entry was chosen; else 1, with the step that
failed."""

import queue
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

from desktop_menu_entry import find_window, shows_count, wait_for

# How long a menu for thousands of files may take to come up, and each
# step down it.
MENU_SECONDS = 120
STEP_SECONDS = 10


def labels(root):
    """The texts of the labels below root, the rows of its lists left
    unread (Qt's views put the status bar below a layered pane). A label
    cut short to fit ("2 Files s…ted") has its whole text as its
    description (its tooltip)."""
    for child in root:
        if child is None:
            continue
        if child.getRoleName() == "label" and child.name:
            yield child.description or child.name
        if child.getRoleName() not in ("table", "tree table", "list", "tree"):
            yield from labels(child)


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True,
                          text=True).stdout.split()


def main():
    name, title, label, count = sys.argv[1:5]
    count = int(count)

    # The item each key makes current, as Qt tells it, from the bus's own
    # thread (started once this one is done with the bus); listened to
    # from the start, so that the application knows of the listener once
    # the menu is up.
    current = queue.Queue()

    def focused(event):
        if event.type.startswith("focus") and \
                event.source.getRoleName() == "menu item":
            current.put(event.source.name)
    pyatspi.Registry.registerEventListener(focused, "focus:")
    _, frame, window = find_window(name, title)

    texts = []

    def selected():
        texts[:] = labels(frame)
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--window", window, "ctrl+a")
        time.sleep(0.5)
        return any(shows_count(t, count) and "select" in t.lower()
                   for t in texts)
    wait_for(lambda: "selection of %d (the window's labels: %s)" %
             (count, ", ".join(texts)), selected)

    threading.Thread(target=pyatspi.Registry.start, daemon=True).start()
    shown = set(xdotool("search", "--onlyvisible", "--classname", name))
    xdotool("key", "--window", window, "Menu")
    deadline = time.monotonic() + MENU_SECONDS
    while not set(xdotool("search", "--onlyvisible", "--classname",
                          name)) - shown:
        if time.monotonic() > deadline:
            sys.exit("no context menu after %d s" % MENU_SECONDS)
        time.sleep(0.2)

    def next_item(seen, key="Down"):
        """The item that key makes current. Its event may be lost (the bus
        drops one whose source it cannot find yet): the next key's comes
        instead, which only skips an item that is not wanted."""
        for tries in range(5):
            xdotool("key", key)
            try:
                return current.get(timeout=STEP_SECONDS / 5)
            except queue.Empty:
                key = "Down"
        sys.exit("no menu item became current (the menu showed " +
                 ", ".join(seen) + ")")

    steps = label.split(">")
    item = None  # the current item, when a submenu opened on its first
    for step, wanted in enumerate(steps):
        seen = []
        while True:
            if item is None:
                item = next_item(seen)
            if item == wanted:
                break
            # Round the menu twice: an item whose event was lost the first
            # time is seen the second.
            if seen.count(item) == 2:
                xdotool("key", "Escape")
                sys.exit("no entry " + wanted + " (the menu shows " +
                         ", ".join(seen) + ")")
            seen.append(item)
            item = None
        if step + 1 == len(steps):
            xdotool("key", "Return")
        else:
            # The submenu opens on its first item.
            item = next_item([], "Right")
    GLib.idle_add(pyatspi.Registry.stop)


if __name__ == "__main__":
    main()
