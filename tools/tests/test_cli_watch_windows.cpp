// sweep --watch and autofocus --watch as the Windows tool runs them (under
// Wine in the Windows legs): the tool started in the background on a
// folder while the test saves captures into it, one of them in two parts;
// the watch ended by --stop-after, by its folder removed, or by the run's
// own end. The POSIX tool's, Ctrl-C among them, are in test_cli_watch.cpp.
#include "autofocus_captures.h"
#include "watch_captures.h"
#include "windows_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace {

using namespace autofocus_tests;
using namespace watch_tests;
using namespace windows_tests;
using nlohmann::json;

constexpr auto patience = std::chrono::seconds(120);

fs::path scratch()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(windows_path(VORNELFOCUS_WATCH_SCRATCH)) /
                         (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "captures");
    return dir;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        lines.push_back(text.substr(from, end - from));
    }
    return lines;
}

bool wait_for(const started_tool &tool, const std::function<bool()> &seen)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (seen()) {
            return true;
        }
        if (!tool.running()) {
            return seen();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Three captures, then two saved as the tool watches, the first of them
// half now and the rest once the tool has looked at it; the folder
// removed then ends the watch with the last verdict's status.
TEST(WatchWindows, SweepVerdictAgainAsCapturesLand)
{
    const fs::path dir = scratch();
    for (const int s : {1100, 1120, 1140}) {
        save_capture(dir / "captures" / capture_name(s), dir, s);
    }
    const fs::path folder = dir / "captures";
    started_tool tool(VORNELFOCUS_TOOL, {"sweep", "--watch", folder.string(), "--interval", "50"},
                      dir);
    ASSERT_TRUE(wait_for(tool, [&] { return lines_of(tool.out()).size() == 1; })) << tool.err();
    EXPECT_EQ(lines_of(tool.out())[0], "3 captures: a sweep needs five, 2 more to save");

    const std::vector<unsigned char> bytes = capture_bytes(dir, 1160);
    const fs::path half = folder / capture_name(1160);
    append_bytes(half, bytes, 0, bytes.size() / 2);
    ASSERT_TRUE(wait_for(tool, [&] {
        return tool.err().find("left out until the file changes") != std::string::npos;
    })) << tool.err();
    append_bytes(half, bytes, bytes.size() / 2, bytes.size());
    ASSERT_TRUE(wait_for(tool, [&] { return lines_of(tool.out()).size() == 2; })) << tool.err();
    EXPECT_EQ(lines_of(tool.out())[1].rfind("4 captures, new at 1160 (value ", 0), 0u)
        << tool.out();

    save_capture(folder / capture_name(1080), dir, 1080);
    ASSERT_TRUE(wait_for(tool, [&] { return lines_of(tool.out()).size() == 3; })) << tool.err();
    EXPECT_NE(lines_of(tool.out())[2].find("best setting"), std::string::npos) << tool.out();

    // The tool may be reading the folder at that moment: try again.
    for (int tries = 0; tries < 50 && fs::exists(folder); ++tries) {
        std::error_code busy;
        fs::remove_all(folder, busy);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(tool.status(120000), 0) << tool.err();
    EXPECT_NE(tool.err().find("the folder is gone"), std::string::npos) << tool.err();
}

// The run asks for each capture and takes the file saved for it, until it
// ends with a move near the focus.
TEST(WatchWindows, AutofocusTakesEachCaptureSaved)
{
    const fs::path dir = scratch();
    started_tool tool(VORNELFOCUS_TOOL,
                      {"autofocus", "--watch", (dir / "captures").string(), "--lowest", "700",
                       "--highest", "1300", "--measure", "fixed", "--exposure-fixed", "--interval",
                       "50", "--json"},
                      dir);
    const std::regex request("set the focus to (-?[0-9]+) and save a capture");
    std::size_t answered = 0;
    for (;;) {
        std::vector<int> asked;
        ASSERT_TRUE(wait_for(tool, [&] {
            asked.clear();
            const std::string err = tool.err();
            for (auto it = std::sregex_iterator(err.begin(), err.end(), request);
                 it != std::sregex_iterator(); ++it) {
                asked.push_back(std::stoi((*it)[1]));
            }
            return asked.size() > answered || !tool.running();
        })) << tool.err();
        if (asked.size() <= answered) {
            break;
        }
        save_capture(dir / "captures" / capture_name(asked[answered]), dir, asked[answered]);
        ++answered;
        ASSERT_LT(answered, 100u) << "the run does not end";
    }
    ASSERT_EQ(tool.status(120000), 0) << tool.err();
    const json doc = json::parse(tool.out());
    EXPECT_EQ(doc["mode"], "watch");
    EXPECT_EQ(doc["steps"].size(), answered);
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough);
}

} // namespace
