/*
 * Loads libzip at run time and hands out a table of its functions. The first request opens the
 * library and looks up the functions one by one; the outcome, table or error text, is kept in a
 * static object that answers later requests too. A caller gets either a complete table or nullptr
 * with a reason.
 */
#include "platform/ZipLibrary.h"

#include <dlfcn.h>

namespace qor {

namespace {

// The kept outcome of the one attempt. An empty Error is what marks Library as usable.
struct TZipOpening {
    TZipLibrary Library;
    std::string Error;  // empty when every function was found
};

// TFunction is deduced from the table's member, whose type comes from zip.h, so the cast gives the
// signature the header declares.
template <typename TFunction>
bool findZipFunction(void* handle, const char* name, TFunction& function, std::string& error) {
    function = reinterpret_cast<TFunction>(dlsym(handle, name));
    if (function == nullptr) error = std::string("the zip library has no ") + name;
    return function != nullptr;
}

TZipOpening openZipLibrary() {
    TZipOpening opening;
    // Kept open for the rest of the program.
    void* handle = dlopen(QOR_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's own undefined symbols at opening, so an unmet dependency
    // shows here and not at a later call.
    if (handle == nullptr) {
        const char* why = dlerror();
        opening.Error = std::string("the zip library ") + QOR_LIBZIP_SONAME + " cannot be loaded" +
                        (why != nullptr ? std::string(": ") + why : std::string());
        return opening;
    }
    TZipLibrary& zip = opening.Library;
    std::string& error = opening.Error;
    // The chain stops at the first function not found, so the error names that one and is not
    // overwritten by later lookups.
    const bool found = findZipFunction(handle, "zip_open", zip.Open, error) &&
                       findZipFunction(handle, "zip_close", zip.Close, error) &&
                       findZipFunction(handle, "zip_discard", zip.Discard, error) &&
                       findZipFunction(handle, "zip_strerror", zip.StrError, error) &&
                       findZipFunction(handle, "zip_stat_init", zip.StatInit, error) &&
                       findZipFunction(handle, "zip_stat", zip.Stat, error) &&
                       findZipFunction(handle, "zip_fopen", zip.FOpen, error) &&
                       findZipFunction(handle, "zip_fread", zip.FRead, error) &&
                       findZipFunction(handle, "zip_fclose", zip.FClose, error) &&
                       findZipFunction(handle, "zip_source_buffer", zip.SourceBuffer, error) &&
                       findZipFunction(handle, "zip_source_free", zip.SourceFree, error) &&
                       findZipFunction(handle, "zip_file_add", zip.FileAdd, error) &&
                       findZipFunction(handle, "zip_source_buffer_create", zip.SourceBufferCreate, error) &&
                       findZipFunction(handle, "zip_source_keep", zip.SourceKeep, error) &&
                       findZipFunction(handle, "zip_open_from_source", zip.OpenFromSource, error) &&
                       findZipFunction(handle, "zip_source_open", zip.SourceOpen, error) &&
                       findZipFunction(handle, "zip_source_stat", zip.SourceStat, error) &&
                       findZipFunction(handle, "zip_source_read", zip.SourceRead, error) &&
                       findZipFunction(handle, "zip_source_close", zip.SourceClose, error);
    // Drops the pointers found before the missing one, so no half-filled table is left.
    if (!found) opening.Library = TZipLibrary{};
    return opening;
}

}  // namespace

const TZipLibrary* ZipLibrary(std::string& error) {
    // Initialised once, even when threads arrive together. A failure is kept as well: later calls
    // return the same reason without another attempt. On success `error` is left untouched.
    static const TZipOpening opening = openZipLibrary();
    if (!opening.Error.empty()) {
        error = opening.Error;
        return nullptr;
    }
    return &opening.Library;
}

}  // namespace qor
