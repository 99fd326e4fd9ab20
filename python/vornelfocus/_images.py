"""numpy arrays as the library takes them: the 48-bit image (its 40-byte
header and the pixels in one buffer) and raw scan lines."""
import ctypes

import numpy as np

from . import _records as r


def _checked(array, what, leading):
    """array as little-endian uint16 samples in C order, after checking that
    it is a numpy array of uint16 whose shape is leading + (3 or 4,)."""
    if not isinstance(array, np.ndarray):
        raise TypeError("%s must be a numpy array of uint16, got %s" % (what, type(array).__name__))
    if array.dtype.kind != "u" or array.dtype.itemsize != 2:
        raise TypeError("%s must be uint16, got %s" % (what, array.dtype))
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError("%s must have the shape (%s, 3 or 4), got %s" % (what, leading, array.shape))
    if array.shape[0] > 0x7FFFFFFF or array.shape[1] > 0x7FFFFFFF:
        raise ValueError("%s has more than 2**31 - 1 %s" % (what, leading))
    return np.ascontiguousarray(array, dtype="<u2")


def image48(image):
    """The 48-bit image of image (rows, columns, 3 or 4): one uint8 buffer,
    the header then red, green and blue of every pixel; a fourth sample is
    left out."""
    pixels = _checked(image, "image", "rows, columns")
    rows, columns = pixels.shape[0], pixels.shape[1]
    buffer = np.zeros(r.HEADER_BYTES + 6 * rows * columns, dtype=np.uint8)
    header = r.ImageHeader.from_buffer(buffer)
    header.biSize = r.HEADER_BYTES
    header.biWidth = columns
    header.biHeight = rows
    header.biPlanes = 1
    header.biBitCount = 48
    buffer[r.HEADER_BYTES :].view("<u2").reshape(rows, columns, 3)[...] = pixels[:, :, :3]
    return buffer


def header_pointer(buffer):
    """buffer (from image48) as the pointer the exports take."""
    return ctypes.cast(buffer.ctypes.data, ctypes.POINTER(r.ImageHeader))


def lines(array):
    """Raw lines (count, width, 3 or 4) as samples in one buffer, with the
    samples a pixel."""
    samples = _checked(array, "lines", "lines, width")
    return samples, samples.shape[2]


def from_image48(buffer):
    """The pixels of a 48-bit image buffer as an array (rows, columns, 3)."""
    header = r.ImageHeader.from_buffer(buffer)
    rows, columns = header.biHeight, header.biWidth
    pixels = buffer[r.HEADER_BYTES : r.HEADER_BYTES + 6 * rows * columns].view("<u2")
    return pixels.reshape(rows, columns, 3).astype(np.uint16)
