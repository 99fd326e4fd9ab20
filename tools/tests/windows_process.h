// What the Windows tool's tests run under Wine share: the build's paths
// as Windows names them, arguments quoted as the C runtime splits them
// back, a file's text, and the tool started in the background with its
// output caught in files.
#ifndef VORNELFOCUS_TOOL_TESTS_WINDOWS_PROCESS_H
#define VORNELFOCUS_TOOL_TESTS_WINDOWS_PROCESS_H

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace windows_tests {

namespace fs = std::filesystem;

// A Unix path of the build (under Wine) as a Windows one: Wine's Z: drive
// is the Unix root.
inline std::string windows_path(std::string path)
{
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

inline std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// One argument, quoted as the C runtime splits it back.
inline std::string quoted(const std::string &word)
{
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

// The tool started with args, standard input NUL, standard output and
// error in files; ended (killed) with the object when still running.
class started_tool {
  public:
    started_tool(const std::string &tool, const std::vector<std::string> &args, const fs::path &dir)
        : out_(dir / "stdout"), err_(dir / "stderr")
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const auto open_for_writing = [&](const fs::path &path) {
            return CreateFileA(path.string().c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE out_file = open_for_writing(out_), err_file = open_for_writing(err_);
        std::string line = quoted(windows_path(tool));
        for (const std::string &a : args) {
            line += ' ';
            line += quoted(a);
        }
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out_file;
        startup.hStdError = err_file;
        PROCESS_INFORMATION process{};
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
        CloseHandle(in);
        CloseHandle(out_file);
        CloseHandle(err_file);
    }
    started_tool(const started_tool &) = delete;
    started_tool &operator=(const started_tool &) = delete;
    ~started_tool()
    {
        if (process_ != nullptr) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 99);
                WaitForSingleObject(process_, INFINITE);
            }
            CloseHandle(process_);
        }
    }

    bool running() const
    {
        return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    }
    // The exit status once it has ended within milliseconds; -1 otherwise.
    int status(DWORD milliseconds) const
    {
        DWORD code = 0;
        if (process_ == nullptr || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_, &code)) {
            return -1;
        }
        return static_cast<int>(code);
    }
    std::string out() const { return contents(out_); }
    std::string err() const { return contents(err_); }

  private:
    fs::path out_, err_;
    HANDLE process_ = nullptr;
};

} // namespace windows_tests

#endif
