/*
 * Maps the lines of a driver's compile log back to the source pieces of an assembled stage.
 * mapShaderLog splits the log into trimmed lines and hands each to parsePlace, which recognizes
 * the two place formats using readNumber and skip. When a placed line's number carries a piece
 * number it is split into piece and line, and the piece is looked up in stage.sources.
 */
#include "tools/shaders/ShaderLogMapping.h"

namespace vantrel::shaders {

namespace {

// Reads decimal digits at `at`; false when there are none.
bool readNumber(std::string_view text, size_t& at, int32_t& value) {
    const size_t start = at;
    int64_t number = 0;
    // Stops after nine digits so the value always fits an int32_t. A longer number leaves a digit
    // unread, and the skip that follows in parsePlace then fails on it.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    value = static_cast<int32_t>(number);
    return at > start;
}

// substr clamps at the end of the text, so a tail shorter than `what` simply fails to match.
bool skip(std::string_view text, size_t& at, std::string_view what) {
    if (text.substr(at, what.size()) != what) return false;
    at += what.size();
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// "S:L(C): message" (Mesa) or "S(L) : message" (NVIDIA): source string, line, message.
bool parsePlace(std::string_view line, int32_t& source, int32_t& number, std::string_view& message) {
    size_t at = 0;
    if (!readNumber(line, at, source)) return false;
    // A colon after the source number means the Mesa form and an opening parenthesis the NVIDIA
    // form. The Mesa column is read only to get past it.
    if (skip(line, at, ":")) {
        if (!readNumber(line, at, number)) return false;
        if (skip(line, at, "(")) {
            int32_t column = 0;
            if (!readNumber(line, at, column) || !skip(line, at, ")")) return false;
        }
        if (!skip(line, at, ":")) return false;
    } else if (skip(line, at, "(")) {
        if (!readNumber(line, at, number) || !skip(line, at, ")")) return false;
        while (at < line.size() && line[at] == ' ') ++at;
        if (!skip(line, at, ":")) return false;
    } else {
        return false;
    }
    message = trimmed(line.substr(at));
    return true;
}

}  // namespace

std::vector<ShaderLogMessage> mapShaderLog(std::string_view log, const AssembledStage& stage) {
    std::vector<ShaderLogMessage> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string_view::npos) end = log.size();
        const std::string_view line = trimmed(log.substr(at, end - at));
        at = end + 1;
        if (line.empty()) continue;
        ShaderLogMessage message;
        int32_t source = 0;
        int32_t number = 0;
        std::string_view text;
        const bool placed = parsePlace(line, source, number, text);
        // The piece's number is in the line number; the source-string number says the same
        // where the driver reports it.
        if (placed && number >= PieceLineBlock) {
            source = number / PieceLineBlock;
            number %= PieceLineBlock;
        }
        // An out-of-range source or an empty table entry falls back to the whole line as the
        // message, so only empty log lines are ever dropped.
        if (placed && source >= 0 && source < static_cast<int32_t>(stage.sources.size()) &&
            !stage.sources[source].empty()) {
            message.piece = stage.sources[source];
            message.line = number;
            message.message = std::string(text);
        } else {
            message.message = std::string(line);
        }
        out.push_back(std::move(message));
    }
    return out;
}

}  // namespace vantrel::shaders
