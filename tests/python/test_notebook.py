"""The example notebook runs headless from its first cell to its last without an error, and shows
its table, its plot and its frame."""

import os
from pathlib import Path

import nbformat
from nbclient import NotebookClient

from conftest import DEMO

NOTEBOOK = Path(__file__).resolve().parents[2] / "examples" / "design-series.ipynb"


def test_design_series_notebook_runs(tmp_path, monkeypatch):
    monkeypatch.setenv("VRDVIEW2_RUNS", str(DEMO))
    monkeypatch.setenv("MPLBACKEND", "module://matplotlib_inline.backend_inline")
    nb = nbformat.read(NOTEBOOK, as_version=4)
    NotebookClient(nb, timeout=600, kernel_name="python3", resources={"metadata": {"path": str(tmp_path)}}).execute()
    outputs = [o for cell in nb.cells if cell.cell_type == "code" for o in cell.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    shown = [set(o.get("data", {})) for o in outputs]
    assert sum("text/html" in s for s in shown) >= 2  # the runs table and the run
    assert sum("image/png" in s for s in shown) >= 2  # the spectra's plot and the frame
    nbformat.write(nb, tmp_path / "executed.ipynb")
