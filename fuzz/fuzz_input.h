// Reads the options of a fuzz run from the front of its input: a cursor
// over the bytes that answers 0 once they are used up, so every input,
// however short, is a complete run.
#ifndef VORNELFOCUS_FUZZ_INPUT_H
#define VORNELFOCUS_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz_support {

class input {
  public:
    input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32()
    {
        return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::int32_t i32()
    {
        const std::uint32_t v = u32();
        std::int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    bool empty() const { return at_ >= size_; }
    // Bytes not yet used, for pixel data.
    const std::uint8_t *rest() const { return data_ + at_; }
    std::size_t rest_size() const { return size_ - (at_ < size_ ? at_ : size_); }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Fills out with the bytes of pattern over and over (zeros when it is
// empty), so pixel data can be as large as a run needs from a short input.
inline void fill_repeating(unsigned char *out, std::size_t size, const std::uint8_t *pattern,
                           std::size_t pattern_size)
{
    if (pattern_size == 0) {
        std::memset(out, 0, size);
        return;
    }
    std::size_t done = pattern_size < size ? pattern_size : size;
    std::memcpy(out, pattern, done);
    while (done < size) {
        const std::size_t more = done < size - done ? done : size - done;
        std::memcpy(out + done, out, more);
        done += more;
    }
}

// Stops the run as a finding: a broken invariant is reported like a crash.
[[noreturn]] inline void broken(const char *what)
{
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

} // namespace fuzz_support

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::fuzz_support::broken("check failed: " #condition);                                   \
        }                                                                                          \
    } while (false)

#endif
