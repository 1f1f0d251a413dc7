"""The arrays of a run view its memory and keep it alive; long calls let other Python threads run;
Ctrl+C stops a long series or export cleanly."""

import gc
import os
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import vrdview2
from conftest import DEMO
from runfiles import copy_run


def test_arrays_view_the_run_and_outlive_it():
    run = vrdview2.load(DEMO / "D02SINE.VRD")
    time, track = run.time, run.track_x
    assert (time.dtype, track.dtype) == (np.float64, np.float32)
    assert time.shape == track.shape == (run.steps,)
    # No copy: every access is a view of the same table, which numpy does not own.
    assert np.shares_memory(time, run.time) and not time.flags.owndata
    assert not time.flags.writeable and not track.flags.writeable
    with pytest.raises(ValueError):
        time[0] = 1.0
    np.testing.assert_array_equal(time, run.history()["T"].to_numpy())
    kept_time, kept_track = time.copy(), track.copy()
    del run
    gc.collect()
    np.testing.assert_array_equal(time, kept_time)
    np.testing.assert_array_equal(track, kept_track)
    view = time[10:20]
    del time, track
    gc.collect()
    np.testing.assert_array_equal(view, kept_time[10:20])


def test_a_long_call_lets_other_threads_run():
    """With a switch interval of 1000 s, Python threads change hands only where one releases the
    lock itself: the main thread runs again while the worker is still inside stats() only if
    stats() released it."""
    run = vrdview2.load(DEMO / "D10LONG.VRD")
    phase = []

    def work():
        phase.append("calling")
        run.stats()
        phase.append("done")

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker = threading.Thread(target=work)
        worker.start()  # returns once the worker lets go of the lock
        seen = list(phase)
    finally:
        sys.setswitchinterval(interval)
    worker.join()
    assert seen == ["calling"]


def test_two_threads_give_what_one_gives():
    names = ["D06RANDM", "D10LONG"]
    alone = [vrdview2.load(DEMO / f"{n}.VRD").stats() for n in names]
    results = [None, None]

    def work(i):
        results[i] = vrdview2.load(DEMO / f"{names[i]}.VRD").stats()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == alone


def test_an_exception_of_the_progress_stops_the_export(tmp_path):
    run = vrdview2.load(DEMO / "D02SINE.VRD")

    def progress(done, total):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        run.export(tmp_path / "frames", progress=progress)
    assert list(tmp_path.iterdir()) == []


# A child that is sent Ctrl+C (SIGINT) in the middle of a long call: it must end the call with
# KeyboardInterrupt, leave nothing half-written, and go on.
INTERRUPTED = textwrap.dedent(
    """
    import os, signal, sys, threading, time
    import vrdview2
    what, folder, out = sys.argv[1:4]
    cache = os.path.join(os.environ["XDG_CACHE_HOME"], "vrdview2", "series")
    def interrupt_when(ready):
        while not ready():
            time.sleep(0.01)
        os.kill(os.getpid(), signal.SIGINT)
    try:
        if what == "series":
            # Once the first row is in the cache, the others are still being computed.
            ready = lambda: os.path.isdir(cache) and len(os.listdir(cache)) > 0
            threading.Thread(target=interrupt_when, args=(ready,), daemon=True).start()
            vrdview2.series(folder)
        else:
            started = []
            ready = lambda: bool(started)
            threading.Thread(target=interrupt_when, args=(ready,), daemon=True).start()
            vrdview2.load(os.path.join(folder, "L00.VRD")).export(
                out, progress=lambda done, total: started.append(done))
        print("not interrupted")
    except KeyboardInterrupt:
        left = len(os.listdir(cache)) if what == "series" else os.path.exists(out)
        print("interrupted", left)
    """
)


@pytest.mark.parametrize("what", ["series", "export"])
def test_ctrl_c_stops_a_long_call(tmp_path, what):
    folder = tmp_path / "runs"
    copy_run(DEMO, "D10LONG", folder)
    runs = 6
    for i in range(runs):
        for ext in (".VRD", ".PTS", ".TXT"):
            os.link(folder / f"D10LONG{ext}", folder / f"L{i:02d}{ext}")
    for ext in (".VRD", ".PTS", ".TXT"):
        (folder / f"D10LONG{ext}").unlink()
    r = subprocess.run(
        [sys.executable, "-c", INTERRUPTED, what, str(folder), str(tmp_path / "frames")],
        capture_output=True, text=True, timeout=600,
    )
    assert r.returncode == 0, r.stderr
    word, left = r.stdout.split()
    assert word == "interrupted"
    if what == "series":
        assert 0 < int(left) < runs  # stopped before every run was done
    else:
        assert left == "False"  # the export's folder is not left behind
