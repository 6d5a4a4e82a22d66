// Program 9, ambient-occlusion apply: darkens the colour by the filtered visibility,
// shaped by the falloff exponent and scaled by the strength.
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D in1;
layout(location = 200) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 201) uniform float main_shading_ssao_Strength = 0.95;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    vec4 c = texture(in0, texcoord);
    float a = saturate(texture(in1, texcoord).x);
    // pow(0, y) is undefined for y <= 0 (NaN on most drivers); take its limit instead.
    float k = a > 0.0 ? pow(a, main_shading_ssao_Falloff) : (main_shading_ssao_Falloff > 0.0 ? 0.0 : 1.0);
    k = 1.0 - main_shading_ssao_Strength * (1.0 - k);
    out0 = vec4(c.rgb * k, c.a);
}
