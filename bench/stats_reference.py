#!/usr/bin/python3
"""The statistics of a run as a user computes them today with numpy and scipy, without vrdview2.

The yardstick of `vrdview2.load(p).stats()` in bench/python_bench.py: reads the run's time
history (.PTS) with numpy, then computes the time-domain statistics as `vrdtool stats` defines
them (mean, population standard deviation and extremes of speed, heave, pitch and vertical
acceleration; the heave and pitch cycles between up-crossings of the mean with their significant
double amplitude; the impacts, runs of steps at or above 0 g closed by steps below, with A1/3,
A1/10 and A1/100; the crew's exposure: the acceleration weighted by Wk and Wf in the frequency
domain, its RMS, crest factor, VDV, MSDV and the minutes to the daily action and limit values),
and the spectra of heave, pitch and acceleration with scipy.signal.welch (periodic Hann window,
segments of L samples overlapping by L/2, L the largest power of two up to a quarter of the
samples and 65,536) with their moments. Vectorised: no Python loop runs over steps. Run with
Debian's /usr/bin/python3 (python3-numpy, python3-scipy).

Usage: stats_reference.py RUN.VRD   (prints the figures as JSON)
"""

import json
import math
import os
import sys

import numpy as np
from scipy import signal

GRAVITY = 32.18  # ft/s^2
METRES_PER_FOOT = 0.3048
KNOTS_PER_FTPS = 3600.0 / 6072.0
DEG_PER_RAD = 180.0 / math.pi
HEADER_BYTES = 64
RECORD_BYTES = 64
VDV_ACTION = 9.1  # m/s^1.75
VDV_LIMIT = 21.0  # m/s^1.75
MAX_SEGMENT = 65536

# The weightings of whole-body vibration as analog transfer functions (band limits f1, f2; the
# acceleration-velocity transition f3, f4, Q4; the upward step f5, Q5, f6, Q6), Hz.
WEIGHTINGS = {
    "Wk": (0.4, 100.0, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91),
    "Wf": (0.08, 0.63, math.inf, 0.25, 0.86, 0.0625, 0.80, 0.1, 0.80),
}


def read_history(pts):
    """T and the stored values of every step, read with numpy from the file's records."""
    header = np.fromfile(pts, dtype=np.uint8, count=HEADER_BYTES)
    last_value = int(header[2:4].view("<i2")[0])
    last_step = int(header[52:56].view("<i4")[0])
    step_bytes = ((last_value + 4) // 16 + 1) * RECORD_BYTES
    held = (os.path.getsize(pts) - HEADER_BYTES) // step_bytes
    record = np.dtype(
        {"names": ["T", "V"], "formats": ["<f8", ("<f4", 12)], "offsets": [4, 12],
         "itemsize": step_bytes}
    )
    steps = np.memmap(pts, dtype=record, mode="r", offset=HEADER_BYTES,
                      shape=(min(last_step + 1, held),))
    return np.array(steps["T"]), steps["V"]


def series_stats(t, x):
    i_min, i_max = int(np.argmin(x)), int(np.argmax(x))
    return {"mean": float(x.mean()), "std": float(x.std()), "min": float(x[i_min]),
            "t_min": float(t[i_min]), "max": float(x[i_max]), "t_max": float(t[i_max])}


def mean_of_highest(v, count):
    if count == 0:
        return None
    return float(np.partition(v, v.size - count)[v.size - count:].mean())


def cycles(t, x, mean):
    up = np.flatnonzero((x[:-1] < mean) & (mean <= x[1:])) + 1
    if up.size < 2:
        return {"n": 0, "mean_double_amplitude": None, "significant_double_amplitude": None,
                "mean_period_s": None}
    # Each cycle from one up-crossing to the next, both ends included.
    span = x[up[0]:up[-1] + 1]
    starts = up[:-1] - up[0]
    hi = np.maximum(np.maximum.reduceat(span, starts), x[up[1:]])
    lo = np.minimum(np.minimum.reduceat(span, starts), x[up[1:]])
    da = hi - lo
    return {"n": int(da.size), "mean_double_amplitude": float(da.mean()),
            "significant_double_amplitude": mean_of_highest(da, da.size // 3),
            "mean_period_s": float((t[up[-1]] - t[up[0]]) / da.size)}


def impacts(t, g):
    at_or_above = g >= 0
    edges = np.diff(at_or_above.astype(np.int8))
    starts = np.flatnonzero(edges == 1) + 1  # a run after a step below 0 g
    ends = np.flatnonzero(edges == -1) + 1  # the step below 0 g that closes a run
    ends = ends[ends > starts[0]] if starts.size else ends[:0]
    starts = starts[: ends.size]
    peaks = (np.maximum.reduceat(g, np.ravel(np.column_stack([starts, ends])))[::2]
             if starts.size else g[:0])
    n = int(peaks.size)
    duration = float(t[-1] - t[0])
    return {"n": n, "per_minute": n / (duration / 60.0) if duration > 0 else None,
            "max_g": float(peaks.max()) if n else None,
            "a1_3_g": mean_of_highest(peaks, n // 3), "a1_10_g": mean_of_highest(peaks, n // 10),
            "a1_100_g": mean_of_highest(peaks, n // 100)}


def weighting_gain(name, f):
    """W(j 2 pi f) = Hh Hl Ht Hs of the weighting at frequencies f (Hz)."""
    f1, f2, f3, f4, q4, f5, q5, f6, q6 = WEIGHTINGS[name]
    s = 2j * np.pi * f
    w1, w2, w4, w5, w6 = (2 * np.pi * v for v in (f1, f2, f4, f5, f6))
    q1 = 1 / math.sqrt(2)
    hh = s * s / (s * s + w1 * s / q1 + w1 * w1)
    hl = w2 * w2 / (s * s + w2 * s / q1 + w2 * w2)
    ht = (1 + (s / (2 * np.pi * f3) if math.isfinite(f3) else 0)) / (1 + s / (w4 * q4) + (s / w4) ** 2)
    hs = (1 + s / (w5 * q5) + (s / w5) ** 2) / (1 + s / (w6 * q6) + (s / w6) ** 2) * (w5 / w6) ** 2
    return hh * hl * ht * hs


def exposure(t, g):
    a = g * (GRAVITY * METRES_PER_FOOT)  # m/s^2
    dt = float(np.median(np.diff(t)))
    n = a.size
    padded = 1 << (2 * n - 1).bit_length()  # linear, not circular, filtering
    spectrum = np.fft.rfft(a, padded)
    f = np.fft.rfftfreq(padded, dt)
    wk = np.fft.irfft(spectrum * weighting_gain("Wk", f), padded)[:n]
    wf = np.fft.irfft(spectrum * weighting_gain("Wf", f), padded)[:n]
    rms = float(np.sqrt(np.mean(wk * wk)))
    vdv = float(np.sum(wk**4) * dt) ** 0.25
    duration = float(t[-1] - t[0])
    return {"rms_wk": rms, "crest_factor": float(np.abs(wk).max()) / rms,
            "vdv": vdv, "msdv": float(np.sum(wf * wf) * dt) ** 0.5,
            "minutes_to_action": duration * (VDV_ACTION / vdv) ** 4 / 60.0,
            "minutes_to_limit": duration * (VDV_LIMIT / vdv) ** 4 / 60.0}


def spectral(t, series):
    dt = float(np.median(np.diff(t)))
    n = series.shape[1]
    segment = min(1 << ((n // 4).bit_length() - 1), MAX_SEGMENT)
    f, p = signal.welch(series, fs=1 / dt, window="hann", nperseg=segment,
                        noverlap=segment // 2, detrend="constant", scaling="density")
    df = f[1] - f[0]
    out = {}
    for name, psd in zip(("heave", "pitch", "accel"), p):
        m0, m2 = float(np.sum(psd) * df), float(np.sum(f * f * psd) * df)
        peak = 1 + int(np.argmax(psd[1:]))
        out[name] = {"significant_double_amplitude": 4 * math.sqrt(m0),
                     "tz_s": math.sqrt(m0 / m2) if m2 > 0 else None,
                     "tp_s": 1 / float(f[peak]) if psd[peak] > 0 else None}
    return out


def stats_of_run(vrd):
    """The figures of the whole run `vrd` (.VRD), read from its .PTS."""
    t, v = read_history(os.path.splitext(vrd)[0] + ".PTS")
    # The stored singles as doubles, as vrdtool computes with them.
    speed = v[:, 7].astype(np.float64) * KNOTS_PER_FTPS
    heave = v[:, 0].astype(np.float64)
    pitch = v[:, 3].astype(np.float64) * DEG_PER_RAD
    accel = v[:, 2].astype(np.float64) / GRAVITY
    out = {"speed_kt": series_stats(t, speed), "heave_ft": series_stats(t, heave),
           "pitch_deg": series_stats(t, pitch), "accel_g": series_stats(t, accel)}
    out["heave_cycles"] = cycles(t, heave, out["heave_ft"]["mean"])
    out["pitch_cycles"] = cycles(t, pitch, out["pitch_deg"]["mean"])
    out["impacts"] = impacts(t, accel)
    out["exposure"] = exposure(t, accel)
    out["spectral"] = spectral(t, np.vstack([heave, pitch, accel]))
    return out


if __name__ == "__main__":
    json.dump(stats_of_run(sys.argv[1]), sys.stdout)
    sys.stdout.write("\n")
