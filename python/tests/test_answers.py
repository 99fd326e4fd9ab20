"""The bindings answer the same integers as the C host programs, on the same
inputs, built as numpy arrays."""
import pytest

import captures as c
import vornelfocus as vf


@pytest.mark.parametrize(
    "name, image, line",
    [
        ("dark 192 rows", c.flat(192, 256, 0), 94),
        ("dark 768 rows", c.flat(768, 256, 0), 377),
        ("bright 300 rows", c.flat(300, 256, 65535), 147),
        ("sharp line 78", c.sharp(c.flat(192, 256, 1000), 78), 78),
        ("sharp line 78, four samples", c.sharp(c.flat(192, 256, 1000, channels=4), 78), 78),
        ("191 rows", c.flat(191, 256, 0), vf.TOO_SMALL),
    ],
)
def test_focus_line(name, image, line):
    assert vf.focus_line(image) == line


@pytest.mark.parametrize(
    "name, image, span_level, value",
    [
        ("columns, four fifths", c.columns(), 70, 10000),
        ("columns, a third", c.columns(), 71, 10000),
        ("thirds, four fifths", c.thirds(), 70, 155),
        ("thirds, a third", c.thirds(), 71, 156),
        ("narrow", c.flat(100, 255, 0), 70, vf.TOO_SMALL),
        ("no rows", c.flat(0, 256, 0), 70, 0),
    ],
)
def test_focus_value(name, image, span_level, value):
    assert vf.focus_value(image, span_level) == value


def test_focus_value_defaults_to_four_fifths():
    assert vf.focus_value(c.thirds()) == 155


def test_a_view_of_a_larger_array_is_measured_as_its_own_pixels():
    # Every other column of a wider image: not contiguous in memory.
    wide = c.flat(100, 512, 0)
    wide[:, 2::4, 1] = 1000
    wide[:, 3::4, 1] = 1000
    assert vf.focus_value(wide[:, ::2, :]) == 10000


@pytest.mark.parametrize(
    "name, settings, values, best",
    [
        ("interior peak", [0, 10, 20, 30, 40], [10, 50, 90, 60, 20], 21),
        ("shuffled", [30, 0, 40, 20, 10], [60, 10, 20, 90, 50], 21),
        ("peak at the end", [0, 10, 20, 30, 40], [100, 50, 40, 30, 20], 0),
        ("no usable value", [0, 10, 20, 30, 40], [-9999, -9999, -10000, -9999, -20000], vf.NO_PEAK),
    ],
)
def test_best_setting_of_five(name, settings, values, best):
    assert vf.best_setting(settings, values) == best


def test_best_setting_of_seven_takes_the_peak_and_its_neighbours():
    settings = [0, 10, 20, 30, 40, 50, 60]
    values = [1, 2, 10, 50, 90, 60, 20]
    assert vf.best_setting(settings, values) == vf.best_setting(settings[2:], values[2:])


def test_scan_of_one_call_and_one_that_comes_up_short():
    dark = c.lines(192, 300, 0)
    for count, line in ((192, 94), (191, vf.TOO_SMALL)):
        with vf.Scan() as scan:
            assert scan.add_lines(dark[:count]) == vf.SCAN_OPEN
            assert scan.finish() == line


def test_scan_through_lines_and_tiff_files():
    # 100 raw lines of four samples with line 78 sharp, 92 rows of a TIFF
    # file, a refused file that leaves the scan as it was, and a file of no
    # rows.
    lines = c.sharp(c.lines(100, 256, 1000, channels=4), 78)
    rest = c.green_tiff(92, 256, 1000)
    scan = vf.Scan()  # finished below, or by the fixture on a failure
    assert scan.add_lines(lines) == vf.SCAN_OPEN
    assert scan.add_tiff(rest) == vf.SCAN_OPEN
    assert scan.add_tiff(rest[:-5]) == vf.SCAN_OPEN
    assert scan.add_tiff(c.green_tiff(0, 256, 0)) == vf.SCAN_OPEN
    assert scan.image().shape == (192, 256, 3)
    assert scan.finish() == 78


def test_scan_image_holds_the_rows_as_resampled():
    lines = c.lines(3, 512, 0)
    lines[:, :, 1] = range(512)
    with vf.Scan() as scan:
        scan.add_lines(lines)
        rows = scan.image()
    # A 512-pixel line keeps pixel floor(i * 511 / 256) at column i.
    assert rows.shape == (3, 256, 3)
    assert rows[0, :, 1].tolist() == [i * 511 // 256 for i in range(256)]
    assert rows[2, 0, 0] == 7


def test_scan_tiff_of_192_rows():
    with vf.Scan() as scan:
        scan.add_tiff(c.green_tiff(192, 256, 0))
        assert scan.finish() == 94
