"""The ctypes records and code names agree with the C header: the records'
sizes and offsets with what the C compiler lays out (record_layout, a
program built beside the library), the names with the header's macros."""
import ctypes
import os
import re
import subprocess

import pytest

import vornelfocus as vf
from vornelfocus import _records as r

HEADER = os.environ.get("VORNELFOCUS_HEADER")
LAYOUT = os.environ.get("VORNELFOCUS_RECORD_LAYOUT")

RECORDS = {
    "vornelfocus_image_header": r.ImageHeader,
    "vornelfocus_capture_report": r.CaptureRecord,
    "vornelfocus_sweep_report": r.SweepRecord,
    "vornelfocus_band": r.BandRecord,
    "vornelfocus_scan_report": r.ScanRecord,
    "vornelfocus_tiff_report": r.TiffRecord,
}


@pytest.mark.skipif(not LAYOUT, reason="VORNELFOCUS_RECORD_LAYOUT names no program")
def test_records_are_laid_out_as_the_c_compiler_lays_them_out():
    printed = subprocess.run([LAYOUT], check=True, capture_output=True, text=True).stdout
    seen = set()
    for line in printed.splitlines():
        record, field, offset, size = line.split()
        ours = RECORDS[record]
        seen.add(record)
        if field == "-":
            assert ctypes.sizeof(ours) == int(size), record
        else:
            described = getattr(ours, field)
            assert (described.offset, described.size) == (int(offset), int(size)), (record, field)
    assert seen == set(RECORDS)
    # Every field of ours is one the program printed.
    fields = {(rec, f) for rec, f, *_ in (line.split() for line in printed.splitlines())}
    for name, ours in RECORDS.items():
        for field, _ in ours._fields_:
            assert (name, field) in fields


def _macros(prefix):
    with open(HEADER, encoding="ascii") as f:
        text = f.read()
    # A long definition continues on the next line after a backslash.
    pattern = r"#define VORNELFOCUS_%s([A-Z_]+)[ \t\\\n]+\(?(-?(?:0x)?[0-9a-fA-F]+)u?\)?" % prefix
    return {name.lower(): int(value, 0) for name, value in re.findall(pattern, text)}


@pytest.mark.skipif(not HEADER, reason="VORNELFOCUS_HEADER names no header")
@pytest.mark.parametrize(
    "prefix, names",
    [
        ("VERDICT_", r.VERDICTS),
        ("NEXT_", r.NEXT_STEPS),
        ("WARN_", r.WARNINGS),
        ("TIFF_", r.TIFF_REFUSALS),
    ],
)
def test_code_names_are_the_headers(prefix, names):
    assert {name: code for code, name in names.items()} == _macros(prefix)


@pytest.mark.skipif(not HEADER, reason="VORNELFOCUS_HEADER names no header")
def test_sizes_and_results_are_the_headers():
    macros = _macros("")
    for name in (
        "measured_rows",
        "narrowest_image",
        "peak_samples",
        "scan_width",
        "scan_max_rows",
        "scan_fewest_rows",
        "band_count",
    ):
        assert getattr(r, name.upper()) == macros[name]
    for name in ("scan_open", "no_memory", "too_small", "no_peak"):
        assert getattr(vf, name.upper()) == macros[name]
