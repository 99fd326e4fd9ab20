// The examples of vornelfocus(1), read from docs/vornelfocus.1.h2m, run as
// written in a folder holding the files they name: none is a usage error,
// and every option they give is one the command's --help lists. An example
// that watches a folder runs until Ctrl-C, so it is checked by its options
// alone.
#include "tool_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace tool_tests;

// The lines between .nf and .fi of the page's EXAMPLES, a line ending in
// a backslash joined with the next, roff's escapes undone.
std::vector<std::string> manual_examples(const fs::path &page)
{
    std::ifstream in(page);
    std::vector<std::string> examples;
    bool in_examples = false, in_text = false;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            in_examples = line == "[EXAMPLES]";
        } else if (in_examples && line == ".nf") {
            in_text = true;
        } else if (in_examples && line == ".fi") {
            in_text = false;
        } else if (in_text) {
            std::string plain;
            for (std::size_t k = 0; k < line.size(); ++k) {
                if (line[k] == '\\' && k + 1 < line.size() && line[k + 1] == '-') {
                    plain += '-';
                    ++k;
                } else if (line[k] == '\\' && k + 1 < line.size() && line[k + 1] == 'e') {
                    plain += '\\';
                    ++k;
                } else {
                    plain += line[k];
                }
            }
            if (!plain.empty() && plain.back() == '\\') {
                pending += plain.substr(0, plain.size() - 1);
                continue;
            }
            examples.push_back(pending + plain);
            pending.clear();
        }
    }
    return examples;
}

// The words of a command line as a shell splits them: blanks between
// words, single quotes keep their text as it is.
std::vector<std::string> shell_words(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (const char c : line) {
        if (quoted) {
            quoted = c != '\'';
            if (quoted) {
                word += c;
            }
        } else if (c == '\'') {
            quoted = in_word = true;
        } else if (c == ' ') {
            if (in_word) {
                words.push_back(word);
            }
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) {
        words.push_back(word);
    }
    return words;
}

// The files the examples name: captures at settings that rise and fall.
void write_example_files(const fs::path &dir)
{
    const auto amplitude = [](int setting) { return 1000 - std::abs(setting - 1000); };
    fs::create_directories(dir / "captures");
    for (int s = 700; s <= 1300; s += 50) {
        write_bars(dir / "captures" / numbered("capture-", s), 300, 120, amplitude(s));
    }
    std::ofstream list(dir / "sweep.csv");
    list << "setting,file\n";
    for (int s = 1000; s <= 1400; s += 100) {
        write_bars(dir / numbered("c", s), 300, 120, amplitude(s - 200));
        list << s << "," << numbered("c", s) << "\n";
    }
    fs::create_directories(dir / "stack");
    for (const char *name :
         {"z_12.5um.tif", "z_13.0um.tif", "z_13.5um.tif", "z_14.0um.tif", "z_14.5um.tif"}) {
        write_bars(dir / "stack" / name, 300, 120, 100 + static_cast<int>(name[5]) * 10);
    }
    write_bars(dir / "frame.png", 640, 520, 500);
    for (const char *name : {"near.tif", "middle.tif", "far.jpg", "top.tif", "bottom.tif"}) {
        write_bars(dir / name, 300, 120, 400);
    }
    const fs::path take = dir / "take.sh";
    std::ofstream(take) << "#!/bin/sh\ncp \"$(dirname \"$0\")/captures/capture-1000.tif\" \"$3\"\n";
    fs::permissions(take, fs::perms::owner_all);
}

// Whether a --help text lists option: at the start of a line of the
// options ("  --at P FILE", "  --library-reader") or after another one
// ("  --lowest P, --highest P").
bool lists_option(const std::string &help, const std::string &option)
{
    for (std::size_t at = help.find(option); at != std::string::npos;
         at = help.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        const bool starts = (at >= 2 && help.compare(at - 2, 2, "  ") == 0 &&
                             (at == 2 || help[at - 3] == '\n' || help[at - 3] == ' ')) ||
                            (at >= 2 && help.compare(at - 2, 2, ", ") == 0);
        if (starts && (end == help.size() || help[end] == ' ' || help[end] == '\n')) {
            return true;
        }
    }
    return false;
}

TEST(Manual, EveryExampleRunsAsWritten)
{
    const fs::path dir = test_folder(VORNELFOCUS_TOOL_SCRATCH);
    write_example_files(dir);
    const std::vector<std::string> examples =
        manual_examples(VORNELFOCUS_SOURCE_DIR "/docs/vornelfocus.1.h2m");
    ASSERT_GE(examples.size(), 10u);
    for (const std::string &example : examples) {
        SCOPED_TRACE(example);
        const std::vector<std::string> words = shell_words(example);
        ASSERT_GE(words.size(), 2u);
        ASSERT_EQ(words[0], "vornelfocus");
        const tool_run help = run_vornelfocus({words[1], "--help"});
        ASSERT_EQ(help.status, 0);
        bool watches = false;
        for (const std::string &word : words) {
            if (word.rfind("--", 0) == 0) {
                EXPECT_TRUE(lists_option(help.out, word)) << word;
                watches = watches || word == "--watch";
            }
        }
        if (watches) {
            continue;
        }
        // Run from the folder: the shell changes to it and runs the tool
        // with the example's words.
        std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh",
                                         dir.string(), VORNELFOCUS_TOOL};
        args.insert(args.end(), words.begin() + 1, words.end());
        const tool_run r = run_program("/bin/sh", args, dir);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.out << r.err;
        EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << r.err;
    }
}

} // namespace
