#pragma once
// JPEG pictures through libjpeg: the report jobs write the composed view, the expertise browser reads the
// documents' pictures.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The picture as baseline JPEG (RGB, the quality 1..100); empty for a null picture or an encoder error.
std::vector<uint8_t> EncodeJpeg(const QImage& picture, int quality);

// Writes the picture under the name unless a file of that name exists; the file is created exclusively, so
// an existing picture is never overwritten. False when the file exists or cannot be written.
bool WriteJpegFileOnce(const QImage& picture, const std::string& path, int quality);

// The picture of a JPEG file (Format_RGB32); a null picture when the file is missing or damaged.
QImage ReadJpegFile(const std::string& path);

}  // namespace qor
