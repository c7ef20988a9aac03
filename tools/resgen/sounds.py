"""Sound effects and music, synthesised in plain Python and encoded to MP3 with lame.

Everything is mono, 44.1 kHz, normalised to a peak of -3 dBFS before encoding (so the decoded MP3 stays
below -1 dBFS). The background music is a 32-second loop (16 bars at 120 beats a minute): notes that ring
past the end are folded back onto the start, so the loop joins without a click.
"""

import array
import math
import os
import random
import shutil
import subprocess
import tempfile
import wave

SR = 44100
PEAK = 10 ** (-3.0 / 20)
TABLE_N = 4096
SINE = [math.sin(2 * math.pi * i / TABLE_N) for i in range(TABLE_N)]

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def hz(name):
    """'A4' -> 440.0; sharps as 'C#5'."""
    n, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((NOTE_INDEX[n] + 12 * (octave + 1) - 69) / 12.0)


class Track:
    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * SR))
        self.buf = array.array("d", bytes(8 * self.n))
        self.loop = loop

    def add(self, start, samples):
        i0 = int(start * SR)
        b, n = self.buf, self.n
        if self.loop:
            for k, v in enumerate(samples):
                b[(i0 + k) % n] += v
        else:
            for k, v in enumerate(samples):
                j = i0 + k
                if 0 <= j < n:
                    b[j] += v

    def normalised(self, peak=PEAK):
        m = max(1e-9, max(abs(v) for v in self.buf))
        k = peak / m
        return [v * k for v in self.buf]


def tone(freq, dur, amp=0.5, attack=0.005, decay=None, release=0.05, harmonics=((1, 1.0),), vibrato=0.0,
         sweep=None):
    """One note: additive partials, attack, exponential decay (seconds to fall by 1/e) or a sustain."""
    n = int((dur + release) * SR)
    out = [0.0] * n
    phases = [0.0] * len(harmonics)
    for i in range(n):
        t = i / SR
        f = freq
        if sweep:
            f = freq * (sweep ** min(1.0, t / dur))
        if vibrato:
            f *= 1 + vibrato * SINE[int(t * 5.5 * TABLE_N) % TABLE_N]
        v = 0.0
        for h, (mult, a) in enumerate(harmonics):
            phases[h] = (phases[h] + f * mult * TABLE_N / SR) % TABLE_N
            v += a * SINE[int(phases[h])]
        if t < attack:
            e = t / attack
        elif decay:
            e = math.exp(-(t - attack) / decay)
        else:
            e = 1.0
        if t > dur:
            e *= max(0.0, 1 - (t - dur) / release)
        out[i] = v * e * amp
    return out


def noise(dur, amp, seed, lowpass=0.3, decay=None, attack=0.002, highpass=0.0):
    rnd = random.Random(seed)
    n = int(dur * SR)
    out = [0.0] * n
    y = 0.0
    hp = 0.0
    for i in range(n):
        t = i / SR
        y += lowpass * (rnd.uniform(-1, 1) - y)
        v = y
        if highpass:
            hp += highpass * (y - hp)
            v = y - hp
        e = min(1.0, t / attack) if attack else 1.0
        if decay:
            e *= math.exp(-t / decay)
        out[i] = v * e * amp
    return out


def fade_out(samples, seconds):
    n = len(samples)
    m = int(seconds * SR)
    for i in range(max(0, n - m), n):
        samples[i] *= (n - i) / m
    return samples


BELL = ((1, 1.0), (2.0, 0.35), (3.0, 0.12), (4.2, 0.06))
PLUCK = ((1, 1.0), (2, 0.3), (3, 0.1))
SOFT = ((1, 1.0), (2, 0.12))


# --- effects ---------------------------------------------------------------------------------------
def sfx_click():
    t = Track(0.12)
    t.add(0, tone(1200, 0.05, 0.6, attack=0.001, decay=0.018, release=0.02, harmonics=SOFT, sweep=1.4))
    t.add(0, noise(0.01, 0.25, 11, lowpass=0.8, decay=0.003))
    return t


def sfx_failure():
    t = Track(0.34)
    buzz = ((1, 1.0), (2, 0.4), (3, 0.25), (5, 0.1))
    t.add(0, tone(196, 0.09, 0.5, attack=0.004, release=0.03, harmonics=buzz))
    t.add(0.12, tone(156, 0.14, 0.5, attack=0.004, release=0.06, harmonics=buzz, sweep=0.94))
    return t


def sfx_kill():
    t = Track(0.6)
    for k, name in enumerate(("C6", "E6", "G6")):
        t.add(k * 0.05, tone(hz(name), 0.3, 0.35, attack=0.002, decay=0.12, release=0.1, harmonics=BELL))
    t.add(0, noise(0.25, 0.12, 21, lowpass=0.9, decay=0.06, highpass=0.5))
    return t


def sfx_bomb():
    t = Track(1.0)
    t.add(0, tone(110, 0.6, 0.9, attack=0.002, decay=0.18, release=0.2, harmonics=((1, 1.0), (1.5, 0.3)), sweep=0.35))
    t.add(0, noise(0.9, 0.9, 31, lowpass=0.12, decay=0.22, attack=0.001))
    t.add(0, noise(0.2, 0.35, 32, lowpass=0.6, decay=0.04))
    return t


def sfx_reload():
    t = Track(0.7)
    rnd_seed = 41
    # a soft whoosh that opens up, then quick card flicks
    n = int(0.45 * SR)
    rnd = random.Random(rnd_seed)
    y = 0.0
    w = []
    for i in range(n):
        p = i / n
        a = 0.05 + 0.5 * p
        y += a * (rnd.uniform(-1, 1) - y)
        w.append(y * math.sin(math.pi * p) * 0.6)
    t.add(0, w)
    for k in range(6):
        t.add(0.16 + k * 0.07, noise(0.02, 0.4, 50 + k, lowpass=0.7, decay=0.006, highpass=0.3))
        t.add(0.16 + k * 0.07, tone(900 + 120 * k, 0.02, 0.12, attack=0.001, decay=0.01, release=0.01))
    return t


def sfx_time():
    t = Track(1.0)
    for k in range(2):
        t.add(k * 0.16, noise(0.03, 0.35, 60 + k, lowpass=0.8, decay=0.008, highpass=0.4))
        t.add(k * 0.16, tone(2400 if k == 0 else 1800, 0.02, 0.2, attack=0.001, decay=0.008, release=0.01))
    t.add(0.34, tone(hz("E6"), 0.5, 0.35, attack=0.002, decay=0.22, release=0.1, harmonics=BELL))
    t.add(0.46, tone(hz("A6"), 0.5, 0.3, attack=0.002, decay=0.25, release=0.1, harmonics=BELL))
    return t


def sfx_ready():
    t = Track(0.8)
    t.add(0, tone(hz("G5"), 0.3, 0.4, attack=0.004, decay=0.16, release=0.1, harmonics=BELL))
    t.add(0.16, tone(hz("C6"), 0.45, 0.4, attack=0.004, decay=0.22, release=0.1, harmonics=BELL))
    return t


def sfx_go():
    t = Track(1.0)
    for k, name in enumerate(("C5", "E5", "G5", "C6")):
        t.add(0.01 * k, tone(hz(name), 0.5, 0.26, attack=0.003, decay=0.3, release=0.15, harmonics=BELL))
    t.add(0, noise(0.35, 0.2, 70, lowpass=0.5, decay=0.12, highpass=0.2))
    t.add(0, tone(hz("C3"), 0.3, 0.4, attack=0.003, decay=0.15, release=0.1, harmonics=PLUCK))
    return t


def sfx_win():
    t = Track(2.6)
    seq = [("C5", 0.0), ("E5", 0.12), ("G5", 0.24), ("C6", 0.36), ("G5", 0.56), ("C6", 0.68)]
    for name, at in seq:
        t.add(at, tone(hz(name), 0.18, 0.3, attack=0.004, decay=0.15, release=0.08, harmonics=BELL))
    for name in ("C5", "E5", "G5", "C6", "E6"):
        t.add(0.9, tone(hz(name), 1.2, 0.16, attack=0.01, decay=0.6, release=0.4, harmonics=BELL))
    for name, at in (("C3", 0.0), ("G3", 0.36), ("C3", 0.9)):
        t.add(at, tone(hz(name), 0.3, 0.35, attack=0.004, decay=0.2, release=0.1, harmonics=PLUCK))
    t.add(0.9, noise(0.8, 0.08, 80, lowpass=0.9, decay=0.3, highpass=0.6))
    return t


def sfx_lose():
    t = Track(2.6)
    for k, name in enumerate(("G4", "F#4", "F4", "E4")):
        d = 0.32 if k < 3 else 1.0
        t.add(k * 0.38, tone(hz(name), d, 0.35, attack=0.02, release=0.25, harmonics=((1, 1.0), (2, 0.25), (3, 0.1)),
                             vibrato=0.012 if k == 3 else 0.0))
    t.add(1.14, tone(hz("C3"), 1.0, 0.3, attack=0.02, decay=0.6, release=0.3, harmonics=PLUCK))
    return t


# --- background music ------------------------------------------------------------------------------------
BPM = 120
BEAT = 60.0 / BPM
BAR = 4 * BEAT
CHORDS = {"C": ("C", "E", "G"), "Am": ("A", "C", "E"), "F": ("F", "A", "C"), "G": ("G", "B", "D"),
          "Dm": ("D", "F", "A"), "Em": ("E", "G", "B")}
PROGRESSION = ["C", "Am", "F", "G", "C", "Am", "F", "G", "F", "G", "Em", "Am", "F", "G", "C", "G"]
ROOT_OCT = {"C": 3, "D": 3, "E": 3, "F": 2, "G": 2, "A": 2, "B": 2}
# melody: (bar, beat, note, beats)
MELODY_BARS = [
    "E5:1 G5:1 A5:1 G5:1", "E5:2 C5:2", "F5:1 A5:1 C6:1 A5:1", "G5:3 -:1",
    "E5:1 G5:1 A5:1 G5:1", "E5:1 D5:1 C5:2", "F5:1 E5:1 D5:1 C5:1", "D5:3 -:1",
    "A5:2 C6:2", "B5:1 A5:1 G5:2", "G5:1 E5:1 B4:1 E5:1", "C5:2 E5:2",
    "F5:1 A5:1 C6:1 A5:1", "G5:1 A5:1 B5:1 D6:1", "C6:2 G5:1 E5:1", "D5:2 B4:2",
]


def music_background():
    t = Track(16 * BAR, loop=True)
    for bar, chord in enumerate(PROGRESSION):
        t0 = bar * BAR
        notes = CHORDS[chord]
        # pad: the chord, held for the bar
        for k, n in enumerate(notes):
            octave = 4 if NOTE_INDEX[n] >= NOTE_INDEX["E"] or k == 0 else 5
            if n in ("A", "B") and k > 0:
                octave = 4
            t.add(t0, tone(hz("%s%d" % (n, octave)), BAR, 0.045, attack=0.35, release=0.5, harmonics=SOFT,
                           vibrato=0.002))
        # bass on beats 1 and 3
        root = notes[0]
        for beat in (0, 2):
            t.add(t0 + beat * BEAT, tone(hz("%s%d" % (root, ROOT_OCT[root])), BEAT * 1.6, 0.2, attack=0.006,
                                         decay=0.45, release=0.1, harmonics=((1, 1.0), (2, 0.35), (3, 0.08))))
        # arpeggio in eighth notes
        arp = [notes[0], notes[1], notes[2], notes[1]] * 2
        for k, n in enumerate(arp):
            o = 5 if NOTE_INDEX[n] < NOTE_INDEX["A"] else 4
            t.add(t0 + k * BEAT / 2, tone(hz("%s%d" % (n, o)), 0.16, 0.045, attack=0.003, decay=0.12, release=0.08,
                                          harmonics=PLUCK))
        # soft kick and shaker
        for beat in (0, 2):
            t.add(t0 + beat * BEAT, tone(110, 0.12, 0.22, attack=0.002, decay=0.05, release=0.05, sweep=0.45))
        for k in range(4):
            t.add(t0 + (k + 0.5) * BEAT, noise(0.05, 0.035, 900 + bar * 4 + k, lowpass=0.9, decay=0.015,
                                               highpass=0.6))
        # melody
        beat = 0.0
        for item in MELODY_BARS[bar].split():
            name, beats = item.split(":")
            beats = float(beats)
            if name != "-":
                t.add(t0 + beat * BEAT, tone(hz(name), beats * BEAT * 0.9, 0.13, attack=0.01, decay=0.5 + 0.2 * beats,
                                             release=0.2, harmonics=((1, 1.0), (2, 0.2), (4, 0.05)), vibrato=0.003))
            beat += beats
    return t


SOUNDS = {
    "go": sfx_go, "ready": sfx_ready, "music-background": music_background, "music-win": sfx_win,
    "music-lose": sfx_lose, "sound-bomb": sfx_bomb, "sound-click": sfx_click, "sound-click-failure": sfx_failure,
    "sound-click-kill": sfx_kill, "sound-reload": sfx_reload, "sound-time": sfx_time,
}
BITRATE = {"music-background": 112}
# Peak level of each sound in dBFS: the music sits under the effects, the buzz of a wrong pair stays mild.
PEAK_DB = {"music-background": -6.0, "sound-click-failure": -9.0}


def write_wav(path, samples):
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


def encode(name, samples, out_path):
    lame = shutil.which("lame")
    if not lame:
        raise RuntimeError("lame is needed to encode sounds (Debian package lame)")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, samples)
        os.makedirs(os.path.dirname(out_path), exist_ok=True)
        subprocess.run([lame, "--quiet", "-m", "m", "-b", str(BITRATE.get(name, 96)), "--cbr", "-q", "2",
                        "--noreplaygain", wav, out_path], check=True)


def decoded_peak(mp3_path):
    """Peak of the decoded MP3 in dBFS (decoded with lame)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        subprocess.run(["lame", "--quiet", "--decode", mp3_path, wav], check=True)
        with wave.open(wav, "rb") as w:
            frames = w.readframes(w.getnframes())
            data = array.array("h", frames)
            dur = w.getnframes() / float(w.getframerate())
    peak = max(1, max(abs(v) for v in data))
    return 20 * math.log10(peak / 32768.0), dur


def build(out_dir, only=None):
    """Writes every sound as out_dir/sound/NAME.mp3; returns {name: (peak dBFS, seconds)}."""
    report = {}
    for name, fn in SOUNDS.items():
        if only and name not in only:
            continue
        samples = fn().normalised(10 ** (PEAK_DB.get(name, -3.0) / 20))
        if name != "music-background":
            fade_out(samples, 0.02)
        path = os.path.join(out_dir, "sound", name + ".mp3")
        encode(name, samples, path)
        report[name] = decoded_peak(path)
    return report
