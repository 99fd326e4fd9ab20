// A capture taken by a command of the user's: the program is started with
// its own arguments and then the setting, the exposure in per mille and the
// path of the file to write, as separate arguments (an argument vector,
// never a shell, so nothing in them is interpreted), and waited for.
#ifndef VORNELFOCUS_TOOL_INPUTS_CAPTURE_COMMAND_H
#define VORNELFOCUS_TOOL_INPUTS_CAPTURE_COMMAND_H

#include <string>
#include <vector>

namespace vftool {

// Runs words[0] (looked up on PATH when it names no folder) with words[1...]
// as its arguments, its standard input empty and its standard output sent
// to the tool's standard error (the tool's own standard output stays its
// answer, a JSON document included), and waits for it. True when it ran and
// exited with status 0; otherwise false with *failure one line saying why
// ("exited with status 3", "was ended by signal 9", "cannot be run: No such
// file or directory"), without the program's name.
bool run_capture_command(const std::vector<std::string> &words, std::string *failure);

// The command line Windows programs split back into words (the C
// runtime's rules, as CommandLineToArgvW applies them): each argument in
// quotes when it holds a space, a tab or a quote, or is empty, a quote
// escaped and the backslashes before a quote (or the closing one) doubled;
// the program's name in plain quotes when it holds a space. Made on every
// system, so that the rules are tested where the tests run.
std::string windows_command_line(const std::vector<std::string> &words);

// A folder of the tool's own for the captures the command writes, made
// fresh (no one else's files can be in it); empty with *failure set when
// it cannot be made.
std::string make_capture_folder(std::string *failure);

} // namespace vftool

#endif
