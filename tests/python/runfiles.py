"""Run files for the tests: a delivered run copied with its boat, its files spoilt byte by byte,
time histories written from field values. The offsets are those of the packed records (RunParams,
BoatRecord, HistoryHeader and the step record of src/files/records.h)."""

import shutil
import struct
from pathlib import Path

HEADER_BYTES = 64
RECORD_BYTES = 64
FORMAT_MARK = 32000

# HistoryHeader: FormatMark int16 @0, LastValue int16 @2, StartTime f64 @4, EndTime f64 @12,
# HeaderText 32 bytes @20, LastStep int32 @52.
LAST_VALUE_AT = 2
LAST_STEP_AT = 52
# The step record: JT int32 @0, T f64 @4, Values[0..11] f32 @12.
STEP_T_AT = 4
STEP_VALUES_AT = 12


def copy_run(demo: Path, name: str, dest: Path) -> Path:
    """The delivered run `name` (.VRD, .PTS, .TXT) with every boat and hull table of the demo
    folder, copied into `dest`; returns the copy's .VRD."""
    dest.mkdir(parents=True, exist_ok=True)
    for f in demo.iterdir():
        if f.stem == name or f.suffix.upper() in (".BOT", ".OFS", ".SLP"):
            shutil.copy(f, dest / f.name)
    return dest / f"{name}.VRD"


def patch(path: Path, offset: int, fmt: str, *values) -> None:
    """Writes `values` packed as `fmt` (little-endian) at `offset` of the file."""
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack("<" + fmt, *values))


def cut(path: Path, size: int) -> None:
    with open(path, "r+b") as f:
        f.truncate(size)


def blocks_per_step(last_value: int) -> int:
    """Records per step: the step's index (one word), its time (two) and LastValue + 1 values,
    in 64-byte records of 16 words: ceil((LastValue + 5) / 16)."""
    return (last_value + 4) // 16 + 1


def step_offset(pts: Path, step: int) -> int:
    with open(pts, "rb") as f:
        last_value = struct.unpack("<h", f.read(4)[2:4])[0]
    return HEADER_BYTES + step * blocks_per_step(last_value) * RECORD_BYTES


def write_history(path: Path, steps, last_value: int = 11, promised: int = None) -> None:
    """A time history of `steps`, each (jt, t, values) with values 0..last_value (missing ones
    0); the header promises `promised` steps (default: those written)."""
    promised = len(steps) if promised is None else promised
    t_end = steps[-1][1] if steps else 0.0
    header = struct.pack("<hhdd32si8x", FORMAT_MARK, last_value, 0.0, t_end, b"", promised - 1)
    step_bytes = blocks_per_step(last_value) * RECORD_BYTES
    out = bytearray(header)
    for jt, t, values in steps:
        values = list(values) + [0.0] * (last_value + 1 - len(values))
        record = bytearray(step_bytes)
        struct.pack_into("<id", record, 0, jt, t)
        first = values[:12]
        struct.pack_into(f"<{len(first)}f", record, STEP_VALUES_AT, *first)
        rest = values[12:]
        if rest:
            struct.pack_into(f"<{len(rest)}f", record, RECORD_BYTES, *rest)
        out += record
    path.write_bytes(bytes(out))
