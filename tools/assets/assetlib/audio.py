"""Music and sound effects, synthesised with numpy and encoded with the stock encoders: four looping
background tracks (MP3, mono) and two short effects (Ogg Vorbis, mono).

A track is a whole number of bars; every note's release and the reverb tail wrap around to the start,
so the loop point is seamless. Random choices come from fixed seeds (numpy's legacy generator, whose
stream never changes), and the Ogg serial number is fixed, so re-running gives the same bytes."""
import math
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def midi_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def adsr(n, a, d, s, r, sustain_len):
    """Envelope of n samples: attack a, decay d to level s, hold, release r (seconds)."""
    t = np.arange(n) / RATE
    env = np.zeros(n)
    a = max(a, 1e-4)
    env = np.where(t < a, t / a, env)
    dd = (t >= a) & (t < a + d)
    env = np.where(dd, 1 - (1 - s) * (t - a) / max(d, 1e-4), env)
    hold = (t >= a + d) & (t < sustain_len)
    env = np.where(hold, s, env)
    rel = t >= max(sustain_len, a + d)
    t0 = max(sustain_len, a + d)
    level = s if sustain_len >= a + d else s
    env = np.where(rel, level * np.exp(-(t - t0) / max(r, 1e-4) * 4.0), env)
    return env


def tone(freq, dur, kind, amp=1.0, release=0.3):
    n = int((dur + release * 1.5) * RATE)
    t = np.arange(n) / RATE
    if kind == 'pluck':
        # a soft plucked string: fundamental and a few quickly fading partials
        w = sum((0.6 ** k) * np.sin(2 * np.pi * freq * (k + 1) * t) * np.exp(-t * (3 + 5 * k)) for k in range(5))
        env = adsr(n, 0.004, 0.12, 0.35, release, dur)
    elif kind == 'bell':
        mod = np.sin(2 * np.pi * freq * 3.5 * t) * 1.2 * np.exp(-t * 6)
        w = np.sin(2 * np.pi * freq * t + mod) * np.exp(-t * 2.2)
        env = adsr(n, 0.003, 0.2, 0.5, release, dur)
    elif kind == 'marimba':
        w = np.sin(2 * np.pi * freq * t) + 0.25 * np.sin(2 * np.pi * freq * 4 * t) * np.exp(-t * 25)
        w *= np.exp(-t * 5.5)
        env = adsr(n, 0.002, 0.05, 0.8, release, dur)
    elif kind == 'pad':
        w = np.zeros(n)
        for det in (-0.11, 0.0, 0.09):
            f = freq * 2 ** (det / 12)
            w += (2 * ((f * t) % 1.0) - 1) * 0.33
        w = lowpass(w, 900.0)
        env = adsr(n, 0.35, 0.4, 0.75, release, dur)
    elif kind == 'bass':
        w = np.sin(2 * np.pi * freq * t) + 0.3 * np.sin(2 * np.pi * freq * 2 * t) + 0.1 * np.sin(2 * np.pi * freq * 3 * t)
        env = adsr(n, 0.006, 0.15, 0.6, release, dur)
    elif kind == 'square':
        w = np.sign(np.sin(2 * np.pi * freq * t)) * 0.5
        w = lowpass(w, 2200.0)
        env = adsr(n, 0.005, 0.1, 0.5, release, dur)
    else:
        raise ValueError(kind)
    return w * env * amp


def lowpass(x, cutoff):
    """Two one-pole low passes in a row: a gentle 12 dB per octave slope."""
    return lowpass_fast(lowpass_fast(x, cutoff), cutoff)


def lowpass_fast(x, cutoff):
    """One-pole low pass through an exponential kernel (vectorised; long signals)."""
    a = math.exp(-2 * math.pi * cutoff / RATE)
    k = int(min(len(x), math.log(1e-4) / math.log(a)) + 1)
    kern = (1 - a) * a ** np.arange(k)
    return np.convolve(x, kern)[:len(x)]


def kick(rs):
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    f = 50 + 90 * np.exp(-t * 28)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    return np.sin(ph) * np.exp(-t * 9) * 0.9


def hat(rs, open_=False):
    n = int((0.18 if open_ else 0.05) * RATE)
    t = np.arange(n) / RATE
    noise = rs.uniform(-1, 1, n)
    noise = noise - lowpass_fast(noise, 6000.0)
    return noise * np.exp(-t * (18 if open_ else 70)) * 0.35


def snare(rs):
    n = int(0.22 * RATE)
    t = np.arange(n) / RATE
    noise = rs.uniform(-1, 1, n)
    noise = lowpass_fast(noise, 5000.0) - lowpass_fast(noise, 700.0)
    body = np.sin(2 * np.pi * 190 * t) * np.exp(-t * 30)
    return (noise * 1.4 * np.exp(-t * 16) + body * 0.5) * 0.55


def add_wrapped(buf, x, pos):
    n = len(buf)
    pos %= n
    end = pos + len(x)
    if end <= n:
        buf[pos:end] += x
    else:
        k = n - pos
        buf[pos:] += x[:k]
        rest = x[k:]
        while len(rest):
            m = min(n, len(rest))
            buf[:m] += rest[:m]
            rest = rest[m:]


def reverb_loop(x, mix=0.22):
    """Schroeder reverb over two copies of the loop; the second copy carries the first's tail, so the
    result loops without a seam."""
    y = np.concatenate([x, x])
    out = np.zeros_like(y)
    for delay, g in ((1557, 0.77), (1617, 0.76), (1491, 0.78), (1422, 0.79)):
        comb = y.copy()
        for start in range(delay, len(y), delay):
            seg = comb[start - delay:min(start, len(y) - delay)]
            comb[start:start + len(seg)] += g * seg
        out += comb
    out /= 4.0
    for delay, g in ((225, 0.7), (556, 0.7)):
        z = np.zeros_like(out)
        buf = out
        # allpass: z[n] = -g*x[n] + x[n-d] + g*z[n-d]
        z[:delay] = -g * buf[:delay]
        for start in range(delay, len(out), delay):
            end = min(start + delay, len(out))
            z[start:end] = -g * buf[start:end] + buf[start - delay:end - delay] + g * z[start - delay:end - delay]
        out = z
    wet = out[len(x):]
    return x * (1 - mix) + wet * mix


class Lcg:
    def __init__(self, seed):
        self.s = seed & 0x7fffffff

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) & 0x7fffffff
        return (self.s >> 8) % n


TRACKS = [
    # key root (midi), scale, chords (degrees), bpm, bars, lead instrument, seed
    dict(root=60, scale=[0, 2, 4, 5, 7, 9, 11], chords=[0, 4, 5, 3], bpm=112, bars=16, lead='pluck', seed=11, drums=True),
    dict(root=57, scale=[0, 2, 3, 5, 7, 8, 10], chords=[0, 5, 2, 6], bpm=96, bars=12, lead='marimba', seed=23, drums=True),
    dict(root=65, scale=[0, 2, 4, 5, 7, 9, 11], chords=[0, 3, 4, 3], bpm=124, bars=16, lead='square', seed=37, drums=True),
    dict(root=62, scale=[0, 2, 3, 5, 7, 9, 10], chords=[0, 3, 6, 4], bpm=100, bars=12, lead='bell', seed=41, drums=False),
]


def chord_notes(track, degree, octave=0):
    sc = track['scale']
    out = []
    for k in (0, 2, 4):
        d = degree + k
        out.append(track['root'] + sc[d % 7] + 12 * (d // 7) + 12 * octave)
    return out


def render_track(track):
    beat = 60.0 / track['bpm']
    bar = 4 * beat
    n = int(round(track['bars'] * bar * RATE))
    buf = np.zeros(n)
    rs = np.random.RandomState(track['seed'])
    rnd = Lcg(track['seed'])
    K = kick(rs)
    SN = snare(rs)
    HC, HO = hat(rs), hat(rs, True)
    prev = None
    for b in range(track['bars']):
        deg = track['chords'][b % len(track['chords'])]
        t0 = b * bar
        notes = chord_notes(track, deg, -1)
        # pad chord, whole bar
        for m in notes:
            add_wrapped(buf, tone(midi_hz(m), bar * 0.95, 'pad', 0.085, release=0.8), int(t0 * RATE))
        # bass on beats 1 and 3 (plus a pickup)
        root = notes[0] - 12
        for k, (off, ln) in enumerate(((0, 1.5), (2, 1.0), (3.5, 0.5))):
            m = root if k != 2 else root + 7
            add_wrapped(buf, tone(midi_hz(m), beat * ln * 0.9, 'bass', 0.32, release=0.12), int((t0 + off * beat) * RATE))
        # lead: eighth-note arpeggio with a melodic walk over chord and scale tones
        tones = chord_notes(track, deg, 1) + [chord_notes(track, deg, 2)[0]]
        steps = 8
        for s in range(steps):
            if track['lead'] == 'bell' and s % 2 == 1:
                continue
            if rnd.next(10) < 2 and s not in (0, 4):
                continue
            if s in (0, 4) or prev is None:
                m = tones[rnd.next(len(tones))]
            else:
                # a step up or down the scale from the previous note keeps the line singable
                sc = track['scale']
                deg_prev = None
                for dd in range(-14, 21):
                    cand = track['root'] + sc[dd % 7] + 12 * (dd // 7)
                    if cand == prev:
                        deg_prev = dd
                        break
                if deg_prev is None:
                    m = tones[rnd.next(len(tones))]
                else:
                    dd = deg_prev + [-2, -1, 1, 2, 1, -1][rnd.next(6)]
                    dd = max(7, min(16, dd))
                    m = track['root'] + sc[dd % 7] + 12 * (dd // 7)
            prev = m
            amp = {'pluck': 0.2, 'marimba': 0.24, 'square': 0.09, 'bell': 0.16}[track['lead']]
            ln = beat / 2 * (1.8 if track['lead'] == 'bell' else 0.9)
            add_wrapped(buf, tone(midi_hz(m), ln, track['lead'], amp, release=0.25), int((t0 + s * beat / 2) * RATE))
        if track['drums']:
            for q in range(4):
                pos = int((t0 + q * beat) * RATE)
                if q in (0, 2):
                    add_wrapped(buf, K, pos)
                else:
                    add_wrapped(buf, SN * 0.8, pos)
                add_wrapped(buf, HC, pos + int(beat / 2 * RATE))
                add_wrapped(buf, HC * 0.6, pos)
            if b % 4 == 3:
                add_wrapped(buf, HO, int((t0 + 3.5 * beat) * RATE))
    buf = reverb_loop(buf, 0.2)
    return normalise(buf, 0.8)


def normalise(x, peak):
    m = np.max(np.abs(x))
    if m > 0:
        x = x * (peak / m)
    # gentle saturation keeps the peaks round
    return np.tanh(x * 1.1) / np.tanh(1.1)


def effect_kill():
    n = int(0.9 * RATE)
    buf = np.zeros(n)
    for i, m in enumerate((84, 88, 91, 96)):
        x = tone(midi_hz(m), 0.22, 'bell', 0.5, release=0.25)
        pos = int(i * 0.065 * RATE)
        end = min(n, pos + len(x))
        buf[pos:end] += x[:end - pos]
    t = np.arange(n) / RATE
    sparkle = np.sin(2 * np.pi * 2600 * t) * np.exp(-t * 12) * 0.08 * (t > 0.2)
    buf += sparkle
    fade = np.minimum(1.0, (n - np.arange(n)) / (0.05 * RATE))
    return normalise(buf * fade, 0.85)


def effect_dead():
    n = int(1.0 * RATE)
    t = np.arange(n) / RATE
    buf = np.zeros(n)
    for i, (f0, f1) in enumerate(((392, 370), (370, 349), (349, 262))):
        start = i * 0.22
        ln = 0.22 if i < 2 else 0.5
        m = (t >= start) & (t < start + ln)
        tt = t[m] - start
        f = f0 + (f1 - f0) * (tt / ln)
        ph = 2 * np.pi * np.cumsum(f) / RATE + 0.4 * np.sin(2 * np.pi * 6 * tt)
        w = np.sign(np.sin(ph)) * 0.5 + 0.5 * np.sin(ph)
        env = np.minimum(1.0, tt / 0.01) * np.minimum(1.0, (ln - tt) / 0.05) * (1 - 0.3 * tt / ln)
        buf[m] += w * env * 0.6
    buf = lowpass_fast(buf, 1800.0)
    return normalise(buf, 0.85)


def _write_wav(path, x):
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encoders_present():
    return all(shutil.which(t) for t in ('lame', 'oggenc'))


def write_audio(pack):
    tmp = tempfile.mkdtemp(prefix='assets-audio-')
    try:
        for i, track in enumerate(TRACKS):
            wav = os.path.join(tmp, 'bg%d.wav' % i)
            mp3 = os.path.join(tmp, 'bg%d.mp3' % i)
            _write_wav(wav, render_track(track))
            subprocess.run(['lame', '--quiet', '--noreplaygain', '-m', 'm', '-b', '64', '-q', '2', wav, mp3], check=True)
            with open(mp3, 'rb') as f:
                pack.data('music/bg%d.mp3' % i, f.read(), 'mp3', 'sound', 'looping background track')
        for name, fn, serial in (('killing', effect_kill, 1001), ('bekilled', effect_dead, 1002)):
            wav = os.path.join(tmp, name + '.wav')
            ogg = os.path.join(tmp, name + '.ogg')
            _write_wav(wav, fn())
            subprocess.run(['oggenc', '-Q', '-q', '3', '--serial', str(serial), '-o', ogg, wav], check=True)
            with open(ogg, 'rb') as f:
                pack.data('music/%s.ogg' % name, f.read(), 'ogg', 'sound', 'effect')
    finally:
        shutil.rmtree(tmp)
