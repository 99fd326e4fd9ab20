// The picture of the README's accuracy section, drawn with cairo: the share
// of failures per condition (caught by a warning or not), and every
// sweep's error against its confidence figure.
#ifndef VORNELFOCUS_ACCURACY_CHART_H
#define VORNELFOCUS_ACCURACY_CHART_H

#include "evaluate.h"

#include <string>
#include <vector>

namespace vfacc {

bool draw_accuracy_picture(const std::string &path, const std::vector<sweep_result> &results,
                           const std::vector<view> &views, std::string *error);

} // namespace vfacc

#endif
