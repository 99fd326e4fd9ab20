// A fixture for tests of the position scan: every test starts and ends with
// no scan open and the heap seam off.
#ifndef VORNELFOCUS_TEST_SCAN_FIXTURE_H
#define VORNELFOCUS_TEST_SCAN_FIXTURE_H

#include "vornelfocus.h"

#include "images.h"

#include "platform/platform.h"
#include "scan/scan_state.h"

#include <gtest/gtest.h>

namespace test_support {

inline void close_any_scan()
{
    vornelfocus::heap_fail_request(-1);
    vornelfocus::heap_fail_every_request(false);
    if (vornelfocus::g_scan_open == 1) {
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
        return vornelfocus::g_scan_open == 1 ? header_height(vornelfocus::g_scan_image) : -1;
    }

  private:
    long long live_blocks_at_start_ = 0;
};

} // namespace test_support

#endif
