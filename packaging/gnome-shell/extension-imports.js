// Tolvane window titles, for GNOME Shell 42–44 (extensions in the imports style).
const {Gio, GLib, Meta} = imports.gi;

class Extension {
    enable() {
        this._titles = new WindowTitles();
    }

    disable() {
        this._titles.destroy();
        this._titles = null;
    }
}

function init() {
    return new Extension();
}
