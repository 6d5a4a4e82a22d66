/*
 * Derives a program's interface by scanning each assembled stage's text line by line. Defaulted
 * `layout(location = N)` uniforms become slots with a component count, and other `layout(...
 * binding = N)` lines become units. A line that matches the slot pattern is never tested for a
 * binding. Duplicates keep their first appearance, so the order is first appearance across stages.
 * `out` is assigned only on success.
 */
#include "tools/shaders/ProgramInterface.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace vantrel::shaders {

namespace {

// Zero marks a type with no float component count, which the caller turns into an error.
int32_t componentsOf(const std::string& type) {
    if (type == "float") return 1;
    if (type == "vec2") return 2;
    if (type == "vec3") return 3;
    if (type == "vec4") return 4;
    return 0;
}

}  // namespace

bool deriveProgramInterface(const std::vector<AssembledStage>& stages, ProgramInterface& out, std::string& error) {
    // The same patterns as EmbedShaders.cmake, anchored at the start of a line.
    static const std::regex slot(
        R"(^[ \t]*layout[ \t]*\([ \t]*location[ \t]*=[ \t]*([0-9]+)[ \t]*\)[ \t]*uniform[ \t]+([A-Za-z0-9_]+)[ \t]+[A-Za-z0-9_]+[ \t]*=)");
    // The binding may follow other qualifiers inside the parentheses. For example, "layout(rgba8,
    // binding = 2) uniform image2D img;" yields unit 2.
    static const std::regex binding(R"(^[ \t]*layout[ \t]*\([^)\n]*binding[ \t]*=[ \t]*([0-9]+))");
    ProgramInterface interface;
    std::vector<int32_t> locations;
    for (const AssembledStage& stage : stages) {
        size_t at = 0;
        const std::string& text = stage.text;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            // Searching the range [first, last) makes `^` match only at this line's start.
            const auto first = text.begin() + static_cast<std::ptrdiff_t>(at);
            const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
            // On the last line without a newline, `at` passes the end and the loop stops.
            at = end + 1;
            std::smatch match;
            if (std::regex_search(first, last, match, slot)) {
                const int32_t location = std::stoi(match[1].str());
                // A repeated location is skipped before its type is checked. A location declared
                // in both vertex and fragment stages counts once, and a later redeclaration with
                // another type raises no error.
                if (std::find(locations.begin(), locations.end(), location) != locations.end()) continue;
                locations.push_back(location);
                const int32_t components = componentsOf(match[2].str());
                if (components == 0) {
                    error = stage.file + ": the uniform at location " + std::to_string(location) +
                            " has a default but is a " + match[2].str() +
                            "; float inputs fill only float, vec2, vec3 and vec4";
                    return false;
                }
                interface.slots.push_back({location, components});
            } else if (std::regex_search(first, last, match, binding)) {
                const int32_t unit = std::stoi(match[1].str());
                if (std::find(interface.units.begin(), interface.units.end(), unit) == interface.units.end()) {
                    interface.units.push_back(unit);
                }
            }
        }
    }
    out = std::move(interface);
    return true;
}

}  // namespace vantrel::shaders
