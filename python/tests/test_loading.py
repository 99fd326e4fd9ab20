"""Which library the package loads."""
import os
import subprocess
import sys

import vornelfocus as vf


def _loaded_with(environment):
    program = "import vornelfocus; print(vornelfocus.library_path)"
    return subprocess.run(
        [sys.executable, "-c", program], env=environment, capture_output=True, text=True
    )


def test_the_library_named_by_the_environment_is_loaded():
    chosen = os.environ.get("VORNELFOCUS_LIBRARY")
    if chosen:
        assert vf.library_path == chosen


def test_a_library_that_cannot_be_loaded_is_named_in_the_error():
    environment = dict(os.environ, VORNELFOCUS_LIBRARY="/nonexistent/libvornelfocus.so.1")
    run = _loaded_with(environment)
    assert run.returncode != 0
    assert "cannot load the library: /nonexistent/libvornelfocus.so.1" in run.stderr
