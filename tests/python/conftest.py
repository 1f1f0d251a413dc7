"""Shared fixtures of the Python package's tests: the built vrdtool and demo runs, a scratch
cache, and run files written or spoilt byte by byte (runfiles.py)."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, os.path.dirname(__file__))

VRDTOOL = os.environ["VRDTOOL"]
DEMO = Path(os.environ["VRD_DEMO_DIR"])


@pytest.fixture(autouse=True)
def own_cache(tmp_path, monkeypatch):
    """Every test with a cache folder of its own: the user's cache is never read or written."""
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))


@pytest.fixture
def demo():
    return DEMO


def tool(*args, cwd=None) -> bytes:
    """vrdtool's stdout for `args`; fails the test when it fails. The cache is the test's own
    (XDG_CACHE_HOME of this process)."""
    r = subprocess.run([VRDTOOL, *map(str, args)], capture_output=True, cwd=cwd)
    assert r.returncode == 0, r.stderr.decode(errors="replace")
    return r.stdout


def tool_json(*args):
    return json.loads(tool(*args))
