/*
 * Steers the graph's first Camera node by hand. enable saves the node's ten input slots and
 * derives position, yaw, pitch and field of view from their current values; move and turn change
 * that pose; apply writes it back as unlinked constants; disable restores the saved slots with
 * their links. The pose lives in the public fields between calls, and node_ stays -1 while the
 * camera is off. apply and disable leave a node index that is out of range or empty alone. keyLine
 * prints the pose as a timeline key for pasting into the project source.
 */
#include "tools/director/FreeCamera.h"

#include <cmath>
#include <numbers>
#include <cstdio>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"

namespace vantrel::director {
namespace {

constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;
// Slots 0-2 hold the position, 3-5 the direction, 6-8 up and 9 the field of view; a Camera node
// with fewer inputs is skipped.
constexpr int32_t CameraInputs = 10;  // position, direction, up, field of view

}  // namespace

bool FreeCamera::enable(DemoGraph& graph) {
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        Node* node = graph.nodes[i];
        if (!node || node->type != NodeType::Camera || node->inputCount < CameraInputs) continue;
        node_ = i;
        // The slots are copied whole, links included, so disable can give them back exactly as
        // they were.
        for (int32_t k = 0; k < CameraInputs; ++k) saved_[k] = node->inputs[k];
        for (int k = 0; k < 3; ++k) position[k] = node->inputFloat(k);
        const float dx = node->inputFloat(3), dy = node->inputFloat(4), dz = node->inputFloat(5);
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // This is the inverse of direction(): for direction (1, 0, 0) atan2 gives 90 degrees, and
        // for (0, 1, 1) pitch is asin(1/√2) = 45 degrees, so the direction need not be unit
        // length. A zero vector gives pitch 0.
        yaw = std::atan2(dx, dz) / DegreesToRadians;
        pitch = length > 0 ? std::asin(dy / length) / DegreesToRadians : 0.0f;
        fov = node->inputFloat(9);
        return true;
    }
    return false;
}

void FreeCamera::disable(DemoGraph& graph) {
    if (node_ >= 0 && node_ < graph.nodeCount() && graph.nodes[node_]) {
        Node* node = graph.nodes[node_];
        for (int32_t k = 0; k < CameraInputs; ++k) node->inputs[k] = saved_[k];
    }
    // Cleared even when the node is gone, so enabled() turns false in every case.
    node_ = -1;
}

void FreeCamera::direction(float out[3]) const {
    const float y = yaw * DegreesToRadians, p = pitch * DegreesToRadians;
    out[0] = std::sin(y) * std::cos(p);
    out[1] = std::sin(p);
    out[2] = std::cos(y) * std::cos(p);
}

void FreeCamera::move(float forward, float right, float up) {
    float d[3];
    direction(d);
    // Right of the view on level ground: forward x world up.
    const float rx = d[2], rz = -d[0];
    const float rl = std::sqrt(rx * rx + rz * rz);
    // When the view points straight up or down, rl is 0 and sideways falls back to +x.
    position[0] += d[0] * forward + (rl > 0 ? rx / rl : 1) * right;
    position[1] += d[1] * forward + up;
    position[2] += d[2] * forward + (rl > 0 ? rz / rl : 0) * right;
}

void FreeCamera::turn(float yawDegrees, float pitchDegrees) {
    // Keeps yaw within -180..180: 170 turned by 20 becomes -170.
    yaw = std::remainder(yaw + yawDegrees, 360.0f);
    // Pitch stops short of 90 so the view never lines up with the fixed up vector (0, 1, 0) that
    // apply writes.
    pitch = std::fmax(-89.0f, std::fmin(89.0f, pitch + pitchDegrees));
}

void FreeCamera::apply(DemoGraph& graph) const {
    if (node_ < 0 || node_ >= graph.nodeCount() || !graph.nodes[node_]) return;
    Node* node = graph.nodes[node_];
    float d[3];
    direction(d);
    // Up is always written as (0, 1, 0), so any roll the project's camera had is dropped while the
    // free camera drives it.
    const float values[CameraInputs] = {position[0], position[1], position[2], d[0], d[1], d[2], 0, 1, 0, fov};
    for (int32_t k = 0; k < CameraInputs; ++k) {
        node->inputs[k].source = Unlinked;
        node->inputs[k].value = floatBits(values[k]);
        // Each slot keeps its saved kind; only the link and the constant change.
        node->inputs[k].kind = saved_[k].kind;
    }
}

std::string FreeCamera::keyLine(const DemoGraph& graph, double beat, const std::vector<std::string>& names) const {
    float d[3];
    direction(d);
    char values[256];
    std::snprintf(values, sizeof values, "%.4g %.4g %.4g %.4g %.4g %.4g 0 1 0 %.4g", position[0], position[1],
                  position[2], d[0], d[1], d[2], fov);
    // The channel that feeds the camera: ten consecutive outputs of one animation node.
    const int32_t source = saved_[0].source;
    const int32_t first = static_cast<int32_t>(saved_[0].value);
    bool oneChannel = source >= 0 && source < graph.nodeCount() && graph.nodes[source] &&
                      graph.nodes[source]->type == NodeType::Animation;
    for (int32_t k = 1; k < CameraInputs && oneChannel; ++k) {
        oneChannel = saved_[k].source == source && static_cast<int32_t>(saved_[k].value) == first + k;
    }
    // Otherwise the key carries the absolute beat and no comment.
    if (!oneChannel) return std::string("key ") + std::to_string(beat) + " = " + values;
    const auto* animation = static_cast<const AnimationNode*>(graph.nodes[source]);
    const std::string name = source < static_cast<int32_t>(names.size()) ? names[source] : "node " + std::to_string(source);
    for (int32_t c = 0; c < animation->clips.size(); ++c) {
        const AnimationClip& clip = animation->clips[c];
        // Clips span [start, start + length): with beat 12.5 and a clip at 8 of length 8, the key
        // time is 4.5. The first clip found wins.
        if (beat >= clip.start && beat < clip.start + clip.length) {
            char line[512];
            std::snprintf(line, sizeof line, "key %.4g = %s    # %s, clip at %g, channel %d %d", beat - clip.start,
                          values, name.c_str(), clip.start, first, CameraInputs);
            return line;
        }
    }
    // No clip covers the beat, so the key keeps the absolute beat and the comment says so.
    char line[512];
    std::snprintf(line, sizeof line, "key %.4g = %s    # %s: no clip at beat %.4g", beat, values, name.c_str(), beat);
    return line;
}

}  // namespace vantrel::director
