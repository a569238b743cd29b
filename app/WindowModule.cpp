/*
 * Opens a shared library on demand and hands out the table of window functions it registers.
 * Loading the library is expected to run its start-up code, which calls back into
 * RegisterWindowModule; the single pointer set there is the only link between the two sides. Once
 * it is set, later calls return it without touching the file system.
 */
#include "app/WindowModule.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>

#include "datasources/MessageBoxHook.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Initialised with a constant, so it is already null before any start-up code runs and cannot
// overwrite an early registration.
const TWindowModule* RegisteredWindowModule = nullptr;

constexpr int kModuleFailureCaptionKey = 0;    // Message 0 "System information"
constexpr int kModuleNotLoadedKey = 991;       // Label 991 "The windows module cannot be loaded:"
constexpr int kModuleWithoutWindowsKey = 992;  // Label 992 "The windows module holds no windows:"

std::string moduleFailure(int key, const std::string& path, const char* reason) {
    return MessageBoxText(LangSection::Label, key) + "\r" + ShownFileName(path) +
           (reason != nullptr ? std::string("\r") + reason : std::string());
}

}  // namespace

// Keeps the pointer, not a copy: the table must outlive every use of it.
void RegisterWindowModule(const TWindowModule* module) {
    RegisteredWindowModule = module;
}

const TWindowModule* OpenWindowModule(const std::string& path, std::string& error) {
    if (RegisteredWindowModule != nullptr) return RegisteredWindowModule;
    // Never closed: its windows and their classes live until the program ends.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
        error = moduleFailure(kModuleNotLoadedKey, path, dlerror());
        return nullptr;
    }
    // Checked again because a successful dlopen proves only that the library loaded, not that it
    // registered a table.
    if (RegisteredWindowModule == nullptr) error = moduleFailure(kModuleWithoutWindowsKey, path, nullptr);
    return RegisteredWindowModule;
}

const TWindowModule* WindowModule(QWidget* owner) {
    if (RegisteredWindowModule != nullptr) return RegisteredWindowModule;
    const std::string path =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/" QOR_WINDOW_MODULE_NAME).toStdString();
    std::string error;
    const TWindowModule* module = OpenWindowModule(path, error);
    if (module == nullptr)
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner),
                       MessageBoxText(LangSection::Message, kModuleFailureCaptionKey), error,
                       TMessageIcon::Error);
    return module;
}

}  // namespace qor
