// The platform layer: the heap and the standard error stream.
//
// Every heap request of the library goes through heap_allocate, so a test
// can make a chosen request fail (heap_fail_request) and a benchmark can
// count requests. None of this is exported from the shared library.
#ifndef VORNELFOCUS_PLATFORM_H
#define VORNELFOCUS_PLATFORM_H

#include <cstddef>

namespace vornelfocus {

// Returns a block of at least size bytes, or null when the heap refuses.
// A request for 0 bytes succeeds.
void *heap_allocate(std::size_t size);
// Returns a block for count items of item_size bytes; a request whose size
// does not fit the address space is refused like any other.
void *heap_allocate_array(std::size_t count, std::size_t item_size);
void heap_release(void *block);

// Writes text, or text formatted with one signed integer (%d), to the
// standard error stream, or to the message sink while one is set.
void error_write(const char *text);
void error_write_int(const char *format, int value);

// The message sink: while one is set (message_sink_set), what the library
// would write on the standard error stream is appended to it instead, the
// same bytes, cut at its capacity. The tool and the tests read a refusal
// from it; hosts never set one and see the standard error stream. One sink
// for the process, set and read by one thread.
struct message_sink {
    char text[1024];
    std::size_t length; // bytes kept in text, which is always terminated
    bool truncated;     // something did not fit
};
// Empties sink and sends the messages there; null goes back to the
// standard error stream.
void message_sink_set(message_sink *sink);

// Test and benchmark seam. Requests are numbered from 0 in the order they
// are made; heap_fail_request(n) makes the request whose number is n refuse
// (counting from the current total), -1 turns it off. A refused request
// still counts.
void heap_fail_request(long long index_from_now);
void heap_fail_every_request(bool on);
// The next request that is not refused is served with block, the test's
// own, whatever size it asks for, so a test sees which bytes of a buffer the
// library writes, even of one it asked a huge size for. Releasing it hands
// it back to the test; it counts as a live block until then. Null withdraws
// a block not yet served.
void heap_lend_block(void *block);
long long heap_request_count();
long long heap_live_blocks();

} // namespace vornelfocus

#endif
