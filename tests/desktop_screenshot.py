#!/usr/bin/python3
"""Save a window of the X server in $DISPLAY as a PNG, for the README.

usage: desktop_screenshot.py WINDOW-TITLE OUT.png
WINDOW-TITLE ending in "*" matches a title that starts with the rest.
Exit 0 when saved; else 1, with why."""

import re
import subprocess
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def main():
    title, out = sys.argv[1:3]
    pattern = ("^" + re.escape(title[:-1]) if title.endswith("*")
               else "^" + re.escape(title) + "$")
    # The window is drawn a moment after it is seen on the bus.
    time.sleep(1)
    found = subprocess.run(["xdotool", "search", "--name", pattern],
                           capture_output=True, text=True).stdout.split()
    if not found:
        sys.exit("no window " + title)
    geometry = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", found[0]],
        capture_output=True, text=True).stdout.split())
    x, y = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    root = Gdk.get_default_root_window()
    shot = Gdk.pixbuf_get_from_window(root, x, y, width, height)
    if shot is None:
        sys.exit("the window cannot be read")
    shot.savev(out, "png", ["compression"], ["9"])


if __name__ == "__main__":
    main()
