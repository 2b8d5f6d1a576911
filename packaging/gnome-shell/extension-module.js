// Tolvane window titles, for GNOME Shell 45 and later (extensions as ES modules).
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class TolvaneWindowTitles extends Extension {
    enable() {
        this._titles = new WindowTitles();
    }

    disable() {
        this._titles.destroy();
        this._titles = null;
    }
}
