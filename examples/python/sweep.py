"""Focuses a simulated camera with the vornelfocus Python package: five
captures a sweep, the library's verdict on it, its next step followed, and
the focus moved only on a verdict that is not failed."""
import numpy as np

import vornelfocus


def capture_at(setting, best=1230):
    """Columns whose contrast halves 100 settings away from the best focus."""
    image = np.full((100, 256, 3), 8000, dtype=np.uint16)
    image[:, 1::2, 1] += int(20000 * 10000 / (10000 + (setting - best) ** 2))
    return image


low, high = 900, 1100
for sweep in range(6):
    settings = [low + (high - low) * i // 4 for i in range(5)]
    captures = [vornelfocus.capture_report(capture_at(s)) for s in settings]
    report = vornelfocus.sweep_report(settings, [c.value for c in captures], captures)
    print("sweep %d to %d: best %d, %s, next: %s" % (low, high, report.best_setting, report.verdict, report.next_step))
    if report.next_step in ("extend_lower", "extend_higher", "widen", "refine") and report.next_to - report.next_from >= 4:
        low, high = report.next_from, report.next_to
        continue
    break
print("move to %d" % report.best_setting if report.verdict != "failed" else "stay: the sweep failed")
