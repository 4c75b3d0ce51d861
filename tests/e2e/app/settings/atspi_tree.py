#!/usr/bin/python3
# Prints the accessibility tree of the running application named on the command line,
# as an assistive technology reads it over AT-SPI: one line per object, depth-indented,
# "role<TAB>name<TAB>states<TAB>actions". Waits (up to the second argument, seconds) for
# the application and its window, shown with its controls, to appear on the bus. Each
# further argument names an object whose "Press" action is then done, in that order.
import sys
import time

import pyatspi
from gi.repository import GLib


def describe(obj, depth, out):
    try:
        states = sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())
    except Exception:
        states = []
    try:
        action = obj.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    out.append("%s%s\t%s\t%s\t%s" % ("  " * depth, obj.getRoleName(), obj.name or "",
                                     ",".join(states), ",".join(actions)))
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            describe(child, depth + 1, out)


def is_shown(window):
    if window is None or not window.getState().contains(pyatspi.STATE_SHOWING):
        return False
    out = []
    describe(window, 0, out)
    return any(line.lstrip().startswith("push button\t") for line in out)


def is_ready(app):
    # While the window is being built its objects come and go: one gone is "not yet".
    try:
        return app is not None and any(is_shown(app.getChildAtIndex(i)) for i in range(app.childCount))
    except GLib.GError:
        return False


def press_index(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return None
    names = [action.getName(i) for i in range(action.nActions)]
    return names.index("Press") if "Press" in names else None


def find(obj, name):
    if obj.name == name and press_index(obj) is not None:
        return obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def main():
    app_name, wait = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + wait
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        app = next((a for a in apps if a is not None and a.name == app_name), None)
        # Ready once a window of it is shown with its controls in it.
        if is_ready(app):
            break
        if time.monotonic() > deadline:
            print("no application %r on the bus (%s)" % (app_name, [a.name for a in apps if a]), file=sys.stderr)
            return 1
        time.sleep(0.2)
    out = []
    describe(app, 0, out)
    print("\n".join(out))
    sys.stdout.flush()
    for name in sys.argv[3:]:
        target = find(app, name)
        if target is None:
            print("nothing named %r to press" % name, file=sys.stderr)
            return 1
        target.queryAction().doAction(press_index(target))
        time.sleep(0.3)
    return 0


sys.exit(main())
