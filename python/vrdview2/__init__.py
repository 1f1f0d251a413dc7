"""Stored runs of a planing boat in waves, in Python: figures, spectra, frames and series.

The numbers are those of the viewer and of ``vrdtool``, computed by the same code: ``Run.stats()``
is exactly what ``vrdtool stats RUN --json`` prints, ``series()`` holds the rows of ``vrdtool
series FOLDER --csv``. Long calls release the interpreter's lock (two threads analyse two runs on
two cores) and stop at Ctrl+C.

Example
-------
>>> import vrdview2
>>> run = vrdview2.load("/opt/vrdview2/D02SINE.VRD")
>>> run.stats()["impacts"]["a1_10_g"]          # g
>>> run.history(t0=10.0, t1=20.0, units="display")
>>> vrdview2.series("/opt/vrdview2")           # one row per run of the folder
"""

from __future__ import annotations

import base64
import html
import os
from typing import Any, Callable, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np
import pandas as pd

from . import _core
from ._core import RunError, RunWarning

__version__: str = _core.__version__
__all__ = [
    "Frame",
    "Run",
    "RunError",
    "RunWarning",
    "__version__",
    "compare",
    "load",
    "series",
]

PathLike = Union[str, "os.PathLike[str]"]

# A row of a series as a plain value: the values of vrdtool's CSV columns in their order, each a
# str, bool, int, float or None for an empty field.
SeriesRowValues = Tuple[Any, ...]


class Frame:
    """One frame of a run as the viewer draws it from the time bar.

    Made by :meth:`Run.frame`. Shows itself as its picture in a notebook.

    Attributes
    ----------
    step : int
        The step drawn (JT).
    time : float
        Its time, s.
    text : str
        The text line above the picture: time (s), speed (kt) and vertical acceleration (g).
    display_list : numpy.ndarray
        The frame's points, shape (n, 2), float32, in boat lengths: x aft from the bow point,
        y up from mean sea level. The markers of the list are points too: (-16, colour) opens a
        polyline, (-32, 0) ends it, (-64, 0) ends the list (colours as 0x00BBGGRR).
    """

    __slots__ = ("_frame",)

    def __init__(self, frame: "_core._Frame") -> None:
        self._frame = frame

    @property
    def step(self) -> int:
        return self._frame.step

    @property
    def time(self) -> float:
        return self._frame.time

    @property
    def text(self) -> str:
        return self._frame.text

    @property
    def display_list(self) -> np.ndarray:
        return self._frame.display_list

    def png(self, scale: int = 1) -> bytes:
        """The frame's picture as the bytes of a PNG file.

        Parameters
        ----------
        scale : int, default 1
            The picture's size: 620 x 300 pixels times `scale` (1 to 8). At 1 the bytes are
            those ``vrdtool frame RUN --step N --png FILE`` writes.

        Returns
        -------
        bytes

        Raises
        ------
        ValueError
            For a scale outside 1 to 8.
        RunError
            When the picture cannot be drawn.
        """
        return self._frame.png(scale)

    def _repr_png_(self) -> bytes:
        return self.png()

    def __repr__(self) -> str:
        return f"<vrdview2.Frame step {self.step}: {self.text.strip()}>"


class Run:
    """A run loaded from its .VRD with its boat, hull, sea, time history and case description.

    Made by :func:`load`. The run's files stay open while the run (or an array of it) is in use.

    Attributes
    ----------
    name : str
        The run file's name without its extension ("D02SINE").
    path : str
        The run file as it was given to :func:`load`.
    steps : int
        The steps of its time history.
    case_text : str
        The case description (the .TXT beside the run), or the line that says it is missing.
    params : dict
        The run file's fields (RunParams), as ``vrdtool info RUN --json`` gives them.
    boat : dict
        The boat file's fields (BoatRecord), as ``vrdtool info RUN --json`` gives them.
    messages : list of str
        The messages the load raised, one line each (a history holding fewer steps than its
        header promises, a case description that is not UTF-8, ...).
    time : numpy.ndarray
        The time of every step, s, float64, read-only. A view of the loaded run's own table, not
        a copy: it keeps the run alive as long as it is used.
    track_x : numpy.ndarray
        The smoothed track the camera follows, ft per step, float32, read-only; a view like
        `time`.
    """

    __slots__ = ("_run", "_summary")

    def __init__(self, run: "_core._Run") -> None:
        self._run = run
        self._summary: Optional[List[Tuple[str, str, str]]] = None

    @property
    def name(self) -> str:
        return self._run.name

    @property
    def path(self) -> str:
        return self._run.path

    @property
    def steps(self) -> int:
        return self._run.steps

    @property
    def case_text(self) -> str:
        return self._run.case_text

    @property
    def params(self) -> Dict[str, Any]:
        return self._run.params

    @property
    def boat(self) -> Dict[str, Any]:
        return self._run.boat

    @property
    def messages(self) -> List[str]:
        return self._run.messages

    @property
    def time(self) -> np.ndarray:
        return self._run.time

    @property
    def track_x(self) -> np.ndarray:
        return self._run.track_x

    def history(
        self,
        t0: Optional[float] = None,
        t1: Optional[float] = None,
        every: int = 1,
        units: str = "raw",
    ) -> pd.DataFrame:
        """The time history, one row per step: the table of ``vrdtool history --csv``.

        Parameters
        ----------
        t0, t1 : float or None, default None
            The time range, s: the steps whose time lies in [t0, t1]; None for the run's start
            or end.
        every : int, default 1
            Every `every`-th step of the range, its first step first.
        units : {"raw", "display"}, default "raw"
            "raw": the stored values as float32 in the file's units (heave_ft, accel_ftps2,
            pitch_rad, x_ft, speed_ftps, value_<i> for the others); "display": speed_kt,
            heave_ft, pitch_deg and accel_g as float64, as the plots show them.

        Returns
        -------
        pandas.DataFrame
            Columns JT (int64, the step), T (float64, s) and the values; equal value for value to
            the CSV of ``vrdtool history RUN --csv`` with the same options.

        Raises
        ------
        ValueError
            For `every` below 1, other `units`, a time that is NaN.
        RunError
            For a step that cannot be read, and for display units of a history of fewer than 8
            values a step.
        """
        names, arrays = self._run.history(t0, t1, every, units)
        return pd.DataFrame(dict(zip(names, arrays)), columns=names)

    def stats(self, t0: Optional[float] = None, t1: Optional[float] = None) -> Dict[str, Any]:
        """The seakeeping statistics of a time range, with their spectral figures.

        Parameters
        ----------
        t0, t1 : float or None, default None
            The time range, s; None for the run's start or end.

        Returns
        -------
        dict
            Exactly ``json.loads`` of ``vrdtool stats RUN --json [--from t0] [--to t1]``: the
            figures nested by group ("speed_kt", "heave_ft", ..., "impacts", "exposure",
            "spectral"), each key ending in its unit, counts as int, None for an empty figure.

        Raises
        ------
        RunError
            When the history cannot be read.

        Warns
        -----
        RunWarning
            Why figures are empty (times that do not rise, a range too short for a spectrum).
        """
        return self._run.stats(t0, t1)

    def spectra(self, t0: Optional[float] = None, t1: Optional[float] = None) -> Dict[str, Any]:
        """The spectra of heave, pitch, vertical acceleration and the wave at the boat.

        Parameters
        ----------
        t0, t1 : float or None, default None
            The time range, s; None for the run's start or end.

        Returns
        -------
        dict
            The keys of ``vrdtool spectra RUN --json``: fs_hz (Hz), segment and segments
            (samples, int), df_hz (Hz), frequency_hz (frequencies of encounter, Hz), psd (heave
            ft^2/Hz, pitch deg^2/Hz, accel g^2/Hz, wave ft^2/Hz), moments of each series (m0, m1,
            m2, m4, significant_double_amplitude, tz_s, tp_s), and response (each motion's
            magnitude, phase_deg and coherence against the wave; None in a flat sea). Arrays are
            numpy float64 with NaN where the JSON has null; figures are float or None.

        Raises
        ------
        RunError
            When the range has no spectrum (too few samples, steps without an even interval),
            with vrdtool's message, or the history cannot be read.
        """
        return self._run.spectra(t0, t1)

    def frame(self, step: int) -> Frame:
        """The frame of one step as the viewer draws it from the time bar.

        Parameters
        ----------
        step : int
            The step (JT), 0 to ``steps - 1``.

        Returns
        -------
        Frame

        Raises
        ------
        IndexError
            For a step outside the run.
        RunError
            When the step cannot be read or drawn (a value that is not a number).
        """
        return Frame(self._run.frame(step))

    def export(
        self,
        out: PathLike,
        t0: Optional[float] = None,
        t1: Optional[float] = None,
        fps: float = 25,
        multiplier: float = 1,
        scale: int = 1,
        caption: bool = False,
        progress: Optional[Callable[[int, int], Any]] = None,
    ) -> int:
        """Exports the run as ``vrdtool export RUN OUT`` does.

        Parameters
        ----------
        out : str or os.PathLike
            A video (.mp4, .webm), an animated GIF (.gif) or, for any other name, a folder of
            PNG pictures with frames.csv (the same bytes as vrdtool's).
        t0, t1 : float or None, default None
            The first frame's time and the end of the range, s; None for the run's start or end.
        fps : float, default 25
            Frames per second.
        multiplier : float, default 1
            Time multiplier, display seconds per simulated second: bigger is slower.
        scale : int, default 1
            The picture's size: 620 x 300 pixels times `scale` (1 to 8).
        caption : bool, default False
            Writes the run's name and the time of the step shown at the foot of every frame.
        progress : callable or None, default None
            Called as ``progress(done, total)`` with the frames written, on the caller's thread,
            a few times a second and once at the end; an exception it raises stops the export.

        Returns
        -------
        int
            The frames written.

        Raises
        ------
        ValueError
            For options out of range.
        RunError
            When the output cannot be written or the encoder (ffmpeg) is missing or fails;
            nothing is left behind.
        KeyboardInterrupt
            At Ctrl+C, once the export has stopped and removed what it wrote.
        """
        return self._run.export(
            out, t0, t1, float(fps), float(multiplier), scale, caption, progress
        )

    def _summary_cells(self) -> List[Tuple[str, str, str]]:
        if self._summary is None:
            self._summary = self._run.summary()
        return self._summary

    def _repr_html_(self) -> str:
        # A run whose figures or first frame cannot be had still shows itself, with the reason.
        try:
            cells = self._summary_cells()
        except RunError as e:
            cells = [("Run", "", self.name), ("Steps", "", f"{self.steps:,}"), ("Figures", "", str(e))]
        rows = []
        for title, unit, text in cells:
            label = html.escape(title) + (f" ({html.escape(unit)})" if unit else "")
            rows.append(
                f"<tr><th style='text-align:left'>{label}</th>"
                f"<td style='text-align:left'>{html.escape(text)}</td></tr>"
            )
        try:
            png = base64.b64encode(self.frame(0).png()).decode("ascii")
            picture = f"<img src='data:image/png;base64,{png}' alt='{html.escape(self.name)}'/>"
        except RunError as e:
            picture = f"<p>{html.escape(str(e))}</p>"
        return (
            "<div style='display:flex;gap:1em;align-items:flex-start'>"
            f"<table>{''.join(rows)}</table>{picture}</div>"
        )

    def __repr__(self) -> str:
        t = self.time
        return f"<vrdview2.Run {self.name}: {self.steps:,} steps, {t[-1] - t[0]:.3f} s>"


def load(path: PathLike) -> Run:
    """Loads a run as the viewer opens it.

    Parameters
    ----------
    path : str or os.PathLike
        The run file (.VRD); its boat file, time history (.PTS) and case description (.TXT) are
        read from the same folder.

    Returns
    -------
    Run

    Raises
    ------
    RunError
        When the run cannot be shown: its message, on one line, names the run file as given and
        the file at fault (a missing boat or history, a file cut short, an old history format, a
        header that cannot hold a history, a hull the arithmetic fails on, ...).
    """
    return Run(_core.load(path))


def _series_frame(rows: Iterable[SeriesRowValues]) -> pd.DataFrame:
    """The DataFrame of series rows: the columns of ``vrdtool series --csv`` in their order.

    Text columns hold str (None for an empty field), ``ok`` is bool, counts are Int64 (<NA> when
    empty) and the other numbers float64 (NaN when empty), whatever the rows hold: the same rows
    give an identical DataFrame, dtypes included.
    """
    rows = list(rows)
    columns = _core.series_columns()
    data: Dict[str, Any] = {}
    for k, (name, kind) in enumerate(columns):
        values = [row[k] for row in rows]
        if kind == "float":
            data[name] = np.array(
                [np.nan if v is None else v for v in values], dtype=np.float64
            )
        elif kind == "int":
            data[name] = pd.array(values, dtype="Int64")
        elif kind == "bool":
            data[name] = np.array(values, dtype=bool)
        else:
            data[name] = np.array(values, dtype=object)
    return pd.DataFrame(data, columns=[name for name, _ in columns])


def series(folder: PathLike, cache: bool = True) -> pd.DataFrame:
    """The runs table of a folder: one row per run, in name order.

    Parameters
    ----------
    folder : str or os.PathLike
        The folder of the runs (.VRD files in any letter case).
    cache : bool, default True
        Takes the rows of runs whose files have not changed from the user's cache (the cache of
        the viewer and ``vrdtool series``) and keeps the rows computed there; False computes
        every run and leaves the cache alone.

    Returns
    -------
    pandas.DataFrame
        The columns and values of ``vrdtool series FOLDER --csv``: what each run is (run, path,
        ok, error, case, boat_file, hull_type, length_ft, weight_lb, sea_state, wave_height_ft,
        heading, duration_s, steps) and its figures over the whole run, each column's unit in its
        name. A run that could not be opened has ``ok`` False and its one-line ``error``.

    Raises
    ------
    NotADirectoryError
        When `folder` is not a folder.
    KeyboardInterrupt
        At Ctrl+C, once the runs being computed have stopped.
    """
    return _series_frame(_core.series_rows(folder, cache))


def compare(
    paths: Sequence[PathLike], t0: Optional[float] = None, t1: Optional[float] = None
) -> Dict[str, Any]:
    """The statistics of runs side by side, each with its difference to the first run's.

    Parameters
    ----------
    paths : sequence of str or os.PathLike
        The base run, then the runs to compare with it (.VRD or .PTS).
    t0, t1 : float or None, default None
        The time range, s; None for each run's start or end.

    Returns
    -------
    dict
        Exactly ``json.loads`` of ``vrdtool compare BASE OTHER... --json``: "base" (the base's
        name) and "runs", each with its "run", "stats", "difference" (in the figure's unit) and
        "difference_percent" (per cent of the base's figure).

    Raises
    ------
    ValueError
        For fewer than two runs.
    RunError
        When a run cannot be read.
    """
    return _core.compare(list(paths), t0, t1)
