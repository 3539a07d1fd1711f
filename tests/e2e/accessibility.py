#!/usr/bin/python3
"""The real program as a blind typist meets it: keys through xdotool, the window read through AT-SPI.

Usage: accessibility.py <program binary>
Starts its own Xvfb, openbox, D-Bus session and accessibility bus and ends them all. Runs on the system
Python, which has pyatspi (python3-pyatspi). Every wait polls with a generous bound, for a loaded machine.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

# The shared helpers sit beside this script; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
from desktop import BOUND, end, fail, find, key, main, start_accessibility_bus, start_openbox, stop, typed, \
    write_wav


def poll(what, check, bound=BOUND):
    """Runs check until it returns something true; that value is returned."""
    deadline = time.monotonic() + bound
    last = None
    while time.monotonic() < deadline:
        try:
            last = check()
        except Exception as error:  # the tree changes under us while the program works
            last = error
        # An accessible object counts as found even when it has no children (pyatspi makes those false).
        found = last is not None if type(last).__name__ == "Accessible" else bool(last)
        if found and not isinstance(last, Exception):
            return last
        pump(0.1)
    fail(f"{what} (last seen: {last!r})")


def pump(seconds):
    """Lets AT-SPI events arrive while waiting."""
    from gi.repository import GLib
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def inner(binary):
    processes = []
    workdir = tempfile.mkdtemp(prefix="a11y-e2e-")
    try:
        os.environ.pop("QT_QPA_PLATFORM", None)
        start_openbox(processes)
        start_accessibility_bus(processes)
        run(binary, workdir, processes)
        print("PASS", flush=True)
    finally:
        stop(processes)
        subprocess.run(["rm", "-rf", workdir])


def enter_file_name(dialog, path):
    """Types a path into a file dialog's name field once it has the focus, and confirms it."""
    import pyatspi

    def focused_field():
        return find(dialog, lambda o: o.getRole() == pyatspi.ROLE_TEXT
                    and o.getState().contains(pyatspi.STATE_FOCUSED))
    field = poll("the file name field taking the focus", focused_field)
    key("ctrl+a")
    typed(path, delay=20)
    poll("the file name typed", lambda: field.queryText().getText(0, -1) == path)
    key("Return")


def run(binary, workdir, processes):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    import pyatspi

    media = os.path.join(workdir, "talk.wav")
    write_wav(media, 200)  # 3:20
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8",
               HOME=workdir, XDG_RUNTIME_DIR=workdir)
    app_process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(app_process)

    heard = []

    def on_event(event):
        try:
            heard.append((event.type, event.source.get_role_name(), event.source.get_name(), event.any_data))
        except Exception:
            pass

    listener = Atspi.EventListener.new(on_event)
    kinds = ("object:property-change:accessible-name", "object:property-change:accessible-value",
             "object:state-changed:focused")
    for kind in kinds:
        listener.register(kind)

    desktop = pyatspi.Registry.getDesktop(0)
    app = poll("the program on the accessibility bus",
               lambda: find(desktop, lambda o: o.getRole() == pyatspi.ROLE_APPLICATION
                            and o.name == "vornel-transcriber"))
    frame = poll("the main window", lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_FRAME))
    window_id = poll("the main window mapped", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "Vornel"], capture_output=True, text=True).stdout.split())

    def activate():
        """After a dialog the window manager may leave the keyboard elsewhere for a moment."""
        def active():
            shown = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()
            if shown and shown in window_id:
                return True
            subprocess.run(["xdotool", "windowactivate", "--sync", window_id[0]], check=False, timeout=BOUND,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pump(0.5)
            return False
        poll("the main window active", active)

    activate()

    def by_description(text):
        return find(frame, lambda o: o.getRole() == pyatspi.ROLE_LABEL and o.description == text)

    position = poll("the position label", lambda: by_description("当前"))
    length = poll("the length label", lambda: by_description("总长"))
    knob = poll("the knob as a slider", lambda: find(frame, lambda o: o.getRole() == pyatspi.ROLE_SLIDER))
    editor = poll("the editor", lambda: find(frame, lambda o: o.getRole() == pyatspi.ROLE_TEXT and o.name == "讲话稿"))

    def value():
        return int(round(knob.queryValue().currentValue))

    # Open the recording from the keyboard: 音频 menu, its first item, the file name typed.
    def open_dialog():
        return find(app, lambda o: o.getRole() == pyatspi.ROLE_DIALOG)

    def focused(name):
        return any(e[0].endswith("focused") and e[3] and e[2] == name for e in heard)

    # The toolbar's 打开音频, clicked where the accessibility tree says it is.
    opener = poll("the 打开音频 button", lambda: find(frame, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                   and o.name == "打开音频"))
    activate()
    x, y, w, h = opener.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    poll("the open dialog", open_dialog)
    enter_file_name(open_dialog(), media)
    poll("the length label reading 3:20", lambda: length.name == "3:20")
    poll("the position label reading m:ss", lambda: re.fullmatch(r"\d+:\d\d", position.name))
    first = value()
    poll("the knob's value following playback", lambda: value() >= first + 2)
    poll("the knob's maximum being the length", lambda: int(knob.queryValue().maximumValue) == 200)
    if "当前 " not in knob.description:
        fail("the knob's description does not tell the position: " + knob.description)
    # Playing on by itself, the knob is read when asked and says nothing: a screen reader would read each
    # second over the recording.
    if any(e[0].endswith("accessible-value") and e[1] == "slider" for e in heard):
        fail("the knob announced its value while the recording played")

    # Paused, the knob moves by the keys exactly.
    key("F4")
    pump(1.0)
    paused_at = value()
    pump(1.0)
    if value() != paused_at:
        fail("the knob moved while paused")
    activate()
    # From the text, Shift+Tab reaches the knob. The caret is put into the text with a click, as a sighted
    # colleague would: under openbox the keyboard does not always come back to the window after a dialog.
    x, y, w, h = editor.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    # Qt does not always report the focused state after a dialog; what the keys do tells where the focus is.
    pump(0.5)
    key("shift+Tab")
    pump(0.5)
    for keys, delta in ((["Right"], 1), (["Right", "Right"], 3), (["Left"], 2), (["Prior"], 32), (["Next"], 2),
                        (["End"], 200 - paused_at), (["Home"], -paused_at), (["Next"], -paused_at)):
        key(*keys)
        expected = max(0, min(200, paused_at + delta))
        poll(f"the knob at {expected} after {keys}", lambda: value() == expected)
        poll(f"the label at {expected} s", lambda: position.name == f"{expected // 60}:{expected % 60:02d}")
    key("Prior", "Right")
    poll("the knob at 31", lambda: value() == 31)

    # F7 from the editor inserts the shown position; Ctrl+B makes it bold.
    key("Tab")
    pump(0.5)
    key("F7")
    text = editor.queryText()
    poll("【0:31】 in the text", lambda: "【0:31】" in text.getText(0, -1))
    key("shift+Home")
    key("ctrl+b")

    def bold():
        attributes = text.getAttributeRun(2, False)[0]
        return any(re.search(r"weight:\s*(bold|[7-9]00)", a) for a in attributes)
    poll("the inserted position in bold", bold)

    # Playing again, F4 pauses while the Save As dialog has the keyboard, and types nothing into it.
    key("F4")
    poll("playback going on", lambda: value() >= 33)
    key("ctrl+s")
    dialog = poll("the save dialog", lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_DIALOG))
    pump(0.5)
    key("F4")
    pump(1.0)
    held = value()
    pump(1.5)
    if value() != held:
        fail("F4 in the save dialog did not pause playback")
    saved = os.path.join(workdir, "notes.rtf")
    enter_file_name(dialog, saved)
    poll("the transcript saved", lambda: os.path.exists(saved))
    poll("保存成功! announced", lambda: any(e[0].endswith("accessible-name") and e[2] == "保存成功!" for e in heard))
    del dialog

    activate()
    # The colour palette from the keyboard: Tab to the colour button, Space, the swatches named.
    key("Tab")
    poll("the colour button taking the focus",
         lambda: find(frame, lambda o: o.name == "文字颜色" and o.getState().contains(pyatspi.STATE_FOCUSED)))
    key("space")
    # The palette is a popup: a screen reader meets its entries as they take the focus, by name.
    poll("the palette's 自动 taking the focus", lambda: any(e[0].endswith("focused") and e[3] and e[2] == "自动"
                                                         for e in heard))
    key("Right")
    poll("the swatch 黑色 taking the focus", lambda: any(e[0].endswith("focused") and e[3] and e[2] == "黑色"
                                                      for e in heard))
    key("Escape")

    for kind in kinds:
        listener.deregister(kind)
    end(app_process)


if __name__ == "__main__":
    # Its own session bus, so the accessibility bus and registry are private to the run.
    main(__file__, __doc__, inner, "AT_SPI_BUS_ADDRESS")
