"""The records the report functions fill, as plain Python objects: every
field of the record, the verdict, next step and cause as names, the warning
bits as a tuple of names."""
import ctypes

from . import _records as r


class Report:
    """A plain object holding a record's fields as attributes."""

    def __init__(self, **fields):
        self.__dict__.update(fields)

    def fields(self):
        """The record's fields as a dict, in the record's order."""
        return {key: value for key, value in self.__dict__.items() if not key.startswith("_")}

    def __repr__(self):
        shown = ", ".join("%s=%r" % item for item in self.fields().items())
        return "%s(%s)" % (type(self).__name__, shown)

    def __eq__(self, other):
        return type(self) is type(other) and self.fields() == other.fields()


class CaptureReport(Report):
    """One capture, as cal_fpal_report measures it."""


class SweepReport(Report):
    """A sweep, as cal_f_peak_report judges it."""


class Band(Report):
    """One band of the scan's scoring."""


class ScanReport(Report):
    """A scored image or a finished scan."""


class TiffReport(Report):
    """A TIFF file, as f_set_pos_tiff_check reads it."""


def warning_names(bits):
    return tuple(name for bit, name in sorted(r.WARNINGS.items()) if bits & bit)


def _fields(record, skip=()):
    out = {}
    for name, _ in record._fields_:
        if name == "size" or name in skip:
            continue
        value = getattr(record, name)
        if name == "verdict":
            value = r.VERDICTS.get(value, value)
        elif name == "next_step":
            value = r.NEXT_STEPS.get(value, value)
        elif name == "cause":
            value = r.WARNINGS.get(value) if value else None
        elif name == "warnings":
            value = warning_names(value)
        elif isinstance(value, ctypes.Array):
            value = list(value)
        out[name] = value
    return out


def capture(record):
    report = CaptureReport(**_fields(record))
    report._record = record
    return report


def sweep(record):
    return SweepReport(**_fields(record))


def scan(record):
    fields = _fields(record, skip=("bands",))
    fields["bands"] = [Band(**_fields(band)) for band in record.bands[: record.band_count]]
    return ScanReport(**fields)


def tiff(record):
    fields = _fields(record)
    fields["message"] = record.message.decode("latin-1")
    fields["refusal_name"] = r.TIFF_REFUSALS.get(record.refusal, str(record.refusal))
    return TiffReport(**fields)
