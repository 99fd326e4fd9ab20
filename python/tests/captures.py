"""Synthetic captures as numpy arrays, and a writer of small TIFF files:
the same inputs as the C host programs check, so that the answers are the
same integers."""
import struct

import numpy as np


def flat(rows, columns, green, channels=3):
    """Every green sample green, red and blue 0 (a fourth sample 0xFFFF)."""
    image = np.zeros((rows, columns, channels), dtype=np.uint16)
    image[:, :, 1] = green
    if channels == 4:
        image[:, :, 3] = 0xFFFF
    return image


def sharp(image, row):
    """Row row becomes the sharpest and brightest: green 5000 and 15000 in turn."""
    image[row, 0::2, 1] = 5000
    image[row, 1::2, 1] = 15000
    return image


def lines(count, width, green, channels=3):
    """Raw scan lines: green as given, red and blue 7."""
    data = flat(count, width, green, channels)
    data[:, :, 0] = 7
    data[:, :, 2] = 7
    return data


def columns():
    """Columns of green 0 and 1000 in turn: neighbouring column means differ
    by 10,000 tenths everywhere."""
    image = flat(100, 256, 0)
    image[:, 1::2, 1] = 1000
    return image


def thirds():
    """Three rows whose column sums are not multiples of three."""
    image = flat(3, 256, 0)
    x = np.arange(256)
    image[0, :, 1] = (x * 37) % 101
    image[1, :, 1] = (x * 11) % 7
    image[2, :, 1] = x % 5
    return image


def rgb48_tiff(pixels, bits=(16, 16, 16), compression=1):
    """A little-endian, uncompressed RGB TIFF file of pixels (rows, columns,
    3) uint16, one strip: header, pixels, BitsPerSample, the directory."""
    rows, width = pixels.shape[0], pixels.shape[1]
    data = pixels.astype("<u2").tobytes()
    bits_at = 8 + len(data)
    directory = bits_at + 2 * len(bits)
    entries = [
        (256, 4, 1, width),
        (257, 4, 1, rows),
        (258, 3, len(bits), bits_at),
        (259, 3, 1, compression),
        (262, 3, 1, 2),
        (273, 4, 1, 8),
        (277, 3, 1, len(bits)),
        (278, 4, 1, rows),
        (279, 4, 1, len(data)),
    ]
    out = b"II" + struct.pack("<HI", 42, directory) + data
    out += struct.pack("<%dH" % len(bits), *bits)
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        out += struct.pack("<HHII", tag, kind, count, value)
    return out + struct.pack("<I", 0)


def green_tiff(rows, width, green):
    """A TIFF file of flat green, red and blue 7."""
    return rgb48_tiff(lines(rows, width, green))


def _box_blur(image, radius):
    """image blurred by a box of 2 radius + 1 pixels in each direction."""
    if radius < 1:
        return image
    for axis in (0, 1):
        widths = [(0, 0), (0, 0)]
        widths[axis] = (radius + 1, radius)
        padded = np.pad(image, widths, mode="edge")
        sums = np.cumsum(padded, axis=axis)
        ahead = sums[2 * radius + 1 :] if axis == 0 else sums[:, 2 * radius + 1 :]
        behind = sums[: -(2 * radius + 1)] if axis == 0 else sums[:, : -(2 * radius + 1)]
        image = (ahead - behind) / (2 * radius + 1)
    return image


class Camera:
    """A simulated camera: a subject of bright and dark blocks over a
    gradient, blurred by one pixel every 15 settings away from the focus,
    at the exposure the run asks for, with read noise; grey frames, or
    48-bit ones with rgb."""

    def __init__(self, focus, rows=120, columns=320, light=20000, seed=3, rgb=False):
        rng = np.random.default_rng(seed)
        blocks = rng.integers(0, 2, size=(rows // 8 + 1, columns // 8 + 1)).astype(np.float64)
        subject = np.kron(blocks, np.ones((8, 8)))[:rows, :columns]
        subject += np.linspace(0.0, 0.5, columns)[np.newaxis, :]
        self.subject = subject * light / 1.5 + 1000.0
        self.focus, self.rng, self.rgb = focus, rng, rgb
        self.taken = []

    def capture(self, setting, exposure_permille=1000):
        self.taken.append((setting, exposure_permille))
        image = _box_blur(self.subject, abs(setting - self.focus) // 15)
        image = image * (exposure_permille / 1000.0) + self.rng.normal(0.0, 30.0, image.shape)
        image = np.clip(image, 0, 65535).astype(np.uint16)
        return np.repeat(image[:, :, np.newaxis], 3, axis=2) if self.rgb else image
