#include "inputs/capture_list.h"

#include "inputs/numbers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <system_error>

namespace vftool {

namespace {

namespace fs = std::filesystem;

// Names are UTF-8 on every system (the Windows tool's code page is): a
// path is made from them, and gives them back, as UTF-8, never through a
// narrow code page of the C library's. Bytes that are no UTF-8 (a list's
// line may hold any) are taken as they are, where the conversion to wide
// text (on Windows) would refuse them.
fs::path path_of(const std::string &name)
{
    try {
        return fs::path(std::u8string(name.begin(), name.end()));
    } catch (const fs::filesystem_error &) {
        return fs::path(name);
    } catch (const std::system_error &) {
        return fs::path(name);
    }
}

std::string text_of(const fs::path &path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool is_digit(char c)
{
    // The cast matters: the character functions are undefined for negative values, which a plain
    // char of a non-ASCII name can have.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string text)
{
    for (char &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// What ends a folder's name in a path.
#ifdef _WIN32
const char *const separators = "/\\";
#else
const char *const separators = "/";
#endif

// What may come before a setting's minus sign: the dash of "capture-1000"
// follows a letter and is none, that of "f2_at_-350" follows a separator.
// Whatever the script of the name, a byte of a letter outside ASCII is no
// separator either.
bool is_separator(char c)
{
    return c == '_' || c == ' ' || c == '.' || c == '=' || c == '-';
}

// A name's stem as a path's, of the bytes themselves: the name after its
// last separator, up to its last dot (a name that starts with its only dot
// is a stem whole).
std::string stem_of(const std::string &path)
{
    std::string stem = path.substr(
        path.find_last_of(separators) == std::string::npos ? 0 : path.find_last_of(separators) + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0 && stem != "..") {
        stem.erase(dot);
    }
    return stem;
}

// The last number of a name's stem as written, its minus sign with it
// ("-350"); empty when the stem has no digit.
std::string setting_text(const std::string &path)
{
    const std::string stem = stem_of(path);
    std::size_t end = stem.size();
    while (end > 0 && !is_digit(stem[end - 1])) {
        --end;
    }
    if (end == 0) {
        return std::string();
    }
    std::size_t begin = end;
    while (begin > 0 && is_digit(stem[begin - 1])) {
        --begin;
    }
    if (begin > 0 && stem[begin - 1] == '-' && (begin == 1 || is_separator(stem[begin - 2]))) {
        --begin;
    }
    return stem.substr(begin, end - begin);
}

// Whole-number text that parse_int refuses only for its size.
bool too_large_setting(const std::string &text)
{
    const std::size_t first = text.find_first_not_of("+-");
    return first != std::string::npos && first <= 1 &&
           text.find_first_not_of("0123456789", first) == std::string::npos;
}

std::string does_not_fit(const std::string &text)
{
    return "setting " + text + " does not fit in 32 bits";
}

bool is_capture_extension(const fs::path &name)
{
    const std::string extension = lower(text_of(name.extension()));
    return extension == ".tif" || extension == ".tiff" || extension == ".png" ||
           extension == ".jpg" || extension == ".jpeg";
}

bool is_capture_name(const fs::path &name)
{
    return text_of(name).rfind('.', 0) != 0 && !setting_text(text_of(name)).empty();
}

// A name whose last number is the fraction of a decimal (z_1.5um.tif): the
// last number alone would put it at 5, and 1.1 to 1.9 at 1 to 9 without a
// word. Empty when the last number follows no digit and point, or one
// after a whole part with a leading zero.
std::string decimal_in_name(const std::string &path)
{
    const std::string stem = stem_of(path);
    const std::string last = setting_text(path);
    if (last.empty() || last[0] == '-') {
        return std::string();
    }
    std::size_t end = stem.size();
    while (end > 0 && !is_digit(stem[end - 1])) {
        --end;
    }
    std::size_t begin = end - last.size();
    if (begin < 2 || stem[begin - 1] != '.' || !is_digit(stem[begin - 2])) {
        return std::string();
    }
    const std::size_t point = begin - 1;
    begin = point;
    while (begin > 0 && is_digit(stem[begin - 1])) {
        --begin;
    }
    // A whole part with a leading zero (img_001.1000.tif) is a counter
    // before the setting, not a decimal.
    if (point - begin > 1 && stem[begin] == '0') {
        return std::string();
    }
    if (begin > 0 && stem[begin - 1] == '-' && (begin == 1 || is_separator(stem[begin - 2]))) {
        --begin;
    }
    return stem.substr(begin, end - begin);
}

// The --pattern and --scale that read a decimal setting of such a name: the
// number as the group, the text after it (or the extension) to anchor it.
std::string decimal_hint(const std::string &name, const std::string &decimal)
{
    const std::string stem = stem_of(name);
    std::string after = stem.substr(stem.rfind(decimal) + decimal.size());
    if (after.empty()) {
        after = name.substr(name.find_last_of(separators) == std::string::npos
                                ? 0
                                : name.find_last_of(separators) + 1)
                    .substr(stem.size());
    }
    std::string escaped;
    for (const char c : after) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    const std::size_t places = decimal.size() - decimal.find('.') - 1;
    std::string scale = "1";
    scale.append(places, '0');
    return "--pattern '(-?[\\d.]+)" + escaped + "' --scale " + scale;
}

const char *const whole_numbers_hint =
    "settings are whole numbers, by default the last number in each name: give the names' "
    "own with --pattern REGEX (its one group the setting, --scale N for decimals), or list "
    "the captures with --list FILE";

// The setting of a name by the pattern's one group, scaled.
bool setting_from_match(const std::string &name, const std::regex &expression, long long scale,
                        int *setting, std::string *problem)
{
    problem->clear();
    std::smatch match;
    if (!std::regex_search(name, match, expression) || match.size() < 2 || !match[1].matched) {
        return false;
    }
    const std::string text = match[1].str();
    // A decimal number: an optional sign, digits, and a point with digits
    // after it; scaled exactly, in whole numbers.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const std::size_t sign = !whole.empty() && (whole[0] == '-' || whole[0] == '+') ? 1 : 0;
    const bool digits = whole.size() > sign && whole.size() - sign <= 10 && fraction.size() <= 6 &&
                        whole.find_first_not_of("0123456789", sign) == std::string::npos &&
                        fraction.find_first_not_of("0123456789") == std::string::npos &&
                        (point == std::string::npos || !fraction.empty());
    if (!digits) {
        *problem = "the setting --pattern takes, '" + text + "', is no number";
        return false;
    }
    long long denominator = 1;
    for (std::size_t k = 0; k < fraction.size(); ++k) {
        denominator *= 10;
    }
    const long long numerator = std::stoll(whole.substr(sign)) * denominator +
                                (fraction.empty() ? 0 : std::stoll(fraction));
    // The numerator is below 10^16: scaled, it is checked against 64 bits.
    if (numerator > (1ll << 62) / scale || numerator * scale % denominator != 0) {
        *problem = "the setting '" + text + "' x " + std::to_string(scale) +
                   " is no whole number: settings are whole numbers, so give a --scale that "
                   "makes it one (10 for one decimal place), or list the captures with --list "
                   "FILE";
        return false;
    }
    const long long value =
        (sign == 1 && whole[0] == '-' ? -1 : 1) * (numerator * scale / denominator);
    if (value < -2147483647ll - 1 || value > 2147483647ll) {
        *problem = does_not_fit(std::to_string(value));
        return false;
    }
    *setting = static_cast<int>(value);
    return true;
}

// How a folder's names give their settings: the last number, or the
// pattern's group scaled.
struct naming {
    std::optional<std::regex> pattern;
    std::string pattern_text;
    long long scale = 1;
};

// A capture file named on the command line where a folder may be: its
// setting from its name, as a folder's files have theirs.
bool named_file_capture(const std::string &file, const naming &names,
                        std::vector<listed_capture> *captures, list_failure *failure)
{
    const std::string name = text_of(path_of(file).filename());
    listed_capture c;
    c.file = file;
    std::string problem;
    if (names.pattern) {
        if (!setting_from_match(name, *names.pattern, names.scale, &c.setting, &problem)) {
            failure->usage = true;
            failure->message =
                file + ": " +
                (problem.empty() ? "its name does not match --pattern '" + names.pattern_text + "'"
                                 : problem);
            return false;
        }
    } else if (const std::string decimal = decimal_in_name(name); !decimal.empty()) {
        failure->usage = true;
        failure->message = file + ": the setting in its name, " + decimal +
                           ", is a decimal number, and settings are whole numbers: give " +
                           decimal_hint(name, decimal) +
                           " to take it times that, or --at SETTING FILE";
        return false;
    } else if (!setting_from_name(name, &c.setting)) {
        failure->usage = true;
        failure->message =
            file + ": " +
            (setting_text(name).empty()
                 ? std::string("its name holds no setting: name the file with its setting "
                               "(capture-1000.tif), or give it with --at SETTING FILE")
                 : does_not_fit(setting_text(name)));
        return false;
    }
    captures->push_back(c);
    return true;
}

bool folder_captures(const std::string &folder, const naming &names,
                     std::vector<listed_capture> *captures, std::vector<skipped_entry> *skipped,
                     list_failure *failure)
{
    std::error_code error;
    // sweep caps/*.tif: the shell gives the files themselves, each at the
    // setting of its name as in a folder.
    if (fs::is_regular_file(path_of(folder), error)) {
        return named_file_capture(folder, names, captures, failure);
    }
    fs::directory_iterator entries(path_of(folder), error);
    if (error) {
        failure->message = folder + ": " + error.message();
        return false;
    }
    std::size_t found = 0;
    for (const fs::directory_entry &entry : entries) {
        const fs::path name = entry.path().filename();
        const std::string text = text_of(name);
        listed_capture c;
        c.file = text_of(entry.path());
        std::string problem;
        if (names.pattern) {
            if (text.rfind('.', 0) == 0 ||
                !setting_from_match(text, *names.pattern, names.scale, &c.setting, &problem)) {
                if (!problem.empty()) {
                    failure->usage = true;
                    failure->message = c.file + ": " + problem;
                    return false;
                }
                continue;
            }
        } else if (!is_capture_name(name)) {
            continue;
        }
        if (entry.is_directory(error)) {
            skipped->push_back({c.file, "skipped: a folder, not a capture file"});
            continue;
        }
        if (!names.pattern && !is_capture_extension(name)) {
            skipped->push_back({c.file,
                                "skipped: not a .tif, .tiff, .png, .jpg or .jpeg file (--pattern "
                                "takes a folder's files by their names alone)"});
            continue;
        }
        // A FIFO named like a capture would block the sweep, a device run
        // on: only regular files (or links to them) are read.
        if (!entry.is_regular_file(error)) {
            skipped->push_back({c.file, "skipped: not a regular file (a FIFO or a device)"});
            continue;
        }
        if (!names.pattern && !decimal_in_name(text).empty()) {
            const std::string decimal = decimal_in_name(text);
            failure->usage = true;
            failure->message = c.file + ": the setting in its name, " + decimal +
                               ", is a decimal number, and settings are whole numbers (its "
                               "last number alone, " +
                               setting_text(text) + ", would be taken): give " +
                               decimal_hint(text, decimal) +
                               " to take it times that, or list the captures with --list FILE";
            return false;
        }
        if (!names.pattern && !setting_from_name(text, &c.setting)) {
            failure->usage = true;
            failure->message = c.file + ": " + does_not_fit(setting_text(text));
            return false;
        }
        captures->push_back(c);
        ++found;
    }
    if (found == 0) {
        failure->usage = true;
        failure->no_captures = true;
        failure->message = folder +
                           ": holds no captures (files ending in .tif, .tiff, .png, .jpg or .jpeg, "
                           "named with their setting, such as capture-1000.tif)";
        return false;
    }
    return true;
}

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A CSV field without its quotes ("a ""b"".tif" is a "b".tif), or as it is.
std::string unquoted(const std::string &field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        return field;
    }
    std::string text;
    for (std::size_t k = 1; k + 1 < field.size(); ++k) {
        text += field[k];
        if (field[k] == '"' && field[k + 1] == '"') {
            ++k;
        }
    }
    return text;
}

bool list_file_captures(const std::string &list, std::vector<listed_capture> *captures,
                        list_failure *failure)
{
    std::ifstream in(path_of(list));
    if (!in) {
        failure->message = list + ": cannot be read";
        return false;
    }
    const fs::path base = path_of(list).parent_path();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A list saved with a UTF-8 byte-order mark reads as one without.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        // A spreadsheet's CSV: a comma, or a semicolon where the comma is
        // the decimal mark, or a tab; its fields perhaps in quotes. The
        // setting holds none of them, so the first ends it and the rest of
        // the line is the file, whatever its name holds.
        const std::size_t comma = text.find_first_of(",;\t");
        listed_capture c;
        const std::string setting = unquoted(trimmed(text.substr(0, comma)));
        if (comma == std::string::npos || !parse_int(setting, &c.setting)) {
            if (number == 1 && lower(setting) == "setting") {
                continue; // a heading
            }
            failure->usage = true;
            failure->message =
                list + ": line " + std::to_string(number) + ": " +
                (comma != std::string::npos && too_large_setting(setting)
                     ? does_not_fit(setting)
                     : "needs a whole-number setting, a comma and a file, not '" + text + "'");
            return false;
        }
        const std::string name = unquoted(trimmed(text.substr(comma + 1)));
        const fs::path file = path_of(name);
        if (file.empty()) {
            failure->usage = true;
            failure->message =
                list + ": line " + std::to_string(number) + ": no file after '" + setting + ",'";
            return false;
        }
        try {
            c.file = file.is_absolute() || base.empty() ? text_of(file) : text_of(base / file);
        } catch (const std::exception &) {
            // No UTF-8: the name as the list writes it, after the list's folder.
            c.file = base.empty() ? name : text_of(base) + "/" + name;
        }
        captures->push_back(c);
    }
    if (in.bad()) {
        failure->message = list + ": read error";
        return false;
    }
    return true;
}

} // namespace

bool setting_from_name(const std::string &path, int *setting)
{
    const std::string text = setting_text(path);
    return !text.empty() && parse_int(text, setting);
}

bool name_holds_decimal(const std::string &path)
{
    return !decimal_in_name(path).empty();
}

bool setting_from_pattern(const std::string &name, const std::string &pattern, long long scale,
                          int *setting, std::string *problem)
{
    return setting_from_match(name, std::regex(pattern, std::regex::ECMAScript), scale, setting,
                              problem);
}

bool list_captures(const capture_sources &sources, std::vector<listed_capture> *captures,
                   std::vector<skipped_entry> *skipped, list_failure *failure)
{
    *failure = list_failure();
    captures->clear();
    skipped->clear();
    naming names;
    if (!sources.scale.empty()) {
        int scale = 0;
        if (!parse_int(sources.scale, &scale) || scale < 1) {
            failure->usage = true;
            failure->message =
                "--scale needs a whole number 1 or more, not '" + sources.scale + "'";
            return false;
        }
        if (sources.pattern.empty()) {
            failure->usage = true;
            failure->message = "--scale scales the settings --pattern takes: give --pattern too";
            return false;
        }
        names.scale = scale;
    }
    if (!sources.pattern.empty()) {
        try {
            names.pattern.emplace(sources.pattern, std::regex::ECMAScript);
        } catch (const std::regex_error &) {
            failure->usage = true;
            failure->message = "--pattern: '" + sources.pattern + "' is no regular expression";
            return false;
        }
        if (names.pattern->mark_count() != 1) {
            failure->usage = true;
            failure->message = "--pattern needs one group, (...), around the setting: '" +
                               sources.pattern + "' has " +
                               std::to_string(names.pattern->mark_count());
            return false;
        }
        names.pattern_text = sources.pattern;
    }
    for (const auto &[setting, file] : sources.at) {
        listed_capture c;
        if (!parse_int(setting, &c.setting)) {
            failure->usage = true;
            failure->message = too_large_setting(setting)
                                   ? "--at: " + does_not_fit(setting)
                                   : "--at needs a whole-number setting, not '" + setting + "'";
            return false;
        }
        c.file = file;
        captures->push_back(c);
    }
    for (const std::string &folder : sources.folders) {
        if (!folder_captures(folder, names, captures, skipped, failure)) {
            return false;
        }
    }
    for (const std::string &list : sources.lists) {
        if (!list_file_captures(list, captures, failure)) {
            return false;
        }
    }
    // A folder's order is the file system's: by setting, then by name.
    std::stable_sort(captures->begin(), captures->end(),
                     [](const listed_capture &a, const listed_capture &b) {
                         return a.setting != b.setting ? a.setting < b.setting : a.file < b.file;
                     });
    for (std::size_t k = 1; k < captures->size(); ++k) {
        const listed_capture &a = (*captures)[k - 1], &b = (*captures)[k];
        if (a.setting == b.setting) {
            failure->usage = true;
            failure->message = "setting " + std::to_string(a.setting) + " is given twice (" +
                               a.file + " and " + b.file + "): one capture a setting; " +
                               whole_numbers_hint;
            return false;
        }
    }
    return true;
}

} // namespace vftool
