// Report records as a host of another version holds them: a buffer of
// canary bytes, with the size the host set at its start.
#ifndef VORNELFOCUS_TEST_REPORT_RECORDS_H
#define VORNELFOCUS_TEST_REPORT_RECORDS_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {

constexpr unsigned char canary = 0xA5;

// Room for a record of record_bytes and 64 bytes beyond, every byte the
// canary but the size at the start.
inline std::vector<unsigned char> record_buffer(std::size_t record_bytes, int size)
{
    std::vector<unsigned char> buffer(record_bytes + 64, canary);
    std::memcpy(buffer.data(), &size, sizeof size);
    return buffer;
}

// Runs fill (which hands its argument to a report function as the record)
// with the size set to each of sizes, and checks that exactly the bytes up
// to the cut the size gives (cut_of(size)) are written, as a record of the
// full size has them, and that the size itself and every byte beyond are
// untouched.
template <class Fill, class Cut>
void expect_filled_up_to_the_cut(std::size_t record_bytes, const std::vector<int> &sizes, Fill fill,
                                 Cut cut_of)
{
    auto full = record_buffer(record_bytes, static_cast<int>(record_bytes));
    fill(full.data());
    for (const int size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        auto part = record_buffer(record_bytes, size);
        fill(part.data());
        const std::size_t cut = cut_of(size);
        int kept_size = 0;
        std::memcpy(&kept_size, part.data(), sizeof kept_size);
        EXPECT_EQ(kept_size, size);
        for (std::size_t i = sizeof(int); i < part.size(); ++i) {
            const unsigned char expected = i < cut ? full[i] : canary;
            if (part[i] != expected) {
                ADD_FAILURE() << "byte " << i << " is " << int{part[i]} << ", expected "
                              << int{expected} << " (cut at " << cut << ")";
                break;
            }
        }
    }
}

} // namespace test_support

#endif
