"""vornelfocus: focus measures for an image-acquisition host, from Python.

    import numpy as np
    import vornelfocus

    value = vornelfocus.focus_value(capture)          # one capture
    best = vornelfocus.best_setting(settings, values)  # the best of a sweep
    line = vornelfocus.focus_line(long_capture)        # a scan's focus line

Images are numpy arrays of shape (rows, columns, 3 or 4) and dtype uint16:
red, green, blue (and a fourth sample, which is left out). Every function
answers exactly the integer of the library's export it calls, -1, -10 and
-9999 included; the *_report functions say what that integer means.

The library keeps one position scan for the whole process: use one Scan at
a time, from one thread at a time.
"""
import ctypes
import threading

import numpy as np

from . import _images
from . import _library
from . import _records as r
from . import _reports
from ._records import NO_MEMORY, NO_PEAK, SCAN_OPEN, TOO_SMALL
from ._reports import Band, CaptureReport, Report, ScanReport, SweepReport, TiffReport

__all__ = [
    "Band",
    "CaptureReport",
    "NO_MEMORY",
    "NO_PEAK",
    "Report",
    "SCAN_OPEN",
    "Scan",
    "ScanReport",
    "SweepReport",
    "TOO_SMALL",
    "TiffReport",
    "best_setting",
    "capture_report",
    "focus_line",
    "focus_value",
    "library_path",
    "scan_report",
    "sweep_report",
    "tiff_check",
]

library_path = _library.path
"""The file (or name) the library was loaded from."""

_call = _library.function

# The scan's calls must not overlap: every one of them is made under this
# lock, and only one Scan may be open.
_scan_lock = threading.Lock()
_open_scan = None


def _int32(value, what):
    number = int(value)
    if not -(2**31) <= number < 2**31:
        raise ValueError("%s must fit in 32 bits, got %d" % (what, number))
    return number


def _bytes(data, what):
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError("%s must be bytes, got %s" % (what, type(data).__name__))
    data = bytes(data)
    if len(data) > 0xFFFFFFFF:
        raise ValueError("%s must be under 4 GiB, got %d bytes" % (what, len(data)))
    return data


def focus_value(image, span_level=70):
    """cal_fpal: the focus value of one capture (larger is sharper), -1 when
    memory ran out, -10 when the image is narrower than 256 pixels."""
    buffer = _images.image48(image)
    return _call("cal_fpal")(_int32(span_level, "span_level"), _images.header_pointer(buffer))


def focus_line(image):
    """f_set_pos_cal: the focus line of a long capture, -10 under 192 rows."""
    buffer = _images.image48(image)
    return _call("f_set_pos_cal")(_images.header_pointer(buffer))


def _sweep_arrays(settings, values):
    settings = [_int32(s, "a setting") for s in settings]
    values = [_int32(v, "a value") for v in values]
    if len(settings) != len(values):
        raise ValueError(
            "settings and values must be as many, got %d and %d" % (len(settings), len(values))
        )
    return settings, values


def best_setting(settings, values):
    """The setting of best focus (cal_f_peak), -9999 when no value is above
    -9999. Five samples go to cal_f_peak as given; another count to the
    five that cal_f_peak_report picks from them."""
    settings, values = _sweep_arrays(settings, values)
    if len(settings) == r.PEAK_SAMPLES:
        pairs = [n for pair in zip(settings, values) for n in pair]
        return _call("cal_f_peak")(*pairs)
    count = len(settings)
    return _call("cal_f_peak_report")(
        count, (ctypes.c_int * count)(*settings), (ctypes.c_int * count)(*values), None, None
    )


def capture_report(image, span_level=70):
    """cal_fpal_report: a CaptureReport; its value is focus_value's."""
    buffer = _images.image48(image)
    record = r.new(r.CaptureRecord)
    _call("cal_fpal_report")(
        _int32(span_level, "span_level"), _images.header_pointer(buffer), ctypes.byref(record)
    )
    return _reports.capture(record)


def sweep_report(settings, values, captures=None):
    """cal_f_peak_report: a SweepReport on samples (settings[i], values[i])
    in any order; captures, when given, are the CaptureReports of the same
    samples in the same order."""
    settings, values = _sweep_arrays(settings, values)
    count = len(settings)
    records = None
    if captures is not None:
        captures = list(captures)
        if len(captures) != count:
            raise ValueError("captures must be one a sample, got %d for %d" % (len(captures), count))
        for c in captures:
            if not isinstance(c, CaptureReport):
                raise TypeError("captures must be CaptureReports, got %s" % type(c).__name__)
        records = (r.CaptureRecord * count)(*[c._record for c in captures])
    record = r.new(r.SweepRecord)
    _call("cal_f_peak_report")(
        count,
        (ctypes.c_int * count)(*settings),
        (ctypes.c_int * count)(*values),
        records,
        ctypes.byref(record),
    )
    return _reports.sweep(record)


def scan_report(image=None):
    """A ScanReport: of image, scored as focus_line scores it
    (f_set_pos_cal_report); without image, of the last finished scan and
    the scan open now (f_set_pos_report)."""
    record = r.new(r.ScanRecord)
    if image is None:
        with _scan_lock:
            _call("f_set_pos_report")(ctypes.byref(record))
    else:
        buffer = _images.image48(image)
        _call("f_set_pos_cal_report")(_images.header_pointer(buffer), ctypes.byref(record))
    return _reports.scan(record)


def tiff_check(data):
    """f_set_pos_tiff_check: a TiffReport saying whether a scan would take
    the TIFF file data (bytes), and why not. Writes no message."""
    data = _bytes(data, "data")
    record = r.new(r.TiffRecord)
    _call("f_set_pos_tiff_check")(data, len(data), ctypes.byref(record))
    return _reports.tiff(record)


class Scan:
    """A position scan: lines and TIFF files added in order, then finish().

        with vornelfocus.Scan() as scan:
            scan.add_lines(lines)       # (count, width, 3 or 4) uint16
            scan.add_tiff(file_bytes)
            line = scan.finish()

    Each add answers the library's integer (0 while open, -1 when memory
    ran out). finish() answers the focus line, or -10 for fewer than 192
    rows. A Scan left without finish() is finished when its with block ends.
    """

    def __init__(self):
        self.finished = False
        self.result = None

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

    def add_lines(self, lines):
        """Appends raw lines (count, width, 3 or 4) of uint16 samples."""
        samples, per_pixel = _images.lines(lines)
        count, width = samples.shape[0], samples.shape[1]
        pointer = samples.ctypes.data_as(ctypes.POINTER(ctypes.c_ushort))
        with _scan_lock:
            self._opened()
            return self._answered(_call("f_set_pos")(0, pointer, per_pixel, width, count))

    def add_tiff(self, data):
        """Appends the rows of a TIFF file held in memory (bytes). A file
        the library refuses is left out (see tiff_check)."""
        data = _bytes(data, "data")
        with _scan_lock:
            self._opened()
            return self._answered(_call("f_set_pos_tiff_sized")(0, data, len(data)))

    def image(self):
        """The rows stored so far, as an array (rows, 256, 3) of uint16."""
        with _scan_lock:
            if _open_scan is not self:
                return np.zeros((0, r.SCAN_WIDTH, 3), dtype=np.uint16)
            copy = _call("f_set_pos_copy")
            needed = copy(None, 0)
            buffer = np.zeros(max(needed, r.HEADER_BYTES), dtype=np.uint8)
            copy(_images.header_pointer(buffer), buffer.size)
        return _images.from_image48(buffer)

    def finish(self):
        """Finishes the scan: its focus line, or -10, or -1."""
        global _open_scan
        with _scan_lock:
            self._opened()
            self.result = _call("f_set_pos")(1, None, 3, 0, 0)
            self.finished = True
            _open_scan = None
        return self.result

    def report(self):
        """The ScanReport of this scan, once finished."""
        if not self.finished:
            raise RuntimeError("the Scan is not finished")
        return scan_report()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if not self.finished and _open_scan is self:
            self.finish()
        return False
