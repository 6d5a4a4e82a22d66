#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vantrel {

// An installed outline font as fontconfig reports it.
struct OutlineFontFile {
    std::string path;        // the font file, as fontconfig lists it
    int32_t faceIndex = 0;   // face within a collection file
    std::string family;      // the family that matched
};

// Caption faces in order of preference: the production's own face, then the serif faces
// of Debian's fonts-dejavu-core and fonts-liberation.
inline constexpr const char* CaptionFontFamilies[] = {"Constantia", "DejaVu Serif", "Liberation Serif"};

// The regular outline face of the first family in `families` that is installed. Only an
// exact family match counts (fontconfig would otherwise substitute any font).
bool findOutlineFont(std::span<const char* const> families, OutlineFontFile& found);

}  // namespace vantrel
