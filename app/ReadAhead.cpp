#include "app/ReadAhead.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <future>

#include "datasources/PageAdvice.h"
#include "model/LangTextData.h"

namespace qor {

namespace {

std::shared_future<void> FontConfigurationReading;
std::future<void> BuiltInTextsReading;

void ReadFontConfiguration() {
    // The font configuration library comes with Qt Gui; a Qt that draws its fonts without it leaves
    // nothing to read ahead.
    using TInitialise = int (*)();
    if (const auto initialise = reinterpret_cast<TInitialise>(dlsym(RTLD_DEFAULT, "FcInit"))) initialise();
}

// The program's own tables of zeros (the curve slots alone are 2.8 MB) are touched page by page as the
// window is made and the file opened, each first touch a fault of its own on the GUI thread; here they are
// faulted in on a worker in one step, without a fault per page (on a virtual machine where a fault is dear,
// about a tenth of the time).
void FaultInProgramTables() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            for (int k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[k];
                // The writable segment that ends in zeros (.data and .bss).
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0 ||
                    segment.p_memsz <= segment.p_filesz)
                    continue;
                PopulatePages(reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr),
                              segment.p_memsz);
            }
            return 1;  // the program itself comes first; its libraries are left alone
        },
        nullptr);
}

}  // namespace

void StartReadingAhead() {
    if (FontConfigurationReading.valid()) return;
    FontConfigurationReading = std::async(std::launch::async, ReadFontConfiguration).share();
    // Read once for the whole run: the window's first call takes the result, or waits for it.
    BuiltInTextsReading = std::async(std::launch::async, [] {
        FaultInProgramTables();
        BuiltInTextsFromResources();
    });
}

void WaitForFontConfiguration() {
    // Each thread waits on its own copy of the shared state.
    const std::shared_future<void> reading = FontConfigurationReading;
    if (reading.valid()) reading.wait();
}

}  // namespace qor
