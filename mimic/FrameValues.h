#pragma once
// One channel's value in the mimic screen's live combined-frame image, for display.
//
// The screen's readers fill the image by the published configuration (mimic/HmiFrameImage.h), which while
// monitoring runs is the table the server runs with, whatever the user edits meanwhile; a value is found in
// that same table, by its connection's number: the place an element noted when it was bound or read
// (ConnectionNo) names another connection once one was inserted or deleted before it, and another place in
// the server's table than in the edited one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

// Text and number of channel `channel` of the connection numbered `connectionNumber` in a combined-frame
// image (ring layout), both looked up in the configuration of the caller's round
// (model/ConfigurationSnapshot.h: a refresh reads all its values by one table). Gives "" and 0 when the
// connection or channel is not configured, the connection has no frame offset, or the value's bytes do not
// lie wholly inside the image.
std::string FormatChannelValueFromFrame(const uint8_t* image, size_t imageLength, int32_t connectionNumber,
                                        int16_t channel, uint8_t decimals, float& value);

}  // namespace qor
