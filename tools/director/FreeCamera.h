#pragma once
#include <string>
#include <vector>

#include "graph/Node.h"

namespace vantrel {
class DemoGraph;
}

namespace vantrel::director {

// A camera the author steers instead of the timeline's: it takes over the inputs of the
// project's camera node (position, direction, up, field of view) with constants, gives
// the links back when turned off, and writes its pose as a key line of the timeline
// channel that feeds that node, ready to paste into the project source.
class FreeCamera {
public:
    // Takes over the first Camera node of `graph` from the values its inputs have now.
    // False when the graph has none.
    bool enable(DemoGraph& graph);
    // Gives the camera node its links back.
    void disable(DemoGraph& graph);
    bool enabled() const { return node_ >= 0; }

    // Moves along the view (forward), sideways (right) and up, in scene units; turns by
    // degrees (yaw about the world's up, pitch about the camera's side).
    void move(float forward, float right, float up);
    void turn(float yawDegrees, float pitchDegrees);
    // Writes the pose into the camera node's inputs.
    void apply(DemoGraph& graph) const;

    // `key T = px py pz dx dy dz ux uy uz fov` for `beat`, T relative to the start of the
    // clip of the animation node that feeds the camera (at `beat`), with a comment naming
    // that node (from `names`), the clip and the channel.
    std::string keyLine(const DemoGraph& graph, double beat, const std::vector<std::string>& names) const;

    float position[3] = {0, 0, 0};
    float yaw = 0;    // degrees; 0 looks along +z
    float pitch = 0;  // degrees; positive looks up
    float fov = 40;

private:
    void direction(float out[3]) const;

    int32_t node_ = -1;
    InputSlot saved_[10];
};

}  // namespace vantrel::director
