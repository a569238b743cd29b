/*
 * Asks CUPS for the default printer through a library loaded at run time, so the program also
 * starts where CUPS is not installed. The library is opened once, at the first call, and the
 * outcome, even a failure, is kept for later calls.
 */
#include "platform/PrinterLookup.h"

#include <dlfcn.h>

namespace qor {

namespace {

// The library's destination record, as its interface lays it out.
struct TCupsDest {
    char* Name;
    char* Instance;
    int IsDefault;
    int OptionCount;
    void* Options;
};
using TGetDests = int (*)(TCupsDest** dests);
using TFreeDests = void (*)(int count, TCupsDest* dests);

struct TCupsLibrary {
    TGetDests GetDests = nullptr;
    TFreeDests FreeDests = nullptr;
};

TCupsLibrary openCupsLibrary() {
    TCupsLibrary cups;
    // Kept open for the rest of the program.
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return cups;
    cups.GetDests = reinterpret_cast<TGetDests>(dlsym(handle, "cupsGetDests"));
    cups.FreeDests = reinterpret_cast<TFreeDests>(dlsym(handle, "cupsFreeDests"));
    // Both functions or neither: a list that could not be freed is never fetched, and the caller
    // needs to test only GetDests.
    if (cups.GetDests == nullptr || cups.FreeDests == nullptr) cups = {};
    return cups;
}

}  // namespace

std::string DefaultPrinterName() {
    static const TCupsLibrary cups = openCupsLibrary();
    if (cups.GetDests == nullptr) return {};
    TCupsDest* dests = nullptr;
    const int count = cups.GetDests(&dests);
    std::string name;
    for (int i = 0; i < count; ++i)
        if (dests[i].IsDefault != 0 && dests[i].Name != nullptr) name = dests[i].Name;
    // With no default marked, a single printer is the answer; among two or more none is picked.
    if (name.empty() && count == 1 && dests[0].Name != nullptr) name = dests[0].Name;
    // The name was copied into a string, so the list can go.
    cups.FreeDests(count, dests);
    return name;
}

}  // namespace qor
