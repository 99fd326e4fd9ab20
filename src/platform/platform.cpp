/*
 * Serves the library's heap requests and error messages, with hooks for tests to steer both. A
 * request takes its number first, then is refused, given the lent block, or passed to malloc;
 * release recognises the lent block by its address. Messages go to stderr or, while a sink is set,
 * are appended to its fixed text.
 */
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vornelfocus {

namespace {

// The counters are atomic because cal_fpal may run on several threads at
// once; the seam itself is only set by single-threaded tests.
std::atomic<long long> g_requests{0};
std::atomic<long long> g_live_blocks{0};
std::atomic<long long> g_fail_at{-1};
std::atomic<bool> g_fail_all{false};
std::atomic<void *> g_lend{nullptr};
std::atomic<void *> g_lent{nullptr};

message_sink *g_sink = nullptr;

} // namespace

void *heap_allocate(std::size_t size)
{
    const long long number = g_requests.fetch_add(1, std::memory_order_relaxed);
    if (g_fail_all.load(std::memory_order_relaxed) ||
        number == g_fail_at.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    // The exchange gives the block to one request even if two threads both saw it here; the other
    // falls through to malloc.
    if (g_lend.load(std::memory_order_relaxed) != nullptr) {
        void *lent = g_lend.exchange(nullptr);
        if (lent != nullptr) {
            g_lent = lent;
            g_live_blocks.fetch_add(1, std::memory_order_relaxed);
            return lent;
        }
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
    // Dividing finds the overflow before the product can wrap to a small size. heap_allocate is
    // not reached, so the request is counted here.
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
        // The lent block stays the test's own, so it is forgotten rather than freed.
        if (block == g_lent.load(std::memory_order_relaxed)) {
            g_lent = nullptr;
            return;
        }
        std::free(block);
    }
}

void message_sink_set(message_sink *sink)
{
    if (sink != nullptr) {
        sink->text[0] = '\0';
        sink->length = 0;
        sink->truncated = false;
    }
    g_sink = sink;
}

void error_write(const char *text)
{
    if (g_sink == nullptr) {
        std::fputs(text, stderr);
        return;
    }
    // One byte is held back for the terminator: with 1020 bytes kept, room is 3, so a 5-byte text
    // adds 3 and sets truncated.
    const std::size_t room = sizeof g_sink->text - 1 - g_sink->length;
    const std::size_t length = std::strlen(text);
    const std::size_t kept = length < room ? length : room;
    std::memcpy(g_sink->text + g_sink->length, text, kept);
    g_sink->length += kept;
    g_sink->text[g_sink->length] = '\0';
    g_sink->truncated = g_sink->truncated || kept < length;
}

void error_write_int(const char *format, int value)
{
    if (g_sink == nullptr) {
        std::fprintf(stderr, format, value);
        return;
    }
    // Every message is far shorter than this.
    char text[256];
    const int written = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the uncut length; error_write sees only the cut text and could not tell.
    if (written >= 0 && static_cast<std::size_t>(written) >= sizeof text) {
        g_sink->truncated = true;
    }
    error_write(text);
}

void heap_fail_request(long long index_from_now)
{
    // With 7 requests made, index 0 gives 7, the very next request; -1 matches no number.
    g_fail_at = index_from_now < 0 ? -1 : g_requests.load() + index_from_now;
}

void heap_fail_every_request(bool on)
{
    g_fail_all = on;
}

void heap_lend_block(void *block)
{
    g_lend = block;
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
