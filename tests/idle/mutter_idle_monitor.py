# A stand-in for GNOME Shell's idle monitor on a private session bus, for python3-dbusmock:
# GetIdletime answers the milliseconds a test sets with SetIdletime (the stand-in's own method).
import dbus

BUS_NAME = 'org.gnome.Mutter.IdleMonitor'
MAIN_OBJ = '/org/gnome/Mutter/IdleMonitor/Core'
MAIN_IFACE = 'org.gnome.Mutter.IdleMonitor'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.idletime = 0
    mock.AddMethods(MAIN_IFACE, [
        ('GetIdletime', '', 't', 'ret = dbus.UInt64(self.idletime)'),
        ('SetIdletime', 't', '', 'self.idletime = int(args[0])'),
    ])
