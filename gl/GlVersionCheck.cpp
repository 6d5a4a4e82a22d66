/*
 * Decides from a GL_VERSION string whether the driver meets the needed version, and formats the
 * message shown when it does not. The string is parsed as major, dot, minor, and anything after
 * the minor is ignored.
 */
#include "gl/GlVersionCheck.h"

#include <cstdio>
#include <cstring>

namespace vantrel {

namespace {

// Reads the decimal number at `text`, advancing it; false when there is no digit.
bool readNumber(const char*& text, int32_t& value) {
    if (*text < '0' || *text > '9') return false;
    value = 0;
    while (*text >= '0' && *text <= '9') {
        // Past six digits the value stops growing while the text still advances, so it cannot
        // overflow: "4000000" reads as 400000.
        if (value < 100000) value = value * 10 + (*text - '0');
        ++text;
    }
    return true;
}

}  // namespace

bool glVersionSuffices(const char* version) {
    if (version == nullptr || std::strncmp(version, "OpenGL ES", 9) == 0) return false;
    int32_t major = 0;
    int32_t minor = 0;
    const char* at = version;
    if (!readNumber(at, major) || *at != '.') return false;
    ++at;
    if (!readNumber(at, minor)) return false;
    // "4.5 (Compatibility Profile)" gives 4 and 5 and passes, "4.2" and "3.3" fail, and "4" alone
    // fails on the missing dot.
    return major > NeededGlMajor || (major == NeededGlMajor && minor >= NeededGlMinor);
}

void describeGlTooOld(const char* version, const char* renderer, char* text, int32_t size) {
    std::snprintf(text, static_cast<size_t>(size),
                  "Vantrel needs OpenGL %d.%d with the compatibility profile.\n"
                  "This driver offers GL_VERSION \"%s\" on GL_RENDERER \"%s\".",
                  NeededGlMajor, NeededGlMinor, version != nullptr ? version : "none",
                  renderer != nullptr ? renderer : "none");
}

}  // namespace vantrel
