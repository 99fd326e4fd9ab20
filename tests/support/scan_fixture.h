// A fixture for tests of the position scan: every test starts and ends with
// no scan open and the heap seam off. The process-wide scan is seen as a
// host sees it, through f_set_pos_report and f_set_pos_copy.
#ifndef VORNELFOCUS_TEST_SCAN_FIXTURE_H
#define VORNELFOCUS_TEST_SCAN_FIXTURE_H

#include "vornelfocus.h"

#include "images.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_support {

// The process-wide scan: its last finished scan and the open one.
inline vornelfocus_scan_report scan_state()
{
    vornelfocus_scan_report report{};
    report.size = sizeof report;
    f_set_pos_report(&report);
    return report;
}

inline bool scan_is_open()
{
    return scan_state().scan_open == 1;
}

// The open scan's image, header and rows, as f_set_pos_copy gives it; empty
// when no scan is open.
inline std::vector<unsigned char> open_scan_image()
{
    std::vector<unsigned char> image(static_cast<std::size_t>(f_set_pos_copy(nullptr, 0)));
    f_set_pos_copy(reinterpret_cast<vornelfocus_image_header *>(image.data()),
                   static_cast<unsigned int>(image.size()));
    return image;
}

inline void close_any_scan()
{
    vornelfocus::heap_fail_request(-1);
    vornelfocus::heap_fail_every_request(false);
    if (scan_is_open()) {
        f_set_pos(1, nullptr, 3, 0, 0);
    }
}

class ScanTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        close_any_scan();
        live_blocks_at_start_ = vornelfocus::heap_live_blocks();
    }
    void TearDown() override
    {
        close_any_scan();
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live_blocks_at_start_) << "heap blocks leaked";
    }

    static int stored_rows()
    {
        const vornelfocus_scan_report state = scan_state();
        return state.scan_open == 1 ? state.open_rows : -1;
    }

  private:
    long long live_blocks_at_start_ = 0;
};

} // namespace test_support

#endif
