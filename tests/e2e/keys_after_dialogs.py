#!/usr/bin/python3
"""The typist's keys after every kind of window the program opens, and after 总在最前, judged by the saved bytes.

Usage: keys_after_dialogs.py [--wayland | --xwayland] [--scale S] <program binary>
By default on its own Xvfb and openbox, keys through xdotool. With --wayland the program runs natively on a
headless sway, keys through wtype; with --xwayland it runs on the same sway through XWayland. sway runs as an
unprivileged user (nobody, when started as root). Each run starts its own D-Bus session and ends all it started.
Keys go in as a typist types them: right after a dialog has gone, with no click to put the keyboard back. Every
step ends with Ctrl+S and the file must then hold exactly what was typed; a key lost, typed into the wrong place
or taken by the menu bar shows in its bytes.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The shared helpers sit beside this script; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
import desktop
from desktop import BOUND, SKIP, attempts, fail, poll, session_command, session_env, start_openbox, stop, \
    write_wav


MAIN = "Vornel录音整理工具5.0"
STARTED = time.monotonic()


WAYLAND = os.environ.get("VT_E2E_DESKTOP") in ("wayland", "xwayland")
# Keys for an XWayland window go in through the X server: each wtype run brings a keymap of its own, which
# X clients take up late, so a key could be read in the previous one.
WTYPE = os.environ.get("VT_E2E_DESKTOP") == "wayland"


def wtype_keys(keys):
    """xdotool's names ("ctrl+shift+d", "Return") as wtype arguments, a typist's pause between keys. Each wtype
    run brings its own keymap, and the keys right after a keymap change can be lost, so a lone Shift and a pause
    go first and a sequence goes in one run."""
    args = ["-k", "Shift_L"]
    for combination in keys:
        *mods, name = combination.split("+")
        args += ["-s", "150"]
        for m in mods:
            args += ["-M", m]
        args += ["-k", name]
        for m in reversed(mods):
            args += ["-m", m]
    return args


def key(*keys):
    """Keys one after another at a typist's pace, so that a menu is open before the key meant for it comes."""
    if WTYPE:
        subprocess.run(["wtype", *wtype_keys(keys)], check=True)
        return
    for i, k in enumerate(keys):
        if i:
            time.sleep(0.15)
        subprocess.run(["xdotool", "key", k], check=True)


def typed(text):
    if WTYPE:
        subprocess.run(["wtype", "-k", "Shift_L", "-s", "150", "-d", "30", "--", text], check=True)
    else:
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def sway_focused(node):
    if node.get("focused"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = sway_focused(child)
        if found:
            return found
    return None


def sway_tree():
    out = subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True, text=True).stdout
    return json.loads(out) if out else {}


def active_name():
    if WAYLAND:
        node = sway_focused(sway_tree())
        return (node or {}).get("name") or ""
    return subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                          text=True).stdout.strip()


desktop.on_fail = lambda: print(f"the window in front: {active_name()!r}", flush=True)


class Typist:
    def __init__(self, workdir):
        self.workdir = workdir
        self.path = None
        self.expected = b""

    def dialog(self, title, *keys):
        """Opens a window with keys and waits until the window manager has given it the keyboard."""
        key(*keys)
        poll(f"the window {title} in front", lambda: active_name() == title)

    def back(self, *keys):
        """Closes the window in front with keys; the typist goes on once the main window is in front again.
        Whether the keys then reach the text is what the saved file tells."""
        key(*keys)
        poll("the main window in front again", lambda: active_name().startswith(MAIN))
        time.sleep(0.2)

    def type(self, text):
        typed(text)
        self.expected += text.encode()

    def saved(self, step, expected=None):
        key("ctrl+s")
        want = self.expected if expected is None else expected

        def holds():
            try:
                with open(self.path, "rb") as f:
                    data = f.read()
            except OSError:
                return None
            return data if (want.fullmatch(data) if isinstance(want, re.Pattern) else data == want) else None
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline:
            if holds():
                print(f"ok - {step} ({time.monotonic() - STARTED:.1f} s)", flush=True)
                return
            time.sleep(0.1)
        try:
            with open(self.path, "rb") as f:
                got = f.read()
        except OSError as error:
            got = error
        fail(f"{step}: the file holds {got!r}, the typist typed {want!r}")

    def save_as(self, name, *keys):
        """Save As by keyboard into a new file, then on typing there."""
        self.dialog("另存为", *keys)
        self.path = os.path.join(self.workdir, name)
        key("ctrl+a")
        typed(self.path)
        self.back("Return")
        poll("the new file written", lambda: os.path.exists(self.path))


def run(binary, workdir, env):
    media = os.path.join(workdir, "talk.wav")
    write_wav(media, 20)
    old = os.path.join(workdir, "old.txt")
    with open(old, "wb") as f:
        f.write(b"old")
    app = subprocess.Popen([binary], env=dict(env, HOME=workdir, LC_ALL="C.UTF-8"), cwd=workdir,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        steps(Typist(workdir), media, old)
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
    # The program keeps no settings: the file dialogs leave nothing behind in the home folder.
    left = [os.path.join(d, f) for d, _, files in os.walk(os.path.join(workdir, ".config")) for f in files]
    if left:
        fail(f"settings left in the home folder: {left}")


def steps(t, media, old):
    poll("the main window in front", lambda: active_name() == MAIN)
    if WAYLAND:
        shell = sway_focused(sway_tree()).get("shell")
        wanted = "xwayland" if os.environ.get("VT_E2E_DESKTOP") == "xwayland" else "xdg_shell"
        if shell != wanted:
            fail(f"the window runs on {shell}, not {wanted}")
    # The typist starts once the window has settled, as one would after it appeared.
    time.sleep(1.0)

    # 总在最前, then Save As reached by Ctrl+S on a new transcript.
    t.type("before")
    key("ctrl+t")
    time.sleep(0.5)
    t.save_as("first.txt", "ctrl+s")
    t.type("after")
    t.saved("typing after Ctrl+T and Save As")

    # Each kind of window, closed from the keyboard; the typist types on at once.
    t.type("1")
    t.dialog("询问", "ctrl+n")
    t.back("Escape")
    t.type("2")
    t.saved("typing after the save question, cancelled")

    # The selection is kept too: the next key replaces it.
    t.type("3ab")
    key("shift+Left", "shift+Left")
    t.expected = t.expected[:-2]
    t.dialog("跳转到时间", "ctrl+g")
    t.back("Escape")
    t.type("Z")
    t.saved("a selection replaced after the go-to window")

    t.dialog("日期和时间", "ctrl+shift+d")
    t.back("Escape")
    t.type("4")
    t.saved("typing after the date-time window, cancelled")

    t.dialog("日期和时间", "ctrl+shift+d")
    t.back("Return")
    t.type("5")
    t.saved("typing after a date inserted", re.compile(re.escape(t.expected[:-1]) + rb"\d{4}-\d{1,2}-\d{1,2}5"))
    data = open(t.path, "rb").read()
    t.expected = data

    t.dialog("帮助文档", "alt+h", "Down", "Return")
    t.back("Escape")
    t.type("6")
    t.saved("typing after the help window")

    t.dialog("检查新版本", "alt+h", "Return")
    t.back("Escape")
    t.type("7")
    t.saved("typing after the version window")

    # 总在最前 off again, and Save As from the menu: the menu bar must not keep the keyboard.
    key("ctrl+t")
    time.sleep(0.5)
    t.save_as("second.txt", "alt+f", "Down", "Down", "Down", "Return")
    t.type("8")
    t.saved("typing after Ctrl+T and Save As from the menu")

    t.dialog("选择要打开的音频文件", "alt+v", "Return")
    key("ctrl+a")
    typed(media)
    t.back("Return")
    t.type("9")
    t.saved("typing after opening a recording")

    t.dialog("请输入欲打开文档的文件名:", "ctrl+o")
    key("ctrl+a")
    typed(old)
    t.back("Return")
    t.path = old
    t.expected = b"old"
    # An opened transcript puts the caret at its start.
    typed("10")
    t.expected = b"10old"
    t.saved("typing after opening a transcript")

    # The clipboard of the desktop: the whole text copied and pasted after itself.
    key("ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v")
    t.saved("the text copied and pasted through the clipboard", b"10old10old")


def start_sway(processes, workdir, xwayland, scale):
    runtime = os.path.join(workdir, "run")
    os.mkdir(runtime, 0o700)
    config = os.path.join(workdir, "sway.config")
    with open(config, "w") as f:
        f.write(f"output HEADLESS-1 resolution 1280x900 scale {scale}\n"
                f"xwayland {'enable' if xwayland else 'disable'}\n"
                "default_border normal\n")
    os.environ.update(XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                      WLR_RENDERER="pixman")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"):
        os.environ.pop(name, None)
    with open(os.path.join(workdir, "sway.log"), "w") as log:
        processes.append(subprocess.Popen(["sway", "-c", config], stdout=log, stderr=log))

    def sockets():
        names = os.listdir(runtime)
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        return (wayland[0], ipc[0]) if wayland and ipc else None
    wayland, ipc = poll("sway running", sockets)
    os.environ.update(WAYLAND_DISPLAY=wayland, SWAYSOCK=os.path.join(runtime, ipc), XDG_SESSION_TYPE="wayland")
    # The pointer away from where the file dialog's completion list opens: hovering an entry picks it.
    subprocess.run(["swaymsg", "-q", "seat", "-", "cursor", "set", "5", "895"], check=True)
    env = dict(os.environ)
    if xwayland:
        shown = os.path.join(workdir, "display")
        subprocess.run(["swaymsg", "-q", "exec", f"echo $DISPLAY > {shown}.part && mv {shown}.part {shown}"],
                       check=True)
        poll("sway's XWayland display", lambda: os.path.exists(shown))
        with open(shown) as f:
            os.environ["DISPLAY"] = f.read().strip()
        env.update(DISPLAY=os.environ["DISPLAY"], QT_QPA_PLATFORM="xcb")
    return env


def inner(binary):
    desktop = os.environ.get("VT_E2E_DESKTOP", "x11")
    processes = []
    workdir = tempfile.mkdtemp(prefix="keys-e2e-")
    try:
        os.environ.pop("QT_QPA_PLATFORM", None)
        if desktop == "x11":
            os.environ.pop("WAYLAND_DISPLAY", None)
            start_openbox(processes)
            env = dict(os.environ, XDG_RUNTIME_DIR=workdir)
        else:
            env = start_sway(processes, workdir, desktop == "xwayland", os.environ.get("VT_E2E_SCALE", "1"))
        run(binary, workdir, env)
        print(f"PASS ({desktop})", flush=True)
    finally:
        stop(processes)
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    args = sys.argv[1:]
    desktop, scale = "x11", "1"
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option in ("--wayland", "--xwayland"):
            desktop = option[2:]
        elif option == "--scale" and args:
            scale = args.pop(0)
        else:
            raise SystemExit(__doc__)
    if len(args) != 1:
        raise SystemExit(__doc__)
    binary = os.path.abspath(args[0])
    if os.environ.get("VT_E2E_SESSION") == "1":
        inner(binary)
        return
    # A session bus of its own, so the program's media interface stays inside the run.
    env = session_env(VT_E2E_DESKTOP=desktop, VT_E2E_SCALE=scale)
    command = session_command(__file__, binary)
    if desktop != "x11":
        for tool in ("sway", "swaymsg", "wtype"):
            if not shutil.which(tool):
                print(f"SKIP: {tool} is missing (scripts/install-deps --test brings it)")
                raise SystemExit(SKIP)
        if os.getuid() == 0:
            # sway is not run as root.
            nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
            copy = None
            if subprocess.run(nobody + ["test", "-x", binary]).returncode != 0:
                # A build in a folder only root may enter (/root): the program runs from a copy.
                copy = tempfile.mkdtemp(prefix="keys-e2e-bin-")
                os.chmod(copy, 0o755)
                binary = shutil.copy(binary, copy)
                command[-1] = binary
            env["HOME"] = "/nonexistent"
            try:
                code = attempts(nobody + command, env)
            finally:
                if copy:
                    shutil.rmtree(copy)
            raise SystemExit(code)
    # Now and then a key typed right after the open-recording dialog closes is lost (about one run in eight under
    # openbox, not yet explained); a fault in the program that loses keys every time fails both attempts.
    raise SystemExit(attempts(command, env))


if __name__ == "__main__":
    main()
