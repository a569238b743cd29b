/*
 * Maps a file's format code to the function that reads its samples, several codes sharing one
 * reader, and keeps a process-wide counter by which data kept from an earlier load can be told
 * from the current one.
 */
#include "datasources/SampleReader.h"

#include <atomic>

#include "datasources/CompressedReaders.h"
#include "datasources/ReadersV32.h"
#include "datasources/TextHeaderReaders.h"

namespace qor {

namespace {

std::atomic<uint64_t> SampleLoadGeneration{1};

}  // namespace

SampleReaderFn SampleReaderForFormat(int formatCode) {
    switch (formatCode) {
        case 18:
            return &ReadChannelSamplesV18;
        case 19:
        case 20:
            return &ReadChannelSamplesV19;
        case 32:
        case 33:
        case 68:
        case 80:
            return &ReadChannelSamplesV32;
        case 70:
        case 86:
            return &ReadChannelSamplesV70;
        case 88:
            return &ReadChannelSamplesV88;
        default:
            return nullptr;  // no reader: such a file adds no samples
    }
}

uint64_t CurrentSampleLoadGeneration() {
    return SampleLoadGeneration.load();
}

// Frees nothing itself: kept data goes stale only because its stored number no longer equals the
// current one.
void BeginSampleLoadGeneration() {
    SampleLoadGeneration.fetch_add(1);
}

}  // namespace qor
