/*
 * Shared argument readers for song statements. Each one checks a single token, or a run of tokens,
 * and reports any problem as an error tagged with the statement's line. On failure it leaves the
 * output untouched, so a caller can simply return or move on.
 */
#include "tools/song/StatementArguments.h"

#include "audio/PatchBankFormat.h"

namespace vantrel::song {

namespace {

constexpr int LaneCount = patchbank::LaneCount;

}  // namespace

bool byteArg(const Statement& s, size_t i, const char* what, uint8_t& out, Diagnostics& d, int max) {
    long v = 0;
    // A missing token, a non-number and an out-of-range value all get the same message.
    if (i >= s.tokens.size() || !parseInteger(s.tokens[i], v) || v < 0 || v > max) {
        d.error(s.line, std::string(what) + " must be a number 0.." + std::to_string(max));
        return false;
    }
    out = static_cast<uint8_t>(v);
    return true;
}

bool laneArg(const Statement& s, size_t i, int& lane, Diagnostics& d) {
    long v = 0;
    if (i >= s.tokens.size() || !parseInteger(s.tokens[i], v) || v < 0 || v >= LaneCount) {
        d.error(s.line, "controller lanes are 0.." + std::to_string(LaneCount - 1) +
                            (i < s.tokens.size() ? ", not " + s.tokens[i] : std::string()));
        return false;
    }
    lane = static_cast<int>(v);
    return true;
}

void forEachSetting(const Statement& s, size_t first, Diagnostics& d,
                    const std::function<void(const std::string& name, const std::string& value)>& visit) {
    for (size_t i = first; i < s.tokens.size(); ++i) {
        const std::string& t = s.tokens[i];
        const size_t eq = t.find('=');
        // Rejects tokens with no '=', an empty name ("=5") or an empty value ("a="). The split is
        // at the first '=', so "a=b=c" gives name a and value b=c. An error does not stop the
        // loop, so every bad setting in a statement is reported.
        if (eq == std::string::npos || eq == 0 || eq + 1 == t.size()) {
            d.error(s.line, "expected name=value, not '" + t + "'");
            continue;
        }
        visit(t.substr(0, eq), t.substr(eq + 1));
    }
}

}  // namespace vantrel::song
