"""What the bindings refuse before calling the library, and how they say it."""
import re

import numpy as np
import pytest

import captures as c
import vornelfocus as vf


@pytest.mark.parametrize(
    "image, error, named",
    [
        ([[[0, 0, 0]]], TypeError, "list"),
        (np.zeros((100, 256, 3), dtype=np.uint8), TypeError, "uint8"),
        (np.zeros((100, 256, 3), dtype=np.int16), TypeError, "int16"),
        (np.zeros((100, 256, 3), dtype=np.float64), TypeError, "float64"),
        (np.zeros((100, 256), dtype=np.uint16), ValueError, "(100, 256)"),
        (np.zeros((100, 256, 2), dtype=np.uint16), ValueError, "(100, 256, 2)"),
        (np.zeros((1, 100, 256, 3), dtype=np.uint16), ValueError, "(1, 100, 256, 3)"),
    ],
)
def test_image_of_another_kind_is_refused_naming_what_it_got(image, error, named):
    for measure in (vf.focus_value, vf.focus_line, vf.capture_report, vf.scan_report):
        with pytest.raises(error, match=r"image .*" + re.escape(named)):
            measure(image)


def test_big_endian_samples_are_taken_by_value():
    image = c.columns().astype(">u2")
    assert vf.focus_value(image) == 10000


def test_lines_of_another_kind_are_refused_and_open_no_scan():
    with vf.Scan() as scan:
        with pytest.raises(ValueError, match=r"lines .*\(256, 3\)"):
            scan.add_lines(np.zeros((256, 3), dtype=np.uint16))
        with pytest.raises(TypeError, match="float32"):
            scan.add_lines(np.zeros((1, 256, 3), dtype=np.float32))
        with pytest.raises(TypeError, match="str"):
            scan.add_tiff("not bytes")
    # Nothing was stored: a new scan of 192 dark lines answers as alone.
    with vf.Scan() as scan:
        scan.add_lines(c.lines(192, 256, 0))
        assert scan.finish() == 94


@pytest.mark.parametrize(
    "settings, values, match",
    [
        ([0, 10, 20], [1, 2], "as many, got 3 and 2"),
        ([0, 10, 20, 30, 2**31], [1, 2, 3, 4, 5], "32 bits"),
    ],
)
def test_sweep_arguments(settings, values, match):
    for call in (vf.best_setting, vf.sweep_report):
        with pytest.raises(ValueError, match=match):
            call(settings, values)


def test_only_one_scan_is_open_at_a_time():
    first = vf.Scan()
    first.add_lines(c.lines(10, 256, 0))
    second = vf.Scan()
    with pytest.raises(RuntimeError, match="another Scan is open"):
        second.add_lines(c.lines(10, 256, 0))
    first.finish()
    with pytest.raises(RuntimeError, match="finished"):
        first.add_lines(c.lines(10, 256, 0))
    with vf.Scan() as second:
        second.add_lines(c.lines(192, 256, 0))
        assert second.finish() == 94


def test_a_scan_left_open_is_finished_by_its_with_block():
    with pytest.raises(KeyError):
        with vf.Scan() as scan:
            scan.add_lines(c.lines(10, 256, 0))
            raise KeyError("the host failed")
    assert scan.finished
    with vf.Scan() as scan:
        scan.add_lines(c.lines(192, 256, 0))
        assert scan.finish() == 94
