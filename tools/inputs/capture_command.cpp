#include "inputs/capture_command.h"

#include "inputs/watch.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;
#endif

namespace vftool {

namespace {

std::string quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, '\\');
    out.push_back('"');
    return out;
}

} // namespace

std::string windows_command_line(const std::vector<std::string> &words)
{
    // The program's name is split by quotes alone (no backslash escapes),
    // and a Windows name cannot hold a quote.
    const std::string &program = words.front();
    std::string line =
        program.find_first_of(" \t") == std::string::npos ? program : "\"" + program + "\"";
    for (std::size_t k = 1; k < words.size(); ++k) {
        // Appended, not added: g++ 12 warns wrongly (restrict) of " " + a temporary.
        line += ' ';
        line += quoted(words[k]);
    }
    return line;
}

#ifdef _WIN32

namespace {

// The tool's arguments are UTF-8; a name that is not (the ANSI code page's
// own) is taken as the system would take it.
std::wstring wide(const std::string &text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    UINT page = CP_UTF8;
    int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        page = CP_ACP;
        length = MultiByteToWideChar(page, 0, text.data(), size, nullptr, 0);
    }
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(page, 0, text.data(), size, out.data(), length);
    return out;
}

std::string system_words(DWORD code)
{
    char *text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string words = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
        words.pop_back();
    }
    return words;
}

// An inheritable copy of one of the tool's standard handles for the child.
HANDLE inheritable(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

} // namespace

bool run_capture_command(const std::vector<std::string> &words, std::string *failure)
{
    // The quoting looks at ASCII alone, so it is made on the UTF-8 words.
    std::wstring line = wide(windows_command_line(words));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE errors = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nothing == INVALID_HANDLE_VALUE ? nullptr : nothing;
    start.hStdOutput = errors;
    start.hStdError = errors;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &process);
    const DWORD start_error = started ? 0 : GetLastError();
    if (nothing != INVALID_HANDLE_VALUE) {
        CloseHandle(nothing);
    }
    if (errors != nullptr) {
        CloseHandle(errors);
    }
    if (!started) {
        *failure = "cannot be run: " + system_words(start_error);
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    if (stop_requested()) {
        // The console's Ctrl-C reaches the command too.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        *failure = "was stopped: the run was interrupted (Ctrl-C)";
        return false;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0) {
        *failure = "exited with status " + std::to_string(status);
        return false;
    }
    return true;
}

std::string make_capture_folder(std::string *failure)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        *failure = "no folder for temporary files: " + error.message();
        return std::string();
    }
    for (unsigned n = 0; n < 1000; ++n) {
        const std::filesystem::path folder =
            base /
            ("vornelfocus-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
        if (std::filesystem::create_directory(folder, error)) {
            return folder.string();
        }
        if (error) {
            *failure = "cannot make a folder in " + base.string() + ": " + error.message();
            return std::string();
        }
    }
    *failure = "cannot make a folder of the tool's own in " + base.string();
    return std::string();
}

#else

namespace {

// What to do about a command that cannot be started. A name without a
// slash is looked for on the PATH alone, as a shell does, so a script in
// the current folder needs its ./ (Windows looks in the current folder
// first, so there the name alone works).
std::string start_hint(const std::string &program, int error)
{
    std::error_code ignored;
    if (error == ENOENT && program.find('/') == std::string::npos &&
        std::filesystem::is_regular_file(program, ignored)) {
        return " on the PATH (a command in the current folder is named with its folder: ./" +
               program + ")";
    }
    if (error == EACCES && std::filesystem::is_regular_file(program, ignored)) {
        return " (it is not executable: chmod +x " + program + ")";
    }
    return std::string();
}

} // namespace

bool run_capture_command(const std::vector<std::string> &words, std::string *failure)
{
    if (stop_requested()) {
        *failure = "was stopped: the run was interrupted (Ctrl-C)";
        return false;
    }
    std::vector<std::string> copies = words;
    std::vector<char *> argv;
    for (std::string &w : copies) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    // A process group of its own, so that stopping it stops what a script
    // started too (its sleep, its camera program).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        *failure =
            std::string("cannot be run: ") + std::strerror(started) + start_hint(words[0], started);
        return false;
    }
    // Looked at every 10 ms rather than waited for at once: a signal's
    // handler restarts the wait, and Ctrl-C (or SIGTERM) to the tool alone
    // would leave the command running, and the capture folder behind.
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            *failure = std::string("cannot be waited for: ") + std::strerror(errno);
            return false;
        }
        if (stop_requested()) {
            kill(-child, SIGTERM);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        const timespec slice{0, 10 * 1000 * 1000};
        nanosleep(&slice, nullptr);
    }
    if (stop_requested()) {
        *failure = "was stopped: the run was interrupted (Ctrl-C)";
        return false;
    }
    if (WIFSIGNALED(status)) {
        *failure = "was ended by signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *failure = "exited with status " + std::to_string(WEXITSTATUS(status));
        return false;
    }
    return true;
}

std::string make_capture_folder(std::string *failure)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        *failure = "no folder for temporary files: " + error.message();
        return std::string();
    }
    std::string name = (base / "vornelfocus-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
        *failure = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
        return std::string();
    }
    return name;
}

#endif

} // namespace vftool
