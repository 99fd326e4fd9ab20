#include "platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vornelfocus {

namespace {

// The counters are atomic because cal_fpal may run on several threads at
// once; the seam itself is only set by single-threaded tests.
std::atomic<long long> g_requests{0};
std::atomic<long long> g_live_blocks{0};
std::atomic<long long> g_fail_at{-1};
std::atomic<bool> g_fail_all{false};

} // namespace

void *heap_allocate(std::size_t size)
{
    const long long number = g_requests.fetch_add(1, std::memory_order_relaxed);
    if (g_fail_all.load(std::memory_order_relaxed) ||
        number == g_fail_at.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    // malloc(0) may answer null, which would read as a refusal.
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        g_live_blocks.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void *heap_allocate_array(std::size_t count, std::size_t item_size)
{
    // Dividing avoids the overflow it tests for: with a 32-bit size_t, 2^30 items of 4 bytes would
    // wrap to 0 and be granted.
    if (item_size != 0 && count > static_cast<std::size_t>(-1) / item_size) {
        g_requests.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return heap_allocate(count * item_size);
}

void heap_release(void *block)
{
    if (block != nullptr) {
        g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}

void error_write(const char *text)
{
    std::fputs(text, stderr);
}

void error_write_int(const char *format, int value)
{
    std::fprintf(stderr, format, value);
}

void heap_fail_request(long long index_from_now)
{
    // After 7 requests, numbered 0 to 6, an index of 0 refuses number 7, the very next.
    g_fail_at = index_from_now < 0 ? -1 : g_requests.load() + index_from_now;
}

void heap_fail_every_request(bool on)
{
    g_fail_all = on;
}

long long heap_request_count()
{
    return g_requests;
}

long long heap_live_blocks()
{
    return g_live_blocks;
}

} // namespace vornelfocus
