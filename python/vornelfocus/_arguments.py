"""Arguments checked before they reach the library: integers that are
integers, and say what came in when they are not."""
import numpy as np


def integer(value, what):
    """value as a 32-bit int: an int or a numpy integer, never a float, a
    string or a bool, which would be truncated or read digit by digit."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(
            "%s must be an integer, got %s %r" % (what, type(value).__name__, value)
        )
    number = int(value)
    if not -(2**31) <= number < 2**31:
        raise ValueError("%s must fit in 32 bits, got %d" % (what, number))
    return number


def integers(values, what):
    """values (a sequence of integers, or a numpy array of an integer type)
    as a list of 32-bit ints."""
    if isinstance(values, (str, bytes, bytearray)):
        raise TypeError(
            "%s must be a sequence of integers, got %s %r" % (what, type(values).__name__, values)
        )
    if isinstance(values, np.ndarray):
        if values.dtype.kind not in "iu":
            raise TypeError("%s must be integers, got a numpy array of %s" % (what, values.dtype))
        if values.ndim != 1:
            raise ValueError("%s must be one-dimensional, got the shape %s" % (what, values.shape))
        return [integer(v, "each of " + what) for v in values]
    try:
        items = list(values)
    except TypeError:
        raise TypeError(
            "%s must be a sequence of integers, got %s" % (what, type(values).__name__)
        ) from None
    return [integer(v, "each of " + what) for v in items]


def data(value, what):
    """value as bytes, under 4 GiB."""
    if not isinstance(value, (bytes, bytearray, memoryview)):
        raise TypeError("%s must be bytes, got %s" % (what, type(value).__name__))
    value = bytes(value)
    if len(value) > 0xFFFFFFFF:
        raise ValueError("%s must be under 4 GiB, got %d bytes" % (what, len(value)))
    return value
