#pragma once
// Per-channel online files: while monitoring, the live values of every shown number or bit channel can be
// passed on to other programs through one value file and one time file per channel in the online data
// folder (the client setting OnlineDataFolder, "c:\qorOnlineData" by default, through mapWindowsPath).
//
//   "<connection>CH<channel>.data": value kind (1 byte: 5 number, 9 bit), the channel's name (160 bytes),
//       comment (63), unit (12), Offset and Gain (singles), then from byte 244 the raw values (singles,
//       before offset and gain; a bit is 0.0 or 1.0);
//   "<connection>CH<channel>.time": the time stamps (8-byte date-times), one per value, from byte 0.
// Both wrap together: when the value file's position has passed 120,000 bytes before a write, values go on
// at 244 and times at 0; the files are cut at the end of the lap just written (a lap ends where a block
// passes the position), so the samples of that lap, and no older ones, remain behind the new ones. When the
// channel's time line starts anew (the server's clock stepped, online/NewerSamples.h), the pair starts anew
// as at a wrap and is cut there: from the front on, the files then hold the new time line only.
//
// Each channel holds two open files while the feature is on. The writer raises the process's open-file
// limit as the channels grow; when the limit cannot be raised far enough it writes a log line and tells
// the notice sink (once per switch-on) which channels are left without files, instead of failing silently.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qor {

inline constexpr int64_t kOnlineChannelHeaderBytes = 244;
inline constexpr int64_t kOnlineChannelWrapPosition = 120000;

// The feature's switch (the main window's menu item). The writer notices a change at its next call.
extern std::atomic<bool> OnlineChannelFilesOn;

// The folder of the files on this machine.
std::string OnlineChannelFolder();

// The menu item: switches the feature. On creates the folder when it is missing; false with the reason in
// problem when it cannot be created (the feature is then still on, and every write tries again). Off closes
// every file.
bool SwitchOnlineChannelFiles(bool on, std::string* problem = nullptr);

// Appends count values (4 bytes each) and count time stamps (8 bytes each) of one channel; opens its file
// pair on its first samples. Text channels (kind 7) have no files. Called by the online read cycle after it
// appended a channel's samples; timeLine is the channel's time line (TStampTimeLine::Epoch).
void WriteOnlineChannelFiles(int32_t connectionNumber, int16_t channel, uint8_t kind, const uint8_t* values,
                             const uint8_t* times, int32_t count, uint32_t timeLine = 0);

// Creates the file pair (replacing older files) and writes the value file's header; the entry's index, or
// -2 when either file cannot be opened.
int32_t OpenOnlineChannelFiles(int32_t connectionNumber, int16_t channel, uint8_t kind);

// Closes every file (switch-off, program end).
void CloseOnlineChannelFiles();
size_t OnlineChannelFileCount();

// Where problems go that the user must learn of (the open-file limit); called on the writer's thread. The
// application installs a sink that shows the text without blocking; until then only the log has it.
void SetOnlineChannelFilesNotice(std::function<void(const std::string&)> notice);
bool OnlineChannelFilesNoticeInstalled();

// Makes sure the soft open-file limit allows at least `needed` descriptors, raising it up to the hard
// limit. False when the hard limit is lower.
bool EnsureOpenFileLimit(uint64_t needed);

}  // namespace qor
