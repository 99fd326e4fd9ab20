"""The header's macros, for the tests that check the module's constants and
the library's names against them."""
import os
import re

HEADER = os.environ.get("VORNELFOCUS_HEADER")


def macros(prefix):
    """{name in lower case, without VORNELFOCUS_ and prefix: value} of every
    integer macro VORNELFOCUS_<prefix>..."""
    with open(HEADER, encoding="ascii") as f:
        text = f.read()
    # A long definition continues on the next line after a backslash.
    pattern = r"#define VORNELFOCUS_%s([A-Z_]+)[ \t\\\n]+\(?(-?(?:0x)?[0-9a-fA-F]+)u?\)?" % prefix
    return {name.lower(): int(value, 0) for name, value in re.findall(pattern, text)}
