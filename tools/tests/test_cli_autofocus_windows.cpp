// vornelfocus autofocus as the Windows tool runs it (under Wine in the
// Windows legs): a replay over a folder the test writes, and live captures
// taken through cmd.exe and a batch file the test writes, so that the
// command is started with CreateProcessW and its arguments come through
// the C runtime's quoting whole; a command that fails, one that cannot be
// run. The POSIX tool's are in test_cli_autofocus.cpp.
#include "autofocus_captures.h"
#include "windows_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace autofocus_tests;
using namespace windows_tests;
using nlohmann::json;

struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

fs::path scratch()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(windows_path(VORNELFOCUS_AUTOFOCUS_SCRATCH)) /
                         (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path captures()
{
    return capture_folder(windows_path(VORNELFOCUS_AUTOFOCUS_SCRATCH), "captures", 1.0);
}

run_result run_tool(const std::vector<std::string> &args, const fs::path &dir)
{
    const started_tool tool(VORNELFOCUS_TOOL, args, dir);
    run_result r;
    r.status = tool.status(INFINITE);
    r.out = tool.out();
    r.err = tool.err();
    return r;
}

json parsed(const run_result &r)
{
    const json doc = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out << r.err;
    return doc;
}

TEST(AutofocusWindows, ReplayFindsTheFocus)
{
    const fs::path dir = scratch();
    const run_result r =
        run_tool({"autofocus", "--measure", "fixed", "--json", captures().string()}, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const json doc = parsed(r);
    EXPECT_GE(doc["steps"].size(), 5u);
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough);

    // This build draws no pictures, and says so before any work.
    const run_result picture =
        run_tool({"autofocus", "--report", (dir / "run.png").string(), captures().string()}, dir);
    EXPECT_EQ(picture.status, 2);
    EXPECT_NE(picture.err.find("pictures are not in this build"), std::string::npos) << picture.err;
}

// The batch file takes the capture nearest the setting from the folder,
// and writes down the argument with a space in it as it came.
TEST(AutofocusWindows, CaptureCommandTakesEachCapture)
{
    const fs::path dir = scratch();
    const fs::path batch = dir / "take.bat";
    std::ofstream(batch) << "@echo off\r\n"
                            "echo %~2>> \"%~dp0arguments\"\r\n"
                            "echo camera: at %3\r\n"
                            "set /a s=(%3+5)/10*10\r\n"
                            "if %s% LSS 700 set s=700\r\n"
                            "if %s% GTR 1300 set s=1300\r\n"
                            "copy /y \"%~1\\capture-%s%.tif\" \"%~5\" >nul\r\n";
    const run_result r = run_tool({"autofocus", "--measure", "fixed", "--lowest", "700",
                                   "--highest", "1300", "--resolution", "10", "--json", "--capture",
                                   "cmd", "/c", batch.string(), captures().string(), "a b"},
                                  dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const json doc = parsed(r);
    EXPECT_EQ(doc["mode"], "capture");
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough);
    EXPECT_NE(r.err.find("camera: at 940"), std::string::npos) << r.err;
    EXPECT_EQ(contents(dir / "arguments").substr(0, 4), "a b\n");
}

TEST(AutofocusWindows, CaptureCommandThatFailsEndsTheRun)
{
    const fs::path dir = scratch();
    const struct {
        std::vector<std::string> command;
        std::string error;
    } cases[] = {
        {{"cmd", "/c", "exit 3"}, "exited with status 3 at setting 940"},
        {{"cmd", "/c", "rem"}, "wrote nothing to "},
        {{"no-such-camera.exe"}, "cannot be run: "},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"autofocus", "--lowest", "700",
                                         "--highest", "1300",     "--capture"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const run_result r = run_tool(args, dir);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

} // namespace
