// vornelfocus_version, vornelfocus_code_name and vornelfocus_code_words: the
// library's version as loaded, and every code's name and plain words, from
// the one list of codes (codes.inc).
#include "vornelfocus.h"

namespace vornelfocus {

namespace {

struct code_entry {
    int kind;
    int code;
    const char *name;
    const char *words;
};

// The header's constants are written from the same list (scripts/codes): a
// value that differs between the two stops the build here.
#define VORNELFOCUS_CODE_BLOCK(block)
#define VORNELFOCUS_CODE_NOTE(text)
#define VORNELFOCUS_CODE(kind, macro, value, name, words)                                          \
    static_assert((value) == (macro), #macro " differs between the header and codes.inc");
#include "codes/codes.inc"
#undef VORNELFOCUS_CODE

#define VORNELFOCUS_CODE(kind, macro, value, name, words)                                          \
    {VORNELFOCUS_KIND_##kind, static_cast<int>(macro), name, words},
constexpr code_entry codes[] = {
#include "codes/codes.inc"
};
#undef VORNELFOCUS_CODE
#undef VORNELFOCUS_CODE_NOTE
#undef VORNELFOCUS_CODE_BLOCK

const code_entry *find_code(int kind, int code)
{
    for (const code_entry &entry : codes) {
        if (entry.kind == kind && entry.code == code) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_version(void)
{
    return VORNELFOCUS_VERSION_MAJOR * 10000 + VORNELFOCUS_VERSION_MINOR * 100 +
           VORNELFOCUS_VERSION_PATCH;
}

VORNELFOCUS_API const char *VORNELFOCUS_CALL vornelfocus_code_name(int kind, int code)
{
    const code_entry *entry = find_code(kind, code);
    return entry != nullptr ? entry->name : "";
}

VORNELFOCUS_API const char *VORNELFOCUS_CALL vornelfocus_code_words(int kind, int code)
{
    const code_entry *entry = find_code(kind, code);
    return entry != nullptr ? entry->words : "";
}

} // extern "C"
