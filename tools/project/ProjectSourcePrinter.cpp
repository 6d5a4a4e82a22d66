/*
 * Prints a loaded graph as project source text in the form that SourceParser reads back. Every
 * value is given a written form the reader accepts again: floats as decimal text that round-trips
 * or as raw bits, unnamed kinds and codes as numbers, captions as escaped strings, and links as a
 * node name with an output index. Nodes come out in index order and are named by nodeName, whose
 * suffix is the node's index. Input roles from the type table are appended as # comments, which
 * the tokenizer skips.
 */
#include "tools/project/ProjectSource.h"

#include <bit>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "graph/AnimationNode.h"
#include "graph/NodeFactoryTable.h"
#include "render/CaptionNode.h"
#include "tools/project/ProjectSourceWords.h"

namespace vantrel {

namespace {

using namespace projectsource;

// A kind without a name prints as kind followed by its number; an unnamed kind 9 prints as kind9,
// the form the reader's kind() accepts for -128 to 127.
std::string kindName(int32_t kind) {
    for (const KindName& k : KindNames) {
        if (k.kind == kind) return k.name;
    }
    return "kind" + std::to_string(kind);
}

// An out-of-range code prints as a plain number, which the reader's code() takes as the code
// itself.
template <size_t N>
std::string codeName(const char* const (&names)[N], int32_t code) {
    if (code >= 0 && code < static_cast<int32_t>(N)) return names[code];
    return std::to_string(code);
}

// Prints nine significant digits and keeps the text only if parsing it yields the identical bit
// pattern. Infinities, NaNs with any payload, and any value that does not round-trip are written
// as bits:0x with eight hex digits.
std::string formatFloatBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    if (std::isfinite(f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        float back = std::strtof(text, nullptr);
        if (std::memcmp(&back, &f, 4) == 0) return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "bits:0x%08" PRIx32, bits);
    return text;
}

// Escapes just what the tokenizer needs: newline as \n, a quote or backslash with a backslash
// before it, and other bytes outside printable ASCII as \xHH, so a tab becomes \x09.
std::string escapeText(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Role of input i of a node, from the type's input layout; empty when it has none.
std::string inputRole(const NodeTypeInfo& info, int32_t i, int32_t inputCount) {
    // The type may name a role for the last input alone, and that role is checked before the list.
    if (info.lastInputRole && i == inputCount - 1) return info.lastInputRole;
    std::istringstream roles(info.inputRoles);
    std::string role;
    // Roles are space-separated in input order. A role ending in "..." covers its own input and
    // every later one, so with roles "count values..." input 5 gets "values".
    for (int32_t k = 0; roles >> role; ++k) {
        const bool repeats = role.size() > 3 && role.compare(role.size() - 3, 3, "...") == 0;
        if (repeats) return role.substr(0, role.size() - 3);
        if (k == i) return role;
    }
    // Inputs of program-running nodes past the listed roles, from firstBoundParameter on, are
    // labelled bound.
    if (info.runsProgram && i >= info.firstBoundParameter) return "bound";
    return "";
}

}  // namespace

// Requires nodes[index] to be non-null. Only the first letter of the type name is lowered, and the
// index is appended with no separator.
std::string nodeName(const DemoGraph& graph, int32_t index) {
    std::string name = NodeFactoryTable[static_cast<int32_t>(graph.nodes[index]->type)].name;
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name + std::to_string(index);
}

std::string printProjectSource(const DemoGraph& graph) {
    std::ostringstream out;
    const int32_t n = graph.nodeCount();
    out << "# Vantrel project: " << n << " nodes\n";
    out << "end " << formatFloatBits(std::bit_cast<uint32_t>(graph.EndTime)) << "\n";
    // An index outside the nodes, such as -1, is printed as a number; the reader accepts -1 up to
    // the node count minus one in that place.
    if (graph.OutputNodeIndex >= 0 && graph.OutputNodeIndex < n) {
        out << "output " << nodeName(graph, graph.OutputNodeIndex) << "\n";
    } else {
        out << "output " << graph.OutputNodeIndex << "\n";
    }
    for (int32_t i = 0; i < n; ++i) {
        const Node* node = graph.nodes[i];
        const NodeTypeInfo& info = NodeFactoryTable[static_cast<int32_t>(node->type)];
        out << "\nnode " << nodeName(graph, i) << " " << info.name;
        // A controller index out of range is not printed, so the node reads back with no loop.
        if (node->loopController >= 0 && node->loopController < n) out << " loop " << nodeName(graph, node->loopController);
        out << "\n";
        for (int32_t k = 0; k < node->inputCount; ++k) {
            const InputSlot& slot = node->inputs[k];
            std::string value;
            // A linked input stores the source's output index in value, and it is printed after
            // the dot.
            if (slot.source >= 0 && slot.source < n) {
                value = nodeName(graph, slot.source) + "." + std::to_string(slot.value);
            } else if (slot.source == SystemSource) {
                // Reverses the reader's mapping. window and width both store 0, so the slot kind
                // decides which word to print, and height stores 1. Any other value is printed as
                // a signed number.
                if (slot.kind == KindFramebuffer && slot.value == 0) {
                    value = "system.window";
                } else if (slot.kind != KindFramebuffer && slot.value <= 1) {
                    value = slot.value == 0 ? "system.width" : "system.height";
                } else {
                    value = "system." + std::to_string(asInt(slot.value));
                }
            } else if (slot.kind == KindFloat) {
                value = formatFloatBits(slot.value);
            } else {
                value = std::to_string(asInt(slot.value));
            }
            std::string line = "  in " + kindName(slot.kind) + " " + value;
            const std::string role = inputRole(info, k, node->inputCount);
            if (!role.empty()) {
                // Pads to column 40 so role comments line up; a longer line gets the comment
                // directly after it.
                if (line.size() < 40) line.resize(40, ' ');
                line += "  # " + std::to_string(k) + " " + role;
            }
            out << line << "\n";
        }
        for (int32_t j = 0; j < node->outputCount; ++j) {
            out << "  out " << kindName(node->outputs[j].kind);
            if (node->outputs[j].passThrough != -1) out << " pass " << node->outputs[j].passThrough;
            out << "\n";
        }
        // Pass-throughs stored for slots past the last output but below the input count have no
        // out line to ride on, so each gets its own pass line; the reader refuses them at or above
        // the input count.
        for (int32_t j = node->outputCount; j < node->inputCount; ++j) {
            if (node->outputs[j].passThrough != -1) out << "  pass " << j << " " << node->outputs[j].passThrough << "\n";
        }
        if (node->type == NodeType::Caption) {
            const char* text = static_cast<const CaptionNode*>(node)->text;
            // A null text prints as an empty string, so the reader, which requires a text on every
            // caption, still accepts the node.
            out << "  text " << escapeText(text ? text : "") << "\n";
        }
        if (node->type == NodeType::Animation) {
            const auto& clips = static_cast<const AnimationNode*>(node)->clips;
            for (int32_t c = 0; c < clips.size(); ++c) {
                const AnimationClip& clip = clips[c];
                out << "  clip " << formatFloatBits(std::bit_cast<uint32_t>(clip.start)) << " "
                    << formatFloatBits(std::bit_cast<uint32_t>(clip.length)) << " "
                    << codeName(InterpolationNames, clip.interpolation) << " " << codeName(BlendNames, clip.blendMode)
                    << "\n";
                for (int32_t k = 0; k < clip.channels.size(); ++k) {
                    const AnimationChannel& channel = clip.channels[k];
                    out << "    channel " << channel.target << " " << channel.dimension << "\n";
                    for (int32_t e = 0; e < channel.keys.size(); ++e) {
                        const AnimationKey& key = channel.keys[e];
                        out << "      key " << formatFloatBits(std::bit_cast<uint32_t>(key.time));
                        // Only the low byte is printed, matching the reader's flag range of 0 to
                        // 255.
                        if (key.flags != 0) out << " flags " << (key.flags & 0xFF);
                        out << " =";
                        // As many values follow '=' as the channel's dimension, which is the count
                        // the reader checks.
                        for (int32_t j = 0; j < channel.dimension; ++j)
                            out << " " << formatFloatBits(std::bit_cast<uint32_t>(key.values[j]));
                        out << "\n";
                    }
                }
            }
        }
    }
    return out.str();
}

}  // namespace vantrel
