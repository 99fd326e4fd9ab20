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
        (np.zeros((100, 256, 3), dtype=np.int16), TypeError, "int16"),
        (np.zeros((100, 256), dtype=np.float64), TypeError, "float64"),
        (np.zeros((100, 256, 3), dtype=np.uint32), TypeError, "uint32"),
        (np.zeros(256, dtype=np.uint16), ValueError, "(256,)"),
        (np.zeros((100, 256, 2), dtype=np.uint16), ValueError, "(100, 256, 2)"),
        (np.zeros((1, 100, 256, 3), dtype=np.uint8), ValueError, "(1, 100, 256, 3)"),
    ],
)
def test_image_of_another_kind_is_refused_naming_what_it_got(image, error, named):
    measures = (vf.focus_value, vf.focus_line, vf.capture_report, vf.scan_report, vf.measure_report)
    for measure in measures:
        with pytest.raises(error, match=r"image .*" + re.escape(named)):
            measure(image)


class _PaletteImage:
    """A picture library's palette image, as far as the module sees one."""

    mode = "P"
    __array_interface__ = {"shape": (100, 256), "typestr": "|u1", "version": 3}


def test_a_picture_librarys_image_is_refused_saying_how_to_make_an_array():
    with pytest.raises(TypeError, match=r"got _PaletteImage: numpy\.asarray\(image\) makes one of "
                       r"its colours once converted to RGB"):
        vf.focus_value(_PaletteImage())


@pytest.mark.parametrize(
    "image, advice",
    [
        # A 16-bit PNG as a picture library gives it: int32 samples that fit.
        (np.full((100, 256), 40000, dtype=np.int32), "samples, 40000 to 40000, fit 16 bits"),
        (np.full((100, 256), 0.5, dtype=np.float32), "scale the samples to 0 to 65535"),
        (np.full((100, 256), -1, dtype=np.int32), "scale the samples to 0 to 65535"),
    ],
)
def test_samples_of_another_type_are_refused_with_what_to_do(image, advice):
    with pytest.raises(TypeError, match=re.escape(advice)):
        vf.focus_value(image)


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
    "settings, values, named",
    [
        ([1.9, 2.9, 3.9, 4.9, 5.9], [10, 50, 90, 60, 20], "float 1.9"),
        ("12345", "12921", "str '12345'"),
        (b"12345", [10, 50, 90, 60, 20], "bytes"),
        (np.array([0.0, 10, 20, 30, 40]), [10, 50, 90, 60, 20], "float64"),
        ([0, 10, 20, 30, 40], np.array([10, 50, 90, 60, 20], dtype=np.float32), "float32"),
        ([0, 10, 20, 30, True], [10, 50, 90, 60, 20], "bool True"),
        ([0, 10, 20, 30, 40], [10, 50, "90", 60, 20], "str '90'"),
        (5, [10, 50, 90, 60, 20], "int"),
    ],
)
def test_a_setting_or_value_that_is_not_an_integer_is_refused(settings, values, named):
    for call in (vf.best_setting, vf.sweep_report):
        with pytest.raises(TypeError, match=re.escape(named)):
            call(settings, values)


@pytest.mark.parametrize(
    "settings, values",
    [
        (np.array([0, 10, 20, 30, 40]), np.array([10, 50, 90, 60, 20], dtype=np.uint16)),
        ((np.int64(0), np.int32(10), 20, 30, 40), range(10, 60, 10)),
        (np.array([0, 10, 20, 30, 40, 50, 60], dtype=np.int16), [1, 2, 10, 50, 90, 60, 20]),
    ],
)
def test_numpy_integers_are_taken_as_ints(settings, values):
    plain = [int(s) for s in settings], [int(v) for v in values]
    assert vf.best_setting(settings, values) == vf.best_setting(*plain)
    assert vf.sweep_report(settings, values) == vf.sweep_report(*plain)


def test_a_span_level_or_setting_that_is_not_an_integer_is_refused():
    with pytest.raises(TypeError, match="span_level .*float 70.5"):
        vf.focus_value(c.columns(), 70.5)
    with pytest.raises(TypeError, match="setting .*float 950.0"):
        with vf.Autofocus(900, 1100, 0, 2000) as run:
            run.feed(950.0, c.columns())
    with pytest.raises(TypeError, match="first .*str '900'"):
        vf.Autofocus("900", 1100, 0, 2000)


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


def test_each_scan_keeps_the_report_of_its_own_finish():
    with vf.Scan() as a:
        a.add_lines(c.sharp(c.lines(192, 256, 1000), 78))
        assert a.finish() == 78
    with vf.Scan() as b:
        b.add_lines(c.lines(20, 256, 0))
        assert b.finish() == vf.TOO_SMALL
    assert (a.report().line, a.report().rows_stored) == (78, 192)
    assert (b.report().line, b.report().rows_stored) == (vf.TOO_SMALL, 20)


def test_a_scan_left_open_is_finished_by_its_with_block():
    with pytest.raises(KeyError):
        with vf.Scan() as scan:
            scan.add_lines(c.lines(10, 256, 0))
            raise KeyError("the host failed")
    assert scan.finished
    with vf.Scan() as scan:
        scan.add_lines(c.lines(192, 256, 0))
        assert scan.finish() == 94
