// The unload hook of the shared library on ELF systems (the DLL has
// DllMain). Loading needs nothing: the scan state starts at zero.
#include "scan/process_scan.h"

namespace {

__attribute__((destructor)) void on_unload()
{
    vornelfocus::release_process_scan();
}

} // namespace
