// The subcommands of the vornelfocus tool. Each takes the arguments after
// its name and returns the process's exit status.
#ifndef VORNELFOCUS_TOOL_COMMANDS_H
#define VORNELFOCUS_TOOL_COMMANDS_H

#include "cli.h"
#include "reports.h"
#include "scan_session.h"
#include "verdicts.h"

#include <string>
#include <vector>

namespace vftool {

int scan_command(const arguments &args);
int value_command(const arguments &args);
int peak_command(const arguments &args);
int sweep_command(const arguments &args);
int demo_command(const arguments &args);

// What the tool says of one file of a scan: the reader's refusal of the
// file on its own (empty when accepted) and its cause in plain words, and
// its warnings.
struct scan_file_verdict {
    std::string refusal;
    std::string cause;
    std::vector<warning> warnings;
};
std::vector<scan_file_verdict> judge_scan_files(const scan_outcome &scan,
                                                const std::vector<scan_piece> &pieces);

// The warnings of a finished scan's chosen band.
std::vector<warning> judge_scan_result(const scan_outcome &scan);

// The result of a finished scan, every file, every band's figures and the
// warnings, as JSON; picture is the path of the picture written, or empty.
std::string scan_json(const scan_outcome &scan, const std::vector<scan_piece> &pieces,
                      const std::vector<scan_file_verdict> &verdicts,
                      const std::vector<warning> &warnings, int status, const std::string &error,
                      const std::string &picture = std::string());

// Checks that the tool's own scoring gave the entry points' answer; prints
// the disagreement and returns false otherwise.
bool scan_agrees(const std::string &command, const scan_outcome &scan);

// Computes the peak of five samples and, when report is not empty, writes
// the picture of its chords: picture gives its title, the captures' names,
// the warnings and the confidence; the settings and values are filled in
// here. Returns cal_f_peak's result.
int peak_with_report(const std::string &command, const int position[5], const int value[5],
                     const std::string &report, peak_picture picture, bool *report_failed);

} // namespace vftool

#endif
