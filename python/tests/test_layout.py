"""The ctypes records agree with the C header: their sizes and offsets with
what the C compiler lays out (record_layout, a program built beside the
library), the sizes and results with the header's macros."""
import ctypes
import os
import subprocess

import pytest

import vornelfocus as vf
from header_macros import HEADER, macros as _macros
from vornelfocus import _records as r

LAYOUT = os.environ.get("VORNELFOCUS_RECORD_LAYOUT")

RECORDS = {
    "vornelfocus_image_header": r.ImageHeader,
    "vornelfocus_capture_report": r.CaptureRecord,
    "vornelfocus_sweep_report": r.SweepRecord,
    "vornelfocus_band": r.BandRecord,
    "vornelfocus_scan_report": r.ScanRecord,
    "vornelfocus_tiff_report": r.TiffRecord,
    "vornelfocus_region": r.RegionRecord,
    "vornelfocus_autofocus_plan": r.PlanRecord,
    "vornelfocus_autofocus_step": r.StepRecord,
}
# The records every build of the program prints.
FIRST_RECORDS = set(list(RECORDS)[:6])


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
    assert FIRST_RECORDS <= seen <= set(RECORDS)
    # Every field of ours is one the program printed.
    fields = {(rec, f) for rec, f, *_ in (line.split() for line in printed.splitlines())}
    for name in seen:
        for field, _ in RECORDS[name]._fields_:
            assert (name, field) in fields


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
    for name in ("autofocus_default_budget", "autofocus_most_budget"):
        assert getattr(r, name.upper()) == macros[name]
    for name in ("scan_open", "no_memory", "too_small", "no_peak"):
        assert getattr(vf, name.upper()) == macros[name]
