# A stand-in for KDE's session on a private session bus, for python3-dbusmock: the screensaver
# service programs inhibit idleness through (org.freedesktop.ScreenSaver Inhibit, UnInhibit) and
# the power management policy agent that holds those inhibitions as "change screen settings" (4)
# and answers HasInhibition, as Plasma's screen locker and power management share them.
import dbus
import dbus.service

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False

AGENT_NAME = 'org.kde.Solid.PowerManagement'
AGENT_OBJ = '/org/kde/Solid/PowerManagement/PolicyAgent'
AGENT_IFACE = 'org.kde.Solid.PowerManagement.PolicyAgent'
CHANGE_SCREEN_SETTINGS = 4


def load(mock, parameters):
    mock.inhibitions = {}
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u',
         f'ret = dbus.UInt32(self.next_cookie); self.inhibitions[self.next_cookie] = {CHANGE_SCREEN_SETTINGS}; '
         'self.next_cookie += 1'),
        ('UnInhibit', 'u', '', 'self.inhibitions.pop(int(args[0]), None)'),
        ('GetActive', '', 'b', 'ret = False'),
    ])
    # The policy agent is another service of the session; here the same connection serves it.
    mock.agent_name = dbus.service.BusName(AGENT_NAME, mock.bus_name.get_bus())
    mock.AddObject(AGENT_OBJ, AGENT_IFACE, {}, [
        ('HasInhibition', 'u', 'b',
         f'import functools, operator; screensaver = objects["{MAIN_OBJ}"]; '
         'ret = bool(args[0] & functools.reduce(operator.or_, screensaver.inhibitions.values(), 0))'),
    ])
