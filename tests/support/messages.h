// The library's messages as a test reads them: through the platform
// layer's message sink, the same bytes a host sees on the standard error
// stream.
#ifndef VORNELFOCUS_TEST_MESSAGES_H
#define VORNELFOCUS_TEST_MESSAGES_H

#include "platform/platform.h"

#include <string>

namespace test_support {

// Collects what the library writes while it lives; take() hands over what
// has come so far and starts afresh. A sink that overflowed says so, so a
// comparison cannot pass on a cut text.
class message_capture {
  public:
    message_capture() { vornelfocus::message_sink_set(&sink_); }
    ~message_capture() { vornelfocus::message_sink_set(nullptr); }
    message_capture(const message_capture &) = delete;
    message_capture &operator=(const message_capture &) = delete;

    std::string take()
    {
        std::string text(sink_.text, sink_.length);
        if (sink_.truncated) {
            text += "[more than the sink holds]";
        }
        vornelfocus::message_sink_set(&sink_);
        return text;
    }

  private:
    vornelfocus::message_sink sink_{};
};

// What call writes.
template <class Call>
std::string messages_of(Call call)
{
    message_capture capture;
    call();
    return capture.take();
}

} // namespace test_support

#endif
