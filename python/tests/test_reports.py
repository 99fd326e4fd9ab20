"""The report functions: each answers its export's integer, and its record
comes back as plain fields with names for the codes."""
import pytest

import captures as c
import vornelfocus as vf

VERDICTS = {"clear", "doubtful", "failed"}
NEXT_STEPS = {
    "none",
    "extend_lower",
    "extend_higher",
    "raise_exposure",
    "lower_exposure",
    "move_region",
    "widen",
    "refine",
}


@pytest.mark.parametrize(
    "image, span_level",
    [(c.columns(), 70), (c.columns(), 71), (c.thirds(), 70), (c.flat(100, 255, 0), 70)],
)
def test_capture_report_answers_focus_value(image, span_level):
    report = vf.capture_report(image, span_level)
    assert report.value == vf.focus_value(image, span_level)
    assert (report.width, report.height) == (image.shape[1], image.shape[0])
    assert report.verdict in VERDICTS and report.next_step in NEXT_STEPS


def test_capture_report_of_a_narrow_image_is_failed_for_its_width():
    report = vf.capture_report(c.flat(100, 255, 0))
    assert report.value == vf.TOO_SMALL
    assert report.verdict == "failed"
    assert report.cause == "too_narrow"
    assert "too_narrow" in report.warnings


def test_capture_report_of_a_dark_capture():
    report = vf.capture_report(c.flat(100, 256, 0))
    assert report.mean_green == 0
    assert "dark" in report.warnings
    assert report.verdict == "failed"
    assert report.next_step == "raise_exposure"


def test_sweep_report_of_a_clear_interior_peak():
    settings, values = [0, 10, 20, 30, 40], [10, 50, 90, 60, 20]
    report = vf.sweep_report(settings, values)
    assert report.best_setting == vf.best_setting(settings, values) == 21
    assert report.has_peak == 1
    assert (report.count, report.used_count, report.used) == (5, 5, [0, 1, 2, 3, 4])
    assert report.peak_index == 2
    assert (report.highest_value, report.lowest_value) == (90, 10)
    assert report.verdict in VERDICTS


def test_sweep_report_tells_no_peak_from_a_best_setting_of_minus_9999():
    none_usable = vf.sweep_report([0, 1, 2], [-9999, -9999, -9999])
    assert (none_usable.best_setting, none_usable.has_peak) == (vf.NO_PEAK, 0)
    assert none_usable.verdict == "failed"
    at_minus_9999 = vf.sweep_report([-9999, 0, 10, 20, 30], [90, 50, 40, 30, 20])
    assert (at_minus_9999.best_setting, at_minus_9999.has_peak) == (vf.NO_PEAK, 1)


def test_sweep_report_of_a_peak_at_the_end_says_to_extend_below():
    report = vf.sweep_report([0, 10, 20, 30, 40], [100, 50, 40, 30, 20])
    assert report.best_setting == 0
    assert "at_end" in report.warnings
    assert report.next_step == "extend_lower"
    assert report.next_from < 0


def test_sweep_report_takes_the_captures_warnings():
    dark = vf.capture_report(c.flat(100, 256, 0))
    report = vf.sweep_report([0, 10, 20, 30, 40], [10, 50, 90, 60, 20], [dark] * 5)
    assert "dark" in report.warnings
    assert report.verdict == "failed"
    with pytest.raises(ValueError, match="one a sample"):
        vf.sweep_report([0, 10], [1, 2], [dark])


@pytest.mark.parametrize(
    "image, line",
    [(c.sharp(c.flat(192, 256, 1000), 78), 78), (c.flat(768, 256, 0), 377)],
)
def test_scan_report_of_an_image(image, line):
    report = vf.scan_report(image)
    assert report.line == vf.focus_line(image) == line
    assert (report.rows, report.width, report.band_count) == (image.shape[0], 256, 80)
    assert len(report.bands) == 80
    assert report.bands[report.chosen_band].start_line == line
    assert all(isinstance(b.sharpness, float) for b in report.bands)


def test_scan_report_of_too_few_rows_is_failed_without_bands():
    report = vf.scan_report(c.flat(191, 256, 0))
    assert report.line == vf.TOO_SMALL
    assert (report.verdict, report.cause) == ("failed", "too_few_rows")
    assert (report.band_count, report.bands, report.chosen_band) == (0, [], -1)


def test_scan_report_of_a_finished_scan_counts_what_the_protocol_saw():
    rest = c.green_tiff(92, 256, 1000)
    with vf.Scan() as scan:
        scan.add_lines(c.sharp(c.lines(100, 256, 1000, channels=4), 78))
        scan.add_tiff(rest)
        scan.add_tiff(rest[:-5])
        assert vf.scan_report().scan_open == 1
        assert vf.scan_report().open_rows == 192
        scan.finish()
    report = scan.report()
    assert (report.line, report.has_scan, report.scan_open) == (78, 1, 0)
    assert (report.rows_stored, report.tiff_refused, report.last_refusal) == (192, 1, 11)
    assert "tiff_refused" in report.warnings


@pytest.mark.parametrize(
    "data, refusal, name, message",
    [
        (c.green_tiff(2, 3, 0), 0, "accepted", ""),
        (c.green_tiff(2, 3, 0)[:-5], 11, "outside", "TIFF data lies outside the file.\n"),
        (b"MM\x00\x2a" + bytes(8), 1, "not_tiff", "This file isn't TIFF format."),
        (c.rgb48_tiff(c.flat(2, 3, 0), compression=5), 5, "compressed", "This file compressed."),
    ],
)
def test_tiff_check(data, refusal, name, message):
    report = vf.tiff_check(data)
    assert (report.refusal, report.refusal_name) == (refusal, name)
    assert report.message.rstrip("\n") == message.rstrip("\n")


@pytest.mark.parametrize(
    "bits, samples, warnings",
    [((16, 16, 16), 3, ()), ((16, 16, 16, 16), 4, ("samples",)), ((8, 8, 8), 3, ("bits",))],
)
def test_tiff_check_reads_the_directory(bits, samples, warnings):
    report = vf.tiff_check(c.rgb48_tiff(c.flat(5, 7, 0), bits=bits))
    assert (report.refusal, report.width, report.height, report.rows) == (0, 7, 5, 5)
    assert (report.samples_per_pixel, report.bits_per_sample) == (samples, bits[0])
    assert report.warnings == warnings


def test_reports_of_the_same_capture_are_equal_and_show_their_fields():
    first, second = vf.capture_report(c.columns()), vf.capture_report(c.columns())
    assert first == second
    assert first != vf.capture_report(c.thirds())
    assert list(first.fields())[:2] == ["value", "width"]
    assert repr(first).startswith("CaptureReport(value=10000, width=256")


def test_scan_report_counts_the_lines_dropped_after_768_rows():
    with vf.Scan() as scan:
        scan.add_lines(c.lines(700, 256, 0))
        scan.add_lines(c.lines(100, 256, 0))
        assert scan.image().shape == (768, 256, 3)
        assert scan.finish() == vf.focus_line(c.flat(768, 256, 0)) == 377
    report = scan.report()
    assert (report.rows_stored, report.lines_dropped) == (768, 32)
    assert "lines_dropped" in report.warnings
