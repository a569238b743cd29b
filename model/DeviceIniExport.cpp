/*
 * Walks the channels of all configured connections and enters each one that has a group into the
 * ini file, then writes the file once at the end.
 */
#include "model/DeviceIniExport.h"

#include <algorithm>

#include "model/FileRoadTexts.h"
#include "model/Systems.h"
#include "platform/IniFile.h"
#include "platform/PlatformPaths.h"

namespace qor {

bool ExportDeviceIni(const std::string& fileName, std::string& errorText) {
    IniFile ini(mapWindowsPath(fileName));
    // Entries are used from index 1, so the last usable index is size - 1; an empty list gives -1
    // and the loop does not run.
    const int connections = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
    for (int i = 1; i <= connections; ++i) {
        const TConnection& connection = Connections[i];
        const int channels =
            std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int j = 1; j <= channels; ++j) {
            const TChannelRecord& channel = connection.Channels[j];
            if (channel.Group.empty()) continue;
            std::string key = channel.Name;
            if (key.empty()) {
                // Numbers are sought per group, passing over keys the section already has.
                int free = 1;
                while (ini.valueExists(channel.Group, std::to_string(free))) ++free;
                key = std::to_string(free);
            }
            // The value carries the connection's own Number, not its index i, but the channel's
            // index j.
            ini.writeString(channel.Group, key,
                            "[" + std::to_string(connection.Number) + ":" + std::to_string(j) + "]");
        }
    }
    if (ini.writeFile()) return true;
    errorText = IniFileMessage(ini);
    return false;
}

}  // namespace qor
