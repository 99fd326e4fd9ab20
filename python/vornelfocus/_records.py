"""The records of include/vornelfocus.h as ctypes structures, and the names
of its codes. Field for field, in the header's order: ctypes lays them out
as the C compiler does on every target (int and unsigned int of 32 bits,
doubles at multiples of 8)."""
import ctypes

_int = ctypes.c_int
_uint = ctypes.c_uint
_double = ctypes.c_double

MEASURED_ROWS = 100
NARROWEST_IMAGE = 256
PEAK_SAMPLES = 5
SCAN_WIDTH = 256
SCAN_MAX_ROWS = 768
SCAN_FEWEST_ROWS = 192
BAND_COUNT = 80
HEADER_BYTES = 40

SCAN_OPEN = 0
NO_MEMORY = -1
TOO_SMALL = -10
NO_PEAK = -9999


class ImageHeader(ctypes.Structure):
    _fields_ = [
        ("biSize", _uint),
        ("biWidth", _int),
        ("biHeight", _int),
        ("biPlanes", ctypes.c_ushort),
        ("biBitCount", ctypes.c_ushort),
        ("biCompression", _uint),
        ("biSizeImage", _uint),
        ("biXPelsPerMeter", _int),
        ("biYPelsPerMeter", _int),
        ("biClrUsed", _uint),
        ("biClrImportant", _uint),
    ]


class CaptureRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("value", _int),
        ("width", _int),
        ("height", _int),
        ("rows_measured", _int),
        ("first_column", _int),
        ("last_column", _int),
        ("mean_green", _int),
        ("clipped_permille", _int),
        ("noise_value", _int),
        ("warnings", _uint),
        ("verdict", _int),
        ("cause", _uint),
        ("next_step", _int),
    ]


class SweepRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("best_setting", _int),
        ("has_peak", _int),
        ("count", _int),
        ("used_count", _int),
        ("used", _int * PEAK_SAMPLES),
        ("verdict", _int),
        ("cause", _uint),
        ("next_step", _int),
        ("next_from", _int),
        ("next_to", _int),
        ("confidence_permille", _int),
        ("warnings", _uint),
        ("peak_index", _int),
        ("highest_value", _int),
        ("lowest_value", _int),
        ("ratio_permille", _int),
    ]


class BandRecord(ctypes.Structure):
    _fields_ = [
        ("start_line", _int),
        ("reserved", _int),
        ("brightness", _double),
        ("sharpness", _double),
        ("measured_weight", _double),
        ("final_weight", _double),
    ]


class ScanRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("line", _int),
        ("verdict", _int),
        ("cause", _uint),
        ("next_step", _int),
        ("warnings", _uint),
        ("has_scan", _int),
        ("scan_open", _int),
        ("open_rows", _int),
        ("rows", _int),
        ("width", _int),
        ("rows_stored", _int),
        ("lines_dropped", _int),
        ("tiff_refused", _int),
        ("last_refusal", _int),
        ("band_count", _int),
        ("chosen_band", _int),
        ("sharpest_band", _int),
        ("sharpness_threshold", _double),
        ("mean_sharpness", _double),
        ("bands", BandRecord * BAND_COUNT),
    ]


class TiffRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("refusal", _int),
        ("width", _int),
        ("height", _int),
        ("samples_per_pixel", _int),
        ("bits_per_sample", _int),
        ("rows", _int),
        ("warnings", _uint),
        ("message", ctypes.c_char * 96),
        ("first_row_offset", _uint),
    ]


def new(record_type):
    """A zeroed record whose size field is its own size."""
    record = record_type()
    record.size = ctypes.sizeof(record_type)
    return record


# Codes by value, named as the header's macros without their prefix, in
# lower case (VORNELFOCUS_VERDICT_CLEAR is "clear").
VERDICTS = {0: "clear", 1: "doubtful", 2: "failed"}

NEXT_STEPS = {
    0: "none",
    1: "extend_lower",
    2: "extend_higher",
    3: "raise_exposure",
    4: "lower_exposure",
    5: "move_region",
    6: "widen",
    7: "refine",
}

WARNINGS = {
    0x00000001: "clipped",
    0x00000002: "dark",
    0x00000004: "no_detail",
    0x00000008: "few_rows",
    0x00000010: "too_narrow",
    0x00000020: "no_memory",
    0x00000040: "samples",
    0x00000080: "bits",
    0x00000100: "flat",
    0x00000200: "weak_peak",
    0x00000400: "at_end",
    0x00000800: "tie",
    0x00001000: "not_single_peak",
    0x00002000: "few_samples",
    0x00004000: "all_zero",
    0x00010000: "no_sharp_band",
    0x00020000: "too_few_rows",
    0x00040000: "lines_dropped",
    0x00080000: "tiff_refused",
}

TIFF_REFUSALS = {
    0: "accepted",
    1: "not_tiff",
    2: "too_many_colors",
    3: "bits_not_short",
    4: "bit_sizes_differ",
    5: "compressed",
    6: "not_rgb",
    7: "strip_format",
    8: "planes",
    9: "no_strip_offset",
    10: "no_width",
    11: "outside",
}
