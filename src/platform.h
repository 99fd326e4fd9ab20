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
// standard error stream.
void error_write(const char *text);
void error_write_int(const char *format, int value);

// Test and benchmark seam. Requests are numbered from 0 in the order they
// are made; heap_fail_request(n) makes the request whose number is n refuse
// (counting from the current total), -1 turns it off. A refused request
// still counts.
void heap_fail_request(long long index_from_now);
void heap_fail_every_request(bool on);
long long heap_request_count();
long long heap_live_blocks();

} // namespace vornelfocus

#endif
