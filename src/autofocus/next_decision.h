// The run's state machine: from the judgement of the present grid to what
// comes next (a finer step, a step beyond an end, a wider grid, another
// exposure or region), or to the run's end.
#ifndef VORNELFOCUS_NEXT_DECISION_H
#define VORNELFOCUS_NEXT_DECISION_H

#include "vornelfocus.h"

#include "autofocus/run_record.h"

namespace vornelfocus {

// Starts the run: the first grid over the plan's range.
void start_run(vornelfocus_autofocus *run);

// What the host is to do now, into step (the library's full record).
void next_step(vornelfocus_autofocus *run, vornelfocus_autofocus_step *step);

// A capture at setting the measure refused: when it is the one the run
// asks for, the run's captures cannot be measured and the run ends failed
// (no detail, the refusal's warning the cause); a refused capture the run
// did not ask for changes nothing.
void capture_refused(vornelfocus_autofocus *run, int setting);

} // namespace vornelfocus

#endif
