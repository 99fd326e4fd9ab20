// End-to-end tests of the tool's outputs when they fail: a standard output
// that is full, closed, or a pipe whose reader has gone; a picture that
// cannot be written; and names with control characters, which must not
// break a message over two lines.
#include "tool_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <csignal>

namespace {

using namespace tool_tests;

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

enum class stdout_kind {
    full,        // /dev/full
    closed,      // no standard output at all
    broken_pipe, // a pipe whose reading end is closed, SIGPIPE ignored
    broken_pipe_default_signal,
};

// The lines of err that are not warnings.
std::string errors_only(const std::string &err)
{
    std::string out;
    for (const std::string &line : lines_of(err)) {
        out += line.find(": warning: ") == std::string::npos ? line + "\n" : "";
    }
    return out;
}

struct outcome {
    int status = -1; // the exit status, -1 when killed
    int signal = 0;  // the signal that killed it
    std::string err;
};

// Runs the tool with its standard output as kind, its standard error
// caught in dir.
outcome run_with_stdout(stdout_kind kind, const std::vector<std::string> &args, const fs::path &dir)
{
    const std::string err = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int pipe_ends[2] = {-1, -1};
    if (kind == stdout_kind::full) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    } else if (kind == stdout_kind::closed) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        EXPECT_EQ(pipe(pipe_ends), 0);
        close(pipe_ends[0]); // the reader is gone before the tool writes
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    // The test program ignores SIGPIPE (an ignored signal stays ignored in
    // the child); the default is asked for explicitly.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    if (kind == stdout_kind::broken_pipe_default_signal) {
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<std::string> words = args;
    words.insert(words.begin(), VORNELFOCUS_TOOL);
    std::vector<char *> argv = argv_of(words);
    outcome result;
    pid_t child = 0;
    if (posix_spawn(&child, VORNELFOCUS_TOOL, &actions, &attributes, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    std::signal(SIGPIPE, previous);
    if (pipe_ends[1] != -1) {
        close(pipe_ends[1]);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    result.err = file_contents(err);
    return result;
}

TEST(OutputFailures, AStandardOutputThatFailsIsAnError)
{
    const fs::path dir = scratch();
    const fs::path capture = write_bars(dir / "c.tif", 300, 200, 700);
    const fs::path scan_file = write_bars(dir / "s.tif", 300, 400, 700);
    const struct {
        stdout_kind kind;
        const char *cause; // of the one line on standard error
    } kinds[] = {
        {stdout_kind::full, "No space left on device"},
        {stdout_kind::closed, "Bad file descriptor"},
        {stdout_kind::broken_pipe, "Broken pipe"},
    };
    const std::vector<std::vector<std::string>> runs = {
        {"value", "--json", capture.string()},
        {"value", capture.string()},
        {"scan", "--json", scan_file.string()},
        {"peak", "0", "10", "1", "50", "2", "90", "3", "60", "4", "20"},
    };
    for (const auto &args : runs) {
        for (const auto &k : kinds) {
            const outcome r = run_with_stdout(k.kind, args, dir);
            EXPECT_EQ(r.status, 1) << args[0] << " " << k.cause;
            EXPECT_EQ(errors_only(r.err), "vornelfocus " + args[0] +
                                              ": cannot write the standard output: " + k.cause +
                                              "\n");
        }
        // With SIGPIPE at its default the tool dies of it, as cat does.
        const outcome killed = run_with_stdout(stdout_kind::broken_pipe_default_signal, args, dir);
        EXPECT_EQ(killed.signal, SIGPIPE) << args[0];
        EXPECT_EQ(errors_only(killed.err), "") << args[0];
    }
}

// A picture that cannot be written names its path and the cause; the
// answer stands, but the status says the output was not given.
TEST(OutputFailures, APictureThatCannotBeWrittenNamesPathAndCause)
{
    const fs::path dir = scratch();
    const fs::path capture = write_bars(dir / "c.tif", 300, 200, 700);
    const fs::path scan_file = write_bars(dir / "s.tif", 300, 400, 700);
    const std::vector<std::string> peak = {"0", "10", "1", "50", "2", "90", "3", "60", "4", "20"};
    const struct {
        std::string picture;
        std::string cause;
    } places[] = {
        {"/nonexistent/x.png", "No such file or directory"},
        {(capture / "x.svg").string(), "Not a directory"},
    };
    for (const auto &place : places) {
        std::vector<std::string> peak_args = {"peak", "--json", "--report", place.picture};
        peak_args.insert(peak_args.end(), peak.begin(), peak.end());
        for (const std::vector<std::string> &args :
             {peak_args, std::vector<std::string>{"scan", "--json", "--report", place.picture,
                                                  scan_file.string()}}) {
            const tool_run r = run_vornelfocus(args);
            const std::string message = "cannot write " + place.picture + ": " + place.cause;
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("vornelfocus " + args[0] + ": " + message + "\n"),
                      std::string::npos)
                << r.err;
            const nlohmann::json j = nlohmann::json::parse(r.out);
            EXPECT_EQ(j["error"], message);
            EXPECT_TRUE(j["picture"].is_null());
        }
    }
}

// Every message is one line, whatever the names hold.
TEST(OutputFailures, NamesWithControlCharactersStayOnOneLine)
{
    const fs::path dir = scratch();
    const std::string odd = (dir / "line\nfeed\r\x1b.tif").string();
    write_bars(odd, 200, 120, 700); // narrower than the value needs
    const std::string shown = (dir / "line\\nfeed\\r\\x1b.tif").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"value", odd}, shown + ": the image is 200 pixels wide"},
        {{"value", odd + "x"}, shown + "x: No such file or directory"},
        {{"scan", odd + "x"}, shown + "x: No such file or directory"},
        {{"peak", "--report", "/nonexistent/a\nb.png", "0", "10", "1", "50", "2", "90", "3", "60",
          "4", "20"},
         "cannot write /nonexistent/a\\nb.png: No such file or directory"},
    };
    for (const auto &c : cases) {
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        for (const std::string &line : lines_of(r.err)) {
            EXPECT_EQ(line.rfind("vornelfocus " + c.args[0] + ": ", 0), 0u) << r.err;
        }
    }
}

} // namespace
