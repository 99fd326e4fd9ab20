"""Finds and loads the vornelfocus shared library, and declares its exports.

The library is taken from, in this order: the file named by the
VORNELFOCUS_LIBRARY environment variable; the copy installed beside this
package; the one the system's loader finds by name. On 32-bit Windows the
exports use the standard calling convention (ctypes.WinDLL); elsewhere the
platform's default (ctypes.CDLL).
"""
import ctypes
import os
import struct
import sys

from . import _records

if sys.platform == "win32":
    FILE_NAME = "vornelfocus.dll"
elif sys.platform == "darwin":
    FILE_NAME = "libvornelfocus.1.dylib"
else:
    FILE_NAME = "libvornelfocus.so.1"

_STDCALL = sys.platform == "win32" and struct.calcsize("P") == 4
_LOADER = ctypes.WinDLL if _STDCALL else ctypes.CDLL

_int = ctypes.c_int
_uint = ctypes.c_uint
_ptr = ctypes.c_void_p
_header = ctypes.POINTER(_records.ImageHeader)
_run = ctypes.c_void_p

# Every export: its result type, then its arguments as the header declares
# them.
_SIGNATURES = {
    "f_set_pos": (_int, [_int, ctypes.POINTER(ctypes.c_ushort), _int, _int, _int]),
    "f_set_pos_tiff": (_int, [_int, _ptr]),
    "f_set_pos_tiff_sized": (_int, [_int, _ptr, _uint]),
    "f_set_pos_cal": (_int, [_header]),
    "cal_fpal": (_int, [_int, _header]),
    "cal_f_peak": (_int, [_int] * 10),
    "cal_fpal_report": (_int, [_int, _header, ctypes.POINTER(_records.CaptureRecord)]),
    "cal_f_peak_report": (
        _int,
        [
            _int,
            ctypes.POINTER(_int),
            ctypes.POINTER(_int),
            ctypes.POINTER(_records.CaptureRecord),
            ctypes.POINTER(_records.SweepRecord),
        ],
    ),
    "f_set_pos_cal_report": (_int, [_header, ctypes.POINTER(_records.ScanRecord)]),
    "f_set_pos_report": (_int, [ctypes.POINTER(_records.ScanRecord)]),
    "f_set_pos_tiff_check": (_int, [_ptr, _uint, ctypes.POINTER(_records.TiffRecord)]),
    "f_set_pos_copy": (_int, [_header, _uint]),
    "vornelfocus_measure_report": (
        _int,
        [
            _int,
            _int,
            _header,
            ctypes.POINTER(_records.RegionRecord),
            ctypes.POINTER(_records.CaptureRecord),
        ],
    ),
    "vornelfocus_autofocus_begin": (
        _int,
        [ctypes.POINTER(_records.PlanRecord), ctypes.POINTER(_run)],
    ),
    "vornelfocus_autofocus_next": (_int, [_run, ctypes.POINTER(_records.StepRecord)]),
    "vornelfocus_autofocus_feed": (_int, [_run, _int, _header]),
    "vornelfocus_autofocus_report": (_int, [_run, ctypes.POINTER(_records.SweepRecord)]),
    "vornelfocus_autofocus_end": (None, [_run]),
    "vornelfocus_version": (_int, []),
    "vornelfocus_code_name": (ctypes.c_char_p, [_int, _int]),
    "vornelfocus_code_words": (ctypes.c_char_p, [_int, _int]),
}


def _candidates():
    chosen = os.environ.get("VORNELFOCUS_LIBRARY")
    if chosen:
        return [chosen]
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), FILE_NAME)
    if os.path.exists(beside):
        return [beside]
    return [FILE_NAME]


def _load():
    tried = []
    for name in _candidates():
        try:
            return _LOADER(name), name
        except OSError as error:
            tried.append("%s (%s)" % (name, error))
    # Named by the environment, the file itself is wrong: say which to fix.
    chosen = "VORNELFOCUS_LIBRARY names it. " if os.environ.get("VORNELFOCUS_LIBRARY") else ""
    raise ImportError(
        "vornelfocus: cannot load the library: %s. %sSet the environment variable "
        "VORNELFOCUS_LIBRARY to the library's file (%s) where it is installed, "
        "for example under the prefix given to cmake --install."
        % ("; ".join(tried), chosen, FILE_NAME)
    )


library, path = _load()
"""The loaded library, and the path or name it was loaded by."""

_functions = {}


def function(name):
    """The export called name, declared with its argument types."""
    found = _functions.get(name)
    if found is None:
        try:
            found = getattr(library, name)
        except AttributeError:
            raise RuntimeError(
                "vornelfocus: the library %s has no %s: it is older than this module; "
                "set VORNELFOCUS_LIBRARY to a library of the same version" % (path, name)
            ) from None
        found.restype, found.argtypes = _SIGNATURES[name]
        _functions[name] = found
    return found
