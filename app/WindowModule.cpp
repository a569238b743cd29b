#include "app/WindowModule.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>

#include "datasources/MessageBoxHook.h"

namespace qor {

namespace {

const TWindowModule* RegisteredWindowModule = nullptr;

constexpr int kModuleFailureCaptionKey = 0;  // Message 0 "System information"

}  // namespace

void RegisterWindowModule(const TWindowModule* module) {
    RegisteredWindowModule = module;
}

const TWindowModule* OpenWindowModule(const std::string& path, std::string& error) {
    if (RegisteredWindowModule != nullptr) return RegisteredWindowModule;
    // Never closed: its windows and their classes live until the program ends.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
        const char* why = dlerror();
        error = "the windows module " + path + " cannot be loaded" +
                (why != nullptr ? std::string(": ") + why : "");
        return nullptr;
    }
    if (RegisteredWindowModule == nullptr) error = "the windows module " + path + " holds no windows";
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
