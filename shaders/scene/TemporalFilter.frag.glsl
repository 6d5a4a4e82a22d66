// Program 17, the temporal reconstruction filter over the four-frame ring.
// Placeholder: lavender.
layout(binding = 0) uniform sampler3D in_bluenoise;
layout(binding = 1) uniform sampler2D in_frame0;
layout(binding = 2) uniform sampler2D in_frame1;
layout(binding = 3) uniform sampler2D in_frame2;
layout(binding = 4) uniform sampler2D in_frame3;
layout(binding = 5) uniform sampler2D in_currentFrameDummy;
layout(binding = 6) uniform sampler2D in_currentFrameNormals;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 300) uniform float frameindex = 0.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 outAnalysis;

void main() {
    float inputs = frameindex + pixelSize.x + texture(in_bluenoise, vec3(0.5)).r + texture(in_frame0, texcoord).r +
                   texture(in_frame1, texcoord).r + texture(in_frame2, texcoord).r + texture(in_frame3, texcoord).r +
                   texture(in_currentFrameDummy, texcoord).r + texture(in_currentFrameNormals, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.7, 0.6, 1.0), inputs), 1.0);
    outAnalysis = vec4(0.0, 0.0, 0.0, 1.0);
}
