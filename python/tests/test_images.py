"""Images in every form a camera delivers: grey and colour, 16 and 8 bits,
an Image read in place, and a copy of only the rows a measure reads."""
import numpy as np
import pytest

import captures as c
import vornelfocus as vf

# Grey detail in both directions with a sharp stripe: different values by
# each measure and each region.
_rng = np.random.default_rng(7)
GREY = (_rng.integers(0, 255, size=(300, 320)) * np.arange(1, 321) // 320).astype(np.uint8)
GREY[150:160, :] = 255 * (np.arange(320) % 2)


def as_rgb48(grey8):
    """The 48-bit image the library reads for an 8-bit grey one."""
    return np.repeat(grey8.astype(np.uint16)[:, :, np.newaxis] * 257, 3, axis=2)


def colour8(grey8, samples):
    image = np.zeros(grey8.shape + (samples,), dtype=np.uint8)
    image[:, :, 1] = grey8
    image[:, :, 0] = 255 - grey8  # red and blue are not read
    return image


FORMS = [
    ("16-bit grey", lambda g: g.astype(np.uint16) * 257),
    ("8-bit grey", lambda g: g),
    ("8-bit RGB", lambda g: colour8(g, 3)),
    ("8-bit RGBA", lambda g: colour8(g, 4)),
    ("48-bit RGB", as_rgb48),
    ("16-bit RGBA", lambda g: np.concatenate([as_rgb48(g), as_rgb48(g)[:, :, :1]], axis=2)),
    ("big-endian grey", lambda g: (g.astype(np.uint16) * 257).astype(">u2")),
]


@pytest.mark.parametrize("name, form", FORMS)
def test_every_form_is_measured_as_its_48_bit_image(name, form):
    image, reference = form(GREY), as_rgb48(GREY)
    for span_level in (70, 71):
        assert vf.capture_report(image, span_level) == vf.capture_report(reference, span_level)
    assert vf.focus_line(image) == vf.focus_line(reference)
    for measure in ("fixed", "gradient"):
        for region in (None, (10, 140, 300, 40)):
            assert vf.measure_report(image, measure, region) == vf.measure_report(
                reference, measure, region
            )


@pytest.mark.parametrize(
    "region",
    [
        None,
        (0, 0, 320, 300),
        (0, 0, 320, 1),
        (5, 150, 256, 10),
        (0, 290, 320, 10),
        (0, 120, 100, 90),
        (40, 100, 256, 120),
        (47, 3, 17, 29),
    ],
)
@pytest.mark.parametrize("measure", ["fixed", "gradient"])
def test_a_copy_of_the_rows_measured_gives_the_whole_images_report(measure, region):
    # An Image is read in place, whole; an array is copied from the rows
    # the region needs: the same report, the image's own height in it.
    whole = vf.Image.of(GREY)
    report = vf.measure_report(GREY, measure, region)
    assert report == vf.measure_report(whole, measure, region)
    assert report.height == 300


def test_a_region_outside_the_image_is_refused():
    for region in ((0, 290, 320, 11), (0, -1, 320, 10), (0, 0, 0, 10), (0, 0, 321, 10)):
        with pytest.raises(ValueError, match="outside the image"):
            vf.measure_report(GREY, "gradient", region)
    with pytest.raises(TypeError, match="four integers"):
        vf.measure_report(GREY, "gradient", (0, 0, 10))
    with pytest.raises(ValueError, match="fixed, gradient"):
        vf.measure_report(GREY, "tenengrad")


def test_only_the_rows_read_are_copied():
    # 2**31 - 1 rows of one repeated row: a copy of the whole image would
    # need terabytes; the single-capture measure reads its first 100 rows,
    # the measure over a region the region's.
    row = c.columns()[0]
    tall = np.broadcast_to(row, (2**31 - 1,) + row.shape)
    assert vf.focus_value(tall) == vf.focus_value(c.columns()) == 10000
    grey = np.broadcast_to(row[:, 1], (2**31 - 1, row.shape[0]))
    assert vf.capture_report(grey).value == 10000
    far = vf.measure_report(tall, "gradient", (0, 2**31 - 101, 256, 100)).fields()
    short = np.broadcast_to(row, (300,) + row.shape)
    near = vf.measure_report(short, "gradient", (0, 200, 256, 100)).fields()
    assert (far.pop("height"), near.pop("height")) == (2**31 - 1, 300)
    assert far == near


def test_an_image_is_read_in_place():
    frame = vf.Image(300, 320, np.uint8)
    frame.pixels[...] = GREY
    assert frame.pixels.shape == (300, 320)
    for given in (frame, frame.pixels):
        assert vf._images.prepare(given).buffer is frame._buffer
        assert vf.capture_report(given) == vf.capture_report(GREY)
    # A part of its pixels is an array of its own, copied.
    assert vf._images.prepare(frame.pixels[1:]).buffer is not frame._buffer
    assert vf.focus_value(frame.pixels[1:]) == vf.focus_value(GREY[1:])
    with pytest.raises(AttributeError):
        frame.pixels = GREY


@pytest.mark.parametrize(
    "dtype, samples, shape",
    [
        (np.uint16, 1, (4, 5)),
        (np.uint16, 3, (4, 5, 3)),
        (np.uint8, 1, (4, 5)),
        (np.uint8, 4, (4, 5, 4)),
    ],
)
def test_image_forms(dtype, samples, shape):
    frame = vf.Image(4, 5, dtype, samples)
    assert (frame.pixels.shape, frame.pixels.dtype) == (shape, np.dtype(dtype))


@pytest.mark.parametrize(
    "arguments, error, match",
    [
        ((4, 5, np.float32), TypeError, "float32"),
        ((4, 5, np.uint16, 4), ValueError, "1 or 3 samples"),
        ((4.0, 5), TypeError, "rows .*float"),
        ((-1, 5), ValueError, "0 to 2"),
    ],
)
def test_image_refusals(arguments, error, match):
    with pytest.raises(error, match=match):
        vf.Image(*arguments)
