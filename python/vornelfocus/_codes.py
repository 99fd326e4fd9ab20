"""The names and plain words of the library's codes, asked of the library
itself, so that Python shows the same words as every other host."""
import functools

from . import _library
from . import _records

# The codes of a kind that are looked for when all of a kind's names are
# wanted (a measure given by name, a test against the header): every code the
# header has, and room around them.
_SEARCHED = {
    _records.KIND_RESULT: list(range(-100, 1)) + [_records.NO_PEAK],
    _records.KIND_WARNING: [1 << bit for bit in range(32)],
}
_SEARCHED_OTHERWISE = range(0, 64)


def _text(function, kind, code):
    answer = _library.function(function)(kind, code)
    return answer.decode("utf-8", "replace") if answer else ""


@functools.lru_cache(maxsize=None)
def name(kind, code):
    """The code's short name ("extend_lower"), "" for a code the kind lacks."""
    return _text("vornelfocus_code_name", kind, code)


@functools.lru_cache(maxsize=None)
def words(kind, code):
    """The code's plain words ("the focus may lie below the sweep")."""
    return _text("vornelfocus_code_words", kind, code)


@functools.lru_cache(maxsize=None)
def names(kind):
    """Every code of a kind the library names, as {code: name}."""
    found = {}
    for code in _SEARCHED.get(kind, _SEARCHED_OTHERWISE):
        text = name(kind, code)
        if text:
            found[code] = text
    return found


def code(kind, text, what):
    """The code of kind named text; a ValueError listing the names if none is."""
    for number, known in names(kind).items():
        if known == text:
            return number
    raise ValueError(
        "%s must be one of %s, got %r" % (what, ", ".join(sorted(names(kind).values())), text)
    )


def warning_names(bits):
    """The names of the warning bits set in bits, lowest bit first."""
    return tuple(
        name(_records.KIND_WARNING, 1 << bit) or "0x%08x" % (1 << bit)
        for bit in range(32)
        if bits >> bit & 1
    )


def warning_words(bits):
    """The words of the warning bits set in bits, lowest bit first."""
    return tuple(words(_records.KIND_WARNING, 1 << bit) for bit in range(32) if bits >> bit & 1)
