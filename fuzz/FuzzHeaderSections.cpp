// libFuzzer target: the opening of a data file on arbitrary file contents. The identification and header
// facts of every format, the binary connection sections of every layout and the text header sections of
// formats 18, 19 and 20 are read exactly as a user's file is: once appended, once side by side.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor;
    const std::string path = fuzz::ScratchFile("headers");
    fuzz::WriteScratchFile(path, data, size);
    for (const bool compare : {false, true}) {
        OpenDataFiles(0, path, compare);
        CloseOpenedDataFiles();
        CloseCandidateDataFiles();
    }
    return 0;
}
