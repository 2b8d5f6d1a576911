#!/usr/bin/env python3
"""A watchdog's cycle written in Python with python3-xlib, beside which the
X11 view's cycle is measured (bench/x11_scale.py runs it):

    x11_python_cycle.py ENTRIES WINDOWS PREFIX CYCLES

Each cycle reads the desktop once, as such a script would: the root's
children (with no window manager, what _NET_CLIENT_LIST would list) and
each one's _NET_WM_NAME, else WM_NAME; then it looks each of ENTRIES titles
up in that set, case folded (entry k: PREFIX followed by k mod WINDOWS + 1).
Prints "cycle_cpu_ms=C cycle_wall_ms=W cycles=N": medians of this process's
CPU time and of the wall time per cycle.
"""
import statistics
import sys
import time

from Xlib import X, display


def captions(d, root, net_wm_name, utf8_string):
    found = set()
    for window in root.query_tree().children:
        try:
            name = window.get_full_property(net_wm_name, utf8_string)
            if name is not None:
                found.add(name.value.decode("utf-8", "replace").casefold())
                continue
            name = window.get_full_property(X.XA_WM_NAME, X.AnyPropertyType)
            if name is not None:
                found.add(name.value.decode("latin-1").casefold())
        except Exception:  # a window that went away meanwhile
            pass
    return found


def main():
    entries, windows, prefix, cycles = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    titles = [f"{prefix}{k % windows + 1}" for k in range(entries)]
    d = display.Display()
    root = d.screen().root
    net_wm_name, utf8_string = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
    cpu, wall = [], []
    for _ in range(cycles):
        c0, w0 = time.process_time(), time.monotonic()
        present = captions(d, root, net_wm_name, utf8_string)
        missing = sum(1 for title in titles if title.casefold() not in present)
        cpu.append((time.process_time() - c0) * 1e3)
        wall.append((time.monotonic() - w0) * 1e3)
        if missing:
            sys.exit(f"x11_python_cycle.py: {missing} of {entries} entries missing")
    print(f"cycle_cpu_ms={statistics.median(cpu):.3f} cycle_wall_ms={statistics.median(wall):.3f} cycles={cycles}")


if __name__ == "__main__":
    main()
