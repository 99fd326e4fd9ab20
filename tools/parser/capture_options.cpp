/*
 * Turns the text of shared command-line options into checked settings, in two stages. The add_
 * functions bind options to strings and flags before parsing; CLI11 fills these through
 * references, so they must outlive the parse. The take_ functions run after it and convert the
 * strings. They return nothing when all is well, or the usage error's status at the first mistake,
 * when earlier settings may already have been written.
 */
#include "parser/capture_options.h"

#include "inputs/watch.h"
#include "output/messages.h"

namespace vftool {

bool parse_region(const std::string &text, region *roi)
{
    // For "10,20,300,100" the commas are found at 2, 5 and 9, so from runs 0, 3, 6, 10 and the
    // numbers are 10, 20, 300 and 100. *roi is written only once all four have passed.
    int numbers[4];
    std::size_t from = 0;
    for (int k = 0; k < 4; ++k) {
        // The fourth number runs to the end of the text, further commas included. For the first
        // three a missing comma ends the parse, so from never passes text.size() and substr cannot
        // throw.
        const std::size_t comma = k < 3 ? text.find(',', from) : text.size();
        if (comma == std::string::npos ||
            !parse_int(text.substr(from, comma - from), &numbers[k])) {
            return false;
        }
        from = comma + 1;
    }
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[2] < 1 || numbers[3] < 1) {
        return false;
    }
    *roi = region{true, numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

void add_capture_source_options(command_parser &parser, capture_sources *sources)
{
    // Kept as given: nothing about these values is checked here.
    parser.app.add_option("--at", sources->at);
    parser.app.add_option("--list", sources->lists);
    parser.app.add_option("--pattern", sources->pattern);
    parser.app.add_option("--scale", sources->scale);
    // Without dashes in its name, DIR is a positional for CLI11: it takes arguments that belong to
    // no option.
    parser.app.add_option("DIR", sources->folders);
}

void add_watch_options(command_parser &parser, watch_option_values *values, bool stop_after)
{
    parser.app.add_option("--watch", values->folder);
    parser.app.add_option("--interval", values->interval);
    // Left undeclared, --stop-after ends among the parser's extras, and parse_command reports it
    // as an unknown option.
    if (stop_after) {
        parser.app.add_option("--stop-after", values->stop_after);
    }
}

std::optional<int> take_watch_options(const command_parser &parser,
                                      const watch_option_values &values, watch_settings *watch)
{
    // Counted, not judged by the string, so that an empty folder name is told apart from no
    // --watch at all.
    watch->on = parser.app.count("--watch") > 0;
    watch->folder = values.folder;
    if (watch->on && values.folder.empty()) {
        return usage_error(parser.command, "--watch needs a folder to watch");
    }
    for (const char *option : {"--interval", "--stop-after"}) {
        // The null test must come before count, which throws for an option the command never
        // declared, as --stop-after may be.
        if (!watch->on && parser.app.get_option_no_throw(option) != nullptr &&
            parser.app.count(option) > 0) {
            return usage_error(parser.command, std::string(option) + " goes with --watch DIR");
        }
    }
    // Without --interval the text is empty and the default stands. The limits are tested on the
    // number parse_int has just stored, so the order of these conditions matters; both limits
    // themselves are accepted.
    if (!values.interval.empty() && (!parse_int(values.interval, &watch->interval_ms) ||
                                     watch->interval_ms < watch_shortest_interval_ms ||
                                     watch->interval_ms > watch_longest_interval_ms)) {
        return usage_error(parser.command, "--interval needs milliseconds, " +
                                               std::to_string(watch_shortest_interval_ms) + " to " +
                                               std::to_string(watch_longest_interval_ms) +
                                               ", not '" + values.interval + "'");
    }
    // A typed 0 is refused, because 0 in stop_after already means no limit.
    if (!values.stop_after.empty() &&
        (!parse_int(values.stop_after, &watch->stop_after) || watch->stop_after < 1)) {
        return usage_error(parser.command, "--stop-after needs a whole number of captures, 1 or "
                                           "more, not '" +
                                               values.stop_after + "'");
    }
    return std::nullopt;
}

void add_capture_options(command_parser &parser, capture_options *options,
                         capture_option_values *values)
{
    // Span and region are bound as text, so that a bad value gets this tool's own message from
    // take_capture_options; the two flags go straight into options.
    parser.app.add_option("--span", values->span);
    parser.app.add_flag("--decode", options->decode);
    parser.app.add_flag("--library-reader", options->library_reader);
    parser.app.add_option("--roi", values->roi);
}

std::optional<int> take_capture_options(const command_parser &parser,
                                        const capture_option_values &values,
                                        capture_options *options)
{
    // Any whole number passes; no range is applied to the span here.
    if (!values.span.empty() && !parse_int(values.span, &options->span)) {
        return usage_error(parser.command,
                           "--span needs a whole number, not '" + values.span + "'");
    }
    if (options->decode && options->library_reader) {
        return usage_error(parser.command,
                           "--decode and --library-reader are each other's opposite: give one");
    }
    // Counted, so an empty --roi still reaches parse_region, which refuses it for want of a comma.
    // Without the option, options->roi keeps what it held.
    if (parser.app.count("--roi") > 0 && !parse_region(values.roi, &options->roi)) {
        return usage_error(parser.command, "--roi needs X,Y,W,H: four whole numbers, X and Y 0 or "
                                           "more, W and H 1 or more, not '" +
                                               values.roi + "'");
    }
    return std::nullopt;
}

// The help text below holds 100 and 256 as plain characters, so a change of either constant stops
// the build until that text is changed too.
static_assert(VORNELFOCUS_MEASURED_ROWS == 100 && VORNELFOCUS_NARROWEST_IMAGE == 256,
              "the help text quotes the rows cal_fpal measures and the narrowest image");

const char *const capture_options_help =
    "  --span N       the span level handed to cal_fpal: 70 or less (the\n"
    "                 default, 0) measures the middle four fifths of the width,\n"
    "                 above 70 the middle third\n"
    "  --decode       read with the tool's decoders alone. Without it, a TIFF\n"
    "                 file the library's own reader takes as it is (three\n"
    "                 16-bit samples a pixel) is read by that reader, every\n"
    "                 other TIFF (compressed, tiled, planar, grey, 8-bit), PNG\n"
    "                 and JPEG file by the tool's decoders (libtiff, libpng,\n"
    "                 libjpeg): grey measured as grey, 8-bit samples x 257\n"
    "  --library-reader\n"
    "                 read with the library's reader alone\n"
    "                 (f_set_pos_tiff_check), as the host's library would: a\n"
    "                 file it refuses is not measured\n"
    "  --roi X,Y,W,H  measure the W x H pixels from column X, row Y: the region\n"
    "                 is what cal_fpal sees, and only its first 100 rows count,\n"
    "                 so a subject below the first 100 rows of the image can be\n"
    "                 measured (W at least 256); the JSON gives the image's size\n"
    "                 and the region apart\n";

} // namespace vftool
