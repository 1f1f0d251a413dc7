"""python3 -m vrdview2: the statistics of runs and the runs table of a folder, as vrdtool prints them.

    python3 -m vrdview2 stats RUN.VRD... [--from T0] [--to T1] [--json | --csv]
    python3 -m vrdview2 series FOLDER [--json | --csv] [--no-cache]

The output is byte for byte that of ``vrdtool stats`` and ``vrdtool series``; the messages go to
stderr ("vrdview2: message: ..."), a failure is one line there ("vrdview2: ...") with exit status 1.
"""

from __future__ import annotations

import argparse
import math
import sys
from typing import List, Optional

from . import __version__, _core


def _write(text: str) -> None:
    # Names from the file system and the run files keep their bytes, as vrdtool writes them.
    sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))
    sys.stdout.flush()


def _say(line: str) -> None:
    sys.stderr.buffer.write(f"vrdview2: {line}\n".encode("utf-8", "surrogateescape"))
    sys.stderr.flush()


def _format(args: argparse.Namespace) -> str:
    return "json" if args.json else "csv" if args.csv else "table"


def _stats(args: argparse.Namespace) -> int:
    if math.isnan(args.t0) or math.isnan(args.t1):
        _say("--from and --to must be times in seconds")
        return 1
    text, messages, error = _core.stats_printout(args.runs, args.t0, args.t1, _format(args))
    for m in messages:
        _say(f"message: {m}")
    if error is not None:
        _say(error)
        return 1
    _write(text)
    return 0


def _series(args: argparse.Namespace) -> int:
    try:
        text, messages = _core.series_printout(args.folder, _format(args), not args.no_cache)
    except NotADirectoryError as e:
        _say(str(e))
        return 1
    for m in messages:
        _say(f"message: {m}")
    _write(text)
    return 0


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m vrdview2",
        description="The statistics of planing-boat simulation runs and the runs table of a "
        "folder, as vrdtool prints them.",
    )
    parser.add_argument("--version", action="version", version=f"vrdview2 {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    stats = commands.add_parser(
        "stats",
        help="seakeeping statistics of runs, with their spectral figures",
        description="Seakeeping statistics: motions, impacts (A1/3, A1/10, A1/100), vibration "
        "exposure and spectral figures. One run: a table, or one JSON object; several runs: one "
        "CSV row per run.",
    )
    stats.add_argument("runs", nargs="+", metavar="RUN", help="run files (.VRD) or time "
                       "histories (.PTS)")
    stats.add_argument("--from", dest="t0", type=float, default=-math.inf,
                       help="first time to include, s (default: the run's start)")
    stats.add_argument("--to", dest="t1", type=float, default=math.inf,
                       help="last time to include, s (default: the run's end)")
    form = stats.add_mutually_exclusive_group()
    form.add_argument("--json", action="store_true",
                      help="JSON: one object per run (an array for several)")
    form.add_argument("--csv", action="store_true", help="one CSV row per run with a header line")
    stats.set_defaults(run=_stats)

    series = commands.add_parser(
        "series",
        help="the runs table of a folder",
        description="The runs table of a folder: each run's boat, sea and figures (motions, "
        "impacts, exposure), one row per run in name order.",
    )
    series.add_argument("folder", metavar="FOLDER", help="folder of the runs (.VRD)")
    form = series.add_mutually_exclusive_group()
    form.add_argument("--json", action="store_true",
                      help="one JSON object: the folder and a row per run")
    form.add_argument("--csv", action="store_true", help="a header line, then one CSV row per run")
    series.add_argument("--no-cache", action="store_true",
                        help="compute every run again, and leave the cache of unchanged runs alone")
    series.set_defaults(run=_series)
    return parser


def main(argv: Optional[List[str]] = None) -> int:
    args = _parser().parse_args(argv)
    try:
        return args.run(args)
    except KeyboardInterrupt:
        _say("interrupted")
        return 130
    except _core.RunError as e:
        _say(str(e))
        return 1


if __name__ == "__main__":
    sys.exit(main())
