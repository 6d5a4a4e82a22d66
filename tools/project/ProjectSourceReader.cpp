/*
 * Parses project source text into a DemoGraph in two passes and collects every error with its line
 * instead of stopping at the first. parse tokenizes each line and passes it to statement, which
 * calls one handler per keyword. A node line creates a node and makes it current, and the lines
 * after it fill that node's inputs, outputs, text and animation. Names may be used before their
 * node is defined, so links, loop controllers and the output node are recorded as pending. finish
 * resolves them once all nodes exist and then runs the checks that need complete nodes. info_ runs
 * parallel to the graph's nodes and keeps the source lines for those late errors.
 */
#include "tools/project/ProjectSource.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "graph/AnimationNode.h"
#include "graph/NodeFactoryTable.h"
#include "graph/ProjectStreamFormat.h"
#include "render/CaptionNode.h"
#include "tools/project/ProjectSourceWords.h"

namespace vantrel {

namespace {

using namespace projectsource;
using projectstream::MaxNodes;
using projectstream::MaxOutputs;
using projectstream::MaxShort;

// quoted marks a token written in double quotes; such a token is never taken as a keyword, number
// or name, even when its text matches one.
struct Token {
    std::string text;
    bool quoted = false;
};

class SourceParser {
public:
    SourceParser(ProjectDocument& project, std::vector<std::string>& errors) : project_(project), errors_(errors) {}

    void parse(const std::string& source) {
        std::istringstream lines(source);
        std::string line;
        // Lines are numbered from 1. A line that fails to tokenize has already reported its error,
        // and its statement is not run.
        for (int32_t number = 1; std::getline(lines, line); ++number) {
            line_ = number;
            std::vector<Token> tokens;
            if (tokenize(line, tokens) && !tokens.empty()) statement(tokens);
        }
        // line_ is cleared so that errors raised in finish carry the lines passed to them
        // explicitly.
        line_ = 0;
        finish();
    }

private:
    // The lines where each part of a node was written, kept so errors found in finish can point at
    // them. passLines maps an output index to the line that set its pass-through.
    struct NodeInfo {
        int32_t line = 0;
        std::vector<int32_t> inputLines;
        std::vector<int32_t> outputLines;
        std::map<int32_t, int32_t> passLines;  // output index -> line of its pass-through
        int32_t textLine = 0;
        bool hasText = false;
    };
    // A link written by node name, filled in by finish after every node is defined; node and input
    // locate the slot to fill.
    struct PendingLink {
        int32_t line, node, input;
        std::string name;
        int32_t output;
    };
    struct PendingLoop {
        int32_t line, node;
        std::string name;
    };
    // Locates a channel and its line, so that its output range can be checked once the node's
    // final output count is known.
    struct ChannelLine {
        int32_t line, node, clip, channel;
    };

    // Without an explicit line, the error takes the line being parsed.
    void error(const std::string& message, int32_t line = -1) {
        const int32_t at = line < 0 ? line_ : line;
        errors_.push_back("line " + std::to_string(at) + ": " + message);
    }

    bool tokenize(const std::string& line, std::vector<Token>& tokens) {
        size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                Token token;
                token.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    const char d = line[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d != '\\') {
                        token.text += d;
                        continue;
                    }
                    // A backslash at the end of the line leaves the string unclosed, and that is
                    // reported below.
                    if (i >= line.size()) break;
                    const char e = line[i++];
                    if (e == 'n') {
                        token.text += '\n';
                    } else if (e == '"' || e == '\\') {
                        token.text += e;
                    } else if (e == 'x' && i + 2 <= line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) &&
                               std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                        token.text += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
                        i += 2;
                    } else {
                        error(std::string("unknown escape \\") + e + " in a string");
                        return false;
                    }
                }
                if (!closed) {
                    error("string without closing quote");
                    return false;
                }
                tokens.push_back(token);
            } else {
                Token token;
                // An unquoted token ends at whitespace, # or a quote, so a"b" splits into the bare
                // token a and the string b.
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#' &&
                       line[i] != '"')
                    token.text += line[i++];
                tokens.push_back(token);
            }
        }
        return true;
    }

    // Decimal: "010" is ten. Hexadecimal only where asked for (raw float bits).
    static bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value, int base = 10) {
        if (text.empty()) return false;
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, base);
        // strtoll must consume the whole text, so 12x fails. Overflow also fails, because it sets
        // errno to ERANGE, and so does any value outside low to high.
        if (errno != 0 || *end != '\0' || v < low || v > high) return false;
        value = v;
        return true;
    }

    bool integer(const Token& token, int64_t low, int64_t high, const char* what, int64_t& value) {
        // A quoted token is refused even if its text is a valid number.
        if (!token.quoted && parseInteger(token.text, low, high, value)) return true;
        error(std::string(what) + " must be an integer from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not '" + token.text + "'");
        return false;
    }

    // A float constant, or raw bits written as bits:0x...
    bool floatBits(const Token& token, const char* what, uint32_t& bits) {
        // bits:0x or bits:0X reads hexadecimal and bare bits: reads decimal, each limited to 32
        // bits; bits:255 stores the pattern 255.
        if (!token.quoted && token.text.rfind("bits:", 0) == 0) {
            const bool hex = token.text.rfind("bits:0x", 0) == 0 || token.text.rfind("bits:0X", 0) == 0;
            int64_t v;
            if (parseInteger(token.text.substr(hex ? 7 : 5), 0, 0xFFFFFFFFll, v, hex ? 16 : 10)) {
                bits = static_cast<uint32_t>(v);
                return true;
            }
        } else if (!token.quoted && !token.text.empty()) {
            errno = 0;
            char* end = nullptr;
            // Text such as 1e39 overflows to infinity with ERANGE and is refused. strtof also
            // takes the words inf and nan, and those are kept as written.
            const float f = std::strtof(token.text.c_str(), &end);
            // Underflow to a denormal is fine; a finite text past the float range is not.
            if (*end == '\0' && !(errno == ERANGE && std::isinf(f))) {
                std::memcpy(&bits, &f, 4);
                return true;
            }
        }
        error(std::string(what) + " must be a number, not '" + token.text + "'");
        return false;
    }

    bool floatValue(const Token& token, const char* what, float& value) {
        uint32_t bits;
        if (!floatBits(token, what, bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }

    bool kind(const Token& token, int32_t& kind) {
        for (const KindName& k : KindNames) {
            if (token.text == k.name) {
                kind = k.kind;
                return true;
            }
        }
        int64_t v;
        // After the names comes the kindN form, which the printer writes for unnamed kinds,
        // limited to -128 to 127.
        if (token.text.rfind("kind", 0) == 0 && parseInteger(token.text.substr(4), -128, 127, v)) {
            kind = static_cast<int32_t>(v);
            return true;
        }
        error("unknown value kind '" + token.text + "'");
        return false;
    }

    template <size_t N>
    bool code(const Token& token, const char* const (&names)[N], const char* what, int32_t& value) {
        for (size_t k = 0; k < N; ++k) {
            if (token.text == names[k]) {
                value = static_cast<int32_t>(k);
                return true;
            }
        }
        int64_t v;
        if (!integer(token, -128, 127, what, v)) return false;
        value = static_cast<int32_t>(v);
        return true;
    }

    static bool isIdentifier(const std::string& text) {
        if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
        for (char c : text) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        }
        return true;
    }

    // Both bounds are inclusive, and the usage text is the whole error message.
    bool expectCount(const std::vector<Token>& tokens, size_t low, size_t high, const char* usage) {
        if (tokens.size() >= low && tokens.size() <= high) return true;
        error(std::string("expected: ") + usage);
        return false;
    }

    // node_ is -1 before the first node and after a rejected node line. The lines following a bad
    // node line then fail as outside a node instead of attaching to an earlier node.
    Node* currentNode() { return node_ < 0 ? nullptr : project_.graph->nodes[node_]; }

    void statement(const std::vector<Token>& t) {
        const std::string& word = t[0].text;
        if (t[0].quoted) {
            error("a line starts with a keyword, not a string");
        } else if (word == "end") {
            // hasEnd_ is set even when the value is rejected, so finish does not add a missing-end
            // error on top.
            if (expectCount(t, 2, 2, "end BEATS")) {
                float value;
                if (floatValue(t[1], "the end time", value)) project_.graph->EndTime = value;
                hasEnd_ = true;
            }
        } else if (word == "output") {
            if (expectCount(t, 2, 2, "output NODE (or -1)")) {
                // Kept as text and resolved in finish, since the output may name a node defined
                // further down or be a plain index.
                outputName_ = t[1].text;
                outputLine_ = line_;
            }
        } else if (word == "node") {
            nodeStatement(t);
        } else if (word == "in" || word == "out" || word == "pass" || word == "text" || word == "clip" ||
                   word == "channel" || word == "key") {
            if (!currentNode()) {
                error("'" + word + "' outside a node");
            } else if (word == "in") {
                inputStatement(t);
            } else if (word == "out") {
                outputStatement(t);
            } else if (word == "pass") {
                passStatement(t);
            } else if (word == "text") {
                textStatement(t);
            } else if (word == "clip") {
                clipStatement(t);
            } else if (word == "channel") {
                channelStatement(t);
            } else {
                keyStatement(t);
            }
        } else {
            error("unknown statement '" + word + "'");
        }
    }

    void nodeStatement(const std::vector<Token>& t) {
        // node_ is cleared on every rejection, so the body of a bad node line does not attach to
        // the previous node.
        if (!(t.size() == 3 || (t.size() == 5 && t[3].text == "loop"))) {
            error("expected: node NAME TYPE [loop CONTROLLER]");
            node_ = -1;
            return;
        }
        const std::string& name = t[1].text;
        int32_t type = -1;
        for (int32_t k = 0; k < NodeTypeCount; ++k) {
            // The last table entry with a matching name wins.
            if (t[2].text == NodeFactoryTable[k].name) type = k;
        }
        node_ = -1;
        // system is reserved because an input written as system.FIELD denotes a system value, not
        // a link.
        if (!isIdentifier(name) || name == "system") {
            error("'" + name + "' cannot name a node (letters, digits and _, not 'system')");
            return;
        }
        if (names_.count(name)) {
            error("node '" + name + "' is defined twice (first on line " + std::to_string(info_[names_[name]].line) + ")");
            return;
        }
        if (type < 0) {
            error("unknown node type '" + t[2].text + "'");
            return;
        }
        if (project_.graph->nodeCount() >= MaxNodes) {
            error("more than " + std::to_string(MaxNodes) + " nodes");
            return;
        }
        project_.graph->addNode(type);
        // info_ grows in step with the graph, one entry per node, so info_[i] describes node i.
        node_ = project_.graph->nodeCount() - 1;
        names_[name] = node_;
        info_.push_back(NodeInfo{});
        info_.back().line = line_;
        // Clip and channel positions belonged to the previous node; clearing them makes channel
        // and key lines wait for a new clip.
        clip_ = channel_ = -1;
        // The controller name is resolved in finish, so it may name a node defined later.
        if (t.size() == 5) loops_.push_back({line_, node_, t[4].text});
    }

    void inputStatement(const std::vector<Token>& t) {
        if (!expectCount(t, 3, 3, "in KIND VALUE")) return;
        Node* node = currentNode();
        int32_t k;
        if (!kind(t[1], k)) return;
        if (node->inputCount >= MaxNodeSlots) {
            if (node->inputCount == MaxNodeSlots) error("more than " + std::to_string(MaxNodeSlots) + " inputs");
            ++node->inputCount;  // counted once, reported once
            return;
        }
        const int32_t index = node->inputCount++;
        info_[node_].inputLines.push_back(line_);
        InputSlot& slot = node->inputs[index];
        slot.kind = k;
        slot.source = Unlinked;
        const std::string& text = t[2].text;
        // The last dot splits a link from its output index. A prefix that is not an identifier, as
        // in 1.5, keeps the token a constant.
        const size_t dot = text.rfind('.');
        if (!t[2].quoted && dot != std::string::npos && dot > 0 && isIdentifier(text.substr(0, dot))) {
            const std::string name = text.substr(0, dot);
            const std::string field = text.substr(dot + 1);
            if (name == "system") {
                slot.source = SystemSource;
                int64_t v;
                // window and width both store 0 and height stores 1; the slot kind tells window
                // apart from width when printing.
                if (field == "width" || field == "window") {
                    slot.value = 0;
                } else if (field == "height") {
                    slot.value = 1;
                } else if (parseInteger(field, INT32_MIN, UINT32_MAX, v)) {
                    slot.value = static_cast<uint32_t>(v);
                } else {
                    error("unknown system value '" + field + "' (width, height, window or a number)");
                }
                return;
            }
            int64_t output;
            if (!parseInteger(field, 0, MaxNodeSlots - 1, output)) {
                error("'" + text + "': the output after the dot must be a number from 0 to 1023");
                return;
            }
            links_.push_back({line_, node_, index, name, static_cast<int32_t>(output)});
            // If the name never resolves, the placeholder 0 stays and finish reports the link.
            slot.source = 0;  // resolved at the end
            return;
        }
        // Float inputs parse as floats. Other kinds may still give raw bits with bits:, and
        // otherwise take a signed or unsigned 32-bit integer stored as its bit pattern.
        if (k == KindFloat) {
            floatBits(t[2], "a float input", slot.value);
        } else if (!t[2].quoted && text.rfind("bits:", 0) == 0) {
            floatBits(t[2], "an input", slot.value);
        } else {
            int64_t v;
            if (integer(t[2], INT32_MIN, UINT32_MAX, "a non-float input", v)) slot.value = static_cast<uint32_t>(v);
        }
    }

    void outputStatement(const std::vector<Token>& t) {
        if (!(t.size() == 2 || (t.size() == 4 && t[2].text == "pass"))) {
            error("expected: out KIND [pass INPUT]");
            return;
        }
        Node* node = currentNode();
        int32_t k;
        if (!kind(t[1], k)) return;
        if (node->outputCount >= MaxOutputs) {
            if (node->outputCount == MaxOutputs) error("more than " + std::to_string(MaxOutputs) + " outputs (the stream stores the count in a byte)");
            // outputCount is pinned one above the limit, so only the first extra out line is
            // reported.
            node->outputCount = MaxOutputs + 1;
            return;
        }
        const int32_t index = node->outputCount++;
        info_[node_].outputLines.push_back(line_);
        node->outputs[index].kind = k;
        if (t.size() == 4) {
            int64_t input;
            // Whether the input exists is checked in checkNode, since in lines may follow the out
            // line.
            if (integer(t[3], 0, MaxNodeSlots - 1, "a pass-through input", input)) {
                node->outputs[index].passThrough = static_cast<int32_t>(input);
                info_[node_].passLines[index] = line_;
            }
        }
    }

    // A pass-through entry stored for an output beyond the node's outputs.
    void passStatement(const std::vector<Token>& t) {
        if (!expectCount(t, 3, 3, "pass OUTPUT INPUT")) return;
        int64_t output, input;
        if (!integer(t[1], 0, MaxNodeSlots - 1, "the output", output) ||
            !integer(t[2], 0, MaxNodeSlots - 1, "the input", input))
            return;
        currentNode()->outputs[output].passThrough = static_cast<int32_t>(input);
        info_[node_].passLines[static_cast<int32_t>(output)] = line_;
    }

    void textStatement(const std::vector<Token>& t) {
        if (t.size() != 2 || !t[1].quoted) {
            error("expected: text \"...\"");
            return;
        }
        Node* node = currentNode();
        if (node->type != NodeType::Caption) {
            error("only Caption nodes take a text");
            return;
        }
        if (info_[node_].hasText) {
            error("a second text for one caption");
            return;
        }
        // A \x00 escape can put a NUL in the text; the caption keeps a C string, which would end
        // at that byte.
        if (t[1].text.find('\0') != std::string::npos) {
            error("a caption text cannot hold a NUL character");
            return;
        }
        // texts is a deque, whose push_back leaves earlier elements in place, so the c_str
        // pointers handed to earlier captions stay valid.
        project_.texts.push_back(t[1].text);
        static_cast<CaptionNode*>(node)->text = project_.texts.back().c_str();
        info_[node_].hasText = true;
        info_[node_].textLine = line_;
    }

    // Returns null, with an error already reported, when the current node is not an Animation
    // node.
    AnimationNode* animation() {
        Node* node = currentNode();
        if (node->type != NodeType::Animation) {
            error("only Animation nodes hold clips, channels and keys");
            return nullptr;
        }
        return static_cast<AnimationNode*>(node);
    }

    void clipStatement(const std::vector<Token>& t) {
        if (!expectCount(t, 5, 5, "clip START LENGTH INTERPOLATION BLEND")) return;
        AnimationNode* node = animation();
        if (!node) return;
        AnimationClip clip;
        if (!floatValue(t[1], "the clip start", clip.start) || !floatValue(t[2], "the clip length", clip.length) ||
            !code(t[3], InterpolationNames, "the interpolation", clip.interpolation) ||
            !code(t[4], BlendNames, "the blend mode", clip.blendMode))
            return;
        // The count limit is checked only after all four fields parsed, so a malformed line
        // reports its field instead.
        if (node->clips.size() >= MaxShort) {
            error("more than 32767 clips in one node");
            return;
        }
        node->clips.push(clip);
        // Later channels go to this clip; channel_ is cleared so keys first need a channel in it.
        clip_ = node->clips.size() - 1;
        channel_ = -1;
    }

    void channelStatement(const std::vector<Token>& t) {
        if (!expectCount(t, 3, 3, "channel TARGET DIMENSION")) return;
        AnimationNode* node = animation();
        if (!node) return;
        if (clip_ < 0) {
            error("a channel outside a clip");
            return;
        }
        int64_t target, dimension;
        // Whether target and dimension fit within the node's outputs is checked in finish, when
        // the output count is final.
        if (!integer(t[1], 0, 127, "the channel target", target) || !integer(t[2], -128, 127, "the dimension", dimension))
            return;
        AnimationClip& clip = node->clips[clip_];
        if (clip.channels.size() >= MaxShort) {
            error("more than 32767 channels in one clip");
            return;
        }
        AnimationChannel channel;
        channel.target = static_cast<int32_t>(target);
        channel.dimension = static_cast<int32_t>(dimension);
        clip.channels.push(channel);
        channel_ = clip.channels.size() - 1;
        // The channel's position and line are kept for the output-range check in finish.
        channelLines_.push_back({line_, node_, clip_, channel_});
    }

    void keyStatement(const std::vector<Token>& t) {
        AnimationNode* node = animation();
        if (!node) return;
        if (channel_ < 0) {
            error("a key outside a channel");
            return;
        }
        AnimationChannel& channel = node->clips[clip_].channels[channel_];
        // at walks the tokens: key, TIME, an optional flags N, then =, then the values.
        size_t at = 1;
        AnimationKey key;
        // With fewer than three tokens only the usage message is given; a bad time has reported
        // its own message.
        if (t.size() < 3 || !floatValue(t[at++], "the key time", key.time)) {
            if (t.size() < 3) error("expected: key TIME [flags N] = VALUES");
            return;
        }
        if (t[at].text == "flags") {
            int64_t flags;
            // flags needs its value and a following token, so t[at] below stays in range after at
            // moves past them.
            if (t.size() < at + 3 || !integer(t[at + 1], 0, 255, "the key flags", flags)) {
                if (t.size() < at + 3) error("expected: key TIME [flags N] = VALUES");
                return;
            }
            key.flags = static_cast<int32_t>(flags);
            at += 2;
        }
        if (t[at].text != "=") {
            error("expected '=' before the key values");
            return;
        }
        ++at;
        // A dimension of 0 or less wants no values. With dimension 3, key 1 = 0 0 0 leaves at at 3
        // with three value tokens after it.
        const size_t wanted = channel.dimension > 0 ? static_cast<size_t>(channel.dimension) : 0;
        if (t.size() - at != wanted) {
            error("the channel has dimension " + std::to_string(channel.dimension) + ", but the key holds " +
                  std::to_string(t.size() - at) + " values");
            return;
        }
        for (; at < t.size(); ++at) {
            float v;
            if (!floatValue(t[at], "a key value", v)) return;
            key.values.push(v);
        }
        // The count check comes after the values parsed, so a bad value is reported before the
        // limit.
        if (channel.keys.size() >= 127) {
            error("more than 127 keys in one channel");
            return;
        }
        // The negated comparison also refuses a NaN time, while equal times are allowed.
        if (channel.keys.size() > 0 && !(key.time >= channel.keys[channel.keys.size() - 1].time)) {
            error("key times must not decrease within a channel");
            return;
        }
        channel.keys.push(key);
    }

    void finish() {
        DemoGraph& graph = *project_.graph;
        if (!hasEnd_) error("the project has no 'end' time", 1);
        // An empty graph is reported only when nothing else was, because node lines that were
        // refused also leave the graph empty.
        if (graph.nodeCount() == 0 && errors_.empty()) error("the project has no nodes", 1);

        for (const PendingLink& link : links_) {
            auto found = names_.find(link.name);
            if (found == names_.end()) {
                error("link to a missing node '" + link.name + "'", link.line);
                continue;
            }
            const Node* source = graph.nodes[found->second];
            // Output counts are final here. A link to output 3 of a node with 3 outputs fails and
            // reports not 4.
            if (link.output >= source->outputCount) {
                error("link to a missing output: '" + link.name + "' has " + std::to_string(source->outputCount) +
                          " outputs, not " + std::to_string(link.output + 1),
                      link.line);
                continue;
            }
            // A resolved link stores the source node index in source and the output index in
            // value.
            graph.nodes[link.node]->inputs[link.input].source = found->second;
            graph.nodes[link.node]->inputs[link.input].value = static_cast<uint32_t>(link.output);
        }
        for (const PendingLoop& loop : loops_) {
            auto found = names_.find(loop.name);
            if (found == names_.end()) {
                error("loop controller '" + loop.name + "' is not a node", loop.line);
                continue;
            }
            graph.nodes[loop.node]->loopController = found->second;
        }
        graph.OutputNodeIndex = -1;
        // With no output line the output stays -1. A node name is looked up before the text is
        // tried as a number.
        if (!outputName_.empty()) {
            int64_t index;
            auto found = names_.find(outputName_);
            if (found != names_.end()) {
                graph.OutputNodeIndex = found->second;
            } else if (parseInteger(outputName_, -1, graph.nodeCount() - 1, index)) {
                graph.OutputNodeIndex = static_cast<int32_t>(index);
            } else {
                error("the output node must be -1 or a node, not '" + outputName_ + "'", outputLine_);
            }
        }

        // Checked after links and loops, so every node's counts are final.
        for (int32_t i = 0; i < graph.nodeCount(); ++i) checkNode(i);
        for (const ChannelLine& c : channelLines_) {
            const Node* node = graph.nodes[c.node];
            const AnimationChannel& channel = static_cast<const AnimationNode*>(node)->clips[c.clip].channels[c.channel];
            const int32_t dimension = channel.dimension > 0 ? channel.dimension : 0;
            // Target 2 with dimension 3 writes outputs 2 to 4 and needs at least 5 outputs.
            if (channel.target + dimension > node->outputCount) {
                error("the channel writes outputs up to " + std::to_string(channel.target + dimension - 1) +
                          ", but the node has " + std::to_string(node->outputCount) + " outputs",
                      c.line);
            }
        }
    }

    void checkNode(int32_t index) {
        const Node* node = project_.graph->nodes[index];
        const NodeInfo& info = info_[index];
        // Each recorded pass-through must name an existing input, and it is stored only for an
        // output below the input count. An output that has an out line must give its pass-through
        // there, not on a separate pass line.
        for (const auto& [output, line] : info.passLines) {
            const int32_t input = node->outputs[output].passThrough;
            if (input >= node->inputCount) {
                error("pass-through of input " + std::to_string(input) + ", but the node has " +
                          std::to_string(node->inputCount) + " inputs",
                      line);
            }
            if (output >= node->inputCount) {
                error("output " + std::to_string(output) + " cannot pass an input through: only outputs below the input count (" +
                          std::to_string(node->inputCount) + ") store one",
                      line);
            } else if (output < node->outputCount && line != info.outputLines[output]) {
                error("output " + std::to_string(output) + " exists: give its pass-through on its 'out' line", line);
            }
        }
        if (node->type == NodeType::Caption && !info.hasText) error("caption node without a text", info.line);
        // The constant input 0 splits the inputs after the first two into that many groups, with a
        // count below 1 taken as 1. Five inputs with 4 groups leave 3 / 4 = 0 per group and are
        // refused.
        if (node->selectsInputGroup() && node->inputCount > 2 && node->inputs[0].source == Unlinked) {
            int32_t groups = asInt(node->inputs[0].value);
            if (groups < 1) groups = 1;
            if ((node->inputCount - 2) / groups < 1) {
                error(std::to_string(groups) + " groups over " + std::to_string(node->inputCount - 2) +
                          " grouped inputs leave a group size of 0",
                      info.line);
            }
        }
    }

    ProjectDocument& project_;
    std::vector<std::string>& errors_;
    // The line being parsed, used by error when no line is given; 0 during finish.
    int32_t line_ = 0;
    int32_t node_ = -1;
    int32_t clip_ = -1;
    int32_t channel_ = -1;
    bool hasEnd_ = false;
    std::string outputName_;
    int32_t outputLine_ = 0;
    // Maps node names to node indices, for catching duplicate names and for resolving links, loops
    // and the output in finish.
    std::map<std::string, int32_t> names_;
    std::vector<NodeInfo> info_;
    std::vector<PendingLink> links_;
    std::vector<PendingLoop> loops_;
    std::vector<ChannelLine> channelLines_;
};

}  // namespace

// Succeeds only when this parse added no errors, so errors may already hold earlier messages. The
// project is filled in even when parsing fails.
bool parseProjectSource(const std::string& source, ProjectDocument& project, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    SourceParser(project, errors).parse(source);
    return errors.size() == before;
}

}  // namespace vantrel
