#!/usr/bin/python3
"""What a blind typist hears: the real program under the Orca screen reader, driven by real keys.

Usage: screenreader.py <program binary>
Starts its own Xvfb, openbox, D-Bus session and accessibility bus, a PulseAudio null sink, speech-dispatcher with
espeak-ng and Orca with a debug log, and ends them all. Every utterance is a "SPEECH OUTPUT:" line of that log; the
checks wait for lines in it, never for a fixed time, with generous bounds for a loaded machine.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

# The shared helpers sit beside this script; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
from desktop import BOUND, end, fail, find, key, main, poll, start_accessibility_bus, start_openbox, stop, \
    typed, write_wav


# Orca opens its debug file block-buffered; the checks need each line as it is written. Logging every event
# slows Orca down until it drops events as a flood, so only what it says and its errors are logged.
ORCA_LAUNCHER = r'''
import builtins, runpy, sys
log = sys.argv[1]
real_open = builtins.open
def line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if file == log and "w" in mode:
        buffering = 1
        from orca import debug
        debug.debugLevel = debug.LEVEL_SEVERE
        plain_println = debug.println
        def println(level, text="", timestamp=False):
            if isinstance(text, str) and ("SPEECH OUTPUT" in text or "ERROR" in text or "notification" in text):
                level = debug.LEVEL_SEVERE
            plain_println(level, text, timestamp)
        debug.println = println
    return real_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_buffered_open
sys.argv = ["/usr/bin/orca", "--replace", "--debug", "--debug-file", log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
'''

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:\{.*\})?\s*$")


class Speech:
    """Orca's debug log, read as what the typist heard."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return [m.group(1) for m in map(SPOKEN.search, log) if m and m.group(1).strip()]
        except FileNotFoundError:
            return []

    def mark(self):
        return len(self.lines())

    def since(self, mark):
        return self.lines()[mark:]

    def wait(self, what, mark, check, bound=BOUND, required=True):
        """Waits until check(utterances since mark) is true; returns those utterances."""
        deadline = time.monotonic() + bound
        while True:
            said = self.since(mark)
            if check(said):
                return said
            if time.monotonic() > deadline:
                if not required:
                    return None
                fail(f"{what}; Orca said {said!r}")
            time.sleep(0.1)

    def hears(self, what, mark, pattern, bound=BOUND, required=True):
        """Waits for an utterance matching pattern; returns the match, or None when not required."""
        regex = re.compile(pattern)
        found = []

        def check(said):
            found[:] = [m for m in map(regex.search, said) if m]
            return bool(found)
        if self.wait(what, mark, check, bound, required) is None:
            return None
        return found[0]


def button(name):
    """A toolbar button of the program, by its accessible name."""
    import pyatspi
    deadline = time.monotonic() + BOUND
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        app = find(desktop, lambda o: o.getRole() == pyatspi.ROLE_APPLICATION and o.name == "vornel-transcriber")
        found = find(app, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == name)
        if found is not None:
            return found
        time.sleep(0.2)
    fail(f"no button {name}")


def click(accessible):
    import pyatspi
    x, y, w, h = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def start_sound_and_speech(workdir, processes):
    """A PulseAudio null sink, so that speech and playback run in real time without a sound card; then
    speech-dispatcher with espeak-ng on it."""
    processes.append(subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
         "--load=module-native-protocol-unix", "--load=module-null-sink", "--load=module-always-sink"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "pulse", "native")
    poll("PulseAudio did not start", lambda: os.path.exists(socket))
    config = os.path.join(workdir, "speechd")
    os.makedirs(os.path.join(config, "modules"), exist_ok=True)
    with open("/etc/speech-dispatcher/speechd.conf", encoding="utf-8") as source:
        settings = source.read()
    with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as out:
        out.write(settings)
        out.write('\nAudioOutputMethod "pulse"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                  'DefaultModule espeak-ng\n')
    for name in os.listdir("/etc/speech-dispatcher/modules"):
        os.symlink(os.path.join("/etc/speech-dispatcher/modules", name), os.path.join(config, "modules", name))
    processes.append(subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    speechd_socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    poll("speech-dispatcher did not start", lambda: os.path.exists(speechd_socket))


def screen_reader_enabled():
    reply = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
                            "IsEnabled"], capture_output=True, text=True, timeout=BOUND)
    return "true" in reply.stdout


def inner(binary):
    processes = []
    workdir = tempfile.mkdtemp(prefix="orca-e2e-")
    try:
        runtime = os.path.join(workdir, "run")
        os.mkdir(runtime, 0o700)
        os.environ.update(HOME=workdir, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                          XDG_DATA_HOME=os.path.join(workdir, "data"), LC_ALL="C.UTF-8")
        os.environ.pop("QT_QPA_PLATFORM", None)
        start_openbox(processes)
        start_accessibility_bus(processes)
        start_sound_and_speech(workdir, processes)
        log = os.path.join(workdir, "orca.log")
        processes.append(subprocess.Popen(["/usr/bin/python3", "-c", ORCA_LAUNCHER, log], cwd=workdir,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        speech = Speech(log)
        speech.wait("Orca did not start speaking", 0, lambda said: said, bound=60)
        # The program looks for a screen reader once, as it starts.
        poll("Orca did not turn accessibility on", screen_reader_enabled, bound=60)
        try:
            run(binary, workdir, speech, processes)
        finally:
            keep = os.environ.get("VT_E2E_ORCA_LOG")
            if keep:
                subprocess.run(["cp", log, f"{keep}.{os.getpid()}"], check=False)
        print("PASS", flush=True)
    finally:
        stop(processes)
        subprocess.run(["rm", "-rf", workdir])


TIME = r"\d+:\d\d"
MARK_LINE = r"^【" + TIME + "】"  # the line with the mark F7 inserted
BARE_NUMBER = re.compile(r"^\d+(\.\d+)?\.?$")


def run(binary, workdir, speech, processes):
    media = os.path.join(workdir, "talk.wav")
    write_wav(media, 125)  # 2:05
    mark = speech.mark()
    app_log = open(os.environ.get("VT_E2E_APP_LOG", os.devnull), "w")
    app = subprocess.Popen([binary], env=dict(os.environ), stdout=app_log, stderr=app_log)
    processes.append(app)
    # The window manager now and then keeps the keyboard from a window it has just mapped, as it does with
    # other programs; the typist would click it.
    if not speech.hears("the main window not read", mark, r"Vornel", bound=15, required=False):
        shown = []
        poll("the main window not mapped", lambda: shown.extend(subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Vornel"], capture_output=True, text=True).stdout.split())
            or shown)
        subprocess.run(["xdotool", "windowactivate", "--sync", shown[0]], check=False, timeout=BOUND,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        speech.hears("the main window not read", mark, r"Vornel", bound=45)
    speech.hears("the editor not read", mark, r"讲话稿")

    def says(keys, what, pattern):
        """Presses the keys; what Orca says next must match pattern. Returns all it said meanwhile."""
        mark = speech.mark()
        key(*keys)
        speech.hears(what, mark, pattern)
        return speech.since(mark)

    def back_in_the_editor(mark, what, line=None):
        """After a dialog: Orca reads the editor again, then the caret's line, and echoes the next key."""
        said = speech.wait(f"the editor not read again after {what}", mark,
                           lambda said: any("讲话稿" in s for s in said))
        if line:
            at = mark + next(i for i, s in enumerate(said) if "讲话稿" in s) + 1
            speech.hears(f"the caret's line not read after {what}", at, line)
        says(["shift"], f"no key echo after {what}", r"shift")

    # Without a recording F7 inserts nothing and says why.
    says(["F7"], "F7 without a recording", r"没有打开音频")

    # The recording, opened with the toolbar's 打开音频, clicked where the accessibility tree has it: under Orca a
    # menu opened with Alt+V closes again as soon as it opened.
    mark = speech.mark()
    click(button("打开音频"))
    speech.hears("the open dialog not read", mark, r"选择要打开的音频文件")
    speech.hears("the file name field not read", mark, r"text")
    mark = speech.mark()
    key("ctrl+a")
    typed(media)
    key("Return")
    speech.hears("the opened recording's name and length", mark, r"talk\.wav，总长 2:05")
    back_in_the_editor(mark, "the open-recording dialog")

    said = says(["F4"], "F4 while playing", r"^暂停 " + TIME)
    says(["F4"], "F4 while paused", r"^播放")
    says(["F5"], "F5", r"^" + TIME)
    says(["F6"], "F6", r"^" + TIME)
    says(["F4"], "F4 to pause for the mark", r"^暂停 " + TIME)
    inserted = re.search(TIME, says(["F7"], "F7", r"^插入 " + TIME)[-1]).group(0)
    says(["F9"], "F9", r"^1\.1倍速")
    says(["F8"], "F8", r"^正常速度")
    says(["F8"], "F8", r"^0\.9倍速")
    says(["ctrl+F9"], "Ctrl+F9", r"^正常速度")
    says(["F6"], "F6 away from the mark", r"^" + TIME)
    says(["ctrl+j"], "Ctrl+J", r"^" + inserted)

    # The go-to window: a bad time keeps it open with a hint; a good one goes there.
    says(["ctrl+g"], "the go-to window", r"跳转到")
    mark = speech.mark()
    typed("abc")
    key("Return")
    speech.hears("the go-to hint", mark, r"请按 分:秒 或 时:分:秒 输入")
    key("ctrl+a")
    mark = speech.mark()
    typed("1:05")
    key("Return")
    speech.hears("the position Ctrl+G went to", mark, r"^1:05")
    back_in_the_editor(mark, "the go-to window", MARK_LINE)

    # Saving: the Save As dialog, then the status bar's message.
    says(["ctrl+s"], "the Save As dialog", r"另存为")
    speech.hears("the file name field not read", mark, r"text")
    mark = speech.mark()
    key("ctrl+a")
    typed(os.path.join(workdir, "notes.rtf"))
    key("Return")
    speech.hears("the status bar's message", mark, r"保存成功")
    back_in_the_editor(mark, "the Save As dialog", MARK_LINE)

    # The knob: focus, keys, and quiet while the recording plays on.
    said = says(["shift+Tab"], "the knob taking the focus", r"播放进度")
    if not any(re.search(r"当前 " + TIME, line) for line in said):
        speech.hears("the knob's position on focus", len(speech.lines()) - len(said), r"当前 " + TIME)
    for keys in (["Right"], ["Prior"], ["End"], ["Home"]):
        said = says(keys, f"{keys[0]} on the knob", r"^" + TIME)
        numbers = [line for line in said if BARE_NUMBER.match(line)]
        if numbers:
            fail(f"{keys[0]} on the knob said a bare number: {said!r}")
    says(["F4"], "F4 on the knob", r"^播放")
    mark = speech.mark()
    time.sleep(3)  # what the knob would say while playing on: nothing
    if speech.since(mark):
        fail(f"the knob spoke while the recording played: {speech.since(mark)!r}")

    key("Tab")
    speech.hears("the editor after Tab", mark, r"讲话稿")

    # A message box: a new transcript over a modified one asks whether to save; Esc cancels.
    says(["y"], "the typed letter", r"^y\b")
    says(["ctrl+n"], "the save question", r"文件已经被修改，是否保存")
    mark = speech.mark()
    key("Escape")
    back_in_the_editor(mark, "the save question", MARK_LINE)
    # The open-transcript dialog, past the same question answered 否.
    says(["ctrl+o"], "the save question before opening", r"文件已经被修改，是否保存")
    says(["n"], "the open-transcript dialog", r"请输入欲打开文档的文件名")
    mark = speech.mark()
    key("Escape")
    back_in_the_editor(mark, "the open-transcript dialog", MARK_LINE)
    says(["ctrl+shift+d"], "the date-time window", r"日期和时间")
    mark = speech.mark()
    key("Escape")
    back_in_the_editor(mark, "the date-time window", MARK_LINE)
    mark = speech.mark()
    click(button("帮助"))
    speech.hears("the help window", mark, r"帮助文档|简单说明")
    mark = speech.mark()
    key("Escape")
    back_in_the_editor(mark, "the help window", MARK_LINE)

    end(app)


if __name__ == "__main__":
    # Its own session bus, so the accessibility bus, Orca and speech-dispatcher are private to the run.
    main(__file__, __doc__, inner, "AT_SPI_BUS_ADDRESS", "SPEECHD_ADDRESS", "PULSE_SERVER")
