// The load and unload hooks of vornelfocus.dll. Loading needs nothing: the
// scan state starts at zero. Every notification reports success.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "scan/process_scan.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    // FreeLibrary (reserved null) with a scan still open: give its image
    // back. At process exit the whole heap goes anyway.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        vornelfocus::release_process_scan();
    }
    return TRUE;
}
