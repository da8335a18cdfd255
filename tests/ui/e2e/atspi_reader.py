# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads what a program shows a screen reader, through the accessibility bus
(AT-SPI, with Debian's pyatspi), as JSON on standard output.

  atspi_reader.py tree PID    the accessible tree of the program PID, once
                              it has registered: one JSON document; exit 1
                              if it has not within the time allowed
  atspi_reader.py focus PID   every object of PID that gains the focus from
                              now on: one JSON line each, until killed; the
                              line "ready" first, once the listener is in place

A node holds its role, name, description, states, and what it offers beyond:
"extents" (x, y, width, height on the screen), "value" (a slider's), "text"
(a text field's), "selected" (the names of a chooser's chosen items),
"parent" (the role and name of its parent; for the focus only). Run with Debian's /usr/bin/python3, which has pyatspi.
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def describe(accessible):
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
    }
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    try:
        node["value"] = accessible.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        text = accessible.queryText()
        node["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        selection = accessible.querySelection()
        node["selected"] = [selection.getSelectedChild(i).name for i in range(selection.nSelectedChildren)]
    except NotImplementedError:
        pass
    return node


def tree(accessible):
    node = describe(accessible)
    node["children"] = [tree(child) for child in accessible if child is not None]
    return node


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that went away meanwhile
    return None


def print_tree(pid):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        app = application(pid)
        # Registered, and its window there: the frame is its first child.
        if app is not None and app.childCount > 0:
            json.dump(tree(app), sys.stdout)
            print()
            return 0
        time.sleep(0.1)
    print("no application with process id %d on the accessibility bus" % pid, file=sys.stderr)
    return 1


def print_focus(pid):
    def on_focus(event):
        if not event.detail1:
            return
        source = event.source
        try:
            if source.get_process_id() != pid:
                return
            node = describe(source)
            parent = source.parent
            node["parent"] = {"role": parent.getRoleName(), "name": parent.name} if parent else None
        except GLib.Error:
            return
        print(json.dumps(node), flush=True)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("tree", "focus"):
        print("usage: atspi_reader.py tree|focus PID", file=sys.stderr)
        return 2
    pid = int(sys.argv[2])
    return print_tree(pid) if sys.argv[1] == "tree" else print_focus(pid)


if __name__ == "__main__":
    sys.exit(main())
