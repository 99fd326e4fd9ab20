"""Focuses a simulated camera with the vornelfocus package: five captures a
sweep, the library's verdict, its next step followed, and the focus moved
only on a verdict that is not failed."""
import numpy as np
import vornelfocus

def capture_at(setting, best=1230):  # contrast halves 100 settings away
    image = np.full((100, 256, 3), 8000, dtype=np.uint16)
    image[:, 1::2, 1] += int(20000 * 10000 / (10000 + (setting - best) ** 2))
    return image

low, high = 900, 1100
for _ in range(6):
    settings = [low + (high - low) * i // 4 for i in range(5)]
    captures = [vornelfocus.capture_report(capture_at(s)) for s in settings]
    sweep = vornelfocus.sweep_report(settings, [c.value for c in captures], captures)
    print(f"{low} to {high}: best {sweep.best_setting}, {sweep.verdict}, next {sweep.next_step}")
    if sweep.next_step not in ("extend_lower", "extend_higher", "widen", "refine"):
        break
    low, high = sweep.next_from, sweep.next_to
print(f"move to {sweep.best_setting}" if sweep.verdict != "failed" else "stay: the sweep failed")
