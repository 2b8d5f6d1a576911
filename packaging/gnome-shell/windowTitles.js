// The part both copies share: the titles of the desktop's top-level windows
// on the session bus, for Tolvane (a method that lists them, a signal when
// a window appears, closes or changes its title), each window with
// whether it is an X11 client (XWayland's, which Tolvane sees on X11 as
// well). It reads titles and changes nothing. Each copy's extension.js is
// its loader's few lines followed by this file
// (cmake/gnome_shell_extension.cmake joins them).

const BUS_NAME = 'org.tolvane.WindowTitles';
const OBJECT_PATH = '/org/tolvane/WindowTitles';
const INTERFACE_XML = `<node>
  <interface name="org.tolvane.WindowTitles">
    <method name="List">
      <arg name="windows" type="a(tsb)" direction="out"/>
    </method>
    <signal name="WindowChanged">
      <arg name="id" type="t"/>
      <arg name="open" type="b"/>
      <arg name="title" type="s"/>
      <arg name="x11" type="b"/>
    </signal>
  </interface>
</node>`;

class WindowTitles {
    constructor() {
        this._dbus = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._followed = new Map(); // window → its signal handlers
        for (const window of global.display.list_all_windows())
            this._follow(window);
        this._createdId = global.display.connect('window-created', (display, window) => {
            this._follow(window);
            this._tell(window, true);
        });
        // Owned last: whoever sees the name can list everything at once.
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._nameId);
        global.display.disconnect(this._createdId);
        for (const window of [...this._followed.keys()])
            this._unfollow(window);
        this._dbus.unexport();
    }

    // The D-Bus method: every window's id, title and whether it is an X11 client.
    List() {
        return [...this._followed.keys()].map(window => [window.get_id(), titleOf(window), isX11(window)]);
    }

    _follow(window) {
        this._followed.set(window, [
            window.connect('notify::title', () => this._tell(window, true)),
            window.connect('unmanaged', () => {
                this._tell(window, false);
                this._unfollow(window);
            }),
        ]);
    }

    _unfollow(window) {
        for (const id of this._followed.get(window))
            window.disconnect(id);
        this._followed.delete(window);
    }

    _tell(window, open) {
        this._dbus.emit_signal('WindowChanged', new GLib.Variant('(tbsb)',
            [window.get_id(), open, open ? titleOf(window) : '', isX11(window)]));
    }
}

function titleOf(window) {
    return window.get_title() ?? '';
}

function isX11(window) {
    return window.get_client_type() === Meta.WindowClientType.X11;
}
