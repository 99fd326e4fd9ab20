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

from . import _records as r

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
_header = ctypes.POINTER(r.ImageHeader)

# Every export: its result is an int, its arguments as the header declares
# them.
_SIGNATURES = {
    "f_set_pos": [_int, ctypes.POINTER(ctypes.c_ushort), _int, _int, _int],
    "f_set_pos_tiff": [_int, _ptr],
    "f_set_pos_tiff_sized": [_int, _ptr, _uint],
    "f_set_pos_cal": [_header],
    "cal_fpal": [_int, _header],
    "cal_f_peak": [_int] * 10,
    "cal_fpal_report": [_int, _header, ctypes.POINTER(r.CaptureRecord)],
    "cal_f_peak_report": [
        _int,
        ctypes.POINTER(_int),
        ctypes.POINTER(_int),
        ctypes.POINTER(r.CaptureRecord),
        ctypes.POINTER(r.SweepRecord),
    ],
    "f_set_pos_cal_report": [_header, ctypes.POINTER(r.ScanRecord)],
    "f_set_pos_report": [ctypes.POINTER(r.ScanRecord)],
    "f_set_pos_tiff_check": [_ptr, _uint, ctypes.POINTER(r.TiffRecord)],
    "f_set_pos_copy": [_header, _uint],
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
    raise OSError("vornelfocus: cannot load the library: " + "; ".join(tried))


library, path = _load()
"""The loaded library, and the path or name it was loaded by."""

_functions = {}


def function(name):
    """The export called name, declared with its argument types."""
    found = _functions.get(name)
    if found is None:
        found = getattr(library, name)
        found.argtypes = _SIGNATURES[name]
        found.restype = _int
        _functions[name] = found
    return found
