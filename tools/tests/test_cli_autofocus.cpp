// End-to-end tests of vornelfocus autofocus: the library's run replayed
// over a folder of synthetic captures taken at many settings with a known
// focus (text, JSON, picture), settings the captures do not reach, live
// captures through a small script the test writes (one that works, one
// that fails, one that writes nothing), and wrong arguments.
#include "autofocus_captures.h"
#include "inputs/capture_command.h"
#include "tool_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace tool_tests;
using namespace autofocus_tests;
using nlohmann::json;

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

fs::path captures()
{
    return capture_folder(VORNELFOCUS_TOOL_SCRATCH, "autofocus-captures", 1.0);
}

// Too dark to judge at the first exposure (mean green about 240 of 65535).
fs::path dark_captures()
{
    return capture_folder(VORNELFOCUS_TOOL_SCRATCH, "autofocus-dark-captures", 0.01);
}

json parsed(const tool_run &run)
{
    const json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << run.out;
    return doc;
}

// The lines of the text that tell a capture: "  3. at 1000: ...".
std::vector<std::string> capture_lines(const std::string &out)
{
    std::vector<std::string> found;
    for (const std::string &line : lines_of(out)) {
        int number = 0, setting = 0;
        if (std::sscanf(line.c_str(), " %d. at %d", &number, &setting) == 2) {
            found.push_back(line);
        }
    }
    return found;
}

// The number after "move to " on the end line.
int moved_to(const std::string &out)
{
    for (const std::string &line : lines_of(out)) {
        const std::size_t at = line.find("move to ");
        if (line.rfind("end: ", 0) == 0 && at != std::string::npos) {
            return std::atoi(line.c_str() + at + 8);
        }
    }
    ADD_FAILURE() << "no end line with a move in:\n" << out;
    return -1;
}

fs::path write_script(const fs::path &path, const std::string &body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A camera on a motor, as a script: its own arguments (the folder of
// captures, a note), then the setting, the exposure and the file to write.
// It writes down every argument it gets, one a line, says something on its
// standard output, and copies the capture nearest the setting.
fs::path camera_script(const fs::path &dir)
{
    return write_script(dir / "camera.sh",
                        "printf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/arguments\"\n"
                        "echo \"camera: at $3\"\n"
                        "s=$(( ($3 + 5) / 10 * 10 ))\n"
                        "[ $s -lt 700 ] && s=700\n"
                        "[ $s -gt 1300 ] && s=1300\n"
                        "cp \"$1/capture-$s.tif\" \"$5\"\n");
}

// Most tests choose the fixed measure: how well each measure focuses is the
// library's to test; here it is what the tool asks, feeds and says.
TEST(Autofocus, ReplayFindsTheFocusAndPrintsEachStep)
{
    for (const char *measure : {"fixed", "gradient"}) {
        SCOPED_TRACE(measure);
        const tool_run run =
            run_vornelfocus({"autofocus", "--measure", measure, captures().string()});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("replay of 61 captures at 700 to 1300"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("first sweep 940 to 1060 (the middle fifth of the captures' "
                               "settings), travel 700 to 1300 (the captures' range)"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(std::string("the ") + measure + " measure"), std::string::npos);
        const std::vector<std::string> steps = capture_lines(run.out);
        ASSERT_GE(steps.size(), 5u) << run.out;
        EXPECT_NE(steps.front().find("1. at 940: value "), std::string::npos) << steps.front();
        EXPECT_NE(steps.front().find("capture-940.tif"), std::string::npos) << steps.front();
        EXPECT_NE(steps.front().find("so far "), std::string::npos) << steps.front();
        EXPECT_NE(run.out.find("coarse: "), std::string::npos) << run.out;
        EXPECT_NEAR(moved_to(run.out), focus, near_enough) << run.out;
    }
}

// The document holds the plan, every step the text prints and the end; a
// setting answered by another capture says which.
TEST(Autofocus, JsonHoldsThePlanEveryStepAndTheEnd)
{
    const tool_run text = run_vornelfocus({"autofocus", "--measure", "fixed", captures().string()});
    const tool_run run =
        run_vornelfocus({"autofocus", "--measure", "fixed", "--json", captures().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = parsed(run);
    EXPECT_EQ(doc["command"], "autofocus");
    EXPECT_EQ(doc["mode"], "replay");
    EXPECT_EQ(doc["captures"].size(), 61u);
    const json &plan = doc["plan"];
    EXPECT_EQ(plan["first"], 940);
    EXPECT_EQ(plan["last"], 1060);
    EXPECT_EQ(plan["first_chosen"], "middle_fifth");
    EXPECT_EQ(plan["last_chosen"], "middle_fifth");
    EXPECT_EQ(plan["lowest"], lowest);
    EXPECT_EQ(plan["highest"], highest);
    EXPECT_EQ(plan["lowest_chosen"], "captures");
    EXPECT_EQ(plan["highest_chosen"], "captures");
    EXPECT_EQ(plan["budget"], VORNELFOCUS_AUTOFOCUS_DEFAULT_BUDGET);
    EXPECT_EQ(plan["measure"], "fixed");
    const json &steps = doc["steps"];
    ASSERT_EQ(steps.size(), capture_lines(text.out).size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const json &s = steps[k];
        EXPECT_EQ(s["number"], k + 1);
        const int setting = s["setting"], file_setting = s["file_setting"];
        EXPECT_GE(setting, lowest);
        EXPECT_LE(setting, highest);
        EXPECT_LE(std::abs(setting - file_setting), spacing / 2) << s.dump();
        EXPECT_EQ(s["exact"], setting == file_setting);
        EXPECT_EQ(s["file"], (captures() / numbered("capture-", file_setting)).string());
        EXPECT_GE(s["value"].get<int>(), 0);
        EXPECT_TRUE(s["error"].is_null());
        EXPECT_EQ(s["state"]["captures"], k);
        EXPECT_TRUE(s["state"]["verdict"].is_string());
        EXPECT_TRUE(s["state"]["phase"].is_string());
    }
    const json &end = doc["end"];
    EXPECT_EQ(end["action"], "move");
    EXPECT_EQ(end["phase"], "done");
    EXPECT_NEAR(end["setting"].get<int>(), focus, near_enough);
    EXPECT_EQ(end["setting"], moved_to(text.out));
    EXPECT_EQ(end["captures"], steps.size());
    EXPECT_TRUE(end["ending"]["code"].is_string());
    EXPECT_EQ(doc["status"], 0);
    EXPECT_TRUE(doc["error"].is_null());
    EXPECT_TRUE(doc["picture"].is_null());
    // Without --measure, the gradient one.
    const tool_run gradient = run_vornelfocus({"autofocus", "--json", captures().string()});
    EXPECT_EQ(parsed(gradient)["plan"]["measure"], "gradient");
}

// A replay cannot take a capture again at another exposure: it scales the
// nearest capture's samples instead, and says so.
TEST(Autofocus, ReplayScalesTheSamplesToTheExposureAsked)
{
    const tool_run run =
        run_vornelfocus({"autofocus", "--measure", "fixed", "--json", dark_captures().string()});
    const json doc = parsed(run);
    std::size_t scaled = 0;
    for (const json &s : doc["steps"]) {
        const bool other = s["exposure_permille"] != 1000;
        EXPECT_EQ(s["scaled"], other) << s.dump();
        scaled += other ? 1 : 0;
    }
    EXPECT_GT(scaled, 0u) << run.out;
    const tool_run text =
        run_vornelfocus({"autofocus", "--measure", "fixed", dark_captures().string()});
    EXPECT_NE(text.out.find(" per mille: value "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(", samples scaled to the exposure)"), std::string::npos) << text.out;
}

TEST(Autofocus, ReportDrawsThePictureOfTheRun)
{
    const fs::path dir = scratch();
    const fs::path picture = dir / "run.png";
    const tool_run run = run_vornelfocus(
        {"autofocus", "--measure", "fixed", "--report", picture.string(), captures().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("picture: " + picture.string()), std::string::npos) << run.out;
    const std::string bytes = file_contents(picture);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The width of the picture, big-endian in the header chunk.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), 880);
}

// The captures as sweep takes them: a list of setting,file lines, or each
// by hand, a folder beside them; the replay asks only for what they hold.
TEST(Autofocus, ReplayTakesAListAndCapturesByHand)
{
    const fs::path dir = scratch();
    std::ofstream list(dir / "list.csv");
    list << "setting,file\n";
    for (int s = 900; s <= 1200; s += 20) {
        list << s << "," << (captures() / capture_name(s)).string() << "\n";
    }
    list.close();
    const tool_run run = run_vornelfocus({"autofocus", "--measure", "fixed", "--json", "--list",
                                          (dir / "list.csv").string(), "--at", "1250",
                                          (captures() / capture_name(1250)).string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const json doc = parsed(run);
    EXPECT_EQ(doc["captures"].size(), 17u);
    EXPECT_EQ(doc["plan"]["lowest"], 900);
    EXPECT_EQ(doc["plan"]["highest"], 1250);
    EXPECT_EQ(doc["plan"]["resolution"], 20);
    for (const json &s : doc["steps"]) {
        const int file_setting = s["file_setting"];
        EXPECT_TRUE(file_setting == 1250 || file_setting % 20 == 0) << s.dump();
    }
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough + 10);
}

// A travel wider than the captures: the settings beyond them are answered
// by the capture at their end, and the text says how far that lies.
TEST(Autofocus, SettingsBeyondTheCapturesAreAnsweredByTheNearest)
{
    const tool_run run =
        run_vornelfocus({"autofocus", "--measure", "fixed", "--lowest", "500", "--first", "500",
                         "--last", "600", "--json", captures().string()});
    const json doc = parsed(run);
    ASSERT_FALSE(doc["steps"].empty()) << run.out;
    const json &first = doc["steps"][0];
    EXPECT_EQ(first["setting"], 500);
    EXPECT_EQ(first["file_setting"], lowest);
    EXPECT_EQ(first["exact"], false);
    EXPECT_NE(run.err.find("warning: the travel reaches 500, below the captures (from 700): "
                           "settings there are answered by the capture at 700"),
              std::string::npos)
        << run.err;
    const tool_run text = run_vornelfocus({"autofocus", "--measure", "fixed", "--lowest", "500",
                                           "--first", "500", "--last", "600", captures().string()});
    EXPECT_NE(text.out.find("1. at 500: value "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(nearest capture 700, 200 away: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("first sweep 500 to 600, travel 500 to 1300 (up to the captures' "
                            "highest)"),
              std::string::npos)
        << text.out;
}

// Live: the script is run with its own arguments as given (a space and a
// semicolon in one, untouched: no shell) and the setting, the exposure and
// the path; what it says on its standard output goes to standard error, so
// the JSON document stays whole.
TEST(Autofocus, CaptureCommandTakesEachCapture)
{
    const fs::path dir = scratch();
    const fs::path script = camera_script(dir);
    const std::string note = "a b; echo no shell";
    const tool_run run = run_vornelfocus({"autofocus", "--measure", "fixed", "--lowest", "700",
                                          "--highest", "1300", "--resolution", "10", "--json",
                                          "--capture", script.string(), captures().string(), note});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const json doc = parsed(run);
    EXPECT_EQ(doc["mode"], "capture");
    EXPECT_EQ(doc["command_line"], json({script.string(), captures().string(), note}));
    EXPECT_EQ(doc["plan"]["first"], 940);
    EXPECT_EQ(doc["plan"]["resolution"], 10);
    EXPECT_NEAR(doc["end"]["setting"].get<int>(), focus, near_enough);
    EXPECT_NE(run.err.find("camera: at 940"), std::string::npos) << run.err;

    const std::vector<std::string> arguments = lines_of(file_contents(dir / "arguments"));
    ASSERT_EQ(arguments.size(), 5 * doc["steps"].size());
    EXPECT_EQ(arguments[0], captures().string());
    EXPECT_EQ(arguments[1], note);
    EXPECT_EQ(arguments[2], "940");
    EXPECT_EQ(arguments[3], "1000");
    EXPECT_EQ(fs::path(arguments[4]).filename(), "capture-1.tif");
    EXPECT_FALSE(fs::exists(arguments[4])) << "the tool removes what it has read";
    EXPECT_FALSE(fs::exists(fs::path(arguments[4]).parent_path())) << "and its folder";

    // The text names the command, and no file of the tool's own (it is gone).
    const tool_run text = run_vornelfocus({"autofocus", "--measure", "fixed", "--lowest", "700",
                                           "--highest", "1300", "--resolution", "10", "--capture",
                                           script.string(), captures().string(), note});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("live: each capture taken by " + script.string()), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("first sweep 940 to 1060 (the middle fifth of the travel), travel "
                            "700 to 1300, at most 30 captures, the fixed measure, span 0, finest "
                            "step 10"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\n  1. at 940: value "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("capture-1.tif"), std::string::npos) << text.out;
    EXPECT_EQ(moved_to(text.out), doc["end"]["setting"]);
}

// A command that fails, one that writes nothing or an empty file, one that
// cannot be run: one error line, the run failed, exit status 1, and the
// document says where it stopped.
TEST(Autofocus, CaptureCommandThatFailsEndsTheRun)
{
    const fs::path dir = scratch();
    const struct {
        const char *name;
        std::string body; // empty: no such program
        std::string error;
    } cases[] = {
        {"fails", "exit 3\n", "exited with status 3 at setting 940"},
        {"writes_nothing", "exit 0\n", "wrote nothing to "},
        {"writes_empty", ": > \"$3\"\n", "(an empty file)"},
        {"writes_text", "echo hello > \"$3\"\n", "wrote what cannot be read at setting 940: "},
        {"missing", "", "cannot be run: No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program =
            c.body.empty() ? dir / "no-such-camera" : write_script(dir / c.name, c.body);
        for (const bool as_json : {false, true}) {
            std::vector<std::string> args = {"autofocus", "--lowest", "700", "--highest", "1300"};
            if (as_json) {
                args.push_back("--json");
            }
            args.insert(args.end(), {"--capture", program.string()});
            const tool_run run = run_vornelfocus(args);
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            const std::vector<std::string> errors = lines_of(run.err);
            ASSERT_EQ(errors.size(), 1u) << run.err;
            EXPECT_NE(errors[0].find("vornelfocus autofocus: failed: the capture command " +
                                     program.string()),
                      std::string::npos)
                << errors[0];
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            if (as_json) {
                const json doc = parsed(run);
                EXPECT_EQ(doc["status"], 1);
                ASSERT_EQ(doc["steps"].size(), 1u);
                EXPECT_TRUE(doc["steps"][0]["value"].is_null());
                EXPECT_NE(doc["steps"][0]["error"].get<std::string>().find(c.error),
                          std::string::npos);
                EXPECT_TRUE(doc["end"]["action"].is_null());
                EXPECT_EQ(doc["end"]["captures"], 0);
            } else {
                EXPECT_NE(run.out.find("end: stopped after 1 capture: "), std::string::npos)
                    << run.out;
            }
        }
    }
}

// A script named without its folder is looked for on the PATH alone, and
// one without the right to run cannot start: each message says what to do.
TEST(Autofocus, CaptureCommandThatCannotStartSaysWhatToDo)
{
    const fs::path dir = scratch();
    write_script(dir / "take.sh", "exit 0\n");
    std::ofstream(dir / "plain.sh") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir / "plain.sh", fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        std::string program;
        std::string error;
    } cases[] = {
        {"take.sh",
         "take.sh cannot be run: No such file or directory on the PATH (a command in the current "
         "folder is named with its folder: ./take.sh)"},
        {"./plain.sh", "cannot be run: Permission denied (it is not executable: chmod +x "
                       "./plain.sh)"},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const auto &c : cases) {
        const tool_run run = run_vornelfocus(
            {"autofocus", "--lowest", "700", "--highest", "1300", "--capture", c.program});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    fs::current_path(before);
}

// The words of a command line as the C runtime splits them on Windows:
// 2n backslashes and a quote are n backslashes and a quote that opens or
// closes; 2n + 1 and a quote are n and a quote itself; other backslashes
// are themselves; the program's name ends at a space outside quotes.
std::vector<std::string> split_as_windows_does(const std::string &line)
{
    std::vector<std::string> words;
    std::size_t k = 0;
    std::string program;
    for (bool in_quotes = false; k < line.size() && (in_quotes || line[k] != ' '); ++k) {
        if (line[k] == '"') {
            in_quotes = !in_quotes;
        } else {
            program += line[k];
        }
    }
    words.push_back(program);
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) {
            ++k;
        }
        if (k == line.size()) {
            break;
        }
        std::string word;
        bool in_quotes = false;
        while (k < line.size() && (in_quotes || (line[k] != ' ' && line[k] != '\t'))) {
            std::size_t backslashes = 0;
            while (k < line.size() && line[k] == '\\') {
                ++backslashes;
                ++k;
            }
            if (k < line.size() && line[k] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                } else {
                    in_quotes = !in_quotes;
                }
                ++k;
            } else {
                word.append(backslashes, '\\');
                if (k < line.size() && (in_quotes || (line[k] != ' ' && line[k] != '\t'))) {
                    word += line[k++];
                }
            }
        }
        words.push_back(word);
    }
    return words;
}

// The Windows tool starts the command with one command line: each word,
// however odd, comes back out of it whole.
TEST(Autofocus, WindowsCommandLineGivesBackEveryWord)
{
    const struct {
        std::vector<std::string> words;
        std::string line;
    } cases[] = {
        {{"cam.exe", "940", "1000", "C:\\t\\capture-1.tif"},
         "cam.exe 940 1000 C:\\t\\capture-1.tif"},
        {{"C:\\Program Files\\cam.exe", "a b"}, "\"C:\\Program Files\\cam.exe\" \"a b\""},
        {{"cam", ""}, "cam \"\""},
        {{"cam", "say \"hi\""}, "cam \"say \\\"hi\\\"\""},
        {{"cam", "C:\\my dir\\"}, "cam \"C:\\my dir\\\\\""},
        {{"cam", "a\\\"b"}, "cam \"a\\\\\\\"b\""},
        {{"cam", "C:\\dir\\"}, "cam C:\\dir\\"},
        {{"cam", "tab\there", "a;b&c|d"}, "cam \"tab\there\" a;b&c|d"},
        {{"cam", "\\\\server\\share with space\\\\"}, ""},
        {{"cam", "\"\"", "\\\"", "x\\\\\""}, ""},
    };
    for (const auto &c : cases) {
        const std::string line = vftool::windows_command_line(c.words);
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
        EXPECT_EQ(split_as_windows_does(line), c.words) << line;
    }
}

TEST(Autofocus, WrongArgumentsAreUsageErrors)
{
    const fs::path dir = scratch();
    const std::string folder = captures().string();
    const std::string few = (dir / "few").string();
    fs::create_directories(few);
    for (int s = 1000; s < 1040; s += 10) {
        fs::copy_file(captures() / numbered("capture-", s),
                      fs::path(few) / numbered("capture-", s));
    }
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{folder, "--budget", "3"}, "--budget 3: from 5 to 1000 captures"},
        {{folder, "--budget", "many"}, "--budget needs a whole number, not 'many'"},
        {{folder, "--highest", "99999999999"}, "--highest 99999999999 does not fit"},
        {{folder, "--lowest", "-99999999999"}, "--lowest -99999999999 does not fit"},
        {{folder, "--measure", "best"}, "--measure is fixed or gradient, not 'best'"},
        {{folder, "--first", "1100", "--last", "1000"}, "the first sweep 1100 to 1000 must run"},
        {{folder, "--lowest", "1300", "--highest", "700"},
         "--lowest 1300 lies above --highest 700"},
        {{folder, "--first", "600"}, "within the travel 700 to 1300"},
        {{folder, "--span", "x"}, "--span needs a whole number, not 'x'"},
        {{folder, "--report", (dir / "run.txt").string()}, "--report"},
        {{folder, "--first"}, "--first needs a value"},
        {{folder, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{few}, "a replay needs five captures or more (DIR, --list FILE or --at P FILE), got 4"},
        {{}, "a replay needs five captures or more"},
        {{"--lowest", "700", "--highest", "1300", "--capture"}, "--capture needs a command to run"},
        {{folder, "--lowest", "700", "--highest", "1300", "--capture", "true"},
         "--capture takes the captures itself: give no DIR, --list or --at with it"},
        {{"--lowest", "700", "--capture", "true"},
         "--capture needs the motor's travel: --lowest P and --highest P"},
        {{"--at", "1000", "-", "--at", "1010", "a", "--at", "1020", "b", "--at", "1030", "c",
          "--at", "1040", "d"},
         "the standard input (-) cannot be one"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"autofocus"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const tool_run run = run_vornelfocus(args);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("(see vornelfocus autofocus --help)"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
    // With --json the usage error is a document too.
    const tool_run run = run_vornelfocus({"autofocus", "--json", folder, "--budget", "3"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(parsed(run)["status"], 2);
}

TEST(Autofocus, HelpNamesTheCommandAndItsOptions)
{
    const tool_run all = run_vornelfocus({"--help"});
    EXPECT_NE(all.out.find("  autofocus DIR | --list FILE"), std::string::npos) << all.out;
    const tool_run own = run_vornelfocus({"autofocus", "--help"});
    EXPECT_EQ(own.status, 0);
    for (const char *option :
         {"--first P, --last P", "--lowest P, --highest P", "--budget N", "--measure M", "--span N",
          "--exposure-fixed", "--report OUT", "--json", "--capture COMMAND [ARG...]"}) {
        EXPECT_NE(own.out.find(option), std::string::npos) << option;
    }
}

} // namespace
