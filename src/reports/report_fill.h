// Filling a caller's report record: only the fields that lie wholly within
// the size the caller set, and never the size itself.
#ifndef VORNELFOCUS_REPORT_FILL_H
#define VORNELFOCUS_REPORT_FILL_H

#include <cstddef>
#include <cstring>

namespace vornelfocus {

// The size the caller set in the record at report: 0 for a null report.
// The record may lie at any alignment.
inline int report_size(const void *report)
{
    int size = 0;
    if (report != nullptr) {
        std::memcpy(&size, report, sizeof size);
    }
    return size;
}

// The bytes of a record of int fields only (full bytes in all) that a
// caller's size holds whole: size rounded down to a whole field.
inline std::size_t int_fields_cut(int size, std::size_t full)
{
    if (size < static_cast<int>(sizeof(int))) {
        return 0;
    }
    const std::size_t held =
        static_cast<std::size_t>(size) < full ? static_cast<std::size_t>(size) : full;
    return held - held % sizeof(int);
}

// Copies bytes sizeof(int) ... cut - 1 of the library's full record into
// the caller's record: every field after size that the cut holds.
inline void fill_report(void *report, const void *full, std::size_t cut)
{
    if (report != nullptr && cut > sizeof(int)) {
        std::memcpy(static_cast<unsigned char *>(report) + sizeof(int),
                    static_cast<const unsigned char *>(full) + sizeof(int), cut - sizeof(int));
    }
}

} // namespace vornelfocus

#endif
