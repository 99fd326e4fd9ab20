// --span N, --decode or --library-reader, and --roi X,Y,W,H, the options
// value and sweep share:
// declared on the parser, then checked into the capture's options once
// parsed (a usage error's exit status when a value is wrong).
#ifndef VORNELFOCUS_TOOL_PARSER_CAPTURE_OPTIONS_H
#define VORNELFOCUS_TOOL_PARSER_CAPTURE_OPTIONS_H

#include "inputs/capture_list.h"
#include "inputs/watch.h"
#include "measure/capture.h"
#include "parser/options.h"

#include <optional>
#include <string>

namespace vftool {

// The options' text as given, until checked.
struct capture_option_values {
    std::string span;
    std::string roi;
};
void add_capture_options(command_parser &parser, capture_options *options,
                         capture_option_values *values);
std::optional<int> take_capture_options(const command_parser &parser,
                                        const capture_option_values &values,
                                        capture_options *options);

// Where a sweep's captures come from: --at P FILE, --list FILE, --pattern,
// --scale and the folders (DIR), the same for every command that takes them.
void add_capture_source_options(command_parser &parser, capture_sources *sources);

// --watch DIR, --interval MS and (sweep) --stop-after N: a folder watched
// for captures as a person saves them.
struct watch_option_values {
    std::string folder;     // --watch DIR; empty without it
    std::string interval;   // --interval MS
    std::string stop_after; // --stop-after N
};
struct watch_settings {
    bool on = false;
    std::string folder;
    int interval_ms = watch_default_interval_ms;
    int stop_after = 0; // new captures after which the watch ends; 0: none
};
void add_watch_options(command_parser &parser, watch_option_values *values, bool stop_after);
std::optional<int> take_watch_options(const command_parser &parser,
                                      const watch_option_values &values, watch_settings *watch);

// "X,Y,W,H": four whole numbers, X and Y 0 or more, W and H 1 or more.
bool parse_region(const std::string &text, region *roi);

// --help: the options.
extern const char *const capture_options_help;

} // namespace vftool

#endif
