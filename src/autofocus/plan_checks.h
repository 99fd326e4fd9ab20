// The plan a host hands to vornelfocus_autofocus_begin: its refusals, and
// the defaults of the fields it leaves 0.
#ifndef VORNELFOCUS_PLAN_CHECKS_H
#define VORNELFOCUS_PLAN_CHECKS_H

#include "vornelfocus.h"

#include "autofocus/run_record.h"

namespace vornelfocus {

// Answers 0 and fills out, or the code of the plan's first refusal (in the
// order: argument, travel, range, budget, measure, exposure, region).
int check_plan(const vornelfocus_autofocus_plan *plan, run_plan *out);

} // namespace vornelfocus

#endif
