// The chair's two bends: pivot height, angle and x of each.
layout(location = 217) uniform float holz_chair_bend1_pos = -0.5;    // pivot height, scene frame
layout(location = 218) uniform float holz_chair_bend1_angle = 0.0;   // radians; the sign picks the side
layout(location = 219) uniform float holz_chair_bend1_radius = 0.3;  // pivot x
layout(location = 220) uniform float holz_chair_bend2_pos = 0.5;
layout(location = 221) uniform float holz_chair_bend2_angle = 0.0;
layout(location = 222) uniform float holz_chair_bend2_radius = 0.3;
