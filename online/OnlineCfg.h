#pragma once
// online.cfg: the acquisition configuration that a running recording server publishes in its folder, as
// fixed-layout records (the stored forms of model/ConnectionImage.h), with the derived frame layout filled
// in by the server.
#include <cstdint>
#include <string>

namespace qor {

// online.cfg layout.
inline constexpr size_t kOnlineCfgCountOffset = 28;   // i16 number of connections
inline constexpr size_t kOnlineCfgPeriodOffset = 30;  // f64 base sample period in ms
inline constexpr size_t kOnlineCfgFormatOffset = 64;  // u8 channel-record format
inline constexpr size_t kOnlineCfgBlocksOffset = 66;  // first connection block
inline constexpr uint8_t kChannelFormatWhole = 2;     // whole 1321-byte channel records
inline constexpr uint8_t kChannelFormatPieces = 1;    // 965 bytes per channel, in pieces
inline constexpr size_t kChannelPiecesBytes = 965;
inline constexpr int32_t kOnlineCfgMaxConnections = 100;
inline constexpr int32_t kOnlineCfgMaxChannels = 30000;

// Reads online.cfg into ConnectionCount, BasePeriodMs and Connections; true when every record was read and
// a remainder of at least one byte follows them (it goes to ConfigTextBuffer). Counts outside 0..100
// connections or 0..30000 channels refuse the file: they cannot come from a server and would size the table
// from a damaged byte. The table is read apart and replaces the working configuration (with the ring
// length derived, then published) only when the whole file was read: a failure leaves the configuration
// as it was.
bool LoadOnlineCfg(const std::string& fileName);

}  // namespace qor
