"""The names and words the module shows are the library's own, and its help
speaks to a Python user: every report's fields listed, no C names."""
import inspect
import pydoc
import re

import pytest

import captures as c
import vornelfocus as vf
from header_macros import HEADER, macros as _macros
from vornelfocus import _codes, _records, _reports


# The header's macro prefix of each kind's codes; the results are the
# macros of both results blocks.
KINDS = {
    _records.KIND_VERDICT: "VERDICT_",
    _records.KIND_NEXT: "NEXT_",
    _records.KIND_WARNING: "WARN_",
    _records.KIND_TIFF: "TIFF_",
    _records.KIND_MEASURE: "MEASURE_",
    _records.KIND_PHASE: "PHASE_",
    _records.KIND_ENDING: "ENDING_",
}
RESULTS = [
    "SCAN_OPEN",
    "NO_MEMORY",
    "TOO_SMALL",
    "NO_PEAK",
    "BAD_ARGUMENT",
    "BAD_MEASURE",
    "BAD_REGION",
    "BAD_TRAVEL",
    "BAD_RANGE",
    "BAD_BUDGET",
    "BAD_EXPOSURE",
    "RUN_OVER",
]


@pytest.mark.skipif(not HEADER, reason="VORNELFOCUS_HEADER names no header")
@pytest.mark.parametrize("kind, prefix", sorted(KINDS.items()))
def test_the_librarys_names_are_the_headers(kind, prefix):
    assert {name: code for code, name in _codes.names(kind).items()} == _macros(prefix)


@pytest.mark.skipif(not HEADER, reason="VORNELFOCUS_HEADER names no header")
def test_the_result_constants_are_the_headers_and_named_by_the_library():
    macros = _macros("")
    named = _codes.names(_records.KIND_RESULT)
    for result in RESULTS:
        value = getattr(vf, result)
        assert value == macros[result.lower()], result
        assert named[value] == result.lower()
    assert sorted(named.values()) == sorted(r.lower() for r in RESULTS)
    actions = _codes.names(_records.KIND_ACTION)
    for action in ("capture", "move", "failed"):
        assert getattr(_records, "AUTOFOCUS_" + action.upper()) == macros["autofocus_" + action]
        assert actions[macros["autofocus_" + action]] == action


@pytest.mark.skipif(not HEADER, reason="VORNELFOCUS_HEADER names no header")
def test_the_versions_are_the_headers():
    version = re.search(r'#define VORNELFOCUS_VERSION_STRING "([0-9.]+)"', open(HEADER).read())
    assert vf.__version__ == version.group(1)
    assert vf.library_version() == vf.__version__


def test_a_reports_words_are_the_librarys_and_its_message_says_them():
    report = vf.capture_report(c.flat(100, 256, 0))
    bits = {name: bit for bit, name in _codes.names(_records.KIND_WARNING).items()}
    assert report.warnings == ("dark", "no_detail")
    assert report.cause_words == _codes.words(_records.KIND_WARNING, bits[report.cause]) != ""
    assert report.next_step_words == _codes.words(_records.KIND_NEXT, 3) != ""
    words = tuple(_codes.words(_records.KIND_WARNING, bits[w]) for w in report.warnings)
    assert report.warning_words == words
    for part in ("failed", report.cause_words, report.next_step_words):
        assert part in report.message
    assert str(report) == report.message

    sweep = vf.sweep_report([0, 10, 20, 30, 40], [100, 50, 40, 30, 20])
    assert sweep.next_step == "extend_lower"
    assert "%d to %d" % (sweep.next_from, sweep.next_to) in sweep.message
    clear = vf.sweep_report([0, 10, 20, 30, 40], [10, 50, 90, 60, 20])
    assert clear.message.startswith("best setting 21, clear")
    assert "%g %%" % (clear.confidence_permille / 10) in clear.confidence_words
    assert clear.confidence_words in clear.message


def test_a_tiff_reports_message_has_no_line_feed():
    report = vf.tiff_check(c.green_tiff(2, 3, 0)[:-5])
    assert report.message and not report.message.endswith("\n")
    assert report.refusal_words == _codes.words(_records.KIND_TIFF, report.refusal) != ""


# Every record and the report class that shows it.
REPORTS = [
    (_records.CaptureRecord, vf.CaptureReport),
    (_records.SweepRecord, vf.SweepReport),
    (_records.BandRecord, vf.Band),
    (_records.ScanRecord, vf.ScanReport),
    (_records.TiffRecord, vf.TiffReport),
    (_records.StepRecord, vf.Step),
]


@pytest.mark.parametrize("record, report", REPORTS)
def test_each_reports_help_lists_its_fields(record, report):
    for field, _ in record._fields_:
        if field != "size":
            assert re.search(r"\b%s\b" % field, report.__doc__), (report.__name__, field)


# The C functions: the old exports and every vornelfocus_ function.
C_NAMES = re.compile(r"\b(cal_fpal|cal_f_peak|f_set_pos\w*|vornelfocus_\w+)\b")


def test_help_speaks_of_python_not_of_c():
    text = pydoc.render_doc(vf, renderer=pydoc.plaintext)
    assert C_NAMES.findall(text) == []
    assert "SUBMODULES" not in text
    for name in vf.__all__:
        assert name in text or name == "__version__"


def test_every_public_function_has_type_hints():
    for name in vf.__all__:
        value = getattr(vf, name)
        members = vars(value).items() if inspect.isclass(value) else [(name, value)]
        for member, function in members:
            if not inspect.isfunction(function) or member.startswith("_") and member != "__init__":
                continue
            signature = inspect.signature(function)
            assert signature.return_annotation is not inspect.Signature.empty, function
            for parameter in signature.parameters.values():
                if parameter.name not in ("self", "cls", "_", "fields"):
                    assert parameter.annotation is not inspect.Parameter.empty, parameter


def test_an_unknown_warning_bit_is_shown_as_its_value():
    assert _codes.warning_names(0x80000002) == ("dark", "0x80000000")
    assert _reports.confidence_words(995).startswith("the peak stands 99.5 % above")


@pytest.mark.parametrize(
    "kind, report",
    [
        (_records.KIND_ACTION, vf.Step),
        (_records.KIND_PHASE, vf.Step),
        (_records.KIND_ENDING, vf.Step),
        (_records.KIND_NEXT, vf.CaptureReport),
        (_records.KIND_VERDICT, vf.SweepReport),
    ],
)
def test_the_help_names_every_code_the_library_has(kind, report):
    for name in _codes.names(kind).values():
        assert '"%s"' % name in report.__doc__, name
