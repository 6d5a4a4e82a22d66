// Program 9, ambient-occlusion apply. Placeholder: brown.
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D in1;
layout(location = 200) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 201) uniform float main_shading_ssao_Strength = 0.95;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = main_shading_ssao_Falloff + main_shading_ssao_Strength + texture(in0, texcoord).r +
                   texture(in1, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.5, 0.3, 0.1), inputs), 1.0);
}
