// Program 2, ambient-occlusion bilateral filter. Placeholder: teal.
layout(binding = 0) uniform sampler2D ssao;
layout(binding = 1) uniform sampler2D colors;
layout(binding = 2) uniform sampler2D normals;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = main_shading_ssao_Strength + pixelSize.x + texture(ssao, texcoord).r +
                   texture(colors, texcoord).r + texture(normals, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.0, 0.5, 0.5), inputs), 1.0);
}
