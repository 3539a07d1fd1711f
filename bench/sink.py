#!/usr/bin/env python3
"""Sound at the sink: what the typist hears after F4, F5, F6 and a knob drag, measured at a PulseAudio null sink.

Runs a private PulseAudio server (a null sink, recorded through its monitor by parec in 5 ms chunks) and its own
Xvfb with openbox. The program plays through libmpv's default audio output list, which reaches that server through
PULSE_SERVER; real keys and pointer events go to the real window through the XTEST extension (as xdotool sends
them). The test media are made here once: a 1 kHz tone whose amplitude rises from 0.15 to 0.85 every 20 s, so
that each millisecond of sound says where in the recording it comes from; WAV, MP3 and AAC, 10 minutes and 2 hours.

Each press is judged on 1 ms windows of the monitor recording:
  first   the first sound after the key that is not the old position still playing
  steady  the start of 20 ms in a row from the right position (the new position, or where the pause held)
  gap     silence between the key and the steady sound
  wrong   sound before the steady sound that is neither the old nor the new position, or louder than the
          recording (a 1 ms window straddling two kinds of sound is not counted)
The same presses go to libmpv driven directly in the same run: with the player's options and its way of seeking
("libmpv, same options"), and with libmpv's defaults and mpv's own relative seek ("plain libmpv").
Also measured: the first recording opened after start-up against mpv's loadfile, and memory while playing
against mpv playing the same file.

Usage: bench/sink.py BUILD_DIR [PRESSES]    (needs pulseaudio, pulseaudio-utils, mpv, Xvfb, openbox, xdotool,
imagemagick; SINK_DISPLAY picks the X display, :59 by default)
"""
import ctypes, array, json, math, os, shutil, socket, statistics, subprocess, sys, tempfile, threading, time

from xserver import start_xvfb

build = sys.argv[1] if len(sys.argv) > 1 else "build"
presses = int(sys.argv[2]) if len(sys.argv) > 2 else 12
bin_dir = os.path.abspath(os.path.join(build, "bin"))
program = os.path.join(bin_dir, "vornel-transcriber")
rawmpv = os.path.join(bin_dir, "rawmpv")
makemedia = os.path.join(bin_dir, "makemedia")
media_dir = os.path.abspath(os.path.join(build, "sink-media"))
display = os.environ.get("SINK_DISPLAY", ":59")
TITLE = "Vornel录音整理工具"

RATE = 48000
WIN = RATE // 1000
PERIOD, LOW, SPAN = 20.0, 0.15, 0.7
SILENT, TOL = 0.03, 0.025
STEADY_MS = 20
MONITOR_CHUNK_MS = 5
SINK_LATENCY_MS = 5  # the null sink's latency: the monitor's request, which the sink takes over


def near_wrap(phase, margin=0.45):
    p = phase % PERIOD
    return p < margin or p > PERIOD - margin


# ---------------------------------------------------------------- media

def make_media():
    os.makedirs(media_dir, exist_ok=True)
    files = {}
    for length, seconds in (("10 min", 600), ("2 h", 7200)):
        stem = os.path.join(media_dir, "tone-%ds" % seconds)
        wav = stem + ".wav"
        if not os.path.exists(wav):
            source = ("av://lavfi:aevalsrc=exprs=(%g+%g*mod(t\\,%g)/%g)*sin(2*PI*1000*t):s=%d:d=%d"
                      % (LOW, SPAN, PERIOD, PERIOD, RATE, seconds))
            subprocess.run([makemedia, source, wav + ".part.wav", "pcm_s16le"], check=True)
            os.rename(wav + ".part.wav", wav)
        for fmt, ext, codec in (("WAV", "wav", None), ("MP3", "mp3", "libmp3lame"), ("AAC", "m4a", "aac")):
            path = stem + "." + ext
            if codec and not os.path.exists(path):
                subprocess.run([makemedia, wav, path + ".part." + ext, codec], check=True)
                os.rename(path + ".part." + ext, path)
            files[(fmt, length)] = (path, seconds)
    return files


# ---------------------------------------------------------------- PulseAudio and the monitor

class Pulse:
    def __init__(self, work):
        self.dir = os.path.join(work, "pulse")
        os.makedirs(self.dir)
        self.socket = os.path.join(self.dir, "native")
        conf = os.path.join(self.dir, "default.pa")
        with open(conf, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n"
                    "load-module module-null-sink sink_name=bench rate=48000 channels=2 norewinds=1\n"
                    "set-default-sink bench\n")
        self.env = dict(os.environ, PULSE_SERVER="unix:" + self.socket, PULSE_RUNTIME_PATH=self.dir,
                        PULSE_STATE_PATH=self.dir, HOME=self.dir, XDG_RUNTIME_DIR=self.dir)
        self.proc = subprocess.Popen(["pulseaudio", "-n", "-F", conf, "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no", "--log-target=stderr"], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise SystemExit("the private PulseAudio server did not start")

    def sink_inputs(self):
        out = subprocess.run(["pactl", "list", "sink-inputs"], env=self.env, capture_output=True, text=True).stdout
        return [line.split("=", 1)[1].strip().strip('"') for line in out.splitlines()
                if line.strip().startswith("application.name")]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Monitor:
    """Records the null sink's monitor; maps each sample to the monotonic clock."""

    def __init__(self, pulse):
        self.proc = subprocess.Popen(["parec", "-d", "bench.monitor", "--raw", "--format=s16le", "--rate=48000",
                                      "--channels=1", "--latency-msec=%d" % MONITOR_CHUNK_MS],
                                     env=pulse.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.offset = math.inf  # monotonic time of sample 0, from the earliest-arriving chunk
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                n = len(self.data) // 2
                # The null sink renders up to its latency ahead of its clock, and its monitor passes each block
                # on as it is rendered: a sample is heard that long after the earliest it can arrive.
                self.offset = min(self.offset, now - n / RATE + SINK_LATENCY_MS / 1000.0)

    def samples_until(self, t):
        while True:
            with self.lock:
                if self.offset + len(self.data) // 2 / RATE >= t:
                    return
            time.sleep(0.01)

    def windows(self, t0, t1):
        """(start time, amplitude) of each 1 ms window between t0 and t1; amplitude = RMS * sqrt 2, full scale 1."""
        self.samples_until(t1)
        with self.lock:
            first = max(0, int((t0 - self.offset) * RATE) // WIN)
            last = int((t1 - self.offset) * RATE) // WIN
            raw = bytes(self.data[first * WIN * 2:(last + 1) * WIN * 2])
            offset = self.offset
        samples = array.array("h")
        samples.frombytes(raw[:len(raw) // 2 * 2])
        out = []
        for w in range(len(samples) // WIN):
            block = samples[w * WIN:(w + 1) * WIN]
            amp = math.sqrt(2.0 * sum(x * x for x in block) / WIN) / 32768.0
            out.append((offset + (first + w) * WIN / RATE, amp))
        return out

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


# ---------------------------------------------------------------- X: keys and pointer through XTEST

class X:
    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(name.encode())
        if not self.dpy:
            raise SystemExit("cannot open display " + name)

    def key(self, name):
        """Presses and releases a key; returns the time the press was sent."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        t = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)
        return t

    def drag(self, x, y, steps):
        """Presses the left button at (x, y), moves right one pixel at a time, releases; returns the release time."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.xtst.XTestFakeMotionEvent(self.dpy, -1, x + i, y, 0)
            self.x11.XFlush(self.dpy)
            time.sleep(0.02)
        time.sleep(0.1)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x11.XFlush(self.dpy)
        return time.monotonic()


# ---------------------------------------------------------------- the players

def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


class Ours:
    name = "ours"

    def __init__(self, env, x):
        self.env, self.x = env, x
        self.proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.xdo_out("search", "--sync", "--onlyvisible", "--name", TITLE).split()[0]
        self.xdo("windowactivate", "--sync", self.window)
        self.length = 0

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30, stdout=subprocess.DEVNULL)

    def xdo_out(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30, capture_output=True,
                              text=True).stdout

    def open(self, path, seconds):
        """Opens through 打开音频's dialog; returns the time the dialog was confirmed."""
        self.length = seconds
        self.xdo("key", "alt+v")
        time.sleep(0.4)
        self.xdo("key", "Return")
        self.xdo("search", "--sync", "--onlyvisible", "--name", "选择要打开的音频文件")
        time.sleep(0.3)
        self.xdo("type", "--delay", "2", path)
        time.sleep(0.2)
        t = self.x.key("Return")
        time.sleep(0.5)
        self.xdo("windowactivate", "--sync", self.window)
        return t

    def knob_centre(self, position_s):
        """Screen coordinates of the knob's centre for a position: the groove found in a picture of the window."""
        for _ in range(10):  # a dialog that is still closing may cover it for a moment
            found = self._knob_centre(position_s)
            if found:
                return found
            self.xdo("windowactivate", "--sync", self.window)
            time.sleep(0.5)
        raise RuntimeError("the seek bar was not found in the window")

    def _knob_centre(self, position_s):
        # The window's origin on the screen, as the pointer finds it (a window manager's frame moves it).
        self.xdo("mousemove", "--window", self.window, "0", "0")
        where = dict(line.split("=") for line in self.xdo_out("getmouselocation", "--shell").split())
        wx, wy = int(where["X"]), int(where["Y"])
        ppm = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env, capture_output=True,
                             check=True).stdout
        parts = ppm.split(maxsplit=4)
        w, h, pixels = int(parts[1]), int(parts[2]), parts[4]
        groove_y = None
        for column in (100, 300, 500):  # the knob covers the groove where it stands
            for row in range(h - 4):
                i = (row * w + column) * 3
                if all(abs(a - b) <= 4 for a, b in zip(pixels[i:i + 3], (133, 147, 166))):  # the groove's top row
                    groove_y = row
                    break
            if groove_y is not None:
                break
        if groove_y is None:
            return None
        left = 6 + int(position_s / self.length * 566)
        return wx + left + 10, wy + groove_y + 2

    def resume_pair(self):
        self.x.key("F4")
        time.sleep(0.7)
        return self.x.key("F4")

    def back(self):
        return self.x.key("F5")

    def forward(self):
        return self.x.key("F6")

    def drag(self, position_s, steps):
        x, y = self.knob_centre(position_s)
        return self.x.drag(x, y, steps)

    def rss(self):
        return rss_kib(self.proc.pid)

    def quit(self):
        self.proc.kill()
        self.proc.wait()


class Raw:
    def __init__(self, mode, env, options=()):
        self.name = {"same": "libmpv, same options", "plain": "plain libmpv"}[mode]
        self.proc = subprocess.Popen([rawmpv, mode, *options], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return time.monotonic()

    def open(self, path, seconds):
        t = self.send("open " + path)
        if self.proc.stdout.readline().strip() != "ready":
            raise RuntimeError("libmpv did not open " + path)
        return t

    def resume_pair(self):
        self.send("pause")
        time.sleep(0.7)
        return self.send("resume")

    def back(self):
        return self.send("back")

    def forward(self):
        return self.send("forward")

    def goto(self, ms):
        return self.send("goto %d" % ms)

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()


# ---------------------------------------------------------------- judging a press

def level_of(mon, t0, t1):
    """How loud the recording plays at the sink against how it was written, from the slope of its rising
    tone: lossy coding takes a few per cent off, which would read as a position some tenths of a second off."""
    wins = mon.windows(t0, t1)
    runs, run = [], []
    for t, a in wins:
        if run and a < run[-1][1] - 0.2:  # the tone's wrap
            runs.append(run)
            run = []
        run.append((t, a))
    runs.append(run)
    run = max(runs, key=len)
    if len(run) < 500:
        return 1.0
    mt = statistics.fmean(t for t, _ in run)
    ma = statistics.fmean(a for _, a in run)
    slope = sum((t - mt) * (a - ma) for t, a in run) / sum((t - mt) ** 2 for t, _ in run)
    return min(1.2, max(0.8, slope / (SPAN / PERIOD)))


def steady_level(wins):
    """Whether windows hold one stretch of the tone: a stretch across the tone's wrap (or across a jump) mixes
    the lowest and the highest level, and its median would name a place seconds away."""
    amps = [a for _, a in wins]
    return max(amps) - min(amps) < 0.1


def judge(mon, t_key, kind, step=0.0, level=1.0):
    """Measures one press. kind: 'resume', 'jump' (step in seconds) or 'drag'. None when the press cannot be
    judged (a position near the tone's wrap)."""
    phase_of = lambda amp: (amp / level - LOW) / SPAN * PERIOD
    amp_of = lambda phase: level * (LOW + SPAN * ((phase % PERIOD) / PERIOD))
    loud = level * (LOW + SPAN) + 0.05
    wins = mon.windows(t_key - 1.0, t_key + 0.6)
    before = [(t, a) for t, a in wins if t < t_key]
    after = [(t, a) for t, a in wins if t >= t_key]
    if kind == "resume":
        sound = [(t, a) for t, a in before if a > SILENT]
        if len(sound) < 30:
            return None
        held = sound[-25:-5]
        if not steady_level(held):
            return None
        old_phase = None
        expect = phase_of(statistics.median(a for _, a in held)) + (held[-1][0] + 0.005 - statistics.median(
            t for t, _ in held))
    else:
        last = [(t, a) for t, a in before if t >= t_key - 0.035 and t < t_key - 0.005]
        if len(last) < 20 or min(a for _, a in last) < SILENT or not steady_level(last):
            return None
        mid = statistics.median(t for t, _ in last)
        key_phase = phase_of(statistics.median(a for _, a in last)) + (t_key - mid)
        old_phase = lambda t: key_phase + (t - t_key)
        expect = key_phase + step if kind == "jump" else None
        if near_wrap(key_phase):
            return None
    settle = [(t, a) for t, a in after if t_key + 0.30 <= t < t_key + 0.34]
    if len(settle) < 30 or min(a for _, a in settle) < SILENT:
        return {"steady": None}
    if not steady_level(settle):
        return None
    settle_t = statistics.median(t for t, _ in settle)
    settled = phase_of(statistics.median(a for _, a in settle))
    new_phase = lambda t: settled - (settle_t - t)
    if near_wrap(settled, 0.5) or (expect is not None and near_wrap(expect, 0.5)):
        return None
    # A drag can land within a second of where the old sound would be by then (the knob's pixels are whole
    # seconds apart, the tone repeats every PERIOD): the two levels are then too close to tell apart.
    if old_phase and abs(((new_phase(t_key) - old_phase(t_key)) + PERIOD / 2) % PERIOD - PERIOD / 2) \
            < 2 * TOL / SPAN * PERIOD:
        return None
    # How far from the asked position the new sound comes from (the sound starts a few ms after the key).
    place_error = 0.0 if expect is None else ((new_phase(t_key) - expect + PERIOD / 2) % PERIOD) - PERIOD / 2
    wrong_place = abs(place_error) > 0.1

    kinds = []
    for t, a in after:
        if a < SILENT:
            kinds.append("S")
        elif a > loud:
            kinds.append("W")
        elif old_phase and abs(a - amp_of(old_phase(t))) < TOL:
            kinds.append("O")
        elif abs(a - amp_of(new_phase(t))) < TOL:
            kinds.append("N")
        else:
            kinds.append("W")
    # A window that straddles two kinds of sound reads as neither.
    for i, k in enumerate(kinds):
        if k == "W" and 0 < i < len(kinds) - 1 and kinds[i - 1] != "W" and kinds[i + 1] != "W" \
                and kinds[i - 1] != kinds[i + 1] and after[i][1] <= loud:
            kinds[i] = "T"
    steady = None
    for i in range(len(kinds) - STEADY_MS):
        if all(k == "N" for k in kinds[i:i + STEADY_MS]):
            steady = i
            break
    if steady is None:
        return {"steady": None}
    first = next((i for i, k in enumerate(kinds) if k not in ("S", "O")), steady)
    ms = lambda i: (after[i][0] - t_key) * 1000.0
    return {"steady": ms(steady), "first": ms(first), "gap": kinds[:steady].count("S"),
            "wrong": kinds[:steady].count("W"), "wrong_place": wrong_place, "place_error": place_error}


# ---------------------------------------------------------------- one cell: a player on a file

ACTIONS = ["F4 resume", "F5 back 5 s", "F6 forward 5 s", "knob drag"]


def run_cell(player, pulse, path, seconds, n, note_ao=False):
    mon = Monitor(pulse)
    time.sleep(0.3)
    results = {a: [] for a in ACTIONS}
    ao_seen = None
    try:
        player.open(path, seconds)
        clock = time.monotonic()
        position = 0.0
        if seconds > 3600:  # well inside the long recording, as a typist would be
            if isinstance(player, Ours):
                t = player.drag(0, 283)
                position = int(283 / 564 * seconds)
            else:
                t = player.goto(3610000)
                position = 3610.0
            clock = t
        time.sleep(6)
        level = level_of(mon, time.monotonic() - 4.0, time.monotonic() - 0.1)
        LEVELS.setdefault(os.path.basename(path), []).append(level)
        if note_ao:
            ao_seen = pulse.sink_inputs()
        for r in range(n):
            done = []
            t = player.resume_pair()
            done.append(("F4 resume", t, "resume", 0.0))
            time.sleep(1.0)
            t = player.back()
            done.append(("F5 back 5 s", t, "jump", -5.0))
            time.sleep(1.0)
            t = player.forward()
            done.append(("F6 forward 5 s", t, "jump", 5.0))
            time.sleep(1.0)
            if isinstance(player, Ours):
                now = time.monotonic()
                estimate = position + (now - clock) - 0.7  # the pause above held the position
                steps = 8 if seconds < 3600 else 1
                t = player.drag(estimate, steps)
                position = int((6 + int(estimate / seconds * 566) + steps - 6) / 564 * seconds)
                clock = t
            elif hasattr(player, "goto"):
                now = time.monotonic()
                target = (int((position + now - clock) / PERIOD) + 1) * PERIOD + 10
                t = player.goto(target * 1000)
                position, clock = target, t
            done.append(("knob drag", t, "drag", 0.0))
            time.sleep(1.0)
            for action, t, kind, step in done:
                results[action].append(judge(mon, t, kind, step, level))
        if isinstance(player, Ours) and player.proc.poll() is not None:
            ENDED.append(f"the program ended during the presses on {os.path.basename(path)} "
                         f"(exit status {player.proc.returncode})")
    finally:
        mon.stop()
    return results, ao_seen


ENDED = []
LEVELS = {}


def summary(values):
    valid = [v for v in values if v is not None]
    judged = [v for v in valid if v.get("steady") is not None]
    if not judged:
        return None
    steady = [v["steady"] for v in judged]
    return {
        "n": len(judged), "skipped": len(values) - len(valid), "unsteady": len(valid) - len(judged),
        "steady": statistics.median(steady), "lo": min(steady), "hi": max(steady),
        "first": statistics.median(v["first"] for v in judged),
        "gap": statistics.median(v["gap"] for v in judged),
        "wrong": sum(1 for v in judged if v["wrong"] >= 2),
        "wrong_max": max(v["wrong"] for v in judged),
        "misplaced": sum(1 for v in judged if v["wrong_place"]),
        "place_max": max(abs(v["place_error"]) for v in judged),
    }


def cell_text(s):
    if s is None:
        return "no judged press"
    text = f"{s['steady']:.1f} ({s['lo']:.0f}–{s['hi']:.0f}), first {s['first']:.1f}, gap {s['gap']:.0f}"
    text += f", wrong {s['wrong']}/{s['n']}" + (f" (≤ {s['wrong_max']} ms)" if s["wrong_max"] else "")
    if s["misplaced"]:
        # Told apart from wrong sound: the recording's own sound, judged by its level to come from more than
        # 0.1 s away from the asked place. A plain unpause cannot land elsewhere, so a count there shows the
        # judging's own limit.
        text += f", {s['misplaced']} judged from another place (≤ {s['place_max']:.2f} s off)"
    if s["unsteady"]:
        text += f", {s['unsteady']} never steady"
    return text


# ---------------------------------------------------------------- first recording and memory

def time_base_check(pulse):
    """A tone written to the server with pacat at the lowest latency: its first sound should come a
    millisecond or so after the write, never before it."""
    mon = Monitor(pulse)
    tone = array.array("h", [int(16000 * math.sin(2 * math.pi * 1000 * i / RATE)) for i in range(RATE // 10)])
    found = []
    try:
        time.sleep(0.5)
        for _ in range(5):
            cat = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                    "--latency-msec=1", "--process-time-msec=1"], env=pulse.env,
                                   stdin=subprocess.PIPE)
            time.sleep(0.5)
            t = time.monotonic()
            cat.stdin.write(tone.tobytes())
            cat.stdin.flush()
            time.sleep(0.3)
            cat.stdin.close()
            cat.wait()
            found.append(first_sound(mon, t, 0.2))
    finally:
        mon.stop()
    found = [f for f in found if f is not None]
    return statistics.median(found) if found else None


def first_sound(mon, t0, limit=3.0):
    for t, a in mon.windows(t0 - 0.01, t0 + limit):
        if a > SILENT:
            return (t - t0) * 1000.0
    return None


def mpv_cli(env, args):
    return subprocess.Popen(["mpv", "--no-config", "--no-video", "--no-terminal", "--audio-client-name=mpv"] + args,
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def first_open(env, x, pulse, path, work):
    ours, theirs, raw = [], [], []
    sock_path = os.path.join(work, "mpv.sock")
    for _ in range(max(3, presses // 3)):
        mon = Monitor(pulse)
        p = Ours(env, x)
        time.sleep(2.0)  # on screen and idle
        t = p.open(path, 600)
        ours.append(first_sound(mon, t))
        p.quit()
        mon.stop()

        mon = Monitor(pulse)
        m = mpv_cli(env, ["--idle=yes", "--input-ipc-server=" + sock_path])
        for _ in range(100):
            if os.path.exists(sock_path):
                break
            time.sleep(0.05)
        time.sleep(2.0)
        s = socket.socket(socket.AF_UNIX)
        s.connect(sock_path)
        s.sendall(json.dumps({"command": ["loadfile", path]}).encode() + b"\n")
        t = time.monotonic()
        theirs.append(first_sound(mon, t))
        s.close()
        m.kill()
        m.wait()
        os.unlink(sock_path)
        mon.stop()

        mon = Monitor(pulse)
        r = Raw("same", env)
        time.sleep(2.0)
        t = r.open(path, 600)
        raw.append(first_sound(mon, t))
        r.quit()
        mon.stop()
    return ours, theirs, raw


def smaps_by_mapping(pid, top=12):
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and "-" in fields[0] and ":" in fields[3]:
                path = fields[5] if len(fields) > 5 else "[anonymous]"
                name = os.path.basename(path) if path.startswith("/") else path
            elif fields and fields[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sorted(sizes.items(), key=lambda kv: -kv[1])[:top]


def memory(env, x, path):
    p = Ours(env, x)
    time.sleep(1.0)
    p.open(path, 7200)
    time.sleep(8.0)
    ours = p.rss()
    parts = smaps_by_mapping(p.proc.pid)
    p.quit()
    m = mpv_cli(env, [path])
    time.sleep(8.0)
    theirs = rss_kib(m.pid)
    m.kill()
    m.wait()
    # What the program is made of: libmpv playing the same file with the player's options, and Qt's smallest
    # window with an editor on the same display and fonts.
    r = Raw("same", env)
    r.open(path, 7200)
    time.sleep(8.0)
    libmpv = rss_kib(r.proc.pid)
    r.quit()
    w = subprocess.Popen([os.path.join(bin_dir, "minimalwindow")], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(3.0)
    qt = rss_kib(w.pid)
    w.kill()
    w.wait()
    return ours, theirs, parts, libmpv, qt


# ---------------------------------------------------------------- main

def main():
    for tool in ("pulseaudio", "parec", "pactl", "mpv", "Xvfb", "openbox", "xdotool", "import"):
        if not shutil.which(tool):
            print(f"sink benchmark skipped: {tool} is missing (scripts/install-deps --test)")
            return
    files = make_media()
    work = tempfile.mkdtemp(prefix="sink-")
    xvfb = start_xvfb(display, "1280x1024")
    pulse = Pulse(work)
    env = dict(pulse.env, DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    x = X(display)
    table = {}
    ao_note = None
    try:
        base = time_base_check(pulse)
        for length in ("10 min", "2 h"):
            for fmt in ("WAV", "MP3", "AAC"):
                path, seconds = files[(fmt, length)]
                for make in (lambda: Ours(env, x), lambda: Raw("same", env), lambda: Raw("plain", env)):
                    player = make()
                    try:
                        results, seen = run_cell(player, pulse, path, seconds, presses,
                                                 note_ao=isinstance(player, Ours) and ao_note is None)
                        if seen is not None:
                            ao_note = seen
                    except (RuntimeError, subprocess.SubprocessError, OSError) as e:
                        ENDED.append(f"{player.name} on {fmt} {length} not measured: {e}")
                        continue
                    finally:
                        player.quit()
                    for action, values in results.items():
                        table[(length, fmt, player.name, action)] = summary(values)
                    print(f"  measured {player.name} on {fmt} {length}", file=sys.stderr)
        opened_ours, opened_mpv, opened_raw = first_open(env, x, pulse, files[("MP3", "10 min")][0], work)
        rss_ours, rss_mpv, parts, rss_libmpv, rss_qt = memory(env, x, files[("MP3", "2 h")][0])
    finally:
        wm.terminate()
        pulse.stop()
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)

    print("Sound at a PulseAudio null sink, 1 ms windows, %d presses per cell (ms from the key: median "
          "(range) of the steady sound from the right place; first sound; silence gap; presses with wrong sound)"
          % presses)
    if base is not None:
        print("time base: a tone written with pacat (1 ms latency) sounds %.1f ms after the write (median of 5)"
              % base)
    for line in ENDED:
        print("WARNING: " + line)
    print("level of the recording at the sink against the tone written: " + ", ".join(
        f"{name} {statistics.median(values):.3f}" for name, values in sorted(LEVELS.items())))
    print("audio output of the program: libmpv's default list (pipewire, pulse, alsa, ...), null as the "
          "fallback; on the private server the sink inputs were %s" % (ao_note or "not seen"))
    print()
    for length in ("10 min", "2 h"):
        for action in ACTIONS:
            floor_cells = [table.get((length, "WAV", who, action)) for who in ("ours", "libmpv, same options")]
            floor_values = [c["steady"] for c in floor_cells if c]
            floor = min(floor_values) if floor_values else None
            print(f"### {action}, {length}" + (f" (WAV floor {floor:.1f} ms: the quicker of ours and libmpv "
                                               "with the same options on WAV)" if floor else ""))
            print("| format | ours | libmpv, same options | plain libmpv | target: ≤ 1.2 × floor + 5 ms, "
                  "no wrong sound | met |")
            print("|---|---|---|---|---|---|")
            for fmt in ("WAV", "MP3", "AAC"):
                ours = table.get((length, fmt, "ours", action))
                same = table.get((length, fmt, "libmpv, same options", action))
                plain = table.get((length, fmt, "plain libmpv", action))
                met = "–"
                if ours and floor:
                    bound = 1.2 * floor + MONITOR_CHUNK_MS
                    met = "yes" if ours["steady"] <= bound and ours["wrong"] == 0 else "NO"
                    met += f" ({ours['steady'] / floor:.2f} × floor)"
                print(f"| {fmt} | {cell_text(ours)} | {cell_text(same)} | {cell_text(plain)} | "
                      f"{1.2 * floor + MONITOR_CHUNK_MS:.1f} ms | {met} |" if floor else
                      f"| {fmt} | {cell_text(ours)} | {cell_text(same)} | {cell_text(plain)} | | {met} |")
            print()

    def med(values):
        values = [v for v in values if v is not None]
        return (statistics.median(values), min(values), max(values)) if values else (float("nan"),) * 3

    om, ol, oh = med(opened_ours)
    mm, ml, mh = med(opened_mpv)
    rm, rl, rh = med(opened_raw)
    print("### first recording opened, MP3 10 min: confirming the open dialog → first sound, against mpv's "
          "loadfile → first sound (idle 2 s after start in both; median (range) of %d)" % len(opened_ours))
    print("| ours | mpv | ratio | target | met | libmpv alone with the player's options, loadfile → sound |")
    print("|---|---|---|---|---|---|")
    print(f"| {om:.0f} ms ({ol:.0f}–{oh:.0f}) | {mm:.0f} ms ({ml:.0f}–{mh:.0f}) | {om / mm:.2f} | ≤ 1.2 × | "
          f"{'yes' if om <= 1.2 * mm else 'NO'} | {rm:.0f} ms ({rl:.0f}–{rh:.0f}) |")
    print()
    print("### memory while playing the 2-hour MP3 (RSS after 8 s)")
    print("| ours | mpv | ratio | target | met |")
    print("|---|---|---|---|---|")
    print(f"| {rss_ours / 1024:.1f} MiB | {rss_mpv / 1024:.1f} MiB | {rss_ours / rss_mpv:.2f} | ≤ 1.1 × | "
          f"{'yes' if rss_ours <= 1.1 * rss_mpv else 'NO'} |")
    print(f"| parts of it: libmpv alone with the player's options, playing the same file {rss_libmpv / 1024:.1f} MiB; "
          f"a minimal Qt window with an editor {rss_qt / 1024:.1f} MiB | | | | |")
    print()
    print("ours by mapping (RSS, KiB): " + ", ".join(f"{name} {kib}" for name, kib in parts))


if __name__ == "__main__":
    main()
