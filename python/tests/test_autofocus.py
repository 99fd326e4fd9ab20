"""The autofocus run from Python: the steps of a run on a simulated camera,
the plan's refusals, and a run used as the host's loop would use it."""
import numpy as np
import pytest

import captures as c
import vornelfocus as vf


def focus(camera, run, image=None):
    """Follows the run's steps to its end: the last step."""
    step = run.next()
    while step.action == "capture":
        assert not step.done
        run.feed(step.setting, camera.capture(step.setting, step.exposure_permille))
        step = run.next()
    return step


@pytest.mark.parametrize(
    "measure, rgb", [("gradient", False), ("gradient", True), ("fixed", True), ("fixed", False)]
)
@pytest.mark.parametrize("first, last, at", [(900, 1100, 880), (400, 800, 600), (1200, 1600, 1700)])
def test_a_run_moves_near_the_focus(measure, rgb, first, last, at):
    camera = c.Camera(at, rgb=rgb)
    with vf.Autofocus(first, last, 0, 2000, measure=measure) as run:
        step = focus(camera, run)
        report = run.report()
    assert (step.action, step.done, step.phase, step.ending) == ("move", True, "done", "focused")
    assert abs(step.setting - at) <= 50
    assert step.captures == len(camera.taken) <= step.budget == 30
    assert step.region.left + step.region.width <= 320
    assert all(0 <= s <= 2000 for s, _ in camera.taken)
    assert step.message.startswith("move to %d" % step.setting)
    assert isinstance(step.region, vf.Region) and step.region.width > 0
    assert report.best_setting == step.best_setting


def test_each_step_names_its_codes_and_says_them_in_words():
    with vf.Autofocus(900, 1100, 0, 2000) as run:
        step = run.next()
        assert run.next() == step  # asked again before feeding
    assert (step.action, step.phase, step.ending) == ("capture", "coarse", "none")
    assert 900 <= step.setting <= 1100 and step.exposure_permille == 1000
    assert step.captures == 0
    for field in ("action", "phase", "ending", "next_step"):
        assert getattr(step, field + "_words")
    assert step.message.startswith("capture at %d" % step.setting)


def test_a_run_that_cannot_change_the_exposure_never_asks_to():
    camera = c.Camera(1000, light=150)
    with vf.Autofocus(900, 1100, 0, 2000, exposure_fixed=True, budget=12) as run:
        step = focus(camera, run)
    assert {e for _, e in camera.taken} == {1000}
    assert step.captures <= 12


@pytest.mark.parametrize(
    "arguments, options, name",
    [
        ((900, 1100, 2000, 0), {}, "bad_travel"),
        ((1100, 900, 0, 2000), {}, "bad_range"),
        ((900, 1100, 1000, 2000), {}, "bad_range"),
        ((900, 1100, 0, 2000), {"budget": 4}, "bad_budget"),
        ((900, 1100, 0, 2000), {"exposure_lowest_permille": 2000}, "bad_exposure"),
        ((900, 1100, 0, 2000), {"region": (-1, 0, 100, 100)}, "bad_region"),
    ],
)
def test_a_refused_plan_says_why(arguments, options, name):
    with pytest.raises(vf.PlanRefused, match=name) as refused:
        vf.Autofocus(*arguments, **options)
    assert refused.value.name == name
    assert refused.value.code == getattr(vf, name.upper())
    assert refused.value.words


def test_arguments_of_the_wrong_kind_are_refused_naming_them():
    with pytest.raises(ValueError, match="fixed, gradient.*'sharpness'"):
        vf.Autofocus(900, 1100, 0, 2000, measure="sharpness")
    with pytest.raises(TypeError, match="exposure_fixed .*1"):
        vf.Autofocus(900, 1100, 0, 2000, exposure_fixed=1)
    with pytest.raises(TypeError, match="budget .*float"):
        vf.Autofocus(900, 1100, 0, 2000, budget=20.0)
    with vf.Autofocus(900, 1100, 0, 2000) as run:
        with pytest.raises(TypeError, match="image .*float64"):
            run.feed(1000, np.zeros((100, 256)))


def test_a_capture_the_run_cannot_measure_is_refused():
    # Fed back, it would be asked for again, and again.
    with vf.Autofocus(900, 1100, 0, 2000) as run:
        step = run.next()
        with pytest.raises(ValueError, match="too small .*2 rows, 2 columns"):
            run.feed(step.setting, np.zeros((2, 2), dtype=np.uint16))
        assert run.next().captures == 0


def test_a_closed_or_ended_run_answers_no_more():
    camera = c.Camera(1000)
    run = vf.Autofocus(900, 1100, 0, 2000)
    step = focus(camera, run)
    assert step.done
    with pytest.raises(RuntimeError, match="ended"):
        for setting in range(1000, 1000 + 1001):
            run.feed(setting, camera.capture(setting))
    run.close()
    run.close()
    with pytest.raises(RuntimeError, match="closed"):
        run.next()


def test_an_image_fed_in_place_gives_the_same_steps_as_an_array():
    def steps(wrap):
        camera, taken = c.Camera(950), []
        with vf.Autofocus(900, 1100, 0, 2000) as run:
            step = run.next()
            while step.action == "capture":
                taken.append(step)
                run.feed(step.setting, wrap(camera.capture(step.setting, step.exposure_permille)))
                step = run.next()
        return taken + [step]

    def in_place(array):
        frame = vf.Image(array.shape[0], array.shape[1])
        frame.pixels[...] = array
        return frame

    assert steps(in_place) == steps(lambda a: a)
