#!/usr/bin/python3
"""Wait until an application shows a text (a label, or any node so named)
in one of its windows, through the accessibility bus.

usage: desktop_shows_text.py APPLICATION TEXT
Exit 0 once shown; else 1, with the texts it showed."""

import sys
import time

import pyatspi

TIMEOUT = 60


def texts(app):
    for window in app:
        if window is None:
            continue
        stack = [window]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            if node.name:
                yield node.name
            # A list holds a row for each file: never walked.
            if node.childCount < 100:
                stack.extend(node)


def main():
    name, text = sys.argv[1:3]
    seen = []
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == name:
                    seen = list(texts(app))
                    if text in seen:
                        return
        except Exception:  # the tree changes under us while it is read
            pass
        time.sleep(0.2)
    sys.exit("no " + text + " after %d s (shown: " % TIMEOUT +
             ", ".join(seen[:40]) + ")")


if __name__ == "__main__":
    main()
