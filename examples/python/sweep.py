"""Focuses a simulated camera with an autofocus run: the run says where to
capture, the camera captures there, the run is fed the capture, until it
says where to move the focus, or that it failed."""
import numpy as np
import vornelfocus

rng = np.random.default_rng(1)
subject = np.kron(rng.integers(0, 2, (30, 40)), np.ones((8, 8))) * 20000 + 1000  # 240 x 320

def capture_at(setting, exposure_permille, focus=880):  # a pixel of blur every 5 settings off
    box = np.ones(1 + abs(setting - focus) // 5)
    blurred = np.apply_along_axis(np.convolve, 1, subject, box / box.size, "same")
    blurred = np.apply_along_axis(np.convolve, 0, blurred, box / box.size, "same")
    image = blurred * exposure_permille / 1000 + rng.normal(0, 30, subject.shape)
    return np.clip(image, 0, 65535).astype(np.uint16)  # a 16-bit grey frame

with vornelfocus.Autofocus(900, 1100, lowest=0, highest=2000) as run:
    step = run.next()
    while step.action == "capture":
        value = run.feed(step.setting, capture_at(step.setting, step.exposure_permille))
        print(f"{step.setting:5d}: focus value {value} ({step.phase})")
        step = run.next()
print(step.message)  # "move to ..." or "failed: ..."
