#pragma once
// libzip, opened when a document is first read or written. Linked to the program, the library and the
// cryptography library it brings would be loaded and relocated at every start, which costs the first
// window about a millisecond, while most sessions never touch a document.
#include <zip.h>

#include <string>

namespace qor {

struct TZipLibrary {
    decltype(&::zip_open) Open = nullptr;
    decltype(&::zip_close) Close = nullptr;
    decltype(&::zip_discard) Discard = nullptr;
    decltype(&::zip_strerror) StrError = nullptr;
    decltype(&::zip_stat_init) StatInit = nullptr;
    decltype(&::zip_stat) Stat = nullptr;
    decltype(&::zip_fopen) FOpen = nullptr;
    decltype(&::zip_fread) FRead = nullptr;
    decltype(&::zip_fclose) FClose = nullptr;
    decltype(&::zip_source_buffer) SourceBuffer = nullptr;
    decltype(&::zip_source_free) SourceFree = nullptr;
    decltype(&::zip_file_add) FileAdd = nullptr;
    // A package built in memory (written by the one writer, never by the library).
    decltype(&::zip_source_buffer_create) SourceBufferCreate = nullptr;
    decltype(&::zip_source_keep) SourceKeep = nullptr;
    decltype(&::zip_open_from_source) OpenFromSource = nullptr;
    decltype(&::zip_source_open) SourceOpen = nullptr;
    decltype(&::zip_source_stat) SourceStat = nullptr;
    decltype(&::zip_source_read) SourceRead = nullptr;
    decltype(&::zip_source_close) SourceClose = nullptr;
};

// The library's functions, opened on the first call; nullptr when it or one of them cannot be found (the
// reason in `error`).
const TZipLibrary* ZipLibrary(std::string& error);

}  // namespace qor
