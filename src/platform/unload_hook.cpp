// The unload hook of the shared library on ELF systems (the DLL has
// DllMain). Loading needs nothing: the scan state starts at zero.
#include "scan/scan_state.h"

namespace {

__attribute__((destructor)) void on_unload()
{
    vornelfocus::release_abandoned_scan();
}

} // namespace
