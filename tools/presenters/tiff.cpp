/*
 * Puts a TIFF record into words: each warning bit set in the record becomes a code with a
 * sentence, and a refusal becomes one line.
 */
#include "presenters/tiff.h"

namespace vftool {

std::string tiff_warning_message(unsigned int bit, const vornelfocus_tiff_report &tiff,
                                 bool can_decode)
{
    const std::string remedy = can_decode ? ": use --decode" : "";
    switch (bit) {
    case VORNELFOCUS_WARN_SAMPLES:
        return "the file holds " + num(tiff.samples_per_pixel) +
               " samples a pixel, but the reader takes 3, so the figure mixes samples of "
               "neighbouring pixels" +
               remedy;
    case VORNELFOCUS_WARN_BITS:
        return "the file holds " + num(tiff.bits_per_sample) +
               "-bit samples, but the reader takes 16-bit ones" + remedy;
    // A bit without its own sentence still yields a line naming its code, but no remedy, even when
    // can_decode is true.
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

std::vector<worded_warning> tiff_warnings(const vornelfocus_tiff_report &tiff, bool can_decode)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(tiff.warnings)) {
        out.push_back({warning_code(bit), tiff_warning_message(bit, tiff, can_decode)});
    }
    return out;
}

std::string refusal_line(const std::string &message, const std::string &cause)
{
    // An empty cause drops the parentheses as well, leaving the message alone.
    return "refused by the reader: " + message + (cause.empty() ? "" : " (" + cause + ")");
}

} // namespace vftool
