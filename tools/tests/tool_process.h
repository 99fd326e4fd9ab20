// What the tool's end-to-end tests share: a folder of the running test's
// own, a file read whole, and a program run with its standard output and
// error caught in files.
#ifndef VORNELFOCUS_TOOL_TESTS_TOOL_PROCESS_H
#define VORNELFOCUS_TOOL_TESTS_TOOL_PROCESS_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace tool_tests {

namespace fs = std::filesystem;

struct tool_run {
    int status = -1; // the exit status; -1 when the program did not exit
    std::string out;
    std::string err;
};

inline std::string file_contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The integer after key on the first line of text that starts with key.
inline std::optional<int> number_on_line(const std::string &text, const std::string &key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stoi(line.substr(key.size()));
        }
    }
    return std::nullopt;
}

// A folder of the running test's own under base, empty at its start.
inline fs::path test_folder(const fs::path &base)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name) {
        c = c == '/' ? '_' : c;
    }
    const fs::path dir = base / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The argument vector of words for a new program, null at its end; it
// points into words.
inline std::vector<char *> argv_of(std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (std::string &w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Runs program (looked up on PATH when it has no slash) with args, standard
// input from stdin_path (/dev/null when empty), standard output and error
// caught in files of dir.
inline tool_run run_program(const std::string &program, const std::vector<std::string> &args,
                            const fs::path &dir, const std::string &stdin_path = "")
{
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    const std::string in = stdin_path.empty() ? "/dev/null" : stdin_path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = args;
    words.insert(words.begin(), program);
    std::vector<char *> argv = argv_of(words);
    pid_t child = 0;
    tool_run result;
    if (posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = file_contents(out);
    result.err = file_contents(err);
    return result;
}

} // namespace tool_tests

#endif
