"""What a call costs through the Python module, beside the library's own
time for the same work (the export called directly on an image already in
its layout). A benchmark to run by hand, not a test:

    VORNELFOCUS_LIBRARY=build/native/src/libvornelfocus.so.1 \\
        PYTHONPATH=python python3 python/benchmarks/cost_per_call.py

Each figure is the best of several repeats, in milliseconds a call.
"""
import ctypes
import sys
import timeit

import numpy as np

import vornelfocus
from vornelfocus import _images, _library, _records

ROWS, COLUMNS = 3000, 4000  # a 12-megapixel frame


def best_ms(call, number):
    return min(timeit.repeat(call, number=number, repeat=5)) / number * 1000.0


def frames():
    rng = np.random.default_rng(1)
    grey = rng.integers(0, 60000, size=(ROWS, COLUMNS), dtype=np.uint16)
    rgb = np.repeat(grey[:, :, np.newaxis], 3, axis=2)
    in_place = vornelfocus.Image(ROWS, COLUMNS)
    in_place.pixels[...] = grey
    return {
        "48-bit RGB array": rgb,
        "16-bit grey array": grey,
        "8-bit grey array": (grey >> 8).astype(np.uint8),
        "16-bit grey Image": in_place,
    }


def library_pointer(image):
    """The image as the library reads it, made once, outside the timing."""
    return _images.prepare(image)


def main():
    number = 20
    rows = []
    report = _records.new(_records.CaptureRecord)
    measure = _library.function("vornelfocus_measure_report")
    fpal = _library.function("cal_fpal")
    region = (1680, 1260, 640, 480)
    part = _records.RegionRecord(*region)
    for name, image in frames().items():
        whole = library_pointer(image)
        if whole.bit_count == 48:
            own = best_ms(lambda: fpal(70, whole.pointer), number)
        else:
            own = best_ms(lambda: measure(0, 70, whole.pointer, None, ctypes.byref(report)), number)
        ours = best_ms(lambda: vornelfocus.focus_value(image), number)
        rows.append(("focus_value, " + name, ours, own))
        own = best_ms(
            lambda: measure(1, 70, whole.pointer, ctypes.byref(part), ctypes.byref(report)),
            number,
        )
        ours = best_ms(lambda: vornelfocus.measure_report(image, "gradient", region), number)
        rows.append(("measure_report gradient 640 x 480, " + name, ours, own))

        feed = _library.function("vornelfocus_autofocus_feed")

        def fed(through_module):
            run = vornelfocus.Autofocus(0, 1000, 0, 1000, budget=1000)
            settings = iter(range(1000))
            if through_module:
                return lambda: run.feed(next(settings), image)
            return lambda: feed(run._run, next(settings), whole.pointer)

        own = best_ms(fed(False), 10)
        ours = best_ms(fed(True), 10)
        rows.append(("Autofocus.feed, " + name, ours, own))
    width = max(len(r[0]) for r in rows)
    print("%-*s  %9s  %9s  %s" % (width, "call", "module", "library", "(ms a call)"))
    for what, ours, own in rows:
        print("%-*s  %9.3f  %9.3f" % (width, what, ours, own))
    return 0


if __name__ == "__main__":
    sys.exit(main())
