"""The records of include/vornelfocus.h as ctypes structures, and the
values of its codes (their names and words come from the library). Field
for field, in the header's order: ctypes lays them out as the C compiler
does on every target (int and unsigned int of 32 bits, doubles at
multiples of 8)."""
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
BAD_ARGUMENT = -20
BAD_MEASURE = -21
BAD_REGION = -22
BAD_TRAVEL = -23
BAD_RANGE = -24
BAD_BUDGET = -25
BAD_EXPOSURE = -26
RUN_OVER = -27

MEASURE_FIXED = 0
MEASURE_GRADIENT = 1

AUTOFOCUS_CAPTURE = 1
AUTOFOCUS_MOVE = 2
AUTOFOCUS_FAILED = 3
AUTOFOCUS_DEFAULT_BUDGET = 30
AUTOFOCUS_MOST_BUDGET = 1000

# The kinds of code the library names (vornelfocus_code_name).
KIND_RESULT = 1
KIND_VERDICT = 2
KIND_NEXT = 3
KIND_WARNING = 4
KIND_TIFF = 5
KIND_MEASURE = 6
KIND_ACTION = 7
KIND_PHASE = 8
KIND_ENDING = 9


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


class RegionRecord(ctypes.Structure):
    _fields_ = [("left", _int), ("top", _int), ("width", _int), ("height", _int)]


class PlanRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("first", _int),
        ("last", _int),
        ("lowest", _int),
        ("highest", _int),
        ("budget", _int),
        ("measure", _int),
        ("span_level", _int),
        ("exposure_fixed", _int),
        ("exposure_lowest_permille", _int),
        ("exposure_highest_permille", _int),
        ("resolution", _int),
        ("region", RegionRecord),
    ]


class StepRecord(ctypes.Structure):
    _fields_ = [
        ("size", _int),
        ("action", _int),
        ("setting", _int),
        ("exposure_permille", _int),
        ("captures", _int),
        ("budget", _int),
        ("phase", _int),
        ("ending", _int),
        ("verdict", _int),
        ("cause", _uint),
        ("next_step", _int),
        ("next_from", _int),
        ("next_to", _int),
        ("best_setting", _int),
        ("confidence_permille", _int),
        ("warnings", _uint),
        ("region", RegionRecord),
    ]
