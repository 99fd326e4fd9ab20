// What the tool says to a person and to a script: words of the focus
// value, the sweep and the best setting in its default text (the library's
// function names only in --json and --help), the verdict always on
// standard output, a warning many captures share said once, and one JSON
// shape for a judgement in every command, as docs/vornelfocus-output.schema.json
// writes it down.
#include "tool_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>

namespace {

using namespace tool_tests;

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// Five captures whose values rise and fall once (a clear sweep), and seven
// too dark to trust, at 1000, 1100, ...
struct sweeps {
    std::vector<fs::path> clear, dark;
};

sweeps make_sweeps(const fs::path &dir)
{
    sweeps s;
    const int amplitudes[5] = {100, 400, 900, 500, 200};
    for (int k = 0; k < 5; ++k) {
        s.clear.push_back(write_bars(dir / numbered("c", 1000 + 100 * k), 300, 120, amplitudes[k]));
    }
    for (int k = 0; k < 7; ++k) {
        s.dark.push_back(
            write_bars(dir / numbered("d", 1000 + 100 * k), 300, 120, 4 * (k + 1), 10));
    }
    return s;
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<std::string> with(std::vector<std::string> args, const std::string &more)
{
    args.push_back(more);
    return args;
}

TEST(Words, DefaultTextSaysTheVerdictInWordsNotFunctionNames)
{
    const fs::path dir = scratch();
    const sweeps s = make_sweeps(dir);
    const struct {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string out; // a part of standard output: the verdict
    } cases[] = {
        {"a clear value", {"value", s.clear[2].string()}, 0, "9000\nclear: value 9000\n"},
        {"a dark value", {"value", s.dark[0].string()}, 0, "40\ndoubtful: the capture is too dark"},
        {"several values", {"value", s.clear[0].string(), s.dark[0].string()}, 0, "  doubtful  "},
        {"a clear sweep", sweep_args(s.clear), 0, "clear: best setting "},
        {"a dark sweep", sweep_args(s.dark), 1, "failed: the captures are too dark"},
        {"a clear peak",
         {"peak", "1", "10", "2", "50", "3", "90", "4", "60", "5", "20"},
         0,
         "3\nclear: best setting 3\n"},
        {"a missing capture",
         with(with(with(sweep_args({s.clear[0], s.clear[1], s.clear[2], s.clear[3]}), "--at"),
                   "1400"),
              (dir / "missing.tif").string()),
         1, "failed: only 4 of the 5 captures are usable; a sweep needs five"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        for (const char *c_name : {"cal_f", "f_set_pos", "noise_value", "_report"}) {
            EXPECT_EQ(r.out.find(c_name), std::string::npos) << c_name << "\n" << r.out;
            EXPECT_EQ(r.err.find(c_name), std::string::npos) << c_name << "\n" << r.err;
        }
    }
}

// The seven dark captures warn once, with their count and settings, and
// the verdict is given once, on standard output.
TEST(Words, AWarningSharedByCapturesIsOneLine)
{
    const fs::path dir = scratch();
    const sweeps s = make_sweeps(dir);
    const tool_run r = run_vornelfocus(sweep_args(s.dark));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(occurrences(r.err, "mean green sample"), 1u) << r.err;
    EXPECT_NE(r.err.find("warning: 7 captures (settings from 1000 to 1600): dark; the first, "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(occurrences(r.err, "failed:"), 0u) << r.err;
    EXPECT_EQ(occurrences(r.out, "failed: the captures are too dark"), 1u) << r.out;
    EXPECT_LE(lines_of(r.err).size(), 2u) << r.err;

    // The picture says it once too, beside the sweep's own warnings.
    const fs::path pdf = dir / "dark.pdf";
    std::vector<std::string> drawn = sweep_args(s.dark);
    drawn.insert(drawn.begin() + 1, {"--report", pdf.string()});
    EXPECT_EQ(run_vornelfocus(drawn).status, 1);
    const tool_run text = run_program(VORNELFOCUS_PDFTOTEXT, {pdf.string(), "-"}, dir);
    EXPECT_EQ(occurrences(text.out, "mean green sample"), 1u) << text.out;
    EXPECT_NE(text.out.find("7 captures"), std::string::npos) << text.out;

    // Three captures are few enough to name each one's settings.
    std::vector<fs::path> mixed = s.clear;
    mixed[0] = s.dark[0];
    mixed[4] = s.dark[1];
    const tool_run m = run_vornelfocus(sweep_args(mixed));
    EXPECT_NE(m.err.find("2 captures (settings 1000 and 1400): dark"), std::string::npos) << m.err;
}

// A failed verdict is the answer: said once, on standard output, in every
// command's text and in the JSON document's headline, and never again on
// standard error, which keeps the errors and warnings. Beside the CSV,
// which names the verdict only, standard error says it once.
TEST(Words, AFailedVerdictIsSaidOnceOnStandardOutput)
{
    const fs::path dir = scratch();
    const sweeps s = make_sweeps(dir);
    const fs::path black = write_bars(dir / "black.tif", 300, 120, 0, 0);
    const fs::path few_rows = write_bars(dir / "few_rows.tif", 300, 100, 500);
    std::vector<std::string> replay = sweep_args(s.dark);
    replay[0] = "autofocus";
    std::vector<std::string> short_sweep = sweep_args({s.clear[0], s.clear[1], s.clear[2]});
    short_sweep.insert(short_sweep.end(), {"--at", "1300", (dir / "missing.tif").string(), "--at",
                                           "1400", (dir / "missing2.tif").string()});
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string verdict; // the start of the verdict's line
        const char *words;   // where the document holds its words
    } cases[] = {
        {"value",
         {"value", black.string()},
         "failed: the capture holds no detail",
         "/files/0/cause/message"},
        {"a dark sweep", sweep_args(s.dark), "failed: the captures are too dark", "/headline"},
        {"too few usable", short_sweep, "failed: only 3 of the 5 captures are usable", "/headline"},
        {"peak",
         {"peak", "0", "-9999", "1", "-9999", "2", "-9999", "3", "-9999", "4", "-9999"},
         "failed: no sample has a usable value",
         "/headline"},
        {"scan", {"scan", few_rows.string()}, "failed: the scan holds 100 rows", "/headline"},
        {"autofocus", replay, "failed: too dark or clipped at the exposure's bound",
         "/end/headline"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(occurrences(r.out, c.verdict), 1u) << r.out;
        EXPECT_EQ(r.err.find("failed"), std::string::npos) << r.err;

        const tool_run j = run_vornelfocus(with(c.args, "--json"));
        EXPECT_EQ(j.err, r.err);
        const nlohmann::json doc = nlohmann::json::parse(j.out);
        const std::string words = doc.value(nlohmann::json::json_pointer(c.words), "");
        EXPECT_NE(words.find(c.verdict.substr(std::string("failed: ").size())), std::string::npos)
            << j.out;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].name);
        const tool_run csv = run_vornelfocus(with(cases[k].args, "--csv"));
        const std::string cause = cases[k].verdict.substr(std::string("failed: ").size());
        EXPECT_EQ(csv.out.find(cause), std::string::npos) << csv.out;
        EXPECT_EQ(occurrences(csv.err, cause), 1u) << csv.err;
    }
}

// value's and sweep's captures, and every judgement, have one shape: a
// cause of {code, message} (or null), never a verdict_cause beside it.
TEST(Json, EveryCommandsDocumentHoldsToTheSchema)
{
    const fs::path dir = scratch();
    const sweeps s = make_sweeps(dir);
    const std::vector<std::vector<std::string>> runs = {
        {"value", "--json", s.clear[2].string()},
        {"value", "--json", s.dark[0].string(), (dir / "missing.tif").string()},
        with(sweep_args(s.clear), "--json"),
        with(sweep_args(s.dark), "--json"),
        {"sweep", "--json", "--at", "1", s.clear[0].string()},
        {"peak", "--json", "1", "10", "2", "50", "3", "90", "4", "60", "5", "20"},
        {"peak", "--json", "1", "-9999", "2", "-9999", "3", "-9999", "4", "-9999", "5", "-9999"},
        {"scan", "--json", s.clear[0].string(), s.clear[1].string(), s.clear[2].string(),
         s.clear[3].string(), s.clear[4].string()},
        {"autofocus", "--json", "--at", "1000", s.clear[0].string(), "--at", "1100",
         s.clear[1].string(), "--at", "1200", s.clear[2].string(), "--at", "1300",
         s.clear[3].string(), "--at", "1400", s.clear[4].string()},
        {"value", "--json", "--no-such-option", s.clear[0].string()},
    };
    std::vector<std::string> checked = {VORNELFOCUS_SOURCE_DIR
                                        "/docs/vornelfocus-output.schema.json"};
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const tool_run r = run_vornelfocus(runs[k]);
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["command"], runs[k][0]);
        const fs::path file = dir / numbered("document", static_cast<long long>(k), ".json");
        std::ofstream(file) << r.out;
        checked.push_back(file.string());
    }
    const tool_run v = run_program(
        VORNELFOCUS_PYTHON3,
        [&] {
            std::vector<std::string> a = {VORNELFOCUS_SOURCE_DIR
                                          "/tools/tests/check_json_schema.py"};
            a.insert(a.end(), checked.begin(), checked.end());
            return a;
        }(),
        dir);
    EXPECT_EQ(v.status, 0) << v.out << v.err;

    const tool_run value = run_vornelfocus({"value", "--json", s.dark[0].string()});
    const nlohmann::json f = nlohmann::json::parse(value.out)["files"][0];
    EXPECT_EQ(f["cause"]["code"], "dark");
    EXPECT_FALSE(f.contains("verdict_cause"));
}

} // namespace
