// Program 7, bloom composite. Placeholder: sky blue.
layout(binding = 0) uniform sampler2D in_raw;
layout(binding = 1) uniform sampler2D in_glow;
layout(location = 100) uniform int frameIndex;  // not read
layout(location = 202) uniform float bloom_amount = 0.1;
layout(location = 204) uniform float bloom_shape = 0.0;
layout(location = 205) uniform float bloom_color = 0.2;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = bloom_amount + bloom_shape + bloom_color + texture(in_raw, texcoord).r +
                   texture(in_glow, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.3, 0.7, 1.0), inputs), 1.0);
}
