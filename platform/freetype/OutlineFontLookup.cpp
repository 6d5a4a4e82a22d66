/*
 * Finds caption font files with fontconfig. Each family in turn is matched against a pattern
 * asking for a regular, upright outline face. The best match is kept only when it carries that
 * family, is an outline and names a file. The first family that passes fills OutlineFontFile.
 */
#include "platform/freetype/OutlineFontLookup.h"

#include <fontconfig/fontconfig.h>

namespace vantrel {
namespace {

// fontconfig takes unsigned-char strings; the bytes are the same.
const FcChar8* fcText(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// True when one of the match's family names (a font may carry several) is `family`.
bool hasFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    // Walks the family values by index until fontconfig reports no more.
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        // Case is ignored when the names are compared.
        if (FcStrCmpIgnoreCase(name, fcText(family)) == 0) return true;
    }
    return false;
}

bool matchFamily(const char* family, OutlineFontFile& found) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, fcText(family));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects the pattern to have been through both substitutions first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is not needed once the match is made.
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;

    bool usable = false;
    FcBool outline = FcFalse;
    FcChar8* file = nullptr;
    // fontconfig returns its closest font even for an uninstalled family, so the family is checked
    // here.
    if (hasFamily(match, family) && FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0;
        // The face index stays 0 when the match has none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The path is copied into the std::string before the match that owns file is destroyed.
        found.path = reinterpret_cast<const char*>(file);
        found.faceIndex = index;
        found.family = family;
        usable = true;
    }
    FcPatternDestroy(match);
    return usable;
}

}  // namespace

bool findOutlineFont(std::span<const char* const> families, OutlineFontFile& found) {
    // When fontconfig cannot start, no font is found.
    if (!FcInit()) return false;
    for (const char* family : families) {
        if (matchFamily(family, found)) return true;
    }
    return false;
}

}  // namespace vantrel
