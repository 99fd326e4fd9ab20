/*
 * Drives the library's autofocus run from start to report, with the source of the captures left to
 * a callable. For each step the library asks for, the taker fills an image, either from the
 * nearest existing file or by running a user's command, and the image's measured value goes back
 * into the run. Both takers share the same file decoding and leave a one-line reason in the
 * capture when they fail. The record gathers the plan, each capture tried and how the run ended,
 * so a failed run can still be shown.
 */
#include "measure/autofocus_run.h"

#include "decode/decode_capture.h"
#include "inputs/capture_command.h"
#include "inputs/files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace vftool {

namespace {

// The run asks for no more than its budget; a step past the most a plan
// may set is a run that does not end, and the tool stops it.
constexpr std::size_t most_steps = VORNELFOCUS_AUTOFOCUS_MOST_BUDGET + 1;

// Lets unique_ptr end the run on every way out of run_autofocus once it has begun.
struct run_closer {
    void operator()(vornelfocus_autofocus *run) const { vornelfocus_autofocus_end(run); }
};

// Every sample times permille / 1000, rounded, clipped at 65535.
void scale_samples(image48 *image, int permille)
{
    // Samples start right after the header. They are moved with memcpy because the buffer is plain
    // bytes and promises no 16-bit alignment.
    unsigned char *at = image->bytes.data() + image48_header_size;
    const std::size_t samples = (image->bytes.size() - image48_header_size) / 2;
    for (std::size_t k = 0; k < samples; ++k, at += 2) {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        // Adding 500 before the division rounds to nearest: 1001 at 1500 permille is 1501.5 and
        // becomes 1502. The 64-bit product cannot wrap for a positive permille.
        const std::uint64_t scaled =
            (static_cast<std::uint64_t>(v) * static_cast<std::uint64_t>(permille) + 500) / 1000;
        // Clipping comes before the narrowing cast: 40000 at 2000 permille gives 80000, which
        // would otherwise wrap to 14464 instead of staying at full white.
        v = static_cast<std::uint16_t>(std::min<std::uint64_t>(scaled, 65535));
        std::memcpy(at, &v, sizeof v);
    }
}

std::string measure_error(int code, const image48 &image)
{
    const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    switch (code) {
    case VORNELFOCUS_TOO_SMALL:
        return "too small for the run's measure (" + size + " pixels)";
    case VORNELFOCUS_NO_MEMORY:
        return "the library had no memory to measure it";
    case VORNELFOCUS_RUN_OVER:
        return "the run takes no more captures";
    default:
        return "the library could not measure it (code " + std::to_string(code) + ")";
    }
}

} // namespace

bool decode_capture_file(const std::string &path, image48 *image, std::string *error)
{
    std::vector<unsigned char> bytes;
    read_failure failure;
    if (!read_file(path, &bytes, &failure)) {
        *error = failure.reason;
        return false;
    }
    decode_error fault;
    if (!decode_capture(bytes, image, &fault)) {
        *error = fault.cause;
        return false;
    }
    return true;
}

// Needs a list that is not empty and is sorted by ascending setting, as it relies on a binary
// search. The result refers into captures and lives no longer than that list.
const listed_capture &nearest_capture(const std::vector<listed_capture> &captures, int setting)
{
    const auto above =
        std::lower_bound(captures.begin(), captures.end(), setting,
                         [](const listed_capture &c, int s) { return c.setting < s; });
    if (above == captures.begin()) {
        return *above;
    }
    if (above == captures.end()) {
        return captures.back();
    }
    const auto below = above - 1;
    // The difference of two ints may not fit an int, hence long long. A tie goes to the lower
    // setting: asked for 150 between 100 and 200, it picks 100.
    const long long down = static_cast<long long>(setting) - below->setting;
    const long long up = static_cast<long long>(above->setting) - setting;
    return up < down ? *above : *below;
}

capture_taker replay_taker(const std::vector<listed_capture> &captures)
{
    // The list is copied into the closure, so the taker stays valid after the caller's list is
    // gone.
    return [captures](const vornelfocus_autofocus_step &step, autofocus_capture *capture,
                      image48 *image) {
        const listed_capture &near = nearest_capture(captures, step.setting);
        capture->file = near.file;
        capture->file_setting = near.setting;
        if (!decode_capture_file(near.file, image, &capture->error)) {
            capture->error = near.file + ": " + capture->error;
            return false;
        }
        // 1000 permille is the exposure as taken, so the samples stay untouched; other positive
        // values imitate a changed exposure on the stored file.
        if (step.exposure_permille != 1000 && step.exposure_permille > 0) {
            scale_samples(image, step.exposure_permille);
            capture->scaled = true;
        }
        return true;
    };
}

std::string command_capture_path(const std::string &folder, std::size_t n)
{
    return (std::filesystem::path(folder) / ("capture-" + std::to_string(n) + ".tif")).string();
}

capture_taker command_taker(const std::vector<std::string> &words, const std::string &folder)
{
    // Shared, so copies of the taker go on with one count and do not reuse a file name. The first
    // capture is number 1.
    auto taken = std::make_shared<std::size_t>(0);
    return [words, folder, taken](const vornelfocus_autofocus_step &step,
                                  autofocus_capture *capture, image48 *image) {
        const std::string path = command_capture_path(folder, ++*taken);
        std::error_code ignored;
        // A file left from an earlier run would otherwise pass for this command's output if the
        // command wrote nothing.
        std::filesystem::remove(path, ignored);
        std::vector<std::string> line = words;
        // The command gets three more words: setting, exposure in permille and output path, such
        // as 120 1000 and a path ending in capture-1.tif.
        line.insert(line.end(),
                    {std::to_string(step.setting), std::to_string(step.exposure_permille), path});
        capture->file = path;
        capture->file_setting = step.setting;
        std::string failure;
        const std::string at = " at setting " + std::to_string(step.setting);
        if (!run_capture_command(line, &failure)) {
            capture->error = "the capture command " + words.front() + " " + failure + at;
            std::filesystem::remove(path, ignored);
            return false;
        }
        std::error_code error;
        const bool there = std::filesystem::is_regular_file(path, error);
        // error is tested last because file_size sets it; on failure the size returned is the
        // largest value, not 0.
        if (!there || std::filesystem::file_size(path, error) == 0 || error) {
            capture->error = "the capture command " + words.front() + " wrote nothing to " + path +
                             at + (there ? " (an empty file)" : "");
            std::filesystem::remove(path, ignored);
            return false;
        }
        const bool read = decode_capture_file(path, image, &capture->error);
        // The pixels are in memory by now, so the file goes whether or not it could be decoded.
        std::filesystem::remove(path, ignored);
        if (!read) {
            capture->error = "the capture command " + words.front() + " wrote what cannot be read" +
                             at + ": " + path + ": " + capture->error;
        }
        return read;
    };
}

autofocus_record run_autofocus(const vornelfocus_autofocus_plan &plan, const capture_taker &take,
                               const autofocus_progress &progress)
{
    autofocus_record record;
    record.plan = plan;
    // Set on the record's own copy, so the size the caller left in its plan does not matter.
    record.plan.size = sizeof record.plan;
    vornelfocus_autofocus *started = nullptr;
    record.refusal = vornelfocus_autofocus_begin(&record.plan, &started);
    if (record.refusal != 0) {
        return record;
    }
    const std::unique_ptr<vornelfocus_autofocus, run_closer> run(started);
    for (;;) {
        vornelfocus_autofocus_step step{};
        step.size = sizeof step;
        const int action = vornelfocus_autofocus_next(run.get(), &step);
        // Called before the step is acted on, so record does not hold its capture yet. A null
        // step, further down, reports that the tool stopped the run on an error.
        if (progress) {
            progress(record, &step);
        }
        if (action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            record.end = step;
            break;
        }
        if (record.captures.size() >= most_steps) {
            record.error = "the run asked for more than " + std::to_string(most_steps - 1) +
                           " captures: stopped";
            if (progress) {
                progress(record, nullptr);
            }
            break;
        }
        autofocus_capture capture;
        capture.asked = step;
        image48 image;
        if (take(step, &capture, &image)) {
            // The value belongs to the setting the image was really taken at when the taker says
            // so, otherwise to the one asked for.
            const int at = capture.at_file_setting ? capture.file_setting : step.setting;
            const int value = vornelfocus_autofocus_feed(run.get(), at, image.header());
            // Negative results are error codes; 0 is a valid value.
            if (value >= 0) {
                capture.fed = true;
                capture.value = value;
            } else {
                capture.error = capture.file + ": " + measure_error(value, image);
            }
        }
        // Stored before the failure check, so the capture that stopped the run is in the record
        // with its error.
        record.captures.push_back(capture);
        if (!capture.fed) {
            record.error = capture.error;
            if (progress) {
                progress(record, nullptr);
            }
            break;
        }
    }
    // Reached after an error too, so a stopped run still gets a report; it has to be fetched
    // before run goes out of scope.
    record.report.size = sizeof record.report;
    vornelfocus_autofocus_report(run.get(), &record.report);
    return record;
}

} // namespace vftool
