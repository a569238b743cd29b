#pragma once
// Reading the keys of one section of a screen file with the defaults of the keys.
#include <cstdint>
#include <string>
#include <vector>

#include "mimic/MimicElements.h"
#include "platform/IniFile.h"

namespace qor {

class TScreenSection {
public:
    TScreenSection(const IniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
    int integer(const std::string& key, int defaultValue) const {
        return ini_.readInteger(section_, key, defaultValue);
    }
    // A position, size or pen width, within the screen's limit.
    int coordinate(const std::string& key, int defaultValue) const {
        return MimicCoordinate(integer(key, defaultValue));
    }
    float real(const std::string& key, float defaultValue) const {
        return static_cast<float>(ini_.readFloat(section_, key, defaultValue));
    }
    // Whole values: a long caption or zone list is not cut.
    std::string text(const std::string& key, const std::string& defaultValue = {}) const {
        return ini_.readWholeString(section_, key, defaultValue);
    }
    uint32_t colour(const std::string& key, uint32_t defaultValue) const {
        return static_cast<uint32_t>(integer(key, static_cast<int>(defaultValue)));
    }
    const IniFile& ini() const { return ini_; }
    const std::string& name() const { return section_; }

private:
    const IniFile& ini_;
    std::string section_;
};

// Port, its connection index and Channel of the element's own binding, and the frame and value keys a save
// writes back (Pos, VarLen, Bit, chType, offset, factor, dec), so that a load and a save never put zeros over
// them.
void ReadBindingKeys(const TScreenSection& r, TBoundValue& b);

// The fields of a comma list, each trimmed; a trailing comma ends the list without an empty last field.
std::vector<std::string> SplitScreenList(const std::string& text);

}  // namespace qor
