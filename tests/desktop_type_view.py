#!/usr/bin/python3
"""Read the typeclip Type column or Type properties page of a running file
manager through the accessibility bus (AT-SPI), and wait until it shows
what is expected. Every step waits on a condition.

usage: desktop_type_view.py column APPLICATION NAME=TYPE...
       desktop_type_view.py page APPLICATION TYPE
       desktop_type_view.py menu APPLICATION NAME LABEL
column: every file NAME of the list view has TYPE in its "MIME type
(typeclip)" column.
page: an open properties dialog has a Type page whose value is TYPE.
menu: select the file NAME in the list view and choose the entry LABEL of
the File menu (or of a menu in it, such as Scripts).
Exit 0 when it does, printing what is seen (NAME<tab>TYPE a row, or the
page's value); else 1 after the time is up, with what was seen last."""

import sys
import time

import pyatspi

from desktop_menu_entry import application, nodes

TIMEOUT = 30

# The column's header and the page's tab, and the page's row.
COLUMN = "MIME type (typeclip)"
ROW = "MIME type:"


def text_of(cell):
    """A cell's text: its name, else its children's (an icon and a name)."""
    if cell.name:
        return cell.name
    return "".join(child.name for child in cell if child is not None)


def labels_of(node):
    """The text of every label below node, joined. GTK 4 names a label
    without text after its class."""
    return "".join(n.name for n in nodes(node)
                   if n.getRoleName() == "label" and n.name != "GtkLabel")


def table_rows(node):
    """The rows of a GTK 3 table, through its Table interface: the header
    texts and each row's cell texts."""
    table = node.queryTable()
    headers = [text_of(table.getColumnHeader(c)) if
               table.getColumnHeader(c) else ""
               for c in range(table.nColumns)]
    return headers, [[text_of(table.getAccessibleAt(r, c))
                      for c in range(table.nColumns)]
                     for r in range(table.nRows)]


def column_view_rows(node):
    """The rows of a GTK 4 column view, which has no Table interface: a
    header row of labels, then a list of rows of cells."""
    children = [c for c in node if c is not None]
    header = next(c for c in children if c.getRoleName() == "table row")
    headers = [n.name for n in nodes(header) if n.getRoleName() == "label"]
    body = next(c for c in children if c.getRoleName() == "list")
    return headers, [[labels_of(cell) for cell in row
                      if cell is not None and
                      cell.getRoleName() == "table cell"]
                     for row in body
                     if row is not None and row.getRoleName() == "table row"]


def column_rows(app):
    """NAME -> TYPE of every table that has a Name and a Type column."""
    rows = {}
    for node in nodes(app):
        if node.getRoleName() not in ("table", "tree table", "tree"):
            continue
        try:
            headers, cells = table_rows(node)
        except NotImplementedError:
            headers, cells = column_view_rows(node)
        if "Name" not in headers or COLUMN not in headers:
            continue
        name, kind = headers.index("Name"), headers.index(COLUMN)
        for row in cells:
            if len(row) == len(headers):
                rows[row[name]] = row[kind]
    return rows


def page_values(app):
    """The value beside "MIME type:" on the typeclip page of each open
    dialog: a container of exactly the two labels "MIME type:" and the
    value. The page is shown first, as a person opens it (a tab, or in
    Nemo a button)."""
    values = []
    for dialog in app:
        if dialog is None or dialog.getRoleName() != "dialog":
            continue
        for node in nodes(dialog):
            if node.getRoleName() == "radio button" and node.name == COLUMN:
                if not node.getState().contains(pyatspi.STATE_CHECKED):
                    node.queryAction().doAction(0)
            # A notebook's tab (Caja, Thunar): shown too, as a person sees
            # it.
            if node.getRoleName() == "page tab" and node.name == COLUMN:
                if not node.getState().contains(pyatspi.STATE_SELECTED):
                    node.parent.querySelection().selectChild(
                        node.getIndexInParent())
        for node in nodes(dialog):
            children = [c for c in node if c is not None]
            labels = [c.name for c in children if c.getRoleName() == "label"]
            if len(children) == 2 and len(labels) == 2 and ROW in labels:
                labels.remove(ROW)
                values.append(labels[0])
    return values


def choose(app, file, label):
    """Select file in a GTK 3 list view, then choose label from the File
    menu; True once chosen."""
    for node in nodes(app):
        if node.getRoleName() not in ("table", "tree table"):
            continue
        table = node.queryTable()
        headers = [text_of(table.getColumnHeader(c)) if
                   table.getColumnHeader(c) else ""
                   for c in range(table.nColumns)]
        if "Name" not in headers:
            continue
        column = headers.index("Name")
        for r in range(table.nRows):
            if text_of(table.getAccessibleAt(r, column)) == file:
                node.querySelection().clearSelection()
                table.addRowSelection(r)
    menu = next((n for n in nodes(app)
                 if n.getRoleName() == "menu" and n.name == "File"), None)
    if menu is None:
        return False
    menu.queryAction().doAction(0)
    item = next((n for n in nodes(menu) if n.name == label), None)
    if item is None:
        return False
    item.queryAction().doAction(0)
    return True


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
            elif app is not None and mode == "menu":
                seen = "no entry " + expected[1]
                if choose(app, expected[0], expected[1]):
                    return
            elif app is not None and mode == "page":
                seen = page_values(app)
                if expected[0] in seen:
                    print(expected[0])
                    return
        except Exception:  # the tree changes under us while it is read
            pass
        time.sleep(0.2)
    sys.exit("after %d s %s shows %r" % (TIMEOUT, name, seen))


if __name__ == "__main__":
    main()
