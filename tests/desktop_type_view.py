#!/usr/bin/python3
"""Read the typeclip Type column or Type properties page of a running file
manager through the accessibility bus (AT-SPI), and wait until it shows
what is expected. Every step waits on a condition.

usage: desktop_type_view.py column APPLICATION NAME=TYPE...
       desktop_type_view.py page APPLICATION TYPE
column: every file NAME of the list view has TYPE in its "Type" column.
page: an open properties dialog has a "Type" page whose value is TYPE.
Exit 0 when it does, printing what is seen (NAME<tab>TYPE a row, or the
page's value); else 1 after the time is up, with what was seen last."""

import sys
import time

import pyatspi

TIMEOUT = 30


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


def text_of(cell):
    """A cell's text: its name, else its children's (an icon and a name)."""
    if cell.name:
        return cell.name
    return "".join(child.name for child in cell if child is not None)


def column_rows(app):
    """NAME -> TYPE of every table that has a Name and a Type column."""
    rows = {}
    for node in nodes(app):
        if node.getRoleName() not in ("table", "tree table", "tree"):
            continue
        try:
            table = node.queryTable()
        except NotImplementedError:
            continue
        headers = [text_of(table.getColumnHeader(c)) if
                   table.getColumnHeader(c) else ""
                   for c in range(table.nColumns)]
        if "Name" not in headers or "Type" not in headers:
            continue
        name, kind = headers.index("Name"), headers.index("Type")
        for r in range(table.nRows):
            rows[text_of(table.getAccessibleAt(r, name))] = \
                text_of(table.getAccessibleAt(r, kind))
    return rows


def page_value(app):
    """The value beside "Type:" on a Type page of an open dialog."""
    for node in nodes(app):
        if node.getRoleName() != "page tab" or node.name != "Type":
            continue
        labels = [n for n in nodes(node) if n.getRoleName() == "label"]
        for i, label in enumerate(labels[:-1]):
            if label.name == "Type:":
                return labels[i + 1].name
    return None


def main():
    mode, name = sys.argv[1:3]
    expected = sys.argv[3:]
    seen = None
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            app = application(name)
            if app is not None and mode == "column":
                seen = column_rows(app)
                want = dict(pair.split("=", 1) for pair in expected)
                if all(seen.get(k) == v for k, v in want.items()):
                    for k in sorted(seen):
                        print(k + "\t" + seen[k])
                    return
            elif app is not None and mode == "page":
                seen = page_value(app)
                if seen == expected[0]:
                    print(seen)
                    return
        except Exception:  # the tree changes under us while it is read
            pass
        time.sleep(0.2)
    sys.exit("after %d s %s shows %r" % (TIMEOUT, name, seen))


if __name__ == "__main__":
    main()
