"""A test that fails with a scan open leaves none open for the next."""
import pytest

import vornelfocus


@pytest.fixture(autouse=True)
def finish_a_scan_left_open():
    yield
    left = vornelfocus._open_scan
    if left is not None:
        left.finish()
