"""The records the library fills, as plain Python objects: every field of the
record, the codes as the library's short names, the warning bits as a tuple
of names, and each code's plain words beside it."""
import ctypes
from typing import NamedTuple

from . import _codes
from . import _records

_K = _records


class Region(NamedTuple):
    """A part of an image: columns left to left + width - 1, rows top to
    top + height - 1."""

    left: int
    top: int
    width: int
    height: int


class Report:
    """A plain object holding a record's fields as attributes."""

    def __init__(self, **fields) -> None:
        self.__dict__.update(fields)

    def fields(self) -> dict:
        """The record's fields as a dict, in the record's order, then the
        words made from them."""
        return {key: value for key, value in self.__dict__.items() if not key.startswith("_")}

    def __repr__(self):
        shown = ", ".join("%s=%r" % item for item in self.fields().items())
        return "%s(%s)" % (type(self).__name__, shown)

    def __eq__(self, other):
        return type(self) is type(other) and self.fields() == other.fields()

    def __str__(self):
        return getattr(self, "message", repr(self))


_JUDGEMENT_FIELDS = """
        verdict: "clear" (act on it), "doubtful" (act with care, or look
            again) or "failed" (do not act on it); verdict_words says it in
            words.
        cause: the warning that decided the verdict (None when clear);
            cause_words says it in words ("" when none).
        next_step: what to do next ("none", "extend_lower", "extend_higher",
            "raise_exposure", "lower_exposure", "move_region", "widen",
            "refine"); next_step_words says it in words.
        warnings: the names of every warning raised, a tuple;
            warning_words their words.
        message: the verdict, its cause and the next step in one sentence."""


class CaptureReport(Report):
    __doc__ = (
        """One capture, as it was measured.

    Fields:
        value: the focus value (larger is sharper), or -1 (memory ran out),
            -10 (too narrow or too small to measure).
        width, height: the image's size.
        rows_measured: the rows the value was measured over.
        first_column, last_column: the columns measured.
        mean_green: the mean green (or grey) sample over them, 0 to 65535.
        clipped_permille: the share of samples at 65535, per mille.
        noise_value: the value the capture's noise alone would give."""
        + _JUDGEMENT_FIELDS
    )


class SweepReport(Report):
    __doc__ = (
        """A sweep: focus values at several settings, judged together.

    Fields:
        best_setting: the setting of best focus, or -9999 (no usable value).
        has_peak: 1 when there is a best setting (it may be -9999 itself).
        count: the samples given; used_count, used: how many were used, and
            their indexes (in the order given).
        next_from, next_to: the range of settings for the next step.
        confidence_permille: how far the highest value stands above the
            higher of the two end values, per mille of it (0 with fewer than
            three usable values); confidence_words says it in words.
        peak_index: the index of the highest value among those used.
        highest_value, lowest_value: of the values used.
        ratio_permille: the highest value over the lowest, per mille."""
        + _JUDGEMENT_FIELDS
    )


class Band(Report):
    """One band of a scan's scoring.

    Fields:
        start_line: the band's first line.
        reserved: 0.
        brightness: the band's mean green sample.
        sharpness: its detail.
        measured_weight, final_weight: its weight before and after the
            brightness windows."""


class ScanReport(Report):
    __doc__ = (
        """A scored image or a finished scan.

    Fields:
        line: the focus line, or -10 (too few rows), -1 (memory ran out).
        has_scan: 1 once a scan has finished; scan_open: 1 while one is open,
            open_rows the rows it holds.
        rows, width: the rows scored and their width (256).
        rows_stored, lines_dropped: the rows a scan kept, and those beyond
            768 that it dropped.
        tiff_refused, last_refusal: the TIFF files refused, and the last
            refusal's code.
        band_count, chosen_band, sharpest_band: the bands scored, the one
            whose start is the focus line, the sharpest.
        sharpness_threshold, mean_sharpness: the threshold bands are held
            to, and the mean sharpness.
        bands: the Band of each band scored."""
        + _JUDGEMENT_FIELDS
    )


class TiffReport(Report):
    """A TIFF file, as a scan would read it.

    Fields:
        refusal: 0 when a scan would take the file, else the refusal's code;
            refusal_name its name ("accepted", "compressed", ...) and
            refusal_words its words.
        width, height, samples_per_pixel, bits_per_sample: the file's form.
        rows: the rows a scan would take from it.
        warnings: the names of the warnings raised, a tuple; warning_words
            their words.
        message: the message the scan writes on refusing it ("" when
            accepted).
        first_row_offset: where the first row's samples start in the file."""


class Step(Report):
    """What an autofocus run asks of the host next, and where it stands.

    Fields:
        action: "capture" (capture at setting with exposure_permille, then
            feed it), "move" (done: move the focus to setting) or "failed"
            (done: leave the focus; ending and cause say why).
        setting: where to capture, or where to move.
        exposure_permille: the capture's exposure, per mille of the first
            capture's (1000: the same).
        captures: the captures fed so far; budget: the most the run takes.
        phase: where the run is ("coarse", "extend", "widen", "fine",
            "exposure", "region", "done").
        ending: how the run ended ("none" while it goes on, "focused",
            "budget", "travel", "exposure", "no_detail", "no_peak").
        verdict, cause, next_step, warnings: the run's judgement so far, as
            in a SweepReport; next_from, next_to its range.
        best_setting: the best setting so far (-9999: none yet).
        confidence_permille: as in a SweepReport.
        region: the Region of the frame measured.
        done: True once the action is "move" or "failed".
    Each code's words are beside it: action_words, phase_words,
    ending_words, verdict_words, cause_words, next_step_words,
    warning_words, confidence_words; message says the step in one
    sentence."""


# Codes of the records' fields, by field name.
_KINDS = {
    "verdict": _K.KIND_VERDICT,
    "next_step": _K.KIND_NEXT,
    "cause": _K.KIND_WARNING,
    "action": _K.KIND_ACTION,
    "phase": _K.KIND_PHASE,
    "ending": _K.KIND_ENDING,
}


def _fields(record, skip=()):
    out = {}
    words = {}
    for field, _ in record._fields_:
        if field == "size" or field in skip:
            continue
        value = getattr(record, field)
        kind = _KINDS.get(field)
        if field == "cause":
            out[field] = _codes.name(kind, value) if value else None
            words["cause_words"] = _codes.words(kind, value) if value else ""
        elif kind is not None:
            out[field] = _codes.name(kind, value) or value
            words[field + "_words"] = _codes.words(kind, value)
        elif field == "warnings":
            out[field] = _codes.warning_names(value)
            words["warning_words"] = _codes.warning_words(value)
        elif field == "region":
            out[field] = Region(value.left, value.top, value.width, value.height)
        elif isinstance(value, ctypes.Array):
            out[field] = list(value)
        else:
            out[field] = value
        if field == "confidence_permille":
            words["confidence_words"] = confidence_words(value)
    out.update(words)
    return out


def confidence_words(permille):
    """A confidence per mille in words: how far the peak stands above the
    higher of the sweep's end values."""
    return "the peak stands %g %% above the sweep's higher end" % (permille / 10.0)


def _judgement_message(fields, extent=""):
    """The verdict, its cause and the next step in one sentence."""
    text = str(fields["verdict"])
    if fields.get("cause_words"):
        text += ": " + fields["cause_words"]
    if fields.get("next_step") not in (None, "none") and fields.get("next_step_words"):
        text += "; next: " + fields["next_step_words"] + extent
    return text


def capture(record):
    fields = _fields(record)
    fields["message"] = "focus value %d, %s" % (record.value, _judgement_message(fields))
    report = CaptureReport(**fields)
    report._record = record
    return report


def _range(fields):
    if fields.get("next_step") in ("extend_lower", "extend_higher", "widen", "refine"):
        return " (%d to %d)" % (fields["next_from"], fields["next_to"])
    return ""


def sweep(record):
    fields = _fields(record)
    best = "best setting %d" % record.best_setting if record.has_peak else "no best setting"
    fields["message"] = "%s, %s" % (best, _judgement_message(fields, _range(fields)))
    if record.has_peak and record.confidence_permille > 0:
        fields["message"] += " (%s)" % fields["confidence_words"]
    return SweepReport(**fields)


def scan(record):
    fields = _fields(record, skip=("bands",))
    fields["bands"] = [Band(**_fields(band)) for band in record.bands[: record.band_count]]
    fields["message"] = "focus line %d, %s" % (record.line, _judgement_message(fields))
    return ScanReport(**fields)


def tiff(record):
    fields = _fields(record)
    fields["message"] = record.message.decode("latin-1").rstrip("\r\n")
    fields["refusal_name"] = _codes.name(_K.KIND_TIFF, record.refusal) or str(record.refusal)
    fields["refusal_words"] = _codes.words(_K.KIND_TIFF, record.refusal)
    return TiffReport(**fields)


def step(record):
    fields = _fields(record)
    fields["done"] = record.action != _K.AUTOFOCUS_CAPTURE
    if record.action == _K.AUTOFOCUS_CAPTURE:
        text = "capture at %d" % record.setting
        if record.exposure_permille != 1000:
            text += " with the exposure at %s of the first" % _ratio(record.exposure_permille)
        text += " (%s)" % (fields["phase_words"] or fields["phase"])
    elif record.action == _K.AUTOFOCUS_MOVE:
        text = "move to %d, %s" % (record.setting, _judgement_message(fields))
    else:
        text = "failed: %s" % (fields["ending_words"] or fields["ending"])
        if fields["cause_words"]:
            text += ": " + fields["cause_words"]
    fields["message"] = "%s, after %d of %d captures" % (text, record.captures, record.budget)
    return Step(**fields)


def _ratio(permille):
    return "x%g" % (permille / 1000.0)
