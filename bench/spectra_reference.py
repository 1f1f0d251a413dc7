#!/usr/bin/python3
"""The spectra of a run computed with numpy and scipy, independently of the C++ code.

The reference that the spectra engine is measured against, for its numbers and its speed: reads
a run's time history (.PTS) and sea (.VRD) with numpy, computes the wave at the moving boat with
the sea's own formulas (random and sinusoidal seas; a flat sea is 0), and calls
scipy.signal.welch and scipy.signal.csd with the parameters of the engine (periodic Hann window,
segments of L samples overlapping by L/2, each segment's mean removed, one-sided density).
Prints the JSON that `vrdtool spectra --json` prints. Vectorised: no Python loop runs over
samples or segments. Run with Debian's /usr/bin/python3 (python3-numpy, python3-scipy).

Usage: spectra_reference.py RUN.VRD [--from T0] [--to T1]
"""

import argparse
import json
import math
import os
import sys

import numpy as np
from scipy import signal

GRAVITY = 32.18  # ft/s^2
INV_GRAVITY = 0.031075201988812928  # 1 / g = 50 / 1609, s^2/ft
TWO_PI_GRAVITY = 202.1929031850524  # 2 pi g with pi = 3.14159265359, ft/s^2
SPECTRUM_CONST = 12775.62  # (5/16) (2 pi g)^2 to two decimals, ft^2/s^4
MAX_COMPONENTS = 40
HEADER_BYTES = 64
RECORD_BYTES = 64
RUN_BYTES = 328
UNEVEN_TOLERANCE = 0.01  # relative spread of intervals beyond which a series is resampled
MIN_SAMPLES = 64
MAX_SEGMENT = 65536
RESPONSE_FLOOR = 1e-3  # share of the wave's largest density below which nothing answers it


def fail(text):
    print(f"spectra_reference: {text}", file=sys.stderr)
    sys.exit(1)


def case_insensitive(path):
    """The path itself, or a name in the same folder that differs only in letter case."""
    if os.path.exists(path):
        return path
    folder, name = os.path.split(path)
    for entry in os.listdir(folder or "."):
        if entry.lower() == name.lower():
            return os.path.join(folder, entry)
    fail(f"File not found: {path}")


def read_sea(vrd_path):
    """The sea fields of a run file. From byte 88 on, the old and the current layout agree."""
    raw = np.fromfile(vrd_path, dtype=np.uint8)
    if raw.size < RUN_BYTES:
        fail(f"Read beyond end of file: {vrd_path}")
    f32 = lambda at: float(raw[at : at + 4].view("<f4")[0])
    i16 = lambda at: int(raw[at : at + 2].view("<i2")[0])
    return {
        "H": f32(92),  # WHHS, ft
        "s": f32(96),  # WSteep
        "head": int(raw[104]) != 0,
        "waves": i16(106),  # 0 random, 1 flat, 2 sinusoid, 3 Gerstner, 4 Stokes
        "N": i16(118),  # RWvN
        "delay": f32(170),  # RWvTdelay, s
    }


def wave_at_boat(sea, t, xb):
    """eta(t, xb) at the boat's course position, tilt off: X' = DirSign xb and
    random sea:  eta = sum over D of A sin(w_D (t + Td) + k_D X'),  A = H / sqrt(8 N),
                 w_D = (B / ln(2N / (2D - 1)))^(1/4),  B = 4 c s^2 / H^2,  k_D = w_D^2 / g
    sinusoid:    eta = (H/2) sin(w t + k X'),  w = sqrt(2 pi g s / H),  k = w^2 / g"""
    H, s, waves, N = sea["H"], sea["s"], sea["waves"], sea["N"]
    shaped = H != 0 and math.isfinite(H) and s != 0 and math.isfinite(s)
    if waves == 1 or not shaped or (waves == 0 and N < 1):
        return np.zeros_like(t)
    if waves not in (0, 2):
        fail(f"sea state {waves}: the reference computes the random and sinusoidal seas only")
    Xp = (1.0 if sea["head"] else -1.0) * xb
    if waves == 2:
        omega = math.sqrt(TWO_PI_GRAVITY / (H / s))
        k = omega * omega * INV_GRAVITY
        return (0.5 * H) * np.sin(omega * t + k * Xp)
    N = min(N, MAX_COMPONENTS)
    A = H / math.sqrt(8.0 * N)
    B = 4.0 * SPECTRUM_CONST * s * s / (H * H)
    D = np.arange(1, N + 1, dtype=np.float64)
    x = B / np.log(2.0 * N / (2.0 * D - 1.0))
    omega = np.where(x <= 1e-300, 0.0, np.exp(0.25 * np.log(np.maximum(x, 1e-300))))
    k = omega * omega * INV_GRAVITY
    tau = t + sea["delay"]
    eta = np.zeros_like(t)
    arg = np.empty_like(t)
    for w_d, k_d in zip(omega, k):  # one vectorised pass over the samples per component
        np.multiply(tau, w_d, out=arg)
        arg += k_d * Xp
        np.sin(arg, out=arg)
        arg *= A
        eta += arg
    return eta


def read_history(pts_path, t0, t1):
    """T and Values 0, 2, 3, 6 of the steps whose time lies in [t0, t1]."""
    header = np.fromfile(pts_path, dtype=np.uint8, count=HEADER_BYTES)
    if header.size < HEADER_BYTES:
        fail(f"Read beyond end of file: {pts_path}")
    last_value = int(header[2:4].view("<i2")[0])
    last_step = int(header[52:56].view("<i4")[0])
    blocks = (last_value + 4) // 16 + 1
    step_bytes = blocks * RECORD_BYTES
    held = (os.path.getsize(pts_path) - HEADER_BYTES) // step_bytes
    steps = min(last_step + 1, held)
    if steps < 1:
        fail(f"no complete step in {pts_path}")
    record = np.dtype(
        {
            "names": ["T", "V"],
            "formats": ["<f8", ("<f4", 12)],
            "offsets": [4, 12],
            "itemsize": step_bytes,
        }
    )
    steps_map = np.memmap(pts_path, dtype=record, mode="r", offset=HEADER_BYTES, shape=(steps,))
    T = np.array(steps_map["T"])
    inside = np.flatnonzero((T >= t0) & (T <= t1))
    if inside.size == 0:
        return T[:0], np.zeros((4, 0))
    first, last = inside[0], inside[-1] + 1
    values = np.zeros((4, last - first))
    V = steps_map["V"][first:last]
    for row, k in enumerate((0, 2, 3, 6)):
        if k <= last_value:
            values[row] = V[:, k]
    return T[first:last], values


def resample(t, series):
    """The series at the median interval: as they are when every interval lies within 1 % of
    it, else linearly interpolated at t0 + k dt up to the last time; and those times."""
    d = np.diff(t)
    dt = float(np.median(d))
    if not dt > 0 or not math.isfinite(dt):
        fail(f"{t.size} samples: no interval to resample at")
    if np.all(np.abs(d - dt) <= UNEVEN_TOLERANCE * dt):
        return dt, t, series
    count = int(math.floor((t[-1] - t[0]) / dt * (1.0 + 1e-12))) + 1
    tu = np.minimum(t[0] + np.arange(count) * dt, t[-1])
    return dt, tu, np.stack([np.interp(tu, t, x) for x in series])


def segment_length(n):
    if n < MIN_SAMPLES:
        return 0
    return min(1 << ((n // 4).bit_length() - 1), MAX_SEGMENT)


def moments(P, f, df):
    """m_j = sum f^j P df; 4 sqrt(m0); Tz = sqrt(m0/m2); Tp = 1/f at the largest P(k), k >= 1."""
    Pdf = P * df
    m0, m1, m2, m4 = (float(np.sum(f**j * Pdf)) for j in (0, 1, 2, 4))
    peak = 1 + int(np.argmax(P[1:]))
    return {
        "m0": m0,
        "m1": m1,
        "m2": m2,
        "m4": m4,
        "significant_double_amplitude": 4.0 * math.sqrt(m0),
        "tz_s": math.sqrt(m0 / m2) if m2 > 0 else None,
        "tp_s": 1.0 / float(f[peak]) if P[peak] > 0 else None,
    }


def nulls(values, keep):
    return [float(v) if k else None for v, k in zip(values, keep)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("run", help="the run file, RUN.VRD")
    parser.add_argument("--from", dest="t0", type=float, default=-math.inf)
    parser.add_argument("--to", dest="t1", type=float, default=math.inf)
    args = parser.parse_args()

    vrd = case_insensitive(args.run)
    pts = case_insensitive(os.path.splitext(vrd)[0] + ".PTS")
    sea = read_sea(vrd)
    t, values = read_history(pts, args.t0, args.t1)
    if t.size < MIN_SAMPLES:
        fail(f"{t.size} samples in the range: a spectrum needs at least {MIN_SAMPLES}")
    # heave ft, pitch deg, acceleration g, boat position ft
    series = np.stack(
        [values[0], values[2] * (180.0 / math.pi), values[1] / GRAVITY, values[3]]
    )
    dt, tu, series = resample(t, series)
    wave = wave_at_boat(sea, tu, series[3])
    motions = series[:3]
    n = wave.size
    L = segment_length(n)
    if L == 0:
        fail(f"{n} samples in the range: a spectrum needs at least {MIN_SAMPLES}")
    fs = 1.0 / dt
    K = (n - L) // (L // 2) + 1
    options = dict(
        fs=fs,
        window="hann",
        nperseg=L,
        noverlap=L // 2,
        detrend="constant",
        return_onesided=True,
        scaling="density",
        axis=-1,
    )
    f, P = signal.welch(np.vstack([motions, wave]), **options)
    _, Pxy = signal.csd(wave, motions, **options)
    Pxx = P[3]
    names = ["heave", "pitch", "accel", "wave"]
    result = {
        "fs_hz": fs,
        "segment": L,
        "segments": K,
        "df_hz": fs / L,
        "frequency_hz": f.tolist(),
        "psd": {name: P[i].tolist() for i, name in enumerate(names)},
        "moments": {name: moments(P[i], f, fs / L) for i, name in enumerate(names)},
        "response": None,
    }
    top = float(np.max(Pxx))
    if top > 0:
        answered = (Pxx >= RESPONSE_FLOOR * top) & (Pxx > 0)
        safe_xx = np.where(answered, Pxx, 1.0)
        response = {}
        for i, name in enumerate(names[:3]):
            cross = np.abs(Pxy[i])
            magnitude = cross / safe_xx
            phase = np.degrees(np.angle(Pxy[i]))
            phase = np.where(phase <= -180.0, phase + 360.0, phase)
            coherent = answered & (P[i] > 0)
            coherence = magnitude * cross / np.where(coherent, P[i], 1.0)
            response[name] = {
                "magnitude": nulls(magnitude, answered),
                "phase_deg": nulls(phase, answered),
                "coherence": nulls(coherence, coherent),
            }
        result["response"] = response
    # One string, one write: json.dump would hand the stream every token on its own.
    sys.stdout.write(json.dumps(result) + "\n")


if __name__ == "__main__":
    main()
