# A stand-in for GNOME's session manager on a private session bus, for python3-dbusmock:
# only the idle inhibitor part (Inhibit, Uninhibit, IsInhibited) that the idle watcher asks.
import dbus

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.inhibitions = {}
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'susu', 'u',
         'ret = dbus.UInt32(self.next_cookie); self.inhibitions[self.next_cookie] = args[3]; self.next_cookie += 1'),
        ('Uninhibit', 'u', '', 'self.inhibitions.pop(int(args[0]), None)'),
        ('IsInhibited', 'u', 'b',
         'import functools, operator; '
         'ret = bool(args[0] & functools.reduce(operator.or_, self.inhibitions.values(), 0))'),
    ])
