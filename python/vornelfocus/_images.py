"""numpy arrays as the library takes them.

The library reads an image as a 40-byte header with its pixels right after
it. An array is copied into such a buffer, but only the rows the call reads;
an Image already is one, and is handed over as it is, as is its pixels
array."""
import ctypes
import weakref
from typing import Union

import numpy as np
import numpy.typing as npt

from . import _records

HEADER = _records.HEADER_BYTES

# biBitCount by (bytes a sample, samples a pixel) of the arrays taken; a
# fourth 16-bit sample has no form of its own and is left out in a copy.
_BIT_COUNTS = {(2, 1): 16, (1, 1): 8, (2, 3): 48, (2, 4): 48, (1, 3): 24, (1, 4): 32}

_SHAPES = "(rows, columns) grey, or (rows, columns, 3 or 4) red, green, blue"


class Image:
    """A capture in the library's own layout: its header, then its pixels,
    in one buffer that the library reads in place, with no copy.

    Fill ``pixels`` (a numpy array a camera's driver can write into) and pass
    the Image, or its ``pixels``, to any function that takes an image.

        frame = vornelfocus.Image(2048, 2448)              # 16-bit grey
        camera.read_into(frame.pixels)
        value = run.feed(setting, frame)

    Attributes:
        rows, columns: the image's size.
        samples: 1 (grey), 3 (red, green, blue) or 4 (8-bit only: a fourth
            sample that is not read).
        dtype: numpy.uint16 or numpy.uint8.
        pixels: the pixels, shape (rows, columns) or (rows, columns, samples),
            to be written into (image.pixels[...] = frame), never replaced.
    """

    def __init__(
        self, rows: int, columns: int, dtype: npt.DTypeLike = np.uint16, samples: int = 1
    ) -> None:
        dtype = np.dtype(dtype)
        if dtype not in (np.dtype(np.uint16), np.dtype(np.uint8)):
            raise TypeError("an Image holds uint16 or uint8 samples, got %s" % dtype)
        allowed = (1, 3) if dtype.itemsize == 2 else (1, 3, 4)
        if samples not in allowed:
            raise ValueError(
                "an Image of %s holds %s samples a pixel, got %r"
                % (dtype, " or ".join(map(str, allowed)), samples)
            )
        rows, columns = _whole(rows, "rows"), _whole(columns, "columns")
        if rows < 0 or columns < 0 or rows > 0x7FFFFFFF or columns > 0x7FFFFFFF:
            raise ValueError("an Image's rows and columns must be 0 to 2**31 - 1")
        self.rows, self.columns, self.samples, self.dtype = rows, columns, samples, dtype
        self._bit_count = _BIT_COUNTS[(dtype.itemsize, samples)]
        row_bytes = columns * samples * dtype.itemsize
        self._buffer = np.zeros(HEADER + rows * row_bytes, dtype=np.uint8)
        _fill_header(self._buffer, columns, rows, self._bit_count)
        shape = (rows, columns) if samples == 1 else (rows, columns, samples)
        little = dtype.newbyteorder("<")
        self._pixels = self._buffer[HEADER:].view(little).reshape(shape)
        _owned[id(self._buffer)] = self

    @property
    def pixels(self) -> np.ndarray:
        """The pixels, in the Image's own buffer: write into them (an
        assignment to pixels itself would leave the buffer behind)."""
        return self._pixels

    @classmethod
    def of(cls, array: np.ndarray) -> "Image":
        """A new Image holding a copy of array (grey or colour, uint16 or
        uint8, as every function takes; a fourth 16-bit sample is left out)."""
        bytes_per_sample, samples = _form(array, "array")
        samples = 3 if (bytes_per_sample, samples) == (2, 4) else samples
        image = cls(array.shape[0], array.shape[1], array.dtype.newbyteorder("="), samples)
        image.pixels[...] = array[:, :, :3] if array.ndim == 3 and samples == 3 else array
        return image

    def __repr__(self) -> str:
        return "Image(%d, %d, %s, samples=%d)" % (self.rows, self.columns, self.dtype, self.samples)


_owned = weakref.WeakValueDictionary()

ImageLike = Union[np.ndarray, Image]
"""What every function takes as an image: a numpy array or an Image."""


def _whole(value, what):
    if isinstance(value, bool) or not hasattr(value, "__index__"):
        raise TypeError("%s must be an integer, got %s %r" % (what, type(value).__name__, value))
    return value.__index__()


def _fill_header(buffer, columns, rows, bit_count):
    header = _records.ImageHeader.from_buffer(buffer)
    header.biSize = HEADER
    header.biWidth = columns
    header.biHeight = rows
    header.biPlanes = 1
    header.biBitCount = bit_count


def _owner(image):
    """The Image whose buffer image is, or whose pixels it is; else None."""
    if isinstance(image, Image):
        return image
    base = image
    for _ in range(8):
        base = getattr(base, "base", None)
        if base is None:
            return None
        owner = _owned.get(id(base))
        if owner is not None and owner._buffer is base:
            pixels = owner.pixels
            same = (
                image.dtype == pixels.dtype
                and image.shape == pixels.shape
                and image.strides == pixels.strides
                and image.ctypes.data == pixels.ctypes.data
            )
            return owner if same else None
    return None


def _form(array, what):
    """(bytes a sample, samples a pixel) of an array the library can read,
    after checking that it is one."""
    if not isinstance(array, np.ndarray):
        # A picture library's image (or a list of rows) is one
        # numpy.asarray away; a palette image's array holds its indices.
        hint = ""
        if hasattr(array, "__array_interface__") or hasattr(array, "__array__"):
            hint = ": numpy.asarray(%s) makes one" % what
            if getattr(array, "mode", None) in ("P", "PA"):
                hint += (
                    " of its colours once converted to RGB (a palette image's array is its"
                    " indices)"
                )
        raise TypeError(
            "%s must be a numpy array %s, of uint16 or uint8, got %s%s"
            % (what, _SHAPES, type(array).__name__, hint)
        )
    if array.dtype.kind != "u" or array.dtype.itemsize not in (1, 2):
        advice = "scale the samples to 0 to 65535 and convert them with astype(numpy.uint16)"
        # A picture library gives a 16-bit PNG as int32: its samples fit as
        # they are, and scaling them would be wrong.
        if array.dtype.kind in "iu" and array.size and 0 <= array.min() and array.max() <= 65535:
            advice = (
                "its samples, %d to %d, fit 16 bits as they are: convert them with "
                "astype(numpy.uint16)" % (array.min(), array.max())
            )
        raise TypeError("%s must be uint16 or uint8, got %s: %s" % (what, array.dtype, advice))
    if array.ndim == 2:
        samples = 1
    elif array.ndim == 3 and array.shape[2] in (3, 4):
        samples = array.shape[2]
    else:
        raise ValueError("%s must have the shape %s, got %s" % (what, _SHAPES, array.shape))
    if array.shape[0] > 0x7FFFFFFF or array.shape[1] > 0x7FFFFFFF:
        raise ValueError("%s has more than 2**31 - 1 rows or columns" % what)
    return array.dtype.itemsize, samples


def rows_of(image):
    """The rows of an image (an array or an Image), after checking it."""
    owner = _owner(image)
    if owner is not None:
        return owner.rows
    _form(image, "image")
    return image.shape[0]


def columns_of(image):
    """The columns of an image (an array or an Image), after checking it."""
    owner = _owner(image)
    if owner is not None:
        return owner.columns
    _form(image, "image")
    return image.shape[1]


class Prepared:
    """An image as a call takes it: the buffer (kept alive while the call
    runs), the pointer to its header, and the part of the image it holds:
    from first_row and first_column on (rows and columns are the image's
    own counts)."""

    def __init__(self, buffer, first_row, rows, bit_count, first_column=0, columns=0):
        self.buffer = buffer
        self.pointer = ctypes.cast(buffer.ctypes.data, ctypes.POINTER(_records.ImageHeader))
        self.first_row = first_row
        self.rows = rows
        self.bit_count = bit_count
        self.first_column = first_column
        self.columns = columns


def _buffer(size, reuse):
    if reuse is not None and reuse.size == size:
        return reuse
    return np.empty(size, dtype=np.uint8)


def prepare(image, what="image", rows=None, rgb48=False, reuse=None, columns=None):
    """image as the library reads it, holding at least the rows in range rows
    (a (start, stop) pair; None: all). With rgb48, always a 48-bit image, as
    the single-capture and scan exports read; grey samples are repeated in
    the three planes and 8-bit samples scaled by 257 (the scale on which the
    library reads them). columns, a (start, stop) pair, keeps only those
    columns in a copy. reuse, a buffer of an earlier call, is written again
    when it has the size needed."""
    owner = _owner(image)
    if owner is not None:
        if not rgb48 or owner._bit_count == 48:
            return Prepared(owner._buffer, 0, owner.rows, owner._bit_count, 0, owner.columns)
        image = owner.pixels
    bytes_per_sample, samples = _form(image, what)
    height = image.shape[0]
    start, stop = (0, height) if rows is None else (max(0, rows[0]), min(height, rows[1]))
    stop = max(start, stop)
    width = image.shape[1]
    left, right = (0, width) if columns is None else columns
    part = image[start:stop, left:right]
    bit_count = _BIT_COUNTS[(bytes_per_sample, samples)]
    if rgb48 and bit_count != 48:
        bit_count = 48
    columns = part.shape[1]
    if bit_count == 48:
        buffer = _buffer(HEADER + 6 * part.shape[0] * columns, reuse)
        pixels = buffer[HEADER:].view("<u2").reshape(part.shape[0], columns, 3)
        if samples == 1:
            plane = part.astype("<u2") * 257 if bytes_per_sample == 1 else part
            pixels[...] = plane[:, :, np.newaxis]
        elif bytes_per_sample == 1:
            np.multiply(part[:, :, :3], 257, out=pixels, dtype="<u2")
        else:
            pixels[...] = part[:, :, :3]
    else:
        sample = "<u2" if bytes_per_sample == 2 else "u1"
        shape = part.shape
        buffer = _buffer(HEADER + part.size * bytes_per_sample, reuse)
        buffer[HEADER:].view(sample).reshape(shape)[...] = part
    _fill_header(buffer, columns, part.shape[0], bit_count)
    return Prepared(buffer, start, height, bit_count, left, width)


def lines(array):
    """Raw lines (count, width, 3 or 4) as samples in one buffer, with the
    samples a pixel."""
    if not isinstance(array, np.ndarray):
        raise TypeError("lines must be a numpy array of uint16, got %s" % type(array).__name__)
    if array.dtype.kind != "u" or array.dtype.itemsize != 2:
        raise TypeError("lines must be uint16, got %s" % array.dtype)
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError(
            "lines must have the shape (lines, width, 3 or 4), got %s" % (array.shape,)
        )
    if array.shape[0] > 0x7FFFFFFF or array.shape[1] > 0x7FFFFFFF:
        raise ValueError("lines has more than 2**31 - 1 lines or pixels")
    samples = np.ascontiguousarray(array, dtype="<u2")
    return samples, samples.shape[2]


def from_image48(buffer):
    """The pixels of a 48-bit image buffer as an array (rows, columns, 3)."""
    header = _records.ImageHeader.from_buffer(buffer)
    rows, columns = header.biHeight, header.biWidth
    pixels = buffer[HEADER : HEADER + 6 * rows * columns].view("<u2")
    return pixels.reshape(rows, columns, 3).astype(np.uint16)


def header_pointer(buffer):
    """A buffer holding a header and its pixels as the pointer the exports take."""
    return ctypes.cast(buffer.ctypes.data, ctypes.POINTER(_records.ImageHeader))
