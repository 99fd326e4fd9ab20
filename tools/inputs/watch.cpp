/*
 * Polls a folder by comparing two snapshots of name, size and write time. A look builds a fresh
 * map of the capture files, reports those unchanged since the previous map and not yet taken in
 * that state, then keeps the fresh map for the next look. The caller marks a file taken after the
 * look that reported it, as the mark is copied from that look. A flag set by the signal handler
 * cuts the wait between looks short.
 */
#include "inputs/watch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <regex>
#include <system_error>
#include <thread>

namespace vftool {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop_request(int)
{
    g_stop = 1;
}

// Names are UTF-8 on every system, as the captures' lists take them.
fs::path path_of(const std::string &name)
{
    // Building from char8_t makes the library convert from UTF-8; a name it cannot convert falls
    // back to the system's narrow encoding.
    try {
        return fs::path(std::u8string(name.begin(), name.end()));
    } catch (const std::system_error &) {
        return fs::path(name);
    }
}

std::string text_of(const fs::path &path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool is_capture_file(const std::string &name, const std::regex *pattern)
{
    if (name.empty() || name[0] == '.') {
        return false;
    }
    // regex_search accepts a match anywhere in the name, so a pattern must carry its own ^ and $
    // to cover the whole name.
    if (pattern != nullptr) {
        return std::regex_search(name, *pattern);
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    for (char &c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "tif" || extension == "tiff" || extension == "png" || extension == "jpg" ||
           extension == "jpeg";
}

// Every capture file there is now, with its mark; false when the folder
// cannot be read.
bool files_now(const folder_watch &watch, std::map<std::string, file_mark> *files)
{
    std::regex pattern;
    const bool patterned = !watch.pattern.empty();
    if (patterned) {
        try {
            pattern.assign(watch.pattern, std::regex::ECMAScript);
        } catch (const std::regex_error &) {
            return false; // checked before the watch starts
        }
    }
    std::error_code error;
    fs::directory_iterator entries(path_of(watch.folder), error);
    if (error) {
        return false;
    }
    for (const fs::directory_entry &entry : entries) {
        if (!is_capture_file(text_of(entry.path().filename()), patterned ? &pattern : nullptr) ||
            !entry.is_regular_file(error)) {
            continue;
        }
        file_mark mark;
        mark.size = entry.file_size(error);
        if (error) {
            continue; // gone between the listing and the look
        }
        mark.written = entry.last_write_time(error);
        if (error) {
            continue;
        }
        (*files)[text_of(entry.path())] = mark;
    }
    return true;
}

} // namespace

void catch_stop_requests()
{
    // Cleared before the handlers are installed, so a signal arriving right after is not lost.
    g_stop = 0;
    std::signal(SIGINT, on_stop_request);
    std::signal(SIGTERM, on_stop_request);
}

bool stop_requested()
{
    return g_stop != 0;
}

bool folder_is_there(const std::string &folder)
{
    std::error_code error;
    return fs::is_directory(path_of(folder), error);
}

bool look_at_folder(folder_watch *watch, std::vector<std::string> *settled)
{
    settled->clear();
    std::map<std::string, file_mark> now;
    if (!folder_is_there(watch->folder) || !files_now(*watch, &now)) {
        return false;
    }
    for (const auto &[file, mark] : now) {
        const auto before = watch->seen.find(file);
        const auto taken = watch->taken.find(file);
        // A file whose size goes 1000, 5000, 5000 over three looks is reported at the third,
        // provided its write time held still too.
        if (before != watch->seen.end() && before->second == mark && mark.size > 0 &&
            (taken == watch->taken.end() || !(taken->second == mark))) {
            settled->push_back(file);
        }
    }
    // Dropping vanished files lets one that returns under the same name be reported again, even
    // with an identical mark.
    for (auto it = watch->taken.begin(); it != watch->taken.end();) {
        it = now.count(it->first) != 0 ? std::next(it) : watch->taken.erase(it);
    }
    watch->seen = std::move(now);
    return true;
}

bool take_present_files(folder_watch *watch)
{
    std::map<std::string, file_mark> now;
    if (!folder_is_there(watch->folder) || !files_now(*watch, &now)) {
        return false;
    }
    // Filling both maps means a file still being written now gets a new mark later and settles as
    // a changed one.
    watch->seen = now;
    watch->taken = std::move(now);
    return true;
}

void mark_taken(folder_watch *watch, const std::string &file)
{
    // Uses the mark from the look, not a fresh one: a write since then shows up as a difference at
    // the next look.
    const auto seen = watch->seen.find(file);
    if (seen != watch->seen.end()) {
        watch->taken[file] = seen->second;
    }
}

void pause_watch(const folder_watch &watch)
{
    constexpr int slice_ms = 10;
    // Sleeps in short slices so a stop is noticed within about one of them; an interval of 25 ms
    // sleeps 10, 10 and 5.
    for (int waited = 0; waited < watch.interval_ms && !stop_requested(); waited += slice_ms) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(slice_ms, watch.interval_ms - waited)));
    }
}

} // namespace vftool
