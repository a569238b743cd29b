#pragma once
// Identification of recorded data files and the header facts that everything else needs first.
//
// A data file is recognised by its first 20 bytes, never by its name: a text prefix for the text-header
// formats (18, 19, 20, and 30 which is identified only), or one of ten 20-character signatures for the
// binary formats, whose format code is the ASCII code of a letter or sign ("P" is 80). GetRawDataFileInfo
// opens one file of the list being opened and fills its candidate entry: format, start time, connection
// count, clock and frame count; for the text formats it also keeps the text header section in
// DataFileHeaderTexts for the header-section reader and the text-format sample readers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qor {

// Format code of a data file; 0 = not a data file.
using TDataFileFormat = int16_t;

inline constexpr TDataFileFormat kFormatNone = 0;
inline constexpr TDataFileFormat kFormatCommon18 = 18;      // "QORCommon1": text header at the file start
inline constexpr TDataFileFormat kFormatText19 = 19;        // "QOR1": text header located through byte 8
inline constexpr TDataFileFormat kFormatText20 = 20;        // "QOR2": as 19, coded block addresses
inline constexpr TDataFileFormat kFormatText30 = 30;        // "QOR3": header facts only, no reader
inline constexpr TDataFileFormat kFormatBinary32 = 32;      // " "
inline constexpr TDataFileFormat kFormatBinary33 = 33;      // "!"
inline constexpr TDataFileFormat kFormatBinary68 = 68;      // "D"
inline constexpr TDataFileFormat kFormatBinary69 = 69;      // "E": identified, never opened
inline constexpr TDataFileFormat kFormatCompressed70 = 70;  // "F"
inline constexpr TDataFileFormat kFormatBinary80 = 80;      // "P": written by the data-file writer
inline constexpr TDataFileFormat kFormatCompressed86 = 86;  // "V": written by conversion and export
inline constexpr TDataFileFormat kFormatCompressed88 = 88;  // "X"
inline constexpr TDataFileFormat kFormatNewer90 = 90;       // "Z": newer program generation
inline constexpr TDataFileFormat kFormatNewer96 = 96;       // "`": newer program generation

inline constexpr size_t kSignatureLength = 20;

struct TDataFileSignature {
    TDataFileFormat format;
    std::string_view text;  // exactly 20 characters
};

// The ten binary signatures in their table order; the data-file writers take their signature from here.
inline constexpr std::array<TDataFileSignature, 10> DataFileSignatures = {{
    {kFormatBinary32, "rDd;vlaprF*3#5%ur8@r"},
    {kFormatBinary33, "rDd;vlaprF*3#5%&28@r"},
    {kFormatBinary68, "rDd;vlaprF*3jus758@r"},
    {kFormatBinary69, "rDd;vlaykyuuymj758@r"},
    {kFormatCompressed70, "rDd;vlaprdrf^&@!58@r"},
    {kFormatNewer90, "rDf65taprdrf^&@!58@r"},
    {kFormatNewer96, "rDd;vlaprdgkmoeirr@r"},
    {kFormatBinary80, "rDdfvcbvrdrf^&@!58@r"},
    {kFormatCompressed86, "rDf65u98kimmkfgg58@r"},
    {kFormatCompressed88, "dfvbnuy89efkmoeirr@r"},
}};

// The signature of a binary format code; empty for codes without one.
std::string_view DataFileSignature(TDataFileFormat format);

bool IsTextHeaderFormat(TDataFileFormat format);  // 18, 19, 20
// Formats whose header section and samples this program reads (18, 19, 20, 32, 33, 68, 70, 80, 86, 88).
bool HasDataFileReader(TDataFileFormat format);

// Fixed binary header: bytes 0..29 in every binary format; 30..65 only in the current layout of 80, 86, 88.
inline constexpr int64_t kHeaderStartTimeOffset = 20;        // f64 date-time of the first frame
inline constexpr int64_t kHeaderConnectionCountOffset = 28;  // i16
inline constexpr int64_t kHeaderClockOffset = 30;            // f64 frame period in ms
inline constexpr int64_t kHeaderFrameCountOffset = 38;       // i32
inline constexpr int64_t kHeaderLayoutVersionOffset = 64;    // u8
inline constexpr int64_t kBinaryHeaderBytes = 66;            // where the current layout's connections start
inline constexpr int64_t kOldLayoutSectionOffset = 30;       // where every other binary layout's start
inline constexpr int64_t kTextOffsetField = 8;               // i32 offset of the text section (19, 20)

// The text section of a leading text header is read up to this many bytes.
inline constexpr size_t kLeadingHeaderBytes = 8000000;
// A trailing text section larger than this is taken for a damaged offset, not read.
inline constexpr size_t kMaxTrailingHeaderBytes = 64u * 1024u * 1024u;
// Zero bytes kept behind the text in every header buffer, so that searches near its end stay inside.
inline constexpr size_t kHeaderBufferPadding = 128;
// The "frames:" value of a file that the recorder has not finished.
inline constexpr std::string_view kUnfinishedFramesValue = "1000000000";

// One header buffer per list position (TOpenedDataFile::ListIndex): the text section of a format 18 to 20
// file, zero bytes behind it. Binary files leave their buffer as it was. Buffers are reused, never shrunk.
extern std::vector<std::string> DataFileHeaderTexts;

// Format code of an open file from its first 20 bytes; 0 for a handle of 0 or -1 and for a file that is
// not a data file.
TDataFileFormat IdentifyDataFileFormat(int32_t handle);
// The same for 20 (or fewer) bytes already read.
TDataFileFormat IdentifyDataFileFormat(std::string_view firstBytes);

// Opens the file and fills entry `listPosition` of CandidateDataFiles. A file that cannot be opened, is not
// a data file, belongs to a newer format or has a damaged header is reported (a message box with an owner,
// else a log line; damage also marks the file) and voids the whole candidate list.
void GetRawDataFileInfo(TOwnerWindow owner, const std::string& fileName, int16_t listPosition);

// Binary header facts at their fixed places; 0 when the handle is 0 or -1 or the read fails. A value that
// is not a finite number reads as 0.
double ReadHeaderStartTime(int32_t handle);
int16_t ReadHeaderConnectionCount(int32_t handle);
double ReadHeaderClock(int32_t handle);
int32_t ReadHeaderFrameCount(int32_t handle);

// Text header facts of candidate `listPosition`, searched in its header buffer. FindHeaderFrames also sets
// HeaderStart, from where the clock and the modules are searched; for a file the recorder has not finished
// it reads the repeated header from the file's tail into the buffer first.
int32_t FindHeaderFrames(int16_t listPosition);
double FindHeaderClock(int16_t listPosition);  // whole milliseconds
int16_t CountHeaderModules(int16_t listPosition);
double FindHeaderStartTime(int16_t listPosition);  // 0 when absent or not a valid date and time

// The leading decimal digits of a path's file name ("20210305_1.dat" -> "20210305"); empty when the name
// starts with a non-digit or is made of digits only.
std::string ExtractFileNumber(std::string_view path);

}  // namespace qor
