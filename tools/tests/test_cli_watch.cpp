// sweep --watch and autofocus --watch end to end: the tool started on a
// folder while the test, as a camera's program would, saves captures into
// it (whole, or half now and the rest later), reads what the tool says
// as it goes, and ends the watch (Ctrl-C, the folder removed,
// --stop-after) or lets the run end. And Ctrl-C while a --capture command
// runs, the other run that waits on something outside the tool.
#include "autofocus_captures.h"
#include "watch_captures.h"
#include "tool_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace {

using namespace tool_tests;
using namespace autofocus_tests;
using namespace watch_tests;
using nlohmann::json;

// Long enough for a loaded machine: every wait ends as soon as what it
// waits for is seen.
constexpr auto patience = std::chrono::seconds(60);

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// The tool running in the background, its output caught in files.
class watching {
  public:
    watching(const std::vector<std::string> &args, const fs::path &dir)
        : out_(dir / "stdout"), err_(dir / "stderr")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> words = args;
        words.insert(words.begin(), VORNELFOCUS_TOOL);
        std::vector<char *> argv = argv_of(words);
        if (posix_spawn(&child_, VORNELFOCUS_TOOL, &actions, nullptr, argv.data(), environ) != 0) {
            child_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    watching(const watching &) = delete;
    watching &operator=(const watching &) = delete;
    ~watching()
    {
        if (child_ != 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    std::string out() const { return file_contents(out_); }
    std::string err() const { return file_contents(err_); }
    std::vector<std::string> lines() const { return lines_of(out()); }

    // Waits until seen(stdout, stderr) holds, or the tool has ended.
    bool wait_for(const std::function<bool(const std::string &, const std::string &)> &seen)
    {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < until) {
            if (seen(out(), err())) {
                return true;
            }
            if (ended()) {
                return seen(out(), err());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool wait_for_lines(std::size_t n)
    {
        return wait_for(
            [n](const std::string &out, const std::string &) { return lines_of(out).size() >= n; });
    }

    void signal(int number) const { kill(child_, number); }

    // The exit status once the tool has ended; -1 when it does not end in
    // time (it is killed) or died of a signal.
    int status()
    {
        wait_for([this](const std::string &, const std::string &) { return ended(); });
        if (!ended()) {
            return -1;
        }
        return WIFEXITED(exit_) ? WEXITSTATUS(exit_) : -1;
    }

  private:
    bool ended()
    {
        if (child_ != 0 && waitpid(child_, &exit_, WNOHANG) == child_) {
            child_ = 0;
            done_ = true;
        }
        return done_;
    }

    std::string out_, err_;
    pid_t child_ = 0;
    int exit_ = 0;
    bool done_ = false;
};

// A folder of captures at settings, saved whole before the watch.
fs::path folder_with(const fs::path &dir, const std::vector<int> &settings)
{
    const fs::path folder = dir / "captures";
    fs::create_directories(folder);
    for (const int s : settings) {
        save_capture(folder / capture_name(s), dir, s);
    }
    return folder;
}

std::optional<int> best_setting(const std::string &line)
{
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("best setting (-?[0-9]+)"))) {
        return std::nullopt;
    }
    return std::stoi(m[1]);
}

// The documents against the JSON Schema of the tool's output.
void expect_schema_holds(const fs::path &dir, const std::vector<json> &documents)
{
    std::vector<std::string> args = {VORNELFOCUS_SOURCE_DIR "/tools/tests/check_json_schema.py",
                                     VORNELFOCUS_SOURCE_DIR "/docs/vornelfocus-output.schema.json"};
    for (std::size_t k = 0; k < documents.size(); ++k) {
        const fs::path file = dir / numbered("document-", static_cast<long long>(k), ".json");
        std::ofstream(file) << documents[k].dump();
        args.push_back(file.string());
    }
    const fs::path checking = dir / "schema";
    fs::create_directories(checking);
    const tool_run check = run_program(VORNELFOCUS_PYTHON3, args, checking);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// A name as --pattern 'z_([0-9.]+)um' --scale 10 reads it: 1125 is
// "scan_z_112.5um.tif".
std::string micrometre_name(int setting)
{
    std::string name = "scan_z_";
    name += std::to_string(setting / 10) + "." + std::to_string(setting % 10) + "um.tif";
    return name;
}

// Three captures to start with (named in micrometres, --pattern and
// --scale), then four more saved one at a time, each once the tool has
// answered the one before: a verdict line each time, the sweep answered
// once it has five. A capture saved again over its file is taken again; a
// file removed leaves the sweep.
TEST(SweepWatch, VerdictAgainEachTimeACaptureLands)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / "captures";
    fs::create_directories(folder);
    for (const int s : {1100, 1120, 1140}) {
        save_capture(folder / micrometre_name(s), dir, s);
    }
    watching tool({"sweep", "--watch", folder.string(), "--pattern", "z_([0-9.]+)um", "--scale",
                   "10", "--interval", "20"},
                  dir);
    ASSERT_TRUE(tool.wait_for_lines(1)) << tool.err();
    EXPECT_EQ(tool.lines()[0], "3 captures: a sweep needs five, 2 more to save");

    const std::vector<int> added = {1160, 1080, 1180, 1060};
    for (std::size_t k = 0; k < added.size(); ++k) {
        save_capture(folder / micrometre_name(added[k]), dir, added[k]);
        ASSERT_TRUE(tool.wait_for_lines(k + 2)) << tool.out() << tool.err();
        const std::string line = tool.lines()[k + 1];
        EXPECT_EQ(line.rfind(numbered("", static_cast<long long>(k + 4), " captures, new at ") +
                                 std::to_string(added[k]) + " (value ",
                             0),
                  0u)
            << line;
        EXPECT_EQ(best_setting(line).has_value(), k >= 1) << line;
    }
    EXPECT_NEAR(best_setting(tool.lines().back()).value_or(0), focus, near_enough);

    // 1140 saved again, as blurred as 1300 is, and put in place at once
    // (as a program that writes a hidden file and renames it does): the
    // answer moves.
    save_capture(folder / ".saving", dir, 1300);
    fs::rename(folder / ".saving", folder / micrometre_name(1140));
    ASSERT_TRUE(tool.wait_for_lines(6)) << tool.out() << tool.err();
    EXPECT_EQ(tool.lines()[5].rfind("7 captures, new at 1140 (value ", 0), 0u) << tool.lines()[5];
    EXPECT_NE(best_setting(tool.lines()[5]), best_setting(tool.lines()[4])) << tool.lines()[5];

    fs::remove(folder / micrometre_name(1060));
    ASSERT_TRUE(tool.wait_for_lines(7)) << tool.out() << tool.err();
    EXPECT_EQ(tool.lines()[6].rfind("6 captures: ", 0), 0u) << tool.lines()[6];
    tool.signal(SIGINT);
    EXPECT_EQ(tool.status(), 0) << tool.err();
    EXPECT_EQ(tool.lines().size(), 7u) << tool.out();
}

// A capture saved in two parts, far enough apart for the tool to look at
// the first part alone: it is left out (said once) and not judged, then
// taken whole once the rest is there; each verdict one JSON object a line,
// every one of them a sweep document.
TEST(SweepWatch, HalfWrittenCaptureIsTakenOnceWhole)
{
    const fs::path dir = scratch();
    const fs::path folder = folder_with(dir, {1080, 1100, 1120, 1160, 1180});
    watching tool(
        {"sweep", "--watch", folder.string(), "--json", "--interval", "20", "--stop-after", "1"},
        dir);
    ASSERT_TRUE(tool.wait_for_lines(1)) << tool.err();

    const fs::path landing = folder / capture_name(1140);
    const std::vector<unsigned char> bytes = capture_bytes(dir, 1140);
    append_bytes(landing, bytes, 0, bytes.size() / 2);
    ASSERT_TRUE(tool.wait_for([](const std::string &, const std::string &err) {
        return err.find("left out until the file changes") != std::string::npos;
    })) << tool.err();
    EXPECT_EQ(tool.lines().size(), 1u) << "the half-written capture was judged: " << tool.out();
    append_bytes(landing, bytes, bytes.size() / 2, bytes.size());

    EXPECT_EQ(tool.status(), 0) << tool.err();
    const std::vector<std::string> lines = tool.lines();
    ASSERT_EQ(lines.size(), 2u) << tool.out();
    std::vector<json> documents;
    for (const std::string &line : lines) {
        documents.push_back(json::parse(line));
        EXPECT_EQ(documents.back()["command"], "sweep");
    }
    EXPECT_EQ(documents[0]["watch"]["new"], json::array());
    EXPECT_EQ(documents[0]["captures"].size(), 5u);
    const json &landed = documents[1];
    EXPECT_EQ(landed["watch"]["folder"], folder.string());
    EXPECT_EQ(landed["watch"]["new"], json::array({landing.string()}));
    ASSERT_EQ(landed["captures"].size(), 6u);
    for (const json &c : landed["captures"]) {
        EXPECT_TRUE(c["error"].is_null()) << c;
    }
    EXPECT_NEAR(landed["best_setting"].get<int>(), focus, near_enough);
    expect_schema_holds(dir, documents);
}

// The watch ends on Ctrl-C or when its folder goes away, with the exit
// status of the last verdict.
TEST(SweepWatch, EndsWithTheLastVerdictsStatus)
{
    struct end_case {
        const char *name;
        std::vector<int> settings;
        bool remove_folder; // else Ctrl-C
        int status;
    };
    const end_case cases[] = {
        {"ctrl-c after an answer", {1080, 1100, 1120, 1140, 1160}, false, 0},
        {"ctrl-c with too few captures", {1100, 1120}, false, 1},
        {"folder removed after an answer", {1080, 1100, 1120, 1140, 1160}, true, 0},
        {"folder removed while empty", {}, true, 1},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = scratch();
        const fs::path folder = folder_with(dir, c.settings);
        watching tool({"sweep", "--watch", folder.string(), "--interval", "20"}, dir);
        ASSERT_TRUE(tool.wait_for_lines(1)) << tool.err();
        if (c.remove_folder) {
            fs::remove_all(folder);
        } else {
            tool.signal(SIGINT);
        }
        EXPECT_EQ(tool.status(), c.status) << tool.out() << tool.err();
        EXPECT_EQ(tool.lines().size(), 1u) << tool.out();
        EXPECT_EQ(tool.err().find("the folder is gone") != std::string::npos, c.remove_folder)
            << tool.err();
    }
}

TEST(SweepWatch, WrongArgumentsAreUsageErrors)
{
    const fs::path dir = scratch();
    const fs::path folder = folder_with(dir, {});
    const std::string f = folder.string();
    const std::vector<std::vector<std::string>> runs = {
        {"sweep", "--interval", "20", f},
        {"sweep", "--stop-after", "2", f},
        {"sweep", "--watch", f, "--csv"},
        {"sweep", "--watch", f, f},
        {"sweep", "--watch", f, "--interval", "5"},
        {"sweep", "--watch", f, "--stop-after", "0"},
        {"sweep", "--watch", f, "--scale", "10"},
        {"autofocus", "--watch", f, "--lowest", "700"},
        {"autofocus", "--watch", f, "--lowest", "700", "--highest", "1300", f},
        {"autofocus", "--watch", f, "--lowest", "700", "--highest", "1300", "--pattern", "z"},
    };
    for (const std::vector<std::string> &args : runs) {
        const tool_run r = run_vornelfocus(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args.back() << ": " << r.err;
    }
    const tool_run gone = run_vornelfocus({"sweep", "--watch", (dir / "no-such-folder").string()});
    EXPECT_EQ(gone.status, 1) << gone.err;
}

// The settings a run asks for, in order, from its requests.
std::vector<int> requested(const std::string &text)
{
    std::vector<int> settings;
    const std::regex request("set the focus to (-?[0-9]+) and save a capture");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), request);
         it != std::sregex_iterator(); ++it) {
        settings.push_back(std::stoi((*it)[1]));
    }
    return settings;
}

// The run asks for each setting in words and takes the next file saved:
// the first saved in two parts (taken once whole), the second named with
// a setting near the one asked (taken at its name's), the third under a
// name without a setting (taken at the one asked), the fourth and fifth
// named by a camera's counter and with a decimal (their numbers no
// settings: taken at the one asked, said once; a counter's was taken at
// 4, and the run asked for the same setting again and again), the rest as
// capture-N.tif; the run ends by itself and says where to move.
TEST(AutofocusWatch, AsksForEachCaptureAndTakesTheFileSaved)
{
    const fs::path dir = scratch();
    const fs::path folder = folder_with(dir, {});
    save_capture(folder / "old-1000.tif", dir, 1000); // there before: never taken
    watching tool({"autofocus", "--watch", folder.string(), "--lowest", "700", "--highest", "1300",
                   "--exposure-fixed", "--interval", "20", "--json"},
                  dir);
    std::size_t answered = 0;
    std::vector<int> asked;
    while (tool.wait_for([&](const std::string &, const std::string &err) {
        return requested(err).size() > answered;
    })) {
        asked = requested(tool.err());
        if (asked.size() <= answered) {
            break; // the run has ended
        }
        const int setting = asked[answered];
        if (answered == 0) {
            const std::vector<unsigned char> bytes = capture_bytes(dir, setting);
            const fs::path path = folder / capture_name(setting);
            append_bytes(path, bytes, 0, bytes.size() / 3);
            ASSERT_TRUE(tool.wait_for([](const std::string &, const std::string &err) {
                return err.find("not taken") != std::string::npos;
            })) << tool.err();
            append_bytes(path, bytes, bytes.size() / 3, bytes.size());
        } else if (answered == 1) {
            save_capture(folder / capture_name(setting + 3), dir, setting + 3);
        } else if (answered == 2) {
            save_capture(folder / "frame.tif", dir, setting);
        } else if (answered == 3) {
            save_capture(folder / "IMG_0004.tif", dir, setting);
        } else if (answered == 4) {
            save_capture(folder / "stack_0.1000.tif", dir, setting);
        } else {
            save_capture(folder / capture_name(setting), dir, setting);
        }
        ++answered;
        ASSERT_LT(answered, 100u) << "the run does not end";
    }
    ASSERT_EQ(tool.status(), 0) << tool.err();
    const json doc = json::parse(tool.out());
    EXPECT_EQ(doc["mode"], "watch");
    ASSERT_GE(doc["steps"].size(), 5u);
    ASSERT_EQ(doc["steps"].size(), answered);
    const json &steps = doc["steps"];
    EXPECT_EQ(steps[0]["file"], (folder / capture_name(asked[0])).string());
    EXPECT_EQ(steps[0]["file_setting"], asked[0]);
    EXPECT_EQ(steps[1]["file_setting"], asked[1] + 3);
    EXPECT_EQ(steps[2]["file"], (folder / "frame.tif").string());
    EXPECT_EQ(steps[2]["file_setting"], asked[2]);
    EXPECT_EQ(steps[3]["file_setting"], asked[3]);
    EXPECT_EQ(steps[4]["file_setting"], asked[4]);
    const std::string outside = (folder / "IMG_0004.tif").string() +
                                ": warning: its number, 4, lies outside the travel 700 to 1300: "
                                "taken at the setting asked, " +
                                std::to_string(asked[3]);
    EXPECT_NE(tool.err().find(outside), std::string::npos) << tool.err();
    EXPECT_EQ(tool.err().find("lies outside the travel"),
              tool.err().rfind("lies outside the travel"))
        << tool.err();
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough);
    expect_schema_holds(dir, {doc});
}

// Ctrl-C while the run waits for a capture ends it, failed (exit status
// 1), saying why; the request is on standard output in plain text.
TEST(AutofocusWatch, CtrlCWhileWaitingEndsTheRun)
{
    const fs::path dir = scratch();
    const fs::path folder = folder_with(dir, {});
    watching tool({"autofocus", "--watch", folder.string(), "--lowest", "700", "--highest", "1300",
                   "--interval", "20"},
                  dir);
    ASSERT_TRUE(tool.wait_for([](const std::string &out, const std::string &) {
        return !requested(out).empty();
    })) << tool.err();
    tool.signal(SIGINT);
    EXPECT_EQ(tool.status(), 1) << tool.out() << tool.err();
    EXPECT_NE(tool.err().find("stopped while waiting for the capture at setting " +
                              std::to_string(requested(tool.out()).front())),
              std::string::npos)
        << tool.err();
}

// Whether a process has ended (gone, or a zombie no one has reaped yet).
bool has_ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (kill(pid, 0) != 0 || !std::getline(stat, line)) {
        return true;
    }
    const std::size_t paren = line.rfind(')');
    return paren != std::string::npos && line.find(" Z ", paren) == paren + 1;
}

// Ctrl-C (to the tool alone, as kill sends it) while the capture command
// hangs: the command and what it started are stopped, the capture folder
// is removed, and the run ends failed saying why. The tool died of the
// signal before, leaving both behind.
TEST(AutofocusCapture, CtrlCWhileTheCommandRunsStopsItAndEndsTheRun)
{
    const fs::path dir = scratch();
    const fs::path temporary = dir / "tmp";
    fs::create_directories(temporary);
    const fs::path script = dir / "hangs";
    std::ofstream(script) << "#!/bin/sh\nsleep 1000 &\necho $! > \"" << (dir / "sleeping").string()
                          << "\"\nwait\n";
    fs::permissions(script, fs::perms::owner_all);
    const char *before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    watching tool(
        {"autofocus", "--lowest", "700", "--highest", "1300", "--capture", script.string()}, dir);
    if (before != nullptr) {
        setenv("TMPDIR", kept.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    const auto until = std::chrono::steady_clock::now() + patience;
    while (file_contents(dir / "sleeping").empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string sleeping = file_contents(dir / "sleeping");
    ASSERT_FALSE(sleeping.empty()) << tool.err();
    tool.signal(SIGINT);
    EXPECT_EQ(tool.status(), 1) << tool.out() << tool.err();
    EXPECT_NE(tool.err().find("the capture command " + script.string() +
                              " was stopped: the run was interrupted (Ctrl-C) at setting 940"),
              std::string::npos)
        << tool.err();
    const pid_t sleeper = static_cast<pid_t>(std::stol(sleeping));
    while (!has_ended(sleeper) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(has_ended(sleeper));
    if (!has_ended(sleeper)) {
        kill(sleeper, SIGKILL);
    }
    EXPECT_TRUE(fs::is_empty(temporary));
}

} // namespace
