// The load and unload hooks of vornelfocus.dll. The library keeps no
// per-thread or per-process resources beyond its zero-initialised scan
// state, so every notification only reports success.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
