// The captures of a sweep as people have them: given one by one (--at P
// FILE), as a folder of files named with their setting (capture-1000.tif),
// or as a list of "setting,file" lines. Whichever way, they come out in
// setting order, and a setting given twice is a usage error.
#ifndef VORNELFOCUS_TOOL_INPUTS_CAPTURE_LIST_H
#define VORNELFOCUS_TOOL_INPUTS_CAPTURE_LIST_H

#include <string>
#include <utility>
#include <vector>

namespace vftool {

struct listed_capture {
    int setting = 0;
    std::string file;
};

// The last number in a file's name (its folder left out, and its
// extension): "capture-1000.tif" is 1000, "f2_at_-350.tiff" is -350 (a
// minus sign counts at the name's start or after a separator: _, space, .,
// = or another dash; so the dash of "capture-1000" or "画像-1400" is not
// one), and a name without digits has none. False when there is none or it
// does not fit 32 bits.
bool setting_from_name(const std::string &path, int *setting);

// Where the captures come from.
struct capture_sources {
    std::vector<std::pair<std::string, std::string>> at; // --at P FILE, as given
    std::vector<std::string> folders;                    // sweep DIR
    std::vector<std::string> lists;                      // --list FILE
};

// Why the captures could not be listed: usage (a bad setting, a setting
// twice, a folder of no captures, a bad list line) or an input that cannot
// be read (a list file, a folder).
struct list_failure {
    bool usage = false;
    std::string message;
};

// Every capture the sources name, in setting order. A folder gives its
// files named with a number and ending in .tif, .tiff or .png, hidden ones
// left out (a name whose number does not fit 32 bits is a usage error),
// and what is not a regular file (a FIFO, a device) left out too with its
// name in *skipped; a list's files are taken relative to the list's own
// folder.
bool list_captures(const capture_sources &sources, std::vector<listed_capture> *captures,
                   std::vector<std::string> *skipped, list_failure *failure);

} // namespace vftool

#endif
