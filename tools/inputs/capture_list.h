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

// Whether a name's last number is the fraction of a decimal, z_1.5um.tif
// (the last number alone would put it at 5).
bool name_holds_decimal(const std::string &path);

// Where the captures come from.
struct capture_sources {
    std::vector<std::pair<std::string, std::string>> at; // --at P FILE, as given
    std::vector<std::string> folders;                    // sweep DIR
    std::vector<std::string> lists;                      // --list FILE
    // --pattern REGEX: a folder's files are those whose name (without its
    // folder) the expression matches somewhere, the setting the text of
    // its one group; --scale N: that text, a decimal number (12.5),
    // multiplied by N to give the whole-number setting.
    std::string pattern;
    std::string scale;
};

// A folder's entry left out, and why ("a folder, not a capture file").
struct skipped_entry {
    std::string file;
    std::string reason;
};

// The setting of a name by the pattern's one group, scaled: false with
// *problem saying why when the pattern does not match (problem empty) or
// its text is no number or not a whole one once scaled.
bool setting_from_pattern(const std::string &name, const std::string &pattern, long long scale,
                          int *setting, std::string *problem);

// Why the captures could not be listed: usage (a bad setting, a setting
// twice, a folder of no captures, a bad list line) or an input that cannot
// be read (a list file, a folder).
struct list_failure {
    bool usage = false;
    bool no_captures = false; // a folder that holds none (a usage error; a watch waits)
    std::string message;
};

// Every capture the sources name, in setting order. A folder gives its
// files named with a number and ending in .tif, .tiff, .png, .jpg or .jpeg
// (or those --pattern matches), hidden ones left out (a name whose number
// does not fit 32 bits, or whose last number ends a decimal, z_1.5um.tif,
// is a usage error that says the --pattern and --scale to give), and a folder named like a
// capture, what is not a regular file (a FIFO, a device) and a numbered
// file of another kind left out too with its name and why in *skipped; a list's files are taken
// relative to the list's own folder.
bool list_captures(const capture_sources &sources, std::vector<listed_capture> *captures,
                   std::vector<skipped_entry> *skipped, list_failure *failure);

} // namespace vftool

#endif
