#!/usr/bin/env python3
"""A native window of GTK 3 or 4 for the GNOME scenarios.

    gtk_window.py 3|4 TITLE [STARTS_FILE]

Records "started PID" in STARTS_FILE (as the targets of the other tests
do), shows a window titled TITLE and prints "shown <CLOCK_MONOTONIC
microseconds>" once it is mapped; runs until it is ended.
"""
import os
import sys
import time

import gi

version, title = sys.argv[1], sys.argv[2]
if len(sys.argv) > 3:
    with open(sys.argv[3], "a") as starts:
        print("started", os.getpid(), file=starts)
gi.require_version("Gtk", version + ".0")
from gi.repository import GLib, Gtk  # noqa: E402


def shown(*_):
    print("shown", time.monotonic_ns() // 1000, flush=True)
    return False


window = Gtk.Window(title=title)
if version == "3":
    window.connect("map-event", shown)
    window.show_all()
else:
    window.connect("map", shown)
    window.present()
GLib.MainLoop().run()
