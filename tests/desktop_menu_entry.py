#!/usr/bin/python3
"""Run an entry of a file manager's menu as a person would: wait for the
window, select every file in it, open the File menu and choose the entry.
Through the accessibility bus (AT-SPI), so the entry is found by its label,
never by a position on the screen. Every step waits on a condition.

usage: desktop_menu_entry.py [--context] APPLICATION WINDOW-TITLE LABEL [COUNT]
--context: the entry is chosen from the context menu of the selection
(opened with the keyboard's menu key), not from the File menu. A GTK 4
window (GNOME Files) takes the keyboard only once its list was clicked:
its first row is clicked first.
WINDOW-TITLE ending in "*" matches a title that starts with the rest.
With COUNT, the selection is taken once the window's status bar says
COUNT are selected; the list's rows are never walked, so a folder of many
files costs no more than one of few.
Exit 0 when the entry was chosen; else 1, with the step that failed."""

import re

import subprocess
import sys
import time

import pyatspi

TIMEOUT = 90

# Below these the tree holds a row for each file: never walked.
LISTS = ("table", "tree table", "tree", "list", "layered pane")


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
    sys.exit("no " + (what() if callable(what) else what) +
             " after %d s" % TIMEOUT)


def nodes(root, prune=False):
    for child in root:
        if child is None:
            continue
        yield child
        if not (prune and child.getRoleName() in LISTS):
            yield from nodes(child, prune)


def shows_count(text, count):
    """Whether text holds count, written with or without a thousands
    separator."""
    digits = [re.sub(r"[,.\s\u202f\u00a0]", "", n)
              for n in re.findall(r"\d[\d,.\s\u202f\u00a0]*", text)]
    return str(count) in digits


def is_gtk4(app):
    return app.toolkitName == "GTK" and app.toolkitVersion.startswith("4.")


def first_row(frame):
    """The first row a GTK 4 column view shows (it holds only the rows in
    sight), or None."""
    for table in nodes(frame, True):
        if table.getRoleName() != "tree table":
            continue
        for child in table:
            if child is not None and child.getRoleName() == "list" and \
                    child.childCount > 0:
                return child.getChildAtIndex(0)
    return None


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"])


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find_window(name, title):
    """The application name, its window titled title (ending in "*": a
    title that starts with the rest) on the bus, and that window's X id."""
    if title.endswith("*"):
        titled = (lambda n: n.startswith(title[:-1]))
        pattern = "^" + re.escape(title[:-1])
    else:
        titled = (lambda n: n == title)
        pattern = "^" + re.escape(title) + "$"
    app = wait_for("application " + name, lambda: application(name))
    frame = wait_for("window " + title, lambda: next(
        (n for n in app if n is not None and titled(n.name)), None))
    window = wait_for("X window " + title, lambda: subprocess.run(
        ["xdotool", "search", "--name", pattern],
        capture_output=True, text=True).stdout.split())[0]
    return app, frame, window


def main():
    args = sys.argv[1:]
    context = args[0] == "--context"
    if context:
        args = args[1:]
    name, title, label = args[:3]
    count = int(args[3]) if len(args) > 3 else None
    app, frame, window = find_window(name, title)

    # Select all with the keyboard, the way a person would, until the
    # status bar shows a selection (of count files).
    gtk4 = is_gtk4(app)
    if gtk4:
        click(wait_for("first row of the list", lambda: first_row(frame)))

    def shown(n):
        if count is None:
            return n.name.startswith("Selection:")
        texts = [n.name] + [c.name for c in n if c is not None]
        return any(shows_count(t, count) and "select" in t.lower()
                   for t in texts)

    texts = []

    def selected():
        texts[:] = [n.getRoleName() + ":" + n.name for n in nodes(frame, True)
                    if n.name]
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+a"])
        time.sleep(0.5)
        # GNOME Files tells the selection in a label over the list.
        return any(n.getRoleName() in ("status bar", "label") and shown(n)
                   for n in nodes(frame, True))
    wait_for(lambda: "selection (the window shows " + ", ".join(texts) + ")",
             selected)

    if context:
        seen = []

        # GTK 4.8 marks no menu item "showing"; its menu's items are on
        # the bus only while the menu is up, "visible".
        up = pyatspi.STATE_VISIBLE if gtk4 else pyatspi.STATE_SHOWING

        def showing_entry():
            items = [n for n in nodes(app, True)
                     if n.getRoleName() == "menu item" and
                     n.getState().contains(up)]
            seen[:] = [n.name for n in items]
            return next((n for n in items if n.name == label), None)

        def popup_entry():
            # A menu for thousands of files takes its time to come up.
            subprocess.run(["xdotool", "key", "--window", window, "Menu"])
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                found = showing_entry()
                if found is not None:
                    return found
                time.sleep(0.5)
            subprocess.run(["xdotool", "key", "--window", window, "Escape"])
            return None
        item = wait_for(lambda: "entry " + label + " (the menu shows " +
                        ", ".join(seen) + ")", popup_entry)
        item.queryAction().doAction(0)
        return

    menu = wait_for("File menu", lambda: next(
        (n for n in nodes(frame, True)
         if n.getRoleName() == "menu" and n.name == "File"), None))

    seen = []

    def entry():
        menu.queryAction().doAction(0)
        seen[:] = [n.name for n in nodes(menu) if n.name]
        return next((n for n in nodes(menu) if n.name == label), None)
    item = wait_for(lambda: "entry " + label + " (the menu shows " +
                    ", ".join(seen) + ")", entry)
    item.queryAction().doAction(0)


if __name__ == "__main__":
    main()
