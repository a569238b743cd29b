#include "app/ReadAhead.h"

#include <dlfcn.h>

#include <future>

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

}  // namespace

void StartReadingAhead() {
    if (FontConfigurationReading.valid()) return;
    FontConfigurationReading = std::async(std::launch::async, ReadFontConfiguration).share();
    // Read once for the whole run: the window's first call takes the result, or waits for it.
    BuiltInTextsReading = std::async(std::launch::async, [] { BuiltInTextsFromResources(); });
}

void WaitForFontConfiguration() {
    // Each thread waits on its own copy of the shared state.
    const std::shared_future<void> reading = FontConfigurationReading;
    if (reading.valid()) reading.wait();
}

}  // namespace qor
