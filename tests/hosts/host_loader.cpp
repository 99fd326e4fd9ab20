// A host as the acquisition program is one: it loads the library by name at
// run time, looks up the six exports by their plain names, and calls them
// through pointers declared with VORNELFOCUS_CALL.
//
//   host_loader [rounds]
//
// The library is found by the platform's own search (on Windows the
// current directory, on Linux LD_LIBRARY_PATH). Exits 0 when every answer
// is the known one.
#include "host_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The pointer types agree with the header's declarations.
static_assert(std::is_same_v<decltype(&f_set_pos), host::f_set_pos_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_tiff), host::f_set_pos_tiff_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_tiff_sized), host::f_set_pos_tiff_sized_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_cal), host::f_set_pos_cal_fn>);
static_assert(std::is_same_v<decltype(&cal_fpal), host::cal_fpal_fn>);
static_assert(std::is_same_v<decltype(&cal_f_peak), host::cal_f_peak_fn>);
static_assert(std::is_same_v<decltype(&cal_fpal_report), host::cal_fpal_report_fn>);
static_assert(std::is_same_v<decltype(&cal_f_peak_report), host::cal_f_peak_report_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_cal_report), host::f_set_pos_cal_report_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_report), host::f_set_pos_report_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_tiff_check), host::f_set_pos_tiff_check_fn>);
static_assert(std::is_same_v<decltype(&f_set_pos_copy), host::f_set_pos_copy_fn>);
static_assert(std::is_same_v<decltype(&vornelfocus_version), host::vornelfocus_version_fn>);
static_assert(std::is_same_v<decltype(&vornelfocus_code_name), host::vornelfocus_code_name_fn>);
static_assert(std::is_same_v<decltype(&vornelfocus_code_words), host::vornelfocus_code_words_fn>);
static_assert(
    std::is_same_v<decltype(&vornelfocus_measure_report), host::vornelfocus_measure_report_fn>);

#ifdef _WIN32
using library = HMODULE;

library open_library()
{
    return LoadLibraryA(VORNELFOCUS_LIBRARY_NAME);
}
void *find(library lib, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(lib, name));
}
void close_library(library lib)
{
    FreeLibrary(lib);
}
bool still_loaded()
{
    return GetModuleHandleA(VORNELFOCUS_LIBRARY_NAME) != nullptr;
}
#else
using library = void *;

library open_library()
{
    return dlopen(VORNELFOCUS_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
}
void *find(library lib, const char *name)
{
    return dlsym(lib, name);
}
void close_library(library lib)
{
    dlclose(lib);
}
bool still_loaded()
{
    void *lib = dlopen(VORNELFOCUS_LIBRARY_NAME, RTLD_NOW | RTLD_NOLOAD);
    if (lib != nullptr) {
        dlclose(lib);
    }
    return lib != nullptr;
}
#endif

#if defined(_WIN32) && defined(__i386__)
// Calls fn, a __stdcall function of count 32-bit arguments, with the stack
// 4 bytes off the 16-byte alignment that GCC code keeps: 32-bit Windows
// promises only 4, so hosts built by other compilers call exactly like this,
// and a DLL that took 16 for granted would fault on its SSE stack slots.
int call_misaligned(void *fn, const std::uint32_t *args, int count)
{
    // After the padding and the pushes, the call instruction finds the
    // stack at 4 modulo 16.
    int result = ((-4 - 4 * count) % 16 + 16) % 16;
    int n = count;
    const std::uint32_t *a = args;
    asm volatile("mov %%esp, %%esi\n\t"
                 "and $-16, %%esp\n\t"
                 "sub %%eax, %%esp\n\t"
                 "1:\n\t"
                 "test %%ecx, %%ecx\n\t"
                 "jz 2f\n\t"
                 "push -4(%%edx,%%ecx,4)\n\t"
                 "dec %%ecx\n\t"
                 "jmp 1b\n\t"
                 "2:\n\t"
                 "call *%%edi\n\t"
                 "mov %%esi, %%esp"
                 : "+a"(result), "+c"(n), "+d"(a)
                 : "D"(fn)
                 : "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                   "xmm7");
    return result;
}

std::uint32_t word(const void *pointer)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
std::uint32_t word(int value)
{
    return static_cast<std::uint32_t>(value);
}

// Every export once, through a stack aligned as badly as Windows allows.
template <class Api>
void run_misaligned(const Api &api, const host::inputs &in, host::tally &t)
{
    auto fn = [](auto pointer) { return reinterpret_cast<void *>(pointer); };
    const std::uint32_t peak[10] = {0, 10, 10, 50, 20, 90, 30, 60, 40, 20};
    t.expect("misaligned cal_f_peak", call_misaligned(fn(api.cal_f_peak), peak, 10), 21);
    const std::uint32_t sharp[1] = {word(in.sharp_at_78.header())};
    t.expect("misaligned f_set_pos_cal", call_misaligned(fn(api.f_set_pos_cal), sharp, 1), 78);
    const std::uint32_t thirds[2] = {word(70), word(in.thirds.header())};
    t.expect("misaligned cal_fpal", call_misaligned(fn(api.cal_fpal), thirds, 2), 155);
    const std::uint32_t open[5] = {0, word(in.lines_with_sharp_78.data.data()), 4, 256, 100};
    t.expect("misaligned f_set_pos", call_misaligned(fn(api.f_set_pos), open, 5), 0);
    const std::uint32_t append[2] = {0, word(in.tiff_rest_92.data())};
    t.expect("misaligned f_set_pos_tiff", call_misaligned(fn(api.f_set_pos_tiff), append, 2), 0);
    const std::uint32_t finish[3] = {1, word(in.tiff_no_rows.data()),
                                     static_cast<std::uint32_t>(in.tiff_no_rows.size())};
    t.expect("misaligned f_set_pos_tiff_sized",
             call_misaligned(fn(api.f_set_pos_tiff_sized), finish, 3), 78);
}
#endif

struct loaded_api {
    host::f_set_pos_fn f_set_pos = nullptr;
    host::f_set_pos_tiff_fn f_set_pos_tiff = nullptr;
    host::f_set_pos_tiff_sized_fn f_set_pos_tiff_sized = nullptr;
    host::f_set_pos_cal_fn f_set_pos_cal = nullptr;
    host::cal_fpal_fn cal_fpal = nullptr;
    host::cal_f_peak_fn cal_f_peak = nullptr;
    host::cal_fpal_report_fn cal_fpal_report = nullptr;
    host::cal_f_peak_report_fn cal_f_peak_report = nullptr;
    host::f_set_pos_cal_report_fn f_set_pos_cal_report = nullptr;
    host::f_set_pos_report_fn f_set_pos_report = nullptr;
    host::f_set_pos_tiff_check_fn f_set_pos_tiff_check = nullptr;
    host::f_set_pos_copy_fn f_set_pos_copy = nullptr;
    host::vornelfocus_version_fn vornelfocus_version = nullptr;
    host::vornelfocus_code_name_fn vornelfocus_code_name = nullptr;
    host::vornelfocus_code_words_fn vornelfocus_code_words = nullptr;
    host::vornelfocus_measure_report_fn vornelfocus_measure_report = nullptr;
};

template <class Fn>
bool look_up(library lib, const char *name, Fn *fn)
{
    void *address = find(lib, name);
    if (address == nullptr) {
        std::fprintf(stderr, "host_loader: %s is not exported\n", name);
        return false;
    }
    *fn = reinterpret_cast<Fn>(address);
    return true;
}

bool look_up_all(library lib, loaded_api *api)
{
    bool ok = look_up(lib, "f_set_pos", &api->f_set_pos);
    ok = look_up(lib, "f_set_pos_tiff", &api->f_set_pos_tiff) && ok;
    ok = look_up(lib, "f_set_pos_tiff_sized", &api->f_set_pos_tiff_sized) && ok;
    ok = look_up(lib, "f_set_pos_cal", &api->f_set_pos_cal) && ok;
    ok = look_up(lib, "cal_fpal", &api->cal_fpal) && ok;
    ok = look_up(lib, "cal_f_peak", &api->cal_f_peak) && ok;
    ok = look_up(lib, "cal_fpal_report", &api->cal_fpal_report) && ok;
    ok = look_up(lib, "cal_f_peak_report", &api->cal_f_peak_report) && ok;
    ok = look_up(lib, "f_set_pos_cal_report", &api->f_set_pos_cal_report) && ok;
    ok = look_up(lib, "f_set_pos_report", &api->f_set_pos_report) && ok;
    ok = look_up(lib, "f_set_pos_tiff_check", &api->f_set_pos_tiff_check) && ok;
    ok = look_up(lib, "f_set_pos_copy", &api->f_set_pos_copy) && ok;
    ok = look_up(lib, "vornelfocus_version", &api->vornelfocus_version) && ok;
    ok = look_up(lib, "vornelfocus_code_name", &api->vornelfocus_code_name) && ok;
    ok = look_up(lib, "vornelfocus_code_words", &api->vornelfocus_code_words) && ok;
    ok = look_up(lib, "vornelfocus_measure_report", &api->vornelfocus_measure_report) && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    host::tally t{"host_loader"};
    const host::inputs in;

    library lib = open_library();
    if (lib == nullptr) {
        std::fprintf(stderr, "host_loader: cannot load %s\n", VORNELFOCUS_LIBRARY_NAME);
        return 1;
    }
    loaded_api api;
    if (!look_up_all(lib, &api)) {
        return 1;
    }
    host::run_rounds(api, in, rounds, t);
#if defined(_WIN32) && defined(__i386__)
    for (int r = 0; r < 100; ++r) {
        run_misaligned(api, in, t);
    }
#endif

    // A scan left open when the library is unloaded does not outlive it: the
    // next load starts with no scan, so 192 more lines finish a scan of 192.
    t.expect("f_set_pos(left open)", api.f_set_pos(0, in.dark_lines.data.data(), 3, 300, 10),
             VORNELFOCUS_SCAN_OPEN);
    close_library(lib);
    if (still_loaded()) {
        std::fprintf(stderr, "host_loader: %s stayed loaded after it was closed\n",
                     VORNELFOCUS_LIBRARY_NAME);
        return 1;
    }
    lib = open_library();
    if (lib == nullptr || !look_up_all(lib, &api)) {
        std::fprintf(stderr, "host_loader: cannot load %s again\n", VORNELFOCUS_LIBRARY_NAME);
        return 1;
    }
    // Nor does the last scan's report: a fresh load has none.
    vornelfocus_scan_report fresh{};
    fresh.size = sizeof fresh;
    t.expect("f_set_pos_report(after reload)", api.f_set_pos_report(&fresh), 0);
    t.expect("f_set_pos_report(after reload): has_scan", fresh.has_scan, 0);
    t.expect("f_set_pos(after reload)", api.f_set_pos(1, in.dark_lines.data.data(), 3, 300, 192),
             94);
    host::run_rounds(api, in, 1, t);
    close_library(lib);

    std::printf("host_loader: %lld calls, %d wrong answers\n", t.calls, t.failures);
    return t.failures == 0 ? 0 : 1;
}
