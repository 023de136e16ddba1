"""Reads the running program's window over AT-SPI, as a screen reader does.

Runs inside with_accessibility.sh. Starts PROGRAM on a folder and checks:
  controls  (on a folder of its own) every focusable control has a name; the progress gauge
            reads as a progress bar with a value; the apply button is pressed
            through its accessible action; the status panels are readable;
            a file marked through the accessibility interface is renamed.
  files     the file list shows exactly the given names, and the window
            carries the program's icon.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

TITLE = "Wobs' Namwandel 0.2.3"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, produce, seconds=90):
    """Polls until produce() gives a value; the deadline only bounds a fault."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = produce()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def find(root, predicate):
    return next((n for n in walk(root) if predicate(n)), None)


def application():
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name == TITLE:
            return app
    return None


def start(program, folder):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([program, folder], env=env)
    app = wait_for("the window on the accessibility bus", application)
    # The window is there once its file list is.
    wait_for("the file list", lambda: find(app, is_file_list))
    return proc, app


def is_file_list(node):
    return node.getRoleName() == "list" and node.name == "Dateiauswahl"


def list_names(node):
    return sorted(child.name for child in children(node))


def panels(app):
    bar = find(app, lambda n: n.name == "Statusleiste")
    if bar is None:
        fail("no status bar named Statusleiste")
    labels = list(children(bar))
    if [p.description for p in labels] != ["Meldung", "Anzahl"]:
        fail("status panels are %r" % [p.description for p in labels])
    return [p.name for p in labels]


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s has no Press action: %r" % (node.name, names))
    action.doAction(names.index("Press"))


def check_controls(app, folder):
    unnamed = []
    for node in walk(app):
        state = node.getState()
        if state.contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip():
            parent = node.parent
            unnamed.append("%s in %s %r" % (node.getRoleName(), parent.getRoleName(),
                                            parent.name))
    if unnamed:
        fail("focusable without a name: " + "; ".join(unnamed))

    apply_button = find(app, lambda n: n.getRoleName() == "push button"
                        and n.name == "Änderungen anwenden")
    if apply_button is None:
        fail("no button named Änderungen anwenden")
    for name in ("Programm beenden", "Alle Dateien im Verzeichnis markieren"):
        if find(app, lambda n, name=name: n.getRoleName() == "push button"
                and n.name == name) is None:
            fail("no button named " + name)

    # The gauge reads as a progress bar with its range and value.
    gauge = find(app, lambda n: n.name == "Fortschritt")
    if gauge is None:
        fail("no control named Fortschritt")
    if gauge.getRoleName() != "progress bar":
        fail("Fortschritt is a %s, not a progress bar" % gauge.getRoleName())
    try:
        value = gauge.queryValue()
    except NotImplementedError:
        fail("Fortschritt has no value")
    if (value.minimumValue, value.currentValue) != (0, 0) or value.maximumValue < 0:
        fail("Fortschritt reads %r..%r at %r" % (value.minimumValue, value.maximumValue,
                                                   value.currentValue))

    if panels(app) != ["", ""]:
        fail("status panels at start: %r" % panels(app))
    # Nothing marked yet: the apply command refuses and says so in panel 0.
    press(apply_button)
    wait_for("the refusal in panel 0",
             lambda: panels(app)[0] == "keine Dateien markiert !!!")

    # Mark one file as a screen reader user would, give the addition, apply.
    file_list = find(app, is_file_list)
    names = [child.name for child in children(file_list)]
    row = names.index("b.txt")
    if not file_list.queryTable().addRowSelection(row):
        fail("the file list refused to select a row")
    wait_for("the count in panel 1", lambda: panels(app)[1] == "--- 1 Datei markiert ---")
    addition = find(app, lambda n: n.getRoleName() == "text" and n.name == "Zusatz")
    if addition is None:
        fail("no text field named Zusatz")
    addition.queryEditableText().setTextContents("Urlaub ")
    press(apply_button)
    wait_for("the renamed file on disk",
             lambda: os.path.exists(os.path.join(folder, "Urlaub 0001.txt")))
    if os.path.exists(os.path.join(folder, "b.txt")):
        fail("b.txt is still there")
    wait_for("the renamed file in the list",
             lambda: "Urlaub 0001.txt" in list_names(find(app, is_file_list)))


def check_window_icon():
    """The window carries the program's icon, as a task bar shows it."""
    window = wait_for("the X window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Wobs"],
        capture_output=True, text=True).stdout.split())[0]
    icon = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"],
                          capture_output=True, text=True).stdout
    for size in ("16 x 16", "48 x 48", "128 x 128"):
        if "Icon (%s)" % size not in icon:
            fail("the window icon lacks the size %s: %s" % (size, icon[:200]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["controls", "files"])
    parser.add_argument("program")
    parser.add_argument("folder", nargs="?", help="for files: the folder to start on")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.mode == "controls":
        # A folder of its own, since the check renames a file in it.
        args.folder = tempfile.mkdtemp()
        for name in ("a.jpg", "b.txt"):
            open(os.path.join(args.folder, name), "w").close()
    proc, app = start(args.program, args.folder)
    try:
        if args.mode == "controls":
            check_controls(app, args.folder)
        else:
            wanted = sorted(args.names)
            shown = wait_for("the folder's files in the list",
                             lambda: (list_names(find(app, is_file_list)) == wanted
                                      and wanted))
            print("file list shows: %r" % shown)
            check_window_icon()
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        if args.mode == "controls":
            shutil.rmtree(args.folder)
    print("ok")


if __name__ == "__main__":
    main()
