"""Hostile run files through the package, in a child process so that a crash or a hang shows:
files cut short, missing or of the wrong kind, headers that cannot hold a history, numbers that
are not numbers, names reaching outside the run's folder. Each run either raises RunError with
one line naming the run file as given and the file at fault, or loads (with the viewer's
message where it gives one); whatever loads answers every call with a value or RunError."""

import json
import os
import resource
import shutil
import subprocess
import sys
import textwrap

import pytest

from conftest import DEMO
from runfiles import LAST_STEP_AT, LAST_VALUE_AT, STEP_T_AT, STEP_VALUES_AT, copy_run, cut, patch, step_offset

RUN = "D02SINE"  # 3,001 steps of 0.02 s, its boat SPORT32.BOT with the slope table SPORT32.SLP
STEPS = 3001

# Field offsets of the packed records.
RUN_BOAT_FILE_AT = 2  # RunParams.BoatFile: a length byte, then the name
RUN_WAVE_HEIGHT_AT = 92  # RunParams.WHHS, f32
RUN_WAVES_AT = 106  # RunParams.Waves, int16
BOAT_FORE_LENGTH_AT = 54  # BoatRecord.ForeLength, f32


def boat_named(d, name: bytes):
    """The run names its boat file `name` (a short string: its length, then its bytes)."""
    patch(d / f"{RUN}.VRD", RUN_BOAT_FILE_AT, f"B{len(name)}s", len(name), name)


def boat_in_the_parent_folder(d):
    """Only the bare name is looked up, in the run's folder, where there is nothing of it."""
    shutil.copy(d / BOT, d.parent / "ELSEWHERE.BOT")
    boat_named(d, b"../ELSEWHERE.BOT")


def fifo(path):
    path.unlink()
    os.mkfifo(path)


def folder_in_place_of(path):
    path.unlink()
    path.mkdir()


VRD, BOT, PTS, TXT = f"{RUN}.VRD", "SPORT32.BOT", f"{RUN}.PTS", f"{RUN}.TXT"

# (name, spoil(folder), "error" or "loads", fragments of the error or of a message, file at fault)
CASES = [
    ("RunFileEmpty", lambda d: cut(d / VRD, 0), "error", "Read beyond end of file", None),
    ("RunFileOneByte", lambda d: cut(d / VRD, 1), "error", "Read beyond end of file", None),
    ("RunFile327Bytes", lambda d: cut(d / VRD, 327), "error", "Read beyond end of file", None),
    ("RunFileAFolder", lambda d: folder_in_place_of(d / VRD), "error", "", None),
    ("BoatMissing", lambda d: (d / BOT).unlink(), "error", "Boat File Not Found!", BOT),
    ("BoatEmpty", lambda d: cut(d / BOT, 0), "error", "Read beyond end of file", BOT),
    ("Boat401Bytes", lambda d: cut(d / BOT, 401), "error", "Read beyond end of file", BOT),
    ("BoatAFolder", lambda d: folder_in_place_of(d / BOT), "error", "", BOT),
    ("BoatInTheParentFolder", boat_in_the_parent_folder, "error", "Boat File Not Found!",
     "ELSEWHERE.BOT"),
    ("BoatForeLengthNaN", lambda d: patch(d / BOT, BOAT_FORE_LENGTH_AT, "f", float("nan")),
     "error", "Invalid floating point operation", None),
    ("HistoryMissing", lambda d: (d / PTS).unlink(), "error", "Missing PTH file", PTS),
    ("HistoryAFifo", lambda d: fifo(d / PTS), "error", "", PTS),
    ("HistoryEmpty", lambda d: cut(d / PTS, 0), "error", "shorter than its 64-byte header", PTS),
    ("HistoryCutInItsHeader", lambda d: cut(d / PTS, 63), "error",
     "shorter than its 64-byte header", PTS),
    ("HistoryHeaderOnly", lambda d: cut(d / PTS, 64), "error",
     "promises 3001 steps, the file holds 0", PTS),
    ("HistoryOldFormat", lambda d: patch(d / PTS, 0, "h", 1), "error",
     "OLD PTH FILE FORMAT, MUST CONVERT", PTS),
    ("LastValue32767", lambda d: patch(d / PTS, LAST_VALUE_AT, "h", 32767), "error",
     "LastValue 32767 is outside 0..109", PTS),
    ("LastStepNegative", lambda d: patch(d / PTS, LAST_STEP_AT, "i", -5), "error",
     "has no steps (LastStep -5)", PTS),
    ("StepTimeNaN", lambda d: patch(d / PTS, step_offset(d / PTS, 20) + STEP_T_AT, "d",
                                    float("nan")),
     "error", "Invalid numeric input (step 20: T is nan)", PTS),
    ("WaveHeightNaN", lambda d: patch(d / VRD, RUN_WAVE_HEIGHT_AT, "f", float("nan")), "error",
     "WHHS nan", None),
    ("SeaStateNegative", lambda d: patch(d / VRD, RUN_WAVES_AT, "h", -1), "error", "Waves -1",
     None),
    # What the viewer opens with a message, or without one.
    ("LastStepHuge", lambda d: patch(d / PTS, LAST_STEP_AT, "i", 2**31 - 1), "loads",
     "holds 3,001 of the 2,147,483,648 steps its header promises; showing those", None),
    ("HistoryCutInAStep", lambda d: cut(d / PTS, 64 + 1500 * 64 + 30), "loads",
     "holds 1,500 of the 3,001 steps its header promises; showing those", None),
    ("CaseTextMissing", lambda d: (d / TXT).unlink(), "loads", "Cannot open file", None),
    ("CaseTextNotUtf8", lambda d: (d / TXT).write_bytes(b"D02SINE: \xe9t\xe9 \xe0 caf\xe9\n"),
     "loads", "", None),
    ("HeaveNaNInAStep", lambda d: patch(d / PTS, step_offset(d / PTS, 19) + STEP_VALUES_AT, "f",
                                        float("nan")), "loads", "", None),
    ("TimesRunBackwards", lambda d: patch(d / PTS, step_offset(d / PTS, 700) + STEP_T_AT, "d",
                                          1.0), "loads", "", None),
    ("LastTimeAbsurd", lambda d: patch(d / PTS, step_offset(d / PTS, STEPS - 1) + STEP_T_AT, "d",
                                       1e300), "loads", "", None),
]

# The child: loads each run and calls everything on what loads, printing one JSON line per run
# as soon as it is done, so that a crash names the run it happened on.
CHILD = textwrap.dedent(
    """
    import json, sys, warnings
    import vrdview2
    warnings.simplefilter("ignore")
    def outcome(call):
        try:
            call()
            return "ok"
        except vrdview2.RunError as e:
            return "RunError: " + str(e)
        except (ValueError, IndexError) as e:
            return type(e).__name__ + ": " + str(e)
        except Exception as e:
            return "unexpected " + type(e).__name__ + ": " + str(e)
    for name, vrd in json.loads(sys.argv[1]):
        out = {"name": name}
        try:
            run = vrdview2.load(vrd)
        except vrdview2.RunError as e:
            out["error"] = str(e)
        except Exception as e:
            out["unexpected"] = type(e).__name__ + ": " + str(e)
        else:
            out["messages"] = run.messages
            out["case_text"] = run.case_text
            last = run.steps - 1
            out["calls"] = {
                "stats": outcome(run.stats),
                "spectra": outcome(run.spectra),
                "history": outcome(lambda: run.history(units="display")),
                "frames": outcome(lambda: [run.frame(j).png() for j in (0, last // 2, last)]),
                "frame 19": outcome(lambda: run.frame(19).png()),
                "html": outcome(run._repr_html_),
            }
        print(json.dumps(out), flush=True)
    """
)

# The child's address space: enough for the interpreter, numpy, pandas, Qt and the worker
# threads' arenas, far below what an allocation for the steps a header only promises would take.
ADDRESS_SPACE = 3 * 1024**3  # bytes


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


@pytest.fixture(scope="module")
def outcomes(tmp_path_factory):
    runs = []
    for name, spoil, *_ in CASES:
        folder = tmp_path_factory.mktemp(name)
        copy_run(DEMO, RUN, folder)
        spoil(folder)
        runs.append((name, str(folder / VRD)))
    r = subprocess.run(
        [sys.executable, "-c", CHILD, json.dumps(runs)], capture_output=True, text=True,
        timeout=600, preexec_fn=limit_address_space,
    )
    lines = [json.loads(line) for line in r.stdout.splitlines()]
    done = [line["name"] for line in lines]
    assert r.returncode == 0, (
        f"the child ended with {r.returncode} after {done[-1:] or 'no run'}:\n{r.stderr}"
    )
    return {line["name"]: dict(line, vrd=vrd) for line, (_, vrd) in zip(lines, runs)}


@pytest.mark.parametrize("name,spoil,expect,fragment,at_fault", CASES, ids=[c[0] for c in CASES])
def test_hostile_run(outcomes, name, spoil, expect, fragment, at_fault):
    got = outcomes[name]
    assert "unexpected" not in got, got
    if expect == "error":
        assert "error" in got, got
        message = got["error"]
        assert "\n" not in message
        assert message.startswith(got["vrd"] + ": "), message
        assert fragment in message
        if at_fault is not None:
            assert at_fault in message[len(got["vrd"]):], message
        return
    assert "error" not in got, got
    if fragment:
        assert any(fragment in m for m in got["messages"]), got["messages"]
    for call, result in got["calls"].items():
        assert not result.startswith("unexpected"), (call, result)
        assert result == "ok" or (result.startswith("RunError: ") and got["vrd"] in result), (
            call, result)


def test_what_the_hostile_runs_that_load_answer(outcomes):
    assert outcomes["CaseTextNotUtf8"]["case_text"] == "D02SINE: \u00e9t\u00e9 \u00e0 caf\u00e9\n"
    nan = outcomes["HeaveNaNInAStep"]["calls"]
    assert "Invalid numeric input (step 19: Values[0] is nan)" in nan["frame 19"]
    assert "Invalid numeric input (step 19: Values[0] is nan)" in nan["stats"]
    assert nan["html"] == "ok"  # a notebook shows the run with the reason
    assert outcomes["TimesRunBackwards"]["calls"]["stats"] == "ok"
    assert "have no even interval" in outcomes["TimesRunBackwards"]["calls"]["spectra"]
    assert outcomes["LastTimeAbsurd"]["calls"]["stats"] == "ok"
    assert outcomes["HistoryCutInAStep"]["calls"]["frames"] == "ok"
