"""The voice benchmark's recordings and their analysis (numpy).

The speech recording: passages of 5 s, each a sentence of espeak-ng that starts 0.3 s in and is over by 3.8 s,
then a pause; even passages a quiet speaker (about -38 dBFS RMS over the sentence), odd ones a loud one (about
-14 dBFS); under everything pink noise (about -50 dBFS RMS) and a 50 Hz hum (about -45 dBFS RMS).

The ratio tone: a 1 kHz and a 3 kHz tone whose share of the sound says where in the recording it comes from
(the 1 kHz share rises from 0.15 to 0.85 every 20 s). A leveller changes the loudness of both alike, so the
share still names the position when the sound is levelled; both tones have whole periods in 1 ms, so each
1 ms window measures them apart.
"""
import os, subprocess, wave

import numpy as np

RATE = 48000
PASSAGE = 5.0
SPEECH_START, SPEECH_END = 0.3, 3.8
PAUSE = (4.1, 4.9)  # noise and hum only in the recording; the filters' tails are over by then
QUIET_DB, LOUD_DB, NOISE_DB, HUM_DB = -38.0, -14.0, -50.0, -45.0
HUM_HZ = 50.0

SENTENCES = [
    "今天的会议讨论预算安排", "我同意这个方案", "请大家看一下第三页", "这个问题需要再研究",
    "下面请财务处发言", "去年的收入增长很快", "我们要抓紧落实", "时间不多了",
    "还有没有别的意见", "这份报告写得很清楚", "明天上午九点开会", "人员调整下个月开始",
    "请把材料发给我", "我补充两点", "这个数字不对", "会后再讨论细节",
]
VOICES = ("cmn", "cmn+f3")  # the quiet speaker, the loud one


def _db(x):
    return 20.0 * np.log10(max(float(x), 1e-12))


def rms(x):
    return float(np.sqrt(np.mean(np.square(x, dtype=np.float64)))) if len(x) else 0.0


def read_wav(path):
    with wave.open(path) as w:
        raw = w.readframes(w.getnframes())
        data = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0
        if w.getnchannels() > 1:
            data = data.reshape(-1, w.getnchannels()).mean(axis=1)
        return data, w.getframerate()


def write_wav(path, samples):
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def _sentence(text, voice, work, index):
    path = os.path.join(work, "s%d-%s.wav" % (index, voice.replace("+", "")))
    subprocess.run(["espeak-ng", "-v", voice, "-s", "190", "-w", path, text], check=True)
    data, rate = read_wav(path)
    os.unlink(path)
    t = np.arange(int(len(data) * RATE / rate)) / RATE
    data = np.interp(t, np.arange(len(data)) / rate, data)
    longest = int((SPEECH_END - SPEECH_START) * RATE)
    if len(data) > longest:
        data = data[:longest]
        fade = int(0.02 * RATE)
        data[-fade:] *= np.linspace(1.0, 0.0, fade)
    return data


def _pink(n, rng):
    spectrum = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    f[0] = f[1]
    spectrum /= np.sqrt(f)
    spectrum[f < 20] = 0
    noise = np.fft.irfft(spectrum, n)
    return noise / rms(noise)


def make_speech(path, seconds, work):
    """Writes the speech recording as 16-bit WAV at 48 kHz."""
    rng = np.random.default_rng(25)
    passages = int(seconds / PASSAGE)
    n = int(seconds * RATE)
    out = np.zeros(n)
    sentences = {}
    for k in range(passages):
        loud = k % 2
        key = (k // 2 % len(SENTENCES), loud)
        if key not in sentences:
            s = _sentence(SENTENCES[key[0]], VOICES[loud], work, key[0])
            target = 10 ** ((LOUD_DB if loud else QUIET_DB) / 20)
            for _ in range(4):  # speech peaks 20 dB above its RMS: the loud speaker saturates, as a near microphone does
                s = 0.9 * np.tanh(s / rms(s) * target / 0.9)
            sentences[key] = s
        s = sentences[key]
        start = int((k * PASSAGE + SPEECH_START) * RATE)
        out[start:start + len(s)] += s
    out += _pink(n, rng) * 10 ** (NOISE_DB / 20)
    t = np.arange(n) / RATE
    out += np.sqrt(2) * 10 ** (HUM_DB / 20) * np.sin(2 * np.pi * HUM_HZ * t)
    write_wav(path, out)


# ---------------------------------------------------------------- the ratio tone

RATIO_PERIOD, RATIO_LOW, RATIO_SPAN = 20.0, 0.15, 0.7


def ratio_tone_source(seconds):
    """The ratio tone as libmpv's lavfi source opens it."""
    share = "(%g+%g*mod(t\\,%g)/%g)" % (RATIO_LOW, RATIO_SPAN, RATIO_PERIOD, RATIO_PERIOD)
    return ("av://lavfi:aevalsrc=exprs=0.45*(%s*sin(2*PI*1000*t)+(1-%s)*sin(2*PI*3000*t)):s=%d:d=%d"
            % (share, share, RATE, seconds))


_WIN = RATE // 1000
_n = np.arange(_WIN)
_BASIS = np.stack([np.sin(2 * np.pi * 1000 * _n / RATE), np.cos(2 * np.pi * 1000 * _n / RATE),
                   np.sin(2 * np.pi * 3000 * _n / RATE), np.cos(2 * np.pi * 3000 * _n / RATE)])


def ratio_windows(samples):
    """(share of 1 kHz, amplitude of both) for each 1 ms window of samples (floats, full scale 1)."""
    w = len(samples) // _WIN
    blocks = samples[:w * _WIN].reshape(w, _WIN)
    proj = blocks @ _BASIS.T * (2.0 / _WIN)
    a = np.hypot(proj[:, 0], proj[:, 1])
    b = np.hypot(proj[:, 2], proj[:, 3])
    total = a + b
    share = np.where(total > 1e-6, a / np.maximum(total, 1e-12), 0.0)
    residue = np.sqrt(np.maximum(np.mean(blocks ** 2, axis=1) * 2 - a ** 2 - b ** 2, 0.0))
    return share, total, residue


# ---------------------------------------------------------------- analysis of what was heard


def _band(x, low, high):
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    spectrum[(f < low) | (f > high)] = 0
    return np.fft.irfft(spectrum, len(x))


def analyse(samples, start):
    """Levels of a stretch of the speech recording as heard; samples[0] is the recording's time `start` (s).
    Speech and pauses are measured above 100 Hz, so the hum does not count as either; the hum in 49-51 Hz."""
    heard = _band(samples, 100, 20000)
    first = int(np.ceil(start / PASSAGE))
    quiet, loud, snr_quiet, snr_loud = [], [], [], []
    for k in range(first, 10 ** 6):
        base = (k * PASSAGE - start) * RATE
        if base + PASSAGE * RATE > len(samples):
            break
        speech = heard[int(base + SPEECH_START * RATE):int(base + SPEECH_END * RATE)]
        pause = heard[int(base + PAUSE[0] * RATE):int(base + PAUSE[1] * RATE)]
        level = _db(rms(speech))
        (loud if k % 2 else quiet).append(level)
        (snr_loud if k % 2 else snr_quiet).append(level - _db(rms(pause)))
    hum = _db(rms(_band(samples, HUM_HZ - 1, HUM_HZ + 1)))
    return {"quiet": float(np.mean(quiet)), "loud": float(np.mean(loud)),
            "difference": float(np.mean(loud) - np.mean(quiet)),
            "snr_quiet": float(np.mean(snr_quiet)), "snr_loud": float(np.mean(snr_loud)),
            "snr": float(np.mean(snr_quiet + snr_loud)), "hum": hum, "passages": len(quiet) + len(loud)}


def delay_of(heard, source, most=0.5):
    """How many samples later than in source the sound in heard comes (within most seconds either way)."""
    n = 1 << int(np.ceil(np.log2(len(heard) + len(source))))
    c = np.fft.irfft(np.fft.rfft(heard, n) * np.conj(np.fft.rfft(source, n)), n)
    m = int(most * RATE)
    lags = np.concatenate([np.arange(0, m), np.arange(-m, 0)])
    values = np.concatenate([c[:m], c[-m:]])
    return int(lags[np.argmax(values)])
