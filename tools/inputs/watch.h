// A folder watched while a person saves captures into it with the camera's
// own program: looked at every interval with std::filesystem (no system's
// own notification, so the same on Linux, on Windows and under Wine), each
// file known by its size and time of writing. A camera's program writes a
// file over time: a file is settled once two looks in a row see it the
// same (and not empty), and only a settled file is handed on. Ctrl-C
// (SIGINT, the console's Ctrl-C on Windows) or SIGTERM asks the watch to
// stop; it is seen at the next look.
#ifndef VORNELFOCUS_TOOL_INPUTS_WATCH_H
#define VORNELFOCUS_TOOL_INPUTS_WATCH_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vftool {

// A file as one look saw it.
struct file_mark {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const file_mark &other) const = default;
};

// Looks between 10 ms and 10 s apart; 200 ms unless told.
constexpr int watch_default_interval_ms = 200;
constexpr int watch_shortest_interval_ms = 10;
constexpr int watch_longest_interval_ms = 10000;

struct folder_watch {
    std::string folder;
    int interval_ms = watch_default_interval_ms;
    // --pattern: the files are those whose name it matches; otherwise
    // those ending in .tif, .tiff, .png, .jpg or .jpeg. Hidden files
    // (a name starting with a dot) are never taken.
    std::string pattern;
    std::map<std::string, file_mark> seen;  // each file at the last look
    std::map<std::string, file_mark> taken; // each file as it was handed on
};

// From now on Ctrl-C and SIGTERM ask the watch to stop instead of ending
// the program.
void catch_stop_requests();

// Whether Ctrl-C or SIGTERM came since catch_stop_requests.
bool stop_requested();

// Whether the folder is there (a folder, not a file).
bool folder_is_there(const std::string &folder);

// Looks at the folder once: false when it is gone. *settled: the files
// (paths as the folder's entries give them, in name order) the same as at
// the look before, not empty, and not handed on as they are now (never
// taken, or changed since). A file that is gone is forgotten.
bool look_at_folder(folder_watch *watch, std::vector<std::string> *settled);

// The files there are now taken as they are (the autofocus run waits for
// new ones); false when the folder is not there.
bool take_present_files(folder_watch *watch);

// file handed on as the last look saw it: settled again only once it
// changes.
void mark_taken(folder_watch *watch, const std::string &file);

// Waits one interval (or less, once a stop is asked).
void pause_watch(const folder_watch &watch);

} // namespace vftool

#endif
