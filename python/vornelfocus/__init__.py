"""vornelfocus: find where the optics are in focus, from Python.

    import vornelfocus

    with vornelfocus.Autofocus(900, 1100, lowest=0, highest=4000) as run:
        step = run.next()
        while step.action == "capture":
            run.feed(step.setting, camera.capture(step.setting, step.exposure_permille))
            step = run.next()
    print(step.message)                                # "move to 1004, ..."

    value = vornelfocus.focus_value(capture)           # one capture
    report = vornelfocus.measure_report(capture, "gradient", region=(0, 0, 640, 480))
    best = vornelfocus.best_setting(settings, values)  # the best of a sweep
    line = vornelfocus.focus_line(long_capture)        # a scan's focus line

Images are numpy arrays of uint16 or uint8 samples: (rows, columns) grey,
or (rows, columns, 3 or 4) red, green, blue (a fourth sample is not read);
8-bit samples count as sample x 257. A function copies only the rows it
reads; an Image (the library's own layout, which a camera can fill in
place) is read with no copy at all.

Settings, values and sizes are integers (Python ints or numpy integers);
anything else is refused with a TypeError. Every function answers exactly
the library's integer, -1 (memory ran out), -10 (too small) and -9999 (no
usable value) included; the reports say what it means, in names for a
program and in words for a person (each has a message).

The library keeps one position scan for the whole process: use one Scan at
a time, from one thread at a time. Autofocus runs hold their own state.
"""
import ctypes
import threading
from typing import Optional, Sequence

import numpy as np

from . import _arguments
from . import _autofocus
from . import _codes
from . import _images
from . import _library
from . import _records
from . import _reports
from ._autofocus import Autofocus, PlanRefused
from ._images import Image, ImageLike
from ._records import (
    BAD_ARGUMENT,
    BAD_BUDGET,
    BAD_EXPOSURE,
    BAD_MEASURE,
    BAD_RANGE,
    BAD_REGION,
    BAD_TRAVEL,
    NO_MEMORY,
    NO_PEAK,
    RUN_OVER,
    SCAN_OPEN,
    TOO_SMALL,
)
from ._reports import Band, CaptureReport, Region, Report, ScanReport, Step, SweepReport, TiffReport

__version__ = "1.2.0"
"""The module's version, which is the library's it is made for."""

__all__ = [
    "Autofocus",
    "BAD_ARGUMENT",
    "BAD_BUDGET",
    "BAD_EXPOSURE",
    "BAD_MEASURE",
    "BAD_RANGE",
    "BAD_REGION",
    "BAD_TRAVEL",
    "Band",
    "CaptureReport",
    "Image",
    "ImageLike",
    "NO_MEMORY",
    "NO_PEAK",
    "PlanRefused",
    "RUN_OVER",
    "Region",
    "Report",
    "SCAN_OPEN",
    "Scan",
    "ScanReport",
    "Step",
    "SweepReport",
    "TOO_SMALL",
    "TiffReport",
    "__version__",
    "best_setting",
    "capture_report",
    "focus_line",
    "focus_value",
    "library_path",
    "library_version",
    "measure_report",
    "scan_report",
    "sweep_report",
    "tiff_check",
]

library_path: str = _library.path
"""The file (or name) the library was loaded from."""

_call = _library.function

# The scan's calls must not overlap: every one of them is made under this
# lock, and only one Scan may be open.
_scan_lock = threading.Lock()
_open_scan = None

# The rows the single-capture measure reads.
_MEASURED = (0, _records.MEASURED_ROWS)


def library_version() -> str:
    """The version of the library loaded, as "1.2.0"."""
    number = _call("vornelfocus_version")()
    return "%d.%d.%d" % (number // 10000, number // 100 % 100, number % 100)


def _measured(image, span_level, region=None, measure=_records.MEASURE_FIXED):
    """The capture record of image by measure over region: the 48-bit image
    of the fixed measure over its first 100 rows as focus_value reads it,
    any other through the measure over a region, each with only the rows it
    reads copied."""
    span_level = _arguments.integer(span_level, "span_level")
    record = _records.new(_records.CaptureRecord)
    if region is None and measure == _records.MEASURE_FIXED:
        prepared = _images.prepare(image, rows=_MEASURED)
        if prepared.bit_count == 48:
            _call("cal_fpal_report")(span_level, prepared.pointer, ctypes.byref(record))
            record.height = prepared.rows
            return record
        region_pointer = None
    elif region is None:
        prepared = _images.prepare(image)
        region_pointer = None
    else:
        # The measures read only the region's samples: a copy holds them
        # alone, and the figures are moved back to the image's columns.
        part = _autofocus.region_record(region)
        rows, columns = _images.rows_of(image), _images.columns_of(image)
        top, bottom = part.top, part.top + part.height
        left, right = part.left, part.left + part.width
        if not (0 <= top < bottom <= rows and 0 <= left < right <= columns):
            raise ValueError(
                "region %r lies outside the image (%d rows, %d columns), or is empty"
                % (tuple(region), rows, columns)
            )
        prepared = _images.prepare(image, rows=(top, bottom), columns=(left, right))
        part.top -= prepared.first_row
        part.left -= prepared.first_column
        region_pointer = ctypes.byref(part)
    _call("vornelfocus_measure_report")(
        measure, span_level, prepared.pointer, region_pointer, ctypes.byref(record)
    )
    record.height, record.width = prepared.rows, prepared.columns
    if record.first_column >= 0:
        record.first_column += prepared.first_column
        record.last_column += prepared.first_column
    return record


def focus_value(image: ImageLike, span_level: int = 70) -> int:
    """The focus value of one capture (larger is sharper), measured over its
    first 100 rows and the columns span_level chooses (70: the middle four
    fifths, 71: the middle third); -1 when memory ran out, -10 when the
    image is narrower than 256 pixels."""
    return _measured(image, span_level).value


def focus_line(image: ImageLike) -> int:
    """The focus line of a long capture, taken in one piece: the row where
    it is sharpest; -10 under 192 rows."""
    prepared = _images.prepare(image, rgb48=True)
    return _call("f_set_pos_cal")(prepared.pointer)


def _sweep_arrays(settings, values):
    settings = _arguments.integers(settings, "settings")
    values = _arguments.integers(values, "values")
    if len(settings) != len(values):
        raise ValueError(
            "settings and values must be as many, got %d and %d" % (len(settings), len(values))
        )
    return settings, values


def best_setting(settings: Sequence[int], values: Sequence[int]) -> int:
    """The setting of best focus, interpolated from the focus values at the
    settings (in any order); -9999 when no value is above -9999. Of more
    than five samples the peak and its neighbours are used, as
    sweep_report uses them."""
    settings, values = _sweep_arrays(settings, values)
    if len(settings) == _records.PEAK_SAMPLES:
        pairs = [n for pair in zip(settings, values) for n in pair]
        return _call("cal_f_peak")(*pairs)
    count = len(settings)
    return _call("cal_f_peak_report")(
        count, (ctypes.c_int * count)(*settings), (ctypes.c_int * count)(*values), None, None
    )


def capture_report(image: ImageLike, span_level: int = 70) -> CaptureReport:
    """The CaptureReport of one capture: its value is focus_value's, with
    the figures, verdict and next step behind it."""
    return _reports.capture(_measured(image, span_level))


def measure_report(
    image: ImageLike,
    measure: str = "gradient",
    region: Optional[_autofocus.RegionLike] = None,
    span_level: int = 70,
) -> CaptureReport:
    """The CaptureReport of one capture by a measure, over a region.

    measure: "gradient" (detail in both directions, squared, with the share
    the capture's own noise adds taken off) or "fixed" (focus_value's).
    region: a Region or (left, top, width, height); None measures the whole
    image by the gradient, the first 100 rows by the fixed measure (then
    exactly capture_report). The value is -10 for an image too small to
    measure; a region outside the image is refused with a ValueError."""
    return _reports.capture(_measured(image, span_level, region, _autofocus.measure_code(measure)))


def sweep_report(
    settings: Sequence[int],
    values: Sequence[int],
    captures: Optional[Sequence[CaptureReport]] = None,
) -> SweepReport:
    """The SweepReport of focus values at settings (in any order); captures,
    when given, are the CaptureReports of the same samples in the same
    order, whose warnings the sweep takes into account."""
    settings, values = _sweep_arrays(settings, values)
    count = len(settings)
    records = None
    if captures is not None:
        captures = list(captures)
        if len(captures) != count:
            raise ValueError(
                "captures must be one a sample, got %d for %d" % (len(captures), count)
            )
        for c in captures:
            if not isinstance(c, CaptureReport):
                raise TypeError("captures must be CaptureReports, got %s" % type(c).__name__)
        records = (_records.CaptureRecord * count)(*[c._record for c in captures])
    record = _records.new(_records.SweepRecord)
    _call("cal_f_peak_report")(
        count,
        (ctypes.c_int * count)(*settings),
        (ctypes.c_int * count)(*values),
        records,
        ctypes.byref(record),
    )
    return _reports.sweep(record)


def _scan_record():
    record = _records.new(_records.ScanRecord)
    _call("f_set_pos_report")(ctypes.byref(record))
    return record


def scan_report(image: Optional[ImageLike] = None) -> ScanReport:
    """A ScanReport: of image, scored as focus_line scores it; without
    image, of the last scan finished in the process and the one open now."""
    if image is None:
        with _scan_lock:
            record = _scan_record()
    else:
        record = _records.new(_records.ScanRecord)
        prepared = _images.prepare(image, rgb48=True)
        _call("f_set_pos_cal_report")(prepared.pointer, ctypes.byref(record))
    return _reports.scan(record)


def tiff_check(data: bytes) -> TiffReport:
    """A TiffReport saying whether a scan would take the TIFF file data
    (bytes), and why not. Writes nothing on standard error."""
    data = _arguments.data(data, "data")
    record = _records.new(_records.TiffRecord)
    _call("f_set_pos_tiff_check")(data, len(data), ctypes.byref(record))
    return _reports.tiff(record)


class Scan:
    """A position scan: lines and TIFF files added in order, then finish().

        with vornelfocus.Scan() as scan:
            scan.add_lines(lines)       # (count, width, 3 or 4) uint16
            scan.add_tiff(file_bytes)
            line = scan.finish()
        print(scan.report().message)

    Each add answers 0 while the scan is open, -1 when memory ran out.
    finish() answers the focus line, or -10 for fewer than 192 rows. A Scan
    left without finish() is finished when its with block ends. Only one
    Scan is open at a time; each keeps the report of its own finish.
    """

    def __init__(self) -> None:
        self.finished = False
        self.result: Optional[int] = None
        self._report: Optional[ScanReport] = None

    def _opened(self):
        global _open_scan
        if self.finished:
            raise RuntimeError("this Scan is finished")
        if _open_scan is not None and _open_scan is not self:
            raise RuntimeError("another Scan is open: the library holds one scan at a time")
        _open_scan = self

    def _answered(self, result):
        global _open_scan
        if result == NO_MEMORY:
            _open_scan = None
        return result

    def add_lines(self, lines: np.ndarray) -> int:
        """Appends raw lines (count, width, 3 or 4) of uint16 samples."""
        samples, per_pixel = _images.lines(lines)
        count, width = samples.shape[0], samples.shape[1]
        pointer = samples.ctypes.data_as(ctypes.POINTER(ctypes.c_ushort))
        with _scan_lock:
            self._opened()
            return self._answered(_call("f_set_pos")(0, pointer, per_pixel, width, count))

    def add_tiff(self, data: bytes) -> int:
        """Appends the rows of a TIFF file held in memory (bytes). A file
        the scan refuses is left out (see tiff_check)."""
        data = _arguments.data(data, "data")
        with _scan_lock:
            self._opened()
            return self._answered(_call("f_set_pos_tiff_sized")(0, data, len(data)))

    def image(self) -> np.ndarray:
        """The rows stored so far, as an array (rows, 256, 3) of uint16."""
        with _scan_lock:
            if _open_scan is not self:
                return np.zeros((0, _records.SCAN_WIDTH, 3), dtype=np.uint16)
            copy = _call("f_set_pos_copy")
            needed = copy(None, 0)
            buffer = np.zeros(max(needed, _records.HEADER_BYTES), dtype=np.uint8)
            copy(_images.header_pointer(buffer), buffer.size)
        return _images.from_image48(buffer)

    def finish(self) -> int:
        """Finishes the scan: its focus line, or -10, or -1."""
        global _open_scan
        with _scan_lock:
            self._opened()
            self.result = _call("f_set_pos")(1, None, 3, 0, 0)
            self._report = _reports.scan(_scan_record())
            self.finished = True
            _open_scan = None
        return self.result

    def report(self) -> ScanReport:
        """The ScanReport of this scan as it finished, whatever scans
        finished after it."""
        if not self.finished:
            raise RuntimeError("the Scan is not finished")
        return self._report

    def __enter__(self) -> "Scan":
        return self

    def __exit__(self, *_) -> bool:
        if not self.finished and _open_scan is self:
            self.finish()
        return False


# The classes are shown as the module's own, wherever they are written.
for _public in (Autofocus, PlanRefused, Image, Band, CaptureReport, Region, Report, ScanReport):
    _public.__module__ = __name__
for _public in (Step, SweepReport, TiffReport):
    _public.__module__ = __name__

# Names used above that are no part of the module's interface.
del Sequence, Optional, _public
