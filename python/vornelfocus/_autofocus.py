"""The autofocus run: the library decides where to capture next; the host
captures there and hands back what it got."""
import ctypes
from typing import Optional, Sequence, Union

import numpy as np

from . import _arguments
from . import _codes
from . import _images
from . import _library
from . import _records
from . import _reports

RegionLike = Union[_reports.Region, Sequence[int]]


class PlanRefused(ValueError):
    """The library refused an autofocus run's plan.

    Attributes:
        code: the refusal's code (negative).
        name: its short name ("bad_range").
        words: what it means, in words."""

    def __init__(self, code: int) -> None:
        self.code = code
        self.name = _codes.name(_records.KIND_RESULT, code) or str(code)
        self.words = _codes.words(_records.KIND_RESULT, code)
        super().__init__("the plan is refused: %s (%s)" % (self.words or self.name, self.name))


def region_record(region, what="region"):
    """region (a Region or four integers: left, top, width, height) as the
    library's record."""
    if isinstance(region, (str, bytes)) or not hasattr(region, "__len__") or len(region) != 4:
        raise TypeError(
            "%s must be a Region or four integers (left, top, width, height), got %r"
            % (what, region)
        )
    named = zip(region, _reports.Region._fields)
    parts = [_arguments.integer(value, what + "'s " + field) for value, field in named]
    return _records.RegionRecord(*parts)


def measure_code(measure):
    """The code of a measure given by name: "fixed" or "gradient"."""
    if not isinstance(measure, str):
        raise TypeError("measure must be a name, such as 'gradient', got %r" % (measure,))
    return _codes.code(_records.KIND_MEASURE, measure, "measure")


def _columns(image):
    return image.columns if isinstance(image, _images.Image) else image.shape[1]


class Autofocus:
    """An autofocus run: ask it what to do, do it, hand back what you got.

        with vornelfocus.Autofocus(900, 1100, lowest=0, highest=4000) as run:
            step = run.next()
            while step.action == "capture":
                run.feed(step.setting, camera.capture(step.setting, step.exposure_permille))
                step = run.next()
        if step.action == "move":
            motor.move_to(step.setting)
        print(step.message)

    first, last: the first sweep's settings, the host's guess (first below
    last). lowest, highest: the motor's travel; nothing outside it is asked
    and every range is clamped to it. budget: captures at most, 5 to 1000
    (0: 30). measure: "gradient" (detail in both directions, the capture's
    noise taken off) or "fixed" (focus_value's measure). span_level: the
    columns measured, as for focus_value. exposure_fixed: True when the host
    cannot change the exposure. exposure_lowest_permille,
    exposure_highest_permille: the exposure's bounds, per mille of the
    first capture's (0: 1/16 and x16). resolution: the motor's finest step
    worth taking (0: 1). region: where to measure first (None: the measure's
    own choice); the run moves elsewhere by itself when it finds no detail.

    A run keeps the figures of every capture, not its pixels. Use it from
    one thread at a time; runs may go on side by side. Its library state is
    freed by close(), by the end of its with block, or when it is collected.
    """

    def __init__(
        self,
        first: int,
        last: int,
        lowest: int,
        highest: int,
        *,
        budget: int = 0,
        measure: str = "gradient",
        span_level: int = 70,
        exposure_fixed: bool = False,
        exposure_lowest_permille: int = 0,
        exposure_highest_permille: int = 0,
        resolution: int = 0,
        region: Optional[RegionLike] = None,
    ) -> None:
        self._run = None
        self._frame = None
        plan = _records.new(_records.PlanRecord)
        plan.first = _arguments.integer(first, "first")
        plan.last = _arguments.integer(last, "last")
        plan.lowest = _arguments.integer(lowest, "lowest")
        plan.highest = _arguments.integer(highest, "highest")
        plan.budget = _arguments.integer(budget, "budget")
        plan.measure = measure_code(measure)
        plan.span_level = _arguments.integer(span_level, "span_level")
        if not isinstance(exposure_fixed, (bool, np.bool_)):
            raise TypeError("exposure_fixed must be True or False, got %r" % (exposure_fixed,))
        plan.exposure_fixed = 1 if exposure_fixed else 0
        plan.exposure_lowest_permille = _arguments.integer(
            exposure_lowest_permille, "exposure_lowest_permille"
        )
        plan.exposure_highest_permille = _arguments.integer(
            exposure_highest_permille, "exposure_highest_permille"
        )
        plan.resolution = _arguments.integer(resolution, "resolution")
        if region is not None:
            plan.region = region_record(region)
        run = ctypes.c_void_p()
        answer = _library.function("vornelfocus_autofocus_begin")(
            ctypes.byref(plan), ctypes.byref(run)
        )
        if answer == _records.NO_MEMORY:
            raise MemoryError("vornelfocus: no memory for an autofocus run")
        if answer != 0:
            raise PlanRefused(answer)
        self._run = run
        self._end = _library.function("vornelfocus_autofocus_end")
        self.measure = measure
        self.step: Optional[_reports.Step] = None
        """The step the last next() answered."""

    def _handle(self):
        if self._run is None:
            raise RuntimeError("this Autofocus run is closed")
        return self._run

    def next(self) -> _reports.Step:
        """What to do next, as a Step: its action is "capture", "move" or
        "failed". Asking again before feeding answers the same step."""
        record = _records.new(_records.StepRecord)
        _library.function("vornelfocus_autofocus_next")(self._handle(), ctypes.byref(record))
        self.step = _reports.step(record)
        return self.step

    def feed(self, setting: int, image: _images.ImageLike) -> int:
        """Hands the run the whole capture taken at setting (an array as
        focus_value takes it, or an Image, which is read in place); a
        capture the run did not ask for is taken too. Answers the capture's
        focus value by the run's measure. Raises ValueError for an image too
        small to measure, RuntimeError once the run has ended or holds all
        the captures it can."""
        setting = _arguments.integer(setting, "setting")
        # A host feeds frames of one size: their copies share one buffer.
        prepared = _images.prepare(image, reuse=self._frame)
        if _images._owner(image) is None:
            self._frame = prepared.buffer
        answer = _library.function("vornelfocus_autofocus_feed")(
            self._handle(), setting, prepared.pointer
        )
        if answer == _records.RUN_OVER:
            raise RuntimeError("the autofocus run has ended, or holds all the captures it can")
        if answer == _records.NO_MEMORY:
            raise MemoryError("vornelfocus: no memory for the capture")
        if answer == _records.BAD_ARGUMENT:
            raise ValueError("the run refused the capture at %d" % setting)
        if answer == _records.TOO_SMALL:
            # The run would ask for the same capture again, forever.
            raise ValueError(
                "the capture at %d is too small for the run's measure (%s rows, %s columns)"
                % (setting, _images.rows_of(image), _columns(image))
            )
        return answer

    def report(self) -> _reports.SweepReport:
        """The run's judgement so far, as a SweepReport over the captures of
        the current exposure and region."""
        record = _records.new(_records.SweepRecord)
        _library.function("vornelfocus_autofocus_report")(self._handle(), ctypes.byref(record))
        return _reports.sweep(record)

    def close(self) -> None:
        """Frees the run; it answers no more. Closing twice is fine."""
        if self._run is not None:
            self._end(self._run)
            self._run = None

    def __enter__(self) -> "Autofocus":
        return self

    def __exit__(self, *_) -> bool:
        self.close()
        return False

    def __del__(self):
        if getattr(self, "_run", None) is not None:
            self.close()
