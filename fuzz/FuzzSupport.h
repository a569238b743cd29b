#pragma once
// What the reader fuzz targets share: a scratch folder of the process's own for the input file and the log,
// the one opened file row that a reader is pointed at, and the one connection its channels belong to.
//
// Header only: every fuzz/Fuzz*.cpp is a target of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "model/LogWriter.h"
#include "model/Systems.h"

namespace qor::fuzz {

namespace detail {
inline std::filesystem::path& MadeScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace detail

// <temp>/qor-fuzz-<target>-<pid>, made at the first call and made the log folder too; removed when the
// process ends.
inline const std::filesystem::path& ScratchFolder(std::string_view target) {
    std::filesystem::path& folder = detail::MadeScratchFolder();
    if (folder.empty()) {
        folder = std::filesystem::temp_directory_path() /
                 ("qor-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        SetLogFolder(folder.string());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(detail::MadeScratchFolder(), ignored);
        });
    }
    return folder;
}

// The input file in the scratch folder.
inline std::string ScratchFile(std::string_view target) {
    return (ScratchFolder(target) / "input.dat").string();
}

// Replaces the file's content by `count` bytes.
inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t count) {
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        if (count > 0) std::fwrite(data, 1, count, out);
        std::fclose(out);
    }
}

// Makes row 0 of OpenedDataFiles, the only opened file, name the file behind the handle; the row's other
// fields keep what the caller set before.
inline TOpenedDataFile& UseOnlyFileRow(int32_t handle, const std::string& fileName, int16_t format) {
    if (OpenedDataFiles.empty()) OpenedDataFiles.resize(1);
    TOpenedDataFile& row = OpenedDataFiles[0];
    row.Handle = handle;
    row.FileName = fileName;
    row.Format = format;
    OpenedDataFileCount = 1;
    return row;
}

// Closes row 0's handle and leaves no opened file.
inline void CloseOnlyFileRow() {
    TOpenedDataFile& row = OpenedDataFiles[0];
    CloseDataFileHandle(row.Handle);
    row.Handle = 0;
    OpenedDataFileCount = 0;
}

// The connection as the only one of the connection table (entry 0 stays unused), where channel records
// are looked up.
inline void InstallOnlyConnection(const TConnection& connection) {
    Connections.assign(1, TConnection{});
    Connections.push_back(connection);
    ConnectionCount = 1;
    DataSourceMode = kDataSourceOnlineCfg;
}

}  // namespace qor::fuzz
