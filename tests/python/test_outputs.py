"""What Python gets is what vrdtool prints: the statistics, spectra, comparison, history, series
rows, records, frames and exports of the delivered runs and of histories the tests write, equal
value for value (or byte for byte) to vrdtool's output of the same run."""

import csv
import io
import json
import math
import pickle
import subprocess

import numpy as np
import pandas as pd
import pytest

import vrdview2
from conftest import DEMO, VRDTOOL, tool, tool_json
from runfiles import copy_run, write_history

RUNS = sorted(p.stem for p in DEMO.glob("D*.VRD"))
SHORT_RUNS = [r for r in RUNS if r != "D10LONG"]


def with_nan(x):
    """A JSON array as json.loads gives it, null as NaN (the form Run.spectra returns)."""
    return np.array([np.nan if v is None else v for v in x], dtype=np.float64)


def assert_same_spectra(got, want):
    assert list(got) == list(want)
    for key, w in want.items():
        g = got[key]
        if isinstance(w, dict):
            assert_same_spectra(g, w)
        elif isinstance(w, list):
            assert isinstance(g, np.ndarray) and g.dtype == np.float64, key
            np.testing.assert_array_equal(g, with_nan(w), err_msg=key)
        else:
            assert g == w and type(g) is type(w), key


@pytest.mark.parametrize("name", RUNS)
def test_stats_and_spectra_are_vrdtools(name):
    vrd = DEMO / f"{name}.VRD"
    run = vrdview2.load(vrd)
    assert run.stats() == tool_json("stats", vrd, "--json")
    assert run.stats(t0=1.0, t1=5.0) == tool_json("stats", vrd, "--json", "--from", 1, "--to", 5)
    assert_same_spectra(run.spectra(), tool_json("spectra", vrd, "--json"))


def test_a_range_without_a_spectrum_raises_vrdtools_message():
    vrd = DEMO / "D02SINE.VRD"
    run = vrdview2.load(str(vrd))
    with pytest.raises(vrdview2.RunError) as e:
        run.spectra(t0=0.0, t1=0.3)
    assert str(e.value) == f"31 samples in the range of {vrd}: a spectrum needs at least 64"
    with pytest.warns(vrdview2.RunWarning, match="the spectral figures are empty"):
        assert run.stats(t0=0.0, t1=0.3)["spectral"]["heave"]["tz_s"] is None


def test_records_are_vrdtool_infos():
    for name in ("D02SINE", "D07TANK"):
        vrd = DEMO / f"{name}.VRD"
        run = vrdview2.load(vrd)
        info = tool_json("info", vrd, "--json")
        assert run.params == info["RunParams"]
        assert run.boat == info["BoatRecord"]
        assert run.steps == info["HistoryHeader"]["StepCount"]
        assert (run.name, run.path) == (name, str(vrd))
        assert run.time[0] == info["HistoryHeader"]["FirstTime"]
        assert run.time[-1] == info["HistoryHeader"]["LastTime"]
        assert run.case_text == (DEMO / f"{name}.TXT").read_text()
        assert run.messages == []


def test_compare_is_vrdtools():
    runs = [DEMO / f"{n}.VRD" for n in ("D02SINE", "D03SINEF", "D06RANDM")]
    assert vrdview2.compare(runs) == tool_json("compare", *runs, "--json")
    assert vrdview2.compare(runs, t0=2, t1=8) == tool_json(
        "compare", *runs, "--json", "--from", 2, "--to", 8
    )


def csv_rows(text: bytes):
    return list(csv.reader(io.StringIO(text.decode())))


def assert_history_equals_csv(frame: pd.DataFrame, text: bytes, units: str):
    header, *rows = csv_rows(text)
    assert list(frame.columns) == header
    assert len(frame) == len(rows)
    assert frame["JT"].dtype == np.int64 and frame["T"].dtype == np.float64
    value_type = np.float32 if units == "raw" else np.float64
    for column in header[2:]:
        assert frame[column].dtype == value_type, column
    if not rows:
        return
    fields = list(zip(*rows))
    np.testing.assert_array_equal(frame["JT"], np.array(fields[0], dtype=np.int64))
    np.testing.assert_array_equal(frame["T"], np.array([float(v) for v in fields[1]]))
    for k, column in enumerate(header[2:], start=2):
        want = np.array([float(v) for v in fields[k]]).astype(value_type)
        got = frame[column].to_numpy()
        # Bit for bit: -0 stays -0.
        np.testing.assert_array_equal(got.view(np.uint8), want.view(np.uint8), err_msg=column)


HISTORY_OPTIONS = [
    ({}, []),
    ({"every": 7, "t0": 1.0, "t1": 9.0}, ["--every", 7, "--from", 1, "--to", 9]),
    ({"units": "display", "every": 3}, ["--units", "display", "--every", 3]),
]


@pytest.mark.parametrize("name", ["D02SINE", "D06RANDM"])
@pytest.mark.parametrize("options,flags", HISTORY_OPTIONS)
def test_history_is_vrdtools_csv(name, options, flags):
    vrd = DEMO / f"{name}.VRD"
    frame = vrdview2.load(vrd).history(**options)
    assert_history_equals_csv(frame, tool("history", vrd, "--csv", *flags), options.get("units", "raw"))


def test_a_range_without_steps_is_refused_as_vrdtool_refuses_it():
    """An empty or reversed range names the run's span, in Python as in vrdtool."""
    vrd = DEMO / "D02SINE.VRD"
    run = vrdview2.load(vrd)
    for t0, t1 in ((1e9, None), (20.0, 10.0)):
        flags = ["--from", t0] + ([] if t1 is None else ["--to", t1])
        said = subprocess.run([VRDTOOL, "history", vrd, *map(str, flags)], capture_output=True)
        assert said.returncode == 1
        line = said.stderr.decode().strip().splitlines()[-1]
        assert line.startswith("vrdtool: ") and "the run spans 0.000 s to 30.000 s" in line
        for call in (run.history, run.stats, run.spectra):
            with pytest.raises(ValueError) as e:
                call(t0=t0, t1=t1)
            assert str(e.value) == line[len("vrdtool: "):], call


def test_history_of_written_steps_keeps_every_bit(tmp_path):
    """Values that text can lose: -0, the smallest singles, 0.1 as a single, huge times."""
    vrd = copy_run(DEMO, "D02SINE", tmp_path)
    special = [-0.0, 0.1, 1e-45, -3.4028235e38, 1.17549435e-38, 7.0, 1 / 3]
    steps = [(j, 0.1 * j, [special[(j + k) % len(special)] for k in range(14)]) for j in range(40)]
    write_history(tmp_path / "D02SINE.PTS", steps, last_value=13)
    run = vrdview2.load(vrd)
    for units in ("raw", "display"):
        assert_history_equals_csv(
            run.history(units=units, t1=2.0), tool("history", vrd, "--units", units, "--to", 2), units
        )


def test_history_refuses_what_vrdtool_refuses(tmp_path):
    run = vrdview2.load(DEMO / "D02SINE.VRD")
    for bad in ({"every": 0}, {"units": "metric"}, {"t0": math.nan}):
        with pytest.raises(ValueError):
            run.history(**bad)
    vrd = copy_run(DEMO, "D02SINE", tmp_path)
    write_history(tmp_path / "D02SINE.PTS", [(j, 0.1 * j, [1.0] * 4) for j in range(3)], 3)
    with pytest.raises(vrdview2.RunError, match="this history has 4"):
        vrdview2.load(vrd).history(units="display")


def series_csv_values(text: bytes):
    header, *rows = csv_rows(text)
    return header, rows


def assert_frame_is_csv(frame: pd.DataFrame, text: bytes):
    header, rows = series_csv_values(text)
    assert list(frame.columns) == header
    assert len(frame) == len(rows)
    for i, row in enumerate(rows):
        for column, field in zip(header, row):
            got = frame[column].iloc[i]
            if field == "":
                assert pd.isna(got), (column, got)
            elif column == "ok":
                assert got == (field == "true") and isinstance(got, (bool, np.bool_))
            elif frame[column].dtype == object:
                assert got == field, column
            else:
                assert got == float(field), column


def test_series_is_vrdtools_csv(tmp_path):
    folder = tmp_path / "runs"
    for name in ("D02SINE", "D03SINEF", "D07TANK"):
        copy_run(DEMO, name, folder)
    (folder / "D03SINEF.PTS").unlink()  # a run that cannot be opened
    with pytest.warns(vrdview2.RunWarning, match="Missing PTH file"):
        frame = vrdview2.series(folder, cache=False)
    assert_frame_is_csv(frame, tool("series", folder, "--csv", "--no-cache"))
    assert list(frame["ok"]) == [True, False, True]
    assert frame["error"][1].startswith("Missing PTH file")
    assert frame["error"][0] is None and frame["case"][1] is None
    # The cache the viewer and vrdtool fill: a second call takes every opened run from it, and
    # gives the same table.
    with pytest.warns(vrdview2.RunWarning):
        first = vrdview2.series(folder)
        again = vrdview2.series(folder)
    assert len(list((tmp_path / "cache" / "vrdview2" / "series").iterdir())) == 2  # opened runs
    assert_frame_is_csv(first, tool("series", folder, "--csv"))
    pd.testing.assert_frame_equal(again, first)


def test_series_rows_are_plain_values_that_give_the_same_frame(tmp_path):
    rows = vrdview2._core.series_rows(DEMO, False)
    again = pickle.loads(pickle.dumps(rows))
    assert again == rows
    pd.testing.assert_frame_equal(vrdview2._series_frame(again), vrdview2.series(DEMO, cache=False))
    # Rows of runs that could not be opened only: the same columns, the same types.
    empty = vrdview2._series_frame([r for r in rows if not r[2]])
    pd.testing.assert_series_equal(empty.dtypes, vrdview2.series(DEMO, cache=False).dtypes)


def test_frame_is_vrdtools(tmp_path):
    vrd = DEMO / "D06RANDM.VRD"
    run = vrdview2.load(vrd)
    frame = run.frame(100)
    png = tmp_path / "frame.png"
    tool("frame", vrd, "--step", 100, "--png", png)
    assert frame.png() == png.read_bytes() == frame._repr_png_()
    want = tool_json("frame", vrd, "--step", 100, "--json")
    assert frame.time == want["T"] and frame.text == want["Text"] and frame.step == 100
    np.testing.assert_array_equal(frame.display_list, np.array(want["DisplayList"], np.float32))
    assert frame.png(scale=2)[:8] == b"\x89PNG\r\n\x1a\n"
    with pytest.raises(IndexError):
        run.frame(run.steps)
    with pytest.raises(ValueError):
        frame.png(scale=9)


def test_export_writes_vrdtools_pictures(tmp_path):
    vrd = DEMO / "D02SINE.VRD"
    seen = []
    frames = vrdview2.load(vrd).export(
        tmp_path / "py", t0=1, t1=3, fps=10, scale=2, caption=True,
        progress=lambda done, total: seen.append((done, total)),
    )
    tool("export", vrd, tmp_path / "tool", "--from", 1, "--to", 3, "--fps", 10, "--scale", 2,
         "--caption", "--quiet")
    files = sorted(p.name for p in (tmp_path / "tool").iterdir())
    assert sorted(p.name for p in (tmp_path / "py").iterdir()) == files
    assert frames == len(files) - 1  # the pictures and frames.csv
    for f in files:
        assert (tmp_path / "py" / f).read_bytes() == (tmp_path / "tool" / f).read_bytes(), f
    assert seen[-1] == (frames, frames)
    assert all(a[0] <= b[0] for a, b in zip(seen, seen[1:]))


def test_run_shows_itself_in_a_notebook():
    run = vrdview2.load(DEMO / "D02SINE.VRD")
    page = run._repr_html_()
    for text in ("D02SINE", "SPORT32.BOT", "Sinusoidal Sea", "3,001", "data:image/png;base64,"):
        assert text in page
    assert "D02SINE: 3,001 steps" in repr(run)


def test_the_command_line_prints_what_vrdtool_prints(tmp_path):
    import subprocess
    import sys

    def module(*args):
        r = subprocess.run([sys.executable, "-m", "vrdview2", *map(str, args)], capture_output=True)
        return r.returncode, r.stdout, r.stderr

    vrd = DEMO / "D02SINE.VRD"
    for args in (["stats", vrd], ["stats", vrd, "--json", "--from", 2], ["stats", vrd, DEMO / "D07TANK.VRD"],
                 ["series", DEMO, "--csv", "--no-cache"], ["series", DEMO, "--json", "--no-cache"],
                 ["series", DEMO, "--no-cache"]):
        status, out, err = module(*args)
        assert status == 0, err
        assert out == tool(*args), args
    status, out, err = module("--version")
    assert out.decode().strip() == f"vrdview2 {vrdview2.__version__}" and status == 0
    status, out, err = module("stats", tmp_path / "NONE.VRD")
    assert status == 1 and out == b""
    assert err.decode().splitlines()[-1] == f"vrdview2: File not found: {tmp_path / 'NONE.VRD'}"
