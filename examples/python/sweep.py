"""Focuses a simulated camera with an autofocus run: the run says where to
capture, the camera captures there, the run is fed the capture, until it
says where to move the focus, or that it failed."""
import numpy as np
import vornelfocus

rng = np.random.default_rng(1)
texture = rng.integers(0, 2, size=(240, 320))  # the subject: fine detail

def capture_at(setting, exposure_permille, focus=880):  # contrast halves 100 settings off
    contrast = 20000 / (1 + ((setting - focus) / 100) ** 2)
    image = (1000 + contrast * texture) * exposure_permille / 1000
    image += rng.normal(0, 30, texture.shape)
    return np.clip(image, 0, 65535).astype(np.uint16)  # a 16-bit grey frame

with vornelfocus.Autofocus(900, 1100, lowest=0, highest=2000) as run:
    step = run.next()
    while step.action == "capture":
        value = run.feed(step.setting, capture_at(step.setting, step.exposure_permille))
        print(f"{step.setting:5d}: focus value {value} ({step.phase})")
        step = run.next()
print(step.message)  # "move to ..." or "failed: ..."
