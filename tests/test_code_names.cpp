// The names and words of every code: each macro of the header's code kinds
// (header_codes.inc, read from the header when the build is configured) has
// its name, spelt as its macro after the kind's prefix in lower case (the
// spelling the tool and the JSON have always used), and words of its own;
// an unknown kind or code answers "".
#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

struct header_code {
    int kind;
    long long value;
    const char *macro;
    const char *suffix;
};

#define VORNELFOCUS_HEADER_CODE(kind, macro, suffix)                                               \
    {VORNELFOCUS_KIND_##kind, static_cast<long long>(macro), #macro, suffix},
constexpr header_code header_codes[] = {
#include "header_codes.inc"
};
#undef VORNELFOCUS_HEADER_CODE

std::string lower(const char *text)
{
    std::string out(text);
    for (char &c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

TEST(CodeNames, EveryMacroOfTheHeaderHasItsNameAndWords)
{
    std::set<std::pair<int, std::string>> names;
    std::set<std::pair<int, std::string>> words;
    for (const header_code &c : header_codes) {
        SCOPED_TRACE(c.macro);
        ASSERT_GE(c.value, -2147483648LL);
        ASSERT_LE(c.value, 0xFFFFFFFFLL);
        // Warning bits above 0x7fffffff would cross as negative ints.
        const int code = static_cast<int>(static_cast<unsigned int>(c.value));
        const std::string name = vornelfocus_code_name(c.kind, code);
        EXPECT_EQ(name, lower(c.suffix));
        const char *said = vornelfocus_code_words(c.kind, code);
        ASSERT_NE(said, nullptr);
        EXPECT_GT(std::strlen(said), 3u);
        EXPECT_NE(said, name) << "the words are more than the name";
        EXPECT_TRUE(names.insert({c.kind, name}).second) << "two codes of a kind share a name";
        EXPECT_TRUE(words.insert({c.kind, said}).second) << "two codes of a kind share words";
    }
    // Every kind has its codes.
    for (int kind = VORNELFOCUS_KIND_RESULT; kind <= VORNELFOCUS_KIND_ENDING; ++kind) {
        bool found = false;
        for (const header_code &c : header_codes) {
            found = found || c.kind == kind;
        }
        EXPECT_TRUE(found) << "kind " << kind;
    }
}

// Where the tool already had words for a code without figures, they are
// the library's.
TEST(CodeNames, TheToolsOwnWords)
{
    const struct {
        int kind;
        int code;
        const char *words;
    } cases[] = {
        {VORNELFOCUS_KIND_NEXT, VORNELFOCUS_NEXT_RAISE_EXPOSURE, "raise the exposure"},
        {VORNELFOCUS_KIND_NEXT, VORNELFOCUS_NEXT_LOWER_EXPOSURE, "lower the exposure"},
        {VORNELFOCUS_KIND_NEXT, VORNELFOCUS_NEXT_EXTEND_LOWER, "the focus may lie below the sweep"},
        {VORNELFOCUS_KIND_WARNING, static_cast<int>(VORNELFOCUS_WARN_FEW_SAMPLES),
         "fewer than three usable values"},
        {VORNELFOCUS_KIND_WARNING, static_cast<int>(VORNELFOCUS_WARN_ALL_ZERO), "every value is 0"},
        {VORNELFOCUS_KIND_WARNING, static_cast<int>(VORNELFOCUS_WARN_NOT_SINGLE_PEAK),
         "the values rise and fall more than once"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(vornelfocus_code_words(c.kind, c.code), c.words);
    }
}

TEST(CodeNames, UnknownKindsAndCodesAnswerEmptyText)
{
    const struct {
        int kind;
        int code;
    } cases[] = {
        {0, 0},
        {-1, 0},
        {VORNELFOCUS_KIND_ENDING + 1, 0},
        {0x7fffffff, 1},
        {VORNELFOCUS_KIND_WARNING, 0},                              // no warning
        {VORNELFOCUS_KIND_WARNING, 0x3},                            // two bits
        {VORNELFOCUS_KIND_WARNING, 0x40000000},                     // a bit not given
        {VORNELFOCUS_KIND_RESULT, 1},                               // a value, not a code
        {VORNELFOCUS_KIND_RESULT, -2147483647 - 1},                 // the lowest int
        {VORNELFOCUS_KIND_VERDICT, VORNELFOCUS_VERDICT_FAILED + 1}, // one past the last
        {VORNELFOCUS_KIND_TIFF, VORNELFOCUS_TIFF_OUTSIDE + 1},      // one past the last
        {VORNELFOCUS_KIND_ACTION, 0},                               // actions begin at 1
        {VORNELFOCUS_KIND_PHASE, VORNELFOCUS_PHASE_DONE + 1},       // one past the last
        {VORNELFOCUS_KIND_MEASURE, -1},                             // below the first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.code));
        ASSERT_NE(vornelfocus_code_name(c.kind, c.code), nullptr);
        ASSERT_NE(vornelfocus_code_words(c.kind, c.code), nullptr);
        EXPECT_STREQ(vornelfocus_code_name(c.kind, c.code), "");
        EXPECT_STREQ(vornelfocus_code_words(c.kind, c.code), "");
    }
    // The same code in another kind is another code.
    EXPECT_STREQ(vornelfocus_code_name(VORNELFOCUS_KIND_VERDICT, 2), "failed");
    EXPECT_STREQ(vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, 2), "extend_higher");
}

TEST(CodeNames, VersionIsTheHeadersAsOneNumber)
{
    EXPECT_EQ(vornelfocus_version(), VORNELFOCUS_VERSION_MAJOR * 10000 +
                                         VORNELFOCUS_VERSION_MINOR * 100 +
                                         VORNELFOCUS_VERSION_PATCH);
    EXPECT_EQ(std::to_string(vornelfocus_version() / 10000) + "." +
                  std::to_string(vornelfocus_version() / 100 % 100) + "." +
                  std::to_string(vornelfocus_version() % 100),
              VORNELFOCUS_VERSION_STRING);
}

} // namespace
