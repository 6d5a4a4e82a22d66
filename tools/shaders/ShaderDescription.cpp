/*
 * Parses the program description text into stage records and answers which stages and pieces each
 * program uses. parseShaderDescription reads the text line by line. A library line sets the shared
 * piece. A group line defines a named piece list that later lines can splice in with @name. Every
 * other line becomes a StageDescription once its program range, stage kind, file name, library
 * flag and insertions pass their checks. The result is built in a local and copied to the caller
 * only after the whole text passes, including the check that every program index below
 * programCount has a stage. stagesOf, piecesOf and programsUsing then read the finished
 * description, each one building on the one before it.
 */
#include "tools/shaders/ShaderDescription.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "gl/Gl.h"

namespace vantrel::shaders {

namespace {

// Named in every parse error message, and joined to the shaders folder by loadShaderDescription to
// find the file.
constexpr const char* DescriptionFile = "Programs.txt";

// Splits on runs of spaces and tabs only, so leading, trailing and repeated blanks give no empty
// words: "  a\tb " gives {"a", "b"}.
std::vector<std::string> wordsOf(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) words.emplace_back(line.substr(start, at - start));
    }
    return words;
}

// Allows at most five digits, so std::stoi on the word cannot overflow and a program index stays
// below 100000; signs and empty words are rejected.
bool isIndex(const std::string& word) {
    return !word.empty() && word.size() < 6 && std::all_of(word.begin(), word.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// "program12.frag" and the like: a name of letters and digits and a stage extension.
bool isStageFile(const std::string& file) {
    // The first dot splits the name from the extension, so "a.b.frag" has extension "b.frag" and
    // is rejected, as is a name that starts with the dot.
    const size_t dot = file.find('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = file.substr(dot + 1);
    if (ext != "vert" && ext != "geom" && ext != "frag" && ext != "comp") return false;
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    const bool letterFirst = (file[0] >= 'a' && file[0] <= 'z') || (file[0] >= 'A' && file[0] <= 'Z');
    return letterFirst && std::all_of(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(dot), alnum);
}

// The GL stage constants are nonzero, so 0 serves the parser as the mark of an unknown stage kind.
uint32_t stageType(const std::string& kind) {
    if (kind == "vertex") return GL_VERTEX_SHADER;
    if (kind == "geometry") return GL_GEOMETRY_SHADER;
    if (kind == "fragment") return GL_FRAGMENT_SHADER;
    if (kind == "compute") return GL_COMPUTE_SHADER;
    return 0;
}

}  // namespace

// Returns pointers into `stages` in file order; they are invalidated if `stages` reallocates. An
// index that no line names gives an empty vector.
std::vector<const StageDescription*> ShaderDescription::stagesOf(int32_t program) const {
    std::vector<const StageDescription*> out;
    for (const StageDescription& stage : stages) {
        if (std::find(stage.programs.begin(), stage.programs.end(), program) != stage.programs.end()) {
            out.push_back(&stage);
        }
    }
    return out;
}

// Adds the library and its two insertions ahead of a library stage's own pieces. The add lambda
// skips empty strings, which are absent insertions, and skips anything already listed, so a piece
// shared by two stages appears once, at its first use.
std::vector<std::string> ShaderDescription::piecesOf(int32_t program) const {
    std::vector<std::string> out;
    const auto add = [&out](const std::string& piece) {
        if (!piece.empty() && std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(piece);
    };
    for (const StageDescription* stage : stagesOf(program)) {
        if (stage->library) {
            add(library);
            add(stage->afterVmin);
            add(stage->afterCapsule);
        }
        for (const std::string& piece : stage->pieces) add(piece);
    }
    return out;
}

// Runs piecesOf for every program from 0 to programCount - 1, which is why the result comes out
// ascending.
std::vector<int32_t> ShaderDescription::programsUsing(std::string_view piece) const {
    std::vector<int32_t> out;
    for (int32_t p = 0; p < programCount; ++p) {
        const std::vector<std::string> pieces = piecesOf(p);
        if (std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) out.push_back(p);
    }
    return out;
}

// `number` is the 1-based line being read, so fail can cite it. Any failure leaves `out` untouched
// because all the work goes into the local description.
bool parseShaderDescription(std::string_view text, ShaderDescription& out, std::string& error) {
    ShaderDescription description;
    std::map<std::string, std::vector<std::string>> groups;
    int32_t number = 0;
    size_t at = 0;
    const auto fail = [&](const std::string& message) {
        error = std::string(DescriptionFile) + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Steps past the newline. On a final line without one, at becomes size + 1, which ends the
        // loop.
        at = end + 1;
        ++number;
        // The comment is cut before the carriage return is stripped, so a line with a comment
        // loses its CR along with the comment.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty()) continue;

        // A later library line replaces an earlier one.
        if (words[0] == "library") {
            if (words.size() != 2) return fail("library takes one piece");
            description.library = words[1];
            continue;
        }
        // A group line is "group NAME piece...". A stage line has six fixed words (programs, kind,
        // file, library flag, two insertions) before its pieces, so either kind needs at least one
        // piece after its fixed words.
        const size_t from = words[0] == "group" ? 2 : 6;
        if (words.size() <= from) return fail("expected at least " + std::to_string(from) + " words and a piece");
        std::vector<std::string> pieces;
        for (size_t i = from; i < words.size(); ++i) {
            // @name splices in a group defined on an earlier line, so a group cannot refer to one
            // defined further down.
            if (words[i][0] == '@') {
                const auto group = groups.find(words[i].substr(1));
                if (group == groups.end()) return fail("unknown group " + words[i]);
                pieces.insert(pieces.end(), group->second.begin(), group->second.end());
            } else {
                pieces.push_back(words[i]);
            }
        }
        if (words[0] == "group") {
            // Redefining a group replaces it for later lines only; stages already parsed keep the
            // earlier expansion.
            groups[words[1]] = pieces;
            continue;
        }

        StageDescription stage;
        const std::string& programs = words[0];
        // "7" is one program and "3-5" gives programs 3, 4 and 5. A missing side, as in "-5",
        // fails isIndex.
        const size_t dash = programs.find('-');
        const std::string low = programs.substr(0, dash);
        const std::string high = dash == std::string::npos ? low : programs.substr(dash + 1);
        if (!isIndex(low) || !isIndex(high)) return fail("program must be an index or first-last, not " + programs);
        const int32_t first = std::stoi(low);
        const int32_t last = std::stoi(high);
        if (first > last) return fail("empty program range " + programs);
        for (int32_t p = first; p <= last; ++p) stage.programs.push_back(p);
        stage.type = stageType(words[1]);
        if (stage.type == 0) return fail("stage must be vertex, geometry, fragment or compute, not " + words[1]);
        stage.file = words[2];
        if (!isStageFile(stage.file)) {
            return fail("file must be a name and .vert, .geom, .frag or .comp, not " + stage.file);
        }
        // Each assembled file may be made by one line only.
        for (const StageDescription& earlier : description.stages) {
            if (earlier.file == stage.file) return fail(stage.file + " is made by an earlier line already");
        }
        if (words[3] != "yes" && words[3] != "no") return fail("library must be yes or no, not " + words[3]);
        stage.library = words[3] == "yes";
        if (words[4] != "-") stage.afterVmin = words[4];
        if (words[5] != "-") stage.afterCapsule = words[5];
        // Both insertions go into the library, so they are allowed only on a stage whose library
        // flag is yes.
        if (!stage.library && (words[4] != "-" || words[5] != "-")) {
            return fail("insertions go into the library, which this stage does not have");
        }
        stage.pieces = std::move(pieces);
        // programCount is one past the highest index named. A description that names only 2-4
        // still counts programs 0 and 1, and the check after the loop then requires stages for
        // them.
        description.programCount = std::max(description.programCount, last + 1);
        description.stages.push_back(std::move(stage));
    }
    if (description.library.empty()) {
        error = std::string(DescriptionFile) + ": no library line";
        return false;
    }
    // Every index below programCount must be attached to at least one stage, so a gap in the
    // numbering is an error.
    for (int32_t p = 0; p < description.programCount; ++p) {
        if (description.stagesOf(p).empty()) {
            error = std::string(DescriptionFile) + ": program " + std::to_string(p) + " has no stage";
            return false;
        }
    }
    out = std::move(description);
    return true;
}

// Binary mode keeps line endings as stored, which is why the parser strips carriage returns
// itself.
bool readTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = buffer.str();
    return true;
}

// A read failure is reported with the full path, while parse errors name only the file and line.
bool loadShaderDescription(const std::string& shadersDir, ShaderDescription& out, std::string& error) {
    std::string text;
    const std::string path = shadersDir + "/" + DescriptionFile;
    if (!readTextFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    return parseShaderDescription(text, out, error);
}

}  // namespace vantrel::shaders
