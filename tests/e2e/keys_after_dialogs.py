#!/usr/bin/python3
"""The typist's keys after every kind of window the program opens, and after 总在最前, judged by the saved bytes.

Usage: keys_after_dialogs.py <program binary>
Starts its own Xvfb, openbox and D-Bus session and ends them all. Keys go in through xdotool as a typist types
them: right after a dialog has gone, with no click to put the keyboard back. Every step ends with Ctrl+S and
the file must then hold exactly what was typed; a key lost, typed into the wrong place or taken by the menu bar
shows in its bytes.
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import wave

BOUND = 30.0  # seconds any single expectation may take on a loaded machine
MAIN = "Vornel录音整理工具5.0"


def fail(message):
    print("FAIL: " + message, flush=True)
    shot = os.environ.get("VT_E2E_SHOT")
    if shot and os.environ.get("DISPLAY"):
        subprocess.run(["import", "-window", "root", shot], check=False)
    raise SystemExit(1)


def poll(what, check, bound=BOUND):
    deadline = time.monotonic() + bound
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.05)
    fail(f"{what} (last seen: {last!r})")


def start_x(processes):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(xvfb)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + BOUND
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        fail("Xvfb did not start")
    return ":" + number.decode().strip()


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def active_name():
    return subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                          text=True).stdout.strip()


def write_wav(path, seconds):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(8000)
        out.writeframes(bytes(128 + (20 if (i // 20) % 2 else -20) for i in range(8000 * seconds)))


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
                print(f"ok - {step}", flush=True)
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


def run(binary, workdir):
    media = os.path.join(workdir, "talk.wav")
    write_wav(media, 20)
    old = os.path.join(workdir, "old.txt")
    with open(old, "wb") as f:
        f.write(b"old")
    env = dict(os.environ, HOME=workdir, XDG_RUNTIME_DIR=workdir, LC_ALL="C.UTF-8")
    app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        steps(Typist(workdir), media, old)
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()


def steps(t, media, old):
    poll("the main window in front", lambda: active_name() == MAIN)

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


def inner(binary):
    processes = []
    workdir = tempfile.mkdtemp(prefix="keys-e2e-")
    os.chmod(workdir, 0o700)
    try:
        os.environ["DISPLAY"] = start_x(processes)
        os.environ.pop("QT_QPA_PLATFORM", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        processes.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # A window mapped before the window manager runs is never given the keyboard.
        poll("openbox running", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        run(binary, workdir)
        print("PASS", flush=True)
    finally:
        for p in reversed(processes):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        subprocess.run(["rm", "-rf", workdir])


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    if os.environ.get("VT_E2E_SESSION") == "1":
        inner(binary)
        return
    # A session bus of its own, so the program's media interface stays inside the run.
    env = dict(os.environ, VT_E2E_SESSION="1")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    result = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__), binary],
                            env=env, timeout=600)
    raise SystemExit(result.returncode)


if __name__ == "__main__":
    main()
