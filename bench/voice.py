#!/usr/bin/env python3
"""人声增强 at the sink: what the voice filters do to a poor recording, and what they cost the transport.

The program in its window (real keys through XTEST, Ctrl+R for 人声增强, as bench/sink.py drives it) and its own
libmpv player alone (bench/playerdriver, which reports positions to the millisecond) play through a private
PulseAudio null sink, whose monitor is recorded (bench/sink.py's Pulse and Monitor); each figure is measured with
the filters off and on in the same run.
  levels    the player on a 10-minute speech recording (bench/voicemedia.py: a quiet and a loud speaker taking turns
            every 5 s, pink noise, 50 Hz hum), WAV and MP3: the quiet passages against the loud ones, the noise in
            the pauses against the speech, the hum
  position  the position the player reports against the place in the recording heard at that moment, found by
            cross-correlating what the sink played with the recording
  jumps     F4 resume, F5, F6 in the program and through the player, on a tone whose share of 1 kHz against 3 kHz
            names the position (a leveller changes the loudness, not the share), judged per 1 ms window as
            bench/sink.py judges its plain tone
  CPU       the program's and the player's CPU time over the same length of playback

Usage: bench/voice.py BUILD_DIR [PRESSES]   (needs espeak-ng, python3-numpy, pulseaudio, pulseaudio-utils, Xvfb,
openbox, xdotool; VOICE_DISPLAY picks the X display, :58 by default)
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

import numpy as np

import voicemedia as vm
from sink import Pulse, Monitor, Ours, X
from xserver import start_xvfb

build = sys.argv[1] if len(sys.argv) > 1 else "build"
presses = int(sys.argv[2]) if len(sys.argv) > 2 else 12
quick = presses < 8
bin_dir = os.path.abspath(os.path.join(build, "bin"))
media_dir = os.path.abspath(os.path.join(build, "voice-media"))
RATE = vm.RATE
SILENT, TOL, STEADY_MS = 0.03, 0.025, 20
SECONDS = 600


def make_media(work):
    os.makedirs(media_dir, exist_ok=True)
    makemedia = os.path.join(bin_dir, "makemedia")
    files = {}
    for stem, make in (("speech", lambda wav: vm.make_speech(wav, SECONDS, work)),
                       ("ratio", lambda wav: subprocess.run([makemedia, vm.ratio_tone_source(SECONDS), wav,
                                                             "pcm_s16le"], check=True, capture_output=True))):
        wav = os.path.join(media_dir, "%s-%ds.wav" % (stem, SECONDS))
        if not os.path.exists(wav):
            make(wav + ".part.wav")
            os.rename(wav + ".part.wav", wav)
        mp3 = wav[:-4] + ".mp3"
        if not os.path.exists(mp3):
            subprocess.run([makemedia, wav, mp3 + ".part.mp3", "libmp3lame"], check=True, capture_output=True)
            os.rename(mp3 + ".part.mp3", mp3)
        files[(stem, "WAV")] = wav
        files[(stem, "MP3")] = mp3
    return files


def heard(mon, t0, t1):
    """The monitor's samples from t0 to t1 (monotonic clock) as floats, and the time of the first."""
    mon.samples_until(t1)
    with mon.lock:
        first = max(0, int((t0 - mon.offset) * RATE))
        last = int((t1 - mon.offset) * RATE)
        raw = bytes(mon.data[first * 2:last * 2])
        start = mon.offset + first / RATE
    return np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0, start


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Program(Ours):
    """The program itself in its window, driven by its keys: F4, F5, F6 and Ctrl+R for 人声增强."""

    def open(self, path):
        Ours.open(self, path, SECONDS)

    def voice(self, on):
        if on:  # off at every start
            self.xdo("key", "ctrl+r")

    def cpu(self):
        return cpu_seconds(self.proc.pid)


class Driver:
    def __init__(self, env):
        self.proc = subprocess.Popen([os.path.join(bin_dir, "playerdriver")], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return time.monotonic()

    def ask(self, line):
        self.send(line)
        return self.proc.stdout.readline().split()

    def open(self, path):
        if self.ask("open " + path) != ["ready"]:
            raise RuntimeError("the player did not open " + path)

    def position(self):
        ms, when = self.ask("pos")
        return int(ms) / 1000.0, float(when)

    def cpu(self):
        return cpu_seconds(self.proc.pid)

    def voice(self, on):
        self.send("voice " + ("on" if on else "off"))

    def resume_pair(self):
        self.send("pause")
        time.sleep(0.7)
        return self.send("resume")

    def back(self):
        return self.send("back")

    def forward(self):
        return self.send("forward")

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


# ---------------------------------------------------------------- levels, position, CPU on the speech recording

def listen(pulse, env, path, voice, seconds, start=62.5):
    """Plays seconds of the speech recording from start; returns its analysis, the position errors (reported minus
    heard, ms) and the CPU seconds used."""
    source, _ = vm.read_wav(path[:-4] + ".wav")
    mon = Monitor(pulse)
    player = Driver(env)
    try:
        time.sleep(0.3)
        player.open(path)
        player.send("voice " + ("on" if voice else "off"))
        player.send("goto %d" % int(start * 1000))
        time.sleep(1.0)
        cpu0, t_begin = player.cpu(), time.monotonic()
        readings = []
        while time.monotonic() < t_begin + seconds:
            time.sleep(0.5)
            readings.append(player.position())
        cpu = player.cpu() - cpu0
        t_end = time.monotonic()
    finally:
        player.quit()
    samples, t0 = heard(mon, t_begin, t_end)
    mon.stop()
    # Where in the recording the heard stretch begins: the position read at its start, corrected by the
    # cross-correlation of each 5 s piece with the recording around it.
    p0, w0 = readings[0]
    guess = p0 + (t0 - w0)
    lags = []
    for k in range(0, int(len(samples) / RATE) - 5, 5):
        piece = samples[k * RATE:(k + 5) * RATE]
        a = int((guess + k - 1.0) * RATE)
        reference = source[a:a + 7 * RATE]
        lags.append(vm.delay_of(reference, piece, 1.5) / RATE - 1.0)
    offset = statistics.median(lags)
    begins = guess + offset  # the recording's time heard at t0
    errors = [(p - (begins + (w - t0))) * 1000.0 for p, w in readings[1:]]
    return vm.analyse(samples, begins), errors, cpu, statistics.pstdev(lags) * 1000.0


# ---------------------------------------------------------------- jumps on the ratio tone

def phase_of(share):
    return (share - vm.RATIO_LOW) / vm.RATIO_SPAN * vm.RATIO_PERIOD


def share_of(phase):
    return vm.RATIO_LOW + vm.RATIO_SPAN * ((phase % vm.RATIO_PERIOD) / vm.RATIO_PERIOD)


def near_wrap(phase, margin=0.45):
    p = phase % vm.RATIO_PERIOD
    return p < margin or p > vm.RATIO_PERIOD - margin


def judge(mon, t_key, kind, step=0.0):
    """One press, as bench/sink.py judges it, on the share of 1 kHz: steady (ms to 20 ms in a row from the right
    place), first (ms to the first sound that is not the old one), wrong (windows of sound from neither place, or
    with more than a fifth of it off the two tones). None when the press cannot be judged (near the tone's wrap)."""
    samples, start = heard(mon, t_key - 1.0, t_key + 0.6)
    share, total, residue = vm.ratio_windows(samples)
    times = start + np.arange(len(share)) / 1000.0
    sound = total > SILENT
    before = np.nonzero(times < t_key)[0]
    after = np.nonzero(times >= t_key)[0]
    if kind == "resume":
        held = [i for i in before if sound[i]][-25:-5]
        if len(held) < 20 or np.ptp(share[held]) > 0.1:
            return None
        expect = phase_of(np.median(share[held])) + (times[held[-1]] + 0.005 - np.median(times[held]))
        old_phase = None
    else:
        last = [i for i in before if t_key - 0.035 <= times[i] < t_key - 0.005]
        if len(last) < 20 or not sound[last].all() or np.ptp(share[last]) > 0.1:
            return None
        key_phase = phase_of(np.median(share[last])) + (t_key - np.median(times[last]))
        old_phase = lambda t: key_phase + (t - t_key)
        expect = key_phase + step
        if near_wrap(key_phase):
            return None
    settle = [i for i in after if t_key + 0.30 <= times[i] < t_key + 0.34]
    if len(settle) < 30 or not sound[settle].all():
        return {"steady": None}
    if np.ptp(share[settle]) > 0.1:
        return None
    settle_t = np.median(times[settle])
    settled = phase_of(np.median(share[settle]))
    new_phase = lambda t: settled - (settle_t - t)
    if near_wrap(settled, 0.5) or near_wrap(expect, 0.5):
        return None
    place_error = ((new_phase(t_key) - expect + vm.RATIO_PERIOD / 2) % vm.RATIO_PERIOD) - vm.RATIO_PERIOD / 2
    kinds = []
    for i in after:
        if not sound[i]:
            kinds.append("S")
        elif residue[i] > 0.2 * total[i]:
            kinds.append("W")
        elif old_phase and abs(share[i] - share_of(old_phase(times[i]))) < TOL:
            kinds.append("O")
        elif abs(share[i] - share_of(new_phase(times[i]))) < TOL:
            kinds.append("N")
        else:
            kinds.append("W")
    for j, k in enumerate(kinds):  # a window straddling two kinds of sound reads as neither
        if k == "W" and 0 < j < len(kinds) - 1 and "W" not in (kinds[j - 1], kinds[j + 1]) \
                and kinds[j - 1] != kinds[j + 1]:
            kinds[j] = "T"
    steady = next((j for j in range(len(kinds) - STEADY_MS) if all(k == "N" for k in kinds[j:j + STEADY_MS])),
                  None)
    if steady is None:
        return {"steady": None}
    first = next((j for j, k in enumerate(kinds) if k not in ("S", "O")), steady)
    ms = lambda j: (times[after[j]] - t_key) * 1000.0
    return {"steady": ms(steady), "first": ms(first), "wrong": kinds[:steady].count("W"),
            "place_error": place_error}


ACTIONS = ["F4 resume", "F5 back 5 s", "F6 forward 5 s"]


def jumps(pulse, make_player, path, voice, n):
    mon = Monitor(pulse)
    player = make_player()
    results = {a: [] for a in ACTIONS}
    try:
        time.sleep(0.3)
        player.open(path)
        player.voice(voice)
        time.sleep(3.0)
        for _ in range(n):
            done = [("F4 resume", player.resume_pair(), "resume", 0.0)]
            time.sleep(1.0)
            done.append(("F5 back 5 s", player.back(), "jump", -5.0))
            time.sleep(1.0)
            done.append(("F6 forward 5 s", player.forward(), "jump", 5.0))
            time.sleep(1.0)
            for action, t, kind, step in done:
                results[action].append(judge(mon, t, kind, step))
    finally:
        player.quit()
        mon.stop()
    return results


def program_cpu(make_player, path, voice, seconds):
    """CPU seconds the program uses while playing the speech recording."""
    player = make_player()
    try:
        player.open(path)
        player.voice(voice)
        time.sleep(2.0)
        before = player.cpu()
        time.sleep(seconds)
        return player.cpu() - before
    finally:
        player.quit()


def summary(values):
    judged = [v for v in values if v and v.get("steady") is not None]
    if not judged:
        return None
    steady = [v["steady"] for v in judged]
    return {"n": len(judged), "unsteady": sum(1 for v in values if v and v.get("steady") is None),
            "steady": statistics.median(steady), "lo": min(steady), "hi": max(steady),
            "first": statistics.median(v["first"] for v in judged),
            "wrong": sum(1 for v in judged if v["wrong"] >= 2),
            "misplaced": sum(1 for v in judged if abs(v["place_error"]) > 0.1)}


def cell(s):
    if s is None:
        return "no judged press"
    text = f"{s['steady']:.1f} ms ({s['lo']:.0f}–{s['hi']:.0f}), first {s['first']:.1f}, wrong {s['wrong']}/{s['n']}"
    if s["misplaced"]:
        text += f", {s['misplaced']} from another place"
    if s["unsteady"]:
        text += f", {s['unsteady']} never steady"
    return text


# ---------------------------------------------------------------- main

def main():
    for tool in ("pulseaudio", "parec", "pactl", "espeak-ng", "Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            print(f"voice benchmark skipped: {tool} is missing (scripts/install-deps --test)")
            return
    work = tempfile.mkdtemp(prefix="voice-")
    files = make_media(work)
    display = os.environ.get("VOICE_DISPLAY", ":58")
    xvfb = start_xvfb(display, "1280x1024")
    pulse = Pulse(work)
    env = dict(pulse.env)
    window_env = dict(pulse.env, DISPLAY=display)
    window_env.pop("QT_QPA_PLATFORM", None)
    wm = subprocess.Popen(["openbox"], env=window_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    x = X(display)
    makers = {"player": lambda: Driver(env), "program": lambda: Program(window_env, x)}
    listened, jumped, cpu = {}, {}, {}
    seconds = 30 if quick else 60
    try:
        for fmt in ("WAV", "MP3"):
            for voice in (False, True):
                listened[(fmt, voice)] = listen(pulse, env, files[("speech", fmt)], voice, seconds)
                cpu[(fmt, voice)] = program_cpu(makers["program"], files[("speech", fmt)], voice, seconds)
                print(f"  listened to {fmt}, voice {'on' if voice else 'off'}", file=sys.stderr)
        for who in ("program", "player"):
            for fmt in ("WAV", "MP3"):
                for voice in (False, True):
                    results = jumps(pulse, makers[who], files[("ratio", fmt)], voice, presses)
                    for action, values in results.items():
                        jumped[(who, fmt, voice, action)] = summary(values)
                    print(f"  {who} jumped in {fmt}, voice {'on' if voice else 'off'}", file=sys.stderr)
    finally:
        wm.terminate()
        pulse.stop()
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)

    print(f"人声增强 off against on at a PulseAudio null sink, the program in its window (keys) and its player alone "
          f"(bench/playerdriver); {seconds} s of the 10-minute speech recording per cell, {presses} presses per "
          f"jump cell")
    for fmt in ("WAV", "MP3"):
        (off, off_err, off_cpu, off_spread) = listened[(fmt, False)]
        (on, on_err, on_cpu, on_spread) = listened[(fmt, True)]
        print(f"### {fmt}")
        print(f"quiet vs loud passages: off {off['difference']:.1f} dB, on {on['difference']:.1f} dB "
              f"(goal ≤ 6 dB) {'met' if on['difference'] <= 6 else 'NOT MET'}; "
              f"speech levels off {off['quiet']:.1f}/{off['loud']:.1f}, on {on['quiet']:.1f}/{on['loud']:.1f} dBFS")
        gain = on["snr"] - off["snr"]
        print(f"speech over the noise in the pauses: off {off['snr']:.1f} dB, on {on['snr']:.1f} dB, {gain:+.1f} dB "
              f"(goal ≥ +10) {'met' if gain >= 10 else 'NOT MET'}; quiet passages {off['snr_quiet']:.1f} → "
              f"{on['snr_quiet']:.1f}, loud {off['snr_loud']:.1f} → {on['snr_loud']:.1f}")
        cut = off["hum"] - on["hum"]
        print(f"50 Hz hum: off {off['hum']:.1f} dBFS, on {on['hum']:.1f} dBFS, {cut:.1f} dB lower (goal ≥ 20) "
              f"{'met' if cut >= 20 else 'NOT MET'}")
        for who, (off_s, on_s) in (("the program", (cpu[(fmt, False)], cpu[(fmt, True)])),
                                   ("its player alone", (off_cpu, on_cpu))):
            ratio = on_s / off_s if off_s > 0 else float("inf")
            print(f"CPU of {who} while playing {seconds} s: off {off_s:.2f} s, on {on_s:.2f} s, {ratio:.2f} × "
                  f"(goal ≤ 1.5 ×) {'met' if ratio <= 1.5 else 'NOT MET'}")
        worst = max(abs(e) for e in on_err)
        print(f"position reported minus position heard: off median {statistics.median(off_err):+.1f} ms "
              f"(range {min(off_err):+.0f}…{max(off_err):+.0f}), on median {statistics.median(on_err):+.1f} ms "
              f"(range {min(on_err):+.0f}…{max(on_err):+.0f}) (goal within 50 ms) "
              f"{'met' if worst <= 50 else 'NOT MET'}; alignment spread off {off_spread:.1f} ms, on {on_spread:.1f} ms")
        for who in ("program", "player"):
            for action in ACTIONS:
                a, b = jumped[(who, fmt, False, action)], jumped[(who, fmt, True, action)]
                met = "–"
                if a and b:
                    met = "met" if b["steady"] <= a["steady"] + 20 and b["wrong"] == 0 else "NOT MET"
                print(f"{action}, {who}, to steady sound: off {cell(a)}; on {cell(b)} (goal: on ≤ off + 20 ms, "
                      f"no wrong sound) {met}")
        print()


if __name__ == "__main__":
    main()
