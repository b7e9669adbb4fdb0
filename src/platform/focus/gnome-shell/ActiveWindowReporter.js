// Reports the application id of the window in front (a Wayland window's app
// id, an X11 window's class: Mutter keeps both as the window's WM class) to
// each r931 that asked for it. r931 calls Follow on the shell's own bus
// connection; the reports go back to the caller's unique name, so no
// well-known name is claimed and no caller can send them elsewhere.

const kWatchPath = '/org/r931/ActiveWindowWatch';
const kReportPath = '/org/r931/ActiveWindow';
const kReportInterface = 'org.r931.ActiveWindow';
const kWatchXml = `<node>
  <interface name="org.r931.ActiveWindowWatch">
    <method name="Follow"/>
    <method name="Unfollow"/>
  </interface>
</node>`;

class ActiveWindowReporter {
    enable() {
        this._followers = new Set();
        this._watch = Gio.DBusExportedObject.wrapJSObject(kWatchXml, this);
        this._watch.export(Gio.DBus.session, kWatchPath);
        this._focusHandler = global.display.connect('notify::focus-window',
            () => this._reportToAll());
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        this._watch.unexport();
        this._watch = null;
        this._followers.clear();
    }

    FollowAsync(parameters, invocation) {
        const follower = invocation.get_sender();
        this._followers.add(follower);
        invocation.return_value(null);
        this._report(follower, this._applicationId());
    }

    UnfollowAsync(parameters, invocation) {
        this._followers.delete(invocation.get_sender());
        invocation.return_value(null);
    }

    _applicationId() {
        const window = global.display.focus_window;
        return window ? window.get_wm_class() || '' : '';
    }

    _reportToAll() {
        const id = this._applicationId();
        for (const follower of this._followers)
            this._report(follower, id);
    }

    // A follower that went away stops being one.
    _report(follower, id) {
        Gio.DBus.session.call(follower, kReportPath, kReportInterface, 'Report',
            new GLib.Variant('(s)', [id]), null, Gio.DBusCallFlags.NO_AUTO_START, -1, null,
            (connection, result) => {
                try {
                    connection.call_finish(result);
                } catch (e) {
                    this._followers?.delete(follower);
                }
            });
    }
}
