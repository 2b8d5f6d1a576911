#!/usr/bin/python3
"""A stand-in for Tolvane's GNOME Shell extension on a session bus, for the
scenarios that need an owner of its name that misbehaves.

    fake_window_titles.py CALLS_FILE ANSWER...

Owns org.tolvane.WindowTitles on $DBUS_SESSION_BUS_ADDRESS, in the
extension's earlier form (no X11 field), and answers the n-th call of
List with the n-th ANSWER (the last one repeats):
    fail   an error reply
    list   a listing of "Listed Window", then a signal that "Signalled
           Window" appeared
    hold   no reply at all (the call stays pending)
Appends "<answer>" to CALLS_FILE for each call, and prints "owned" once
the name is its own.
"""
import sys

from gi.repository import Gio, GLib

INTERFACE_XML = """<node>
  <interface name="org.tolvane.WindowTitles">
    <method name="List">
      <arg name="windows" type="a(ts)" direction="out"/>
    </method>
    <signal name="WindowChanged">
      <arg name="id" type="t"/>
      <arg name="open" type="b"/>
      <arg name="title" type="s"/>
    </signal>
  </interface>
</node>"""

calls_file, answers = sys.argv[1], sys.argv[2:]
calls = 0
held = []  # pending invocations, kept so that they are never answered


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global calls
    answer = answers[min(calls, len(answers) - 1)]
    calls += 1
    with open(calls_file, "a") as out:
        print(answer, file=out)
    if answer == "fail":
        invocation.return_dbus_error("org.tolvane.Test.Busy", "the extension is busy")
    elif answer == "list":
        invocation.return_value(GLib.Variant("(a(ts))", ([(1, "Listed Window")],)))
        connection.emit_signal(None, path, interface, "WindowChanged",
                               GLib.Variant("(tbs)", (2, True, "Signalled Window")))
    else:
        held.append(invocation)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML)
bus.register_object("/org/tolvane/WindowTitles", node.interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(bus, "org.tolvane.WindowTitles", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("owned", flush=True), None)
GLib.MainLoop().run()
