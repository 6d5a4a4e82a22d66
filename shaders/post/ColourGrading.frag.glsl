// Program 11, final tone mapping, grain, vignette, grading and dither. Placeholder:
// slate.
layout(binding = 0) uniform sampler2D in0;
layout(location = 100) uniform int frameIndex;
layout(location = 900) uniform vec3 cg_global_lift = vec3(1.0, 1.0, 1.0);
layout(location = 901) uniform vec3 cg_global_gamma = vec3(1.0, 1.0, 1.0);
layout(location = 902) uniform vec3 cg_global_gain = vec3(1.0, 1.0, 1.0);
layout(location = 903) uniform float cg_global_saturation = 1.0;
layout(location = 904) uniform float cg_global_vibrance = 0.0;
layout(location = 905) uniform float cg_global_exposure = 1.0;
layout(location = 992) uniform float cg_global_liftSaturation = 1.0;
layout(location = 993) uniform float cg_global_gammaSaturation = 1.0;
layout(location = 994) uniform float cg_global_gainSaturation = 1.0;
layout(location = 929) uniform vec3 cg_overlay_A = vec3(1.0, 1.0, 1.0);
layout(location = 930) uniform vec3 cg_overlay_B = vec3(1.0, 1.0, 1.0);
layout(location = 931) uniform float cg_overlay_angle = 0.0;
layout(location = 932) uniform float cg_overlay_strength = 0.0;
layout(location = 809) uniform float noiseAmount = 0.0;
layout(location = 807) uniform float vignette_offset = 0.0;
layout(location = 808) uniform float vignette_exponent = 0.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = dot(cg_global_lift + cg_global_gamma + cg_global_gain + cg_overlay_A + cg_overlay_B, vec3(1.0)) +
                   cg_global_saturation + cg_global_vibrance + cg_global_exposure + cg_global_liftSaturation +
                   cg_global_gammaSaturation + cg_global_gainSaturation + cg_overlay_angle + cg_overlay_strength +
                   noiseAmount + vignette_offset + vignette_exponent + float(frameIndex) + texture(in0, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.2, 0.25, 0.3), inputs), 1.0);
}
