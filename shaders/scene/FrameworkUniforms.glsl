// The framework's inputs and outputs (its parameters are in FrameworkParameters.glsl).
in vec2 texcoord;
in vec2 vp;  // -1..1 across the target
layout(location = 0) out vec4 out_colorDepth;  // radiance, distance along the ray
layout(location = 1) out vec4 out_normals;

const int GEOMETRY = 0;  // the only pass index that renders
