#include "app/FontConfiguration.h"

#include <dlfcn.h>

#include <future>

namespace qor {

namespace {

std::shared_future<void> FontConfigurationReading;

void ReadFontConfiguration() {
    // The font configuration library comes with Qt Gui; a Qt that draws its fonts without it leaves
    // nothing to read ahead.
    using TInitialise = int (*)();
    if (const auto initialise = reinterpret_cast<TInitialise>(dlsym(RTLD_DEFAULT, "FcInit"))) initialise();
}

}  // namespace

void StartReadingFontConfiguration() {
    if (!FontConfigurationReading.valid())
        FontConfigurationReading = std::async(std::launch::async, ReadFontConfiguration).share();
}

void WaitForFontConfiguration() {
    // Each thread waits on its own copy of the shared state.
    const std::shared_future<void> reading = FontConfigurationReading;
    if (reading.valid()) reading.wait();
}

}  // namespace qor
