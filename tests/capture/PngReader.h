#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/PngFile.h"

namespace vantrel::capture::test {

// Decodes an 8-bit RGB, non-interlaced PNG (what the capture writes), checking every
// chunk's CRC. False with the reason for anything else.
bool decodePng(const std::vector<uint8_t>& file, RgbImage& image, std::string& error);

std::vector<uint8_t> readFileBytes(const std::string& path);

}  // namespace vantrel::capture::test
