#!/usr/bin/python3
"""Save a window of the X server in $DISPLAY as a PNG, for the README.

usage: desktop_screenshot.py WINDOW-TITLE OUT.png
Exit 0 when saved; else 1, with why."""

import subprocess
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def main():
    title, out = sys.argv[1:3]
    found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"],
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
