// Program 11, the last pass of a frame: filmic tone mapping (white point 8), film grain,
// vignette, lift/gamma/gain with luma-dependent saturation, a two-colour gradient
// overlay, gamma 2.2 and a temporal dither.
layout(binding = 0) uniform sampler2D in0;  // linear colour
layout(location = 100) uniform int frameIndex;
layout(location = 900) uniform vec3 cg_global_lift = vec3(1.0, 1.0, 1.0);
layout(location = 901) uniform vec3 cg_global_gamma = vec3(1.0, 1.0, 1.0);
layout(location = 902) uniform vec3 cg_global_gain = vec3(1.0, 1.0, 1.0);
layout(location = 903) uniform float cg_global_saturation = 1.0;
layout(location = 904) uniform float cg_global_vibrance = 0.0;  // not read
layout(location = 905) uniform float cg_global_exposure = 1.0;  // not read
layout(location = 992) uniform float cg_global_liftSaturation = 1.0;
layout(location = 993) uniform float cg_global_gammaSaturation = 1.0;
layout(location = 994) uniform float cg_global_gainSaturation = 1.0;
layout(location = 929) uniform vec3 cg_overlay_A = vec3(1.0, 1.0, 1.0);
layout(location = 930) uniform vec3 cg_overlay_B = vec3(1.0, 1.0, 1.0);
layout(location = 931) uniform float cg_overlay_angle = 0.0;  // radians
layout(location = 932) uniform float cg_overlay_strength = 0.0;
layout(location = 809) uniform float noiseAmount = 0.0;
layout(location = 807) uniform float vignette_offset = 0.0;
layout(location = 808) uniform float vignette_exponent = 0.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

vec3 filmicCurve(vec3 x) {
    return (x * (0.15 * x + 0.16 * 0.4) + 0.025) / (x * (0.15 * x + 0.4) + 0.25) - 0.025 / 0.25;
}

float nrand(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    // The curve's denominator vanishes at x = -1 and -5/3, and negative colour (an
    // occlusion strength animated above 1) has no meaning here: start from 0.
    vec4 colour = vec4(filmicCurve(1.41 * max(texture(in0, texcoord).rgb, 0.0)) / filmicCurve(vec3(8.0)), 1.0);

    float grain = noise3f(vec3(texcoord.x * 10000.0, texcoord.y * 10000.0, float(frameIndex) * 10000.0));
    colour = colour * (1.0 + 0.08 * grain * noiseAmount) + 0.003 * grain * noiseAmount;

    float e = pow(20.0, vignette_exponent);
    vec2 s = abs((texcoord - 0.5) * 2.0 * vignette_offset);
    colour *= max(0.0, 1.0 - pow(s.x, e) - pow(s.y, e));

    vec3 graded = saturate(colour.rgb);
    vec3 lift = (cg_global_lift - 1.0) * 0.2;
    vec3 g = cg_global_gain;
    vec3 c = pow(clamp(g * graded + lift * (1.0 - g * graded), 0.0, 1.0), 1.0 / cg_global_gamma);
    float luma = dot(perceptionalLumaCoeff, c);
    float saturation = cg_global_saturation * (cg_global_liftSaturation * clamp(1.0 - 2.0 * luma, 0.0, 1.0) +
                                               cg_global_gammaSaturation * clamp(1.0 - 2.0 * abs(0.5 - luma), 0.0, 1.0) +
                                               cg_global_gainSaturation * clamp(2.0 * luma - 1.0, 0.0, 1.0));
    c = luma + saturation * (c - luma);

    c = clamp(c, 0.000001, 0.9999);
    float t = clamp(dot(vec2(cos(cg_overlay_angle), sin(cg_overlay_angle)), texcoord * 2.0 - 1.0) *
                        sign(cg_overlay_strength), -1.0, 1.0);
    vec3 tint = mix(cg_overlay_A, cg_overlay_B, 0.5 + 0.5 * t);
    c = mix(c, pow(c, 1.0 / tint), abs(cg_overlay_strength));

    // An overlay stronger than 1 can push the colour below 0, where pow is NaN.
    c = pow(max(c, 0.0), vec3(1.0 / 2.2));

    // frameIndex % 60 rather than fract(frameIndex / 60.0): the same phase, but exactly
    // periodic, where the division drifts by a rounding step that the hash magnifies.
    float phase = float(uint(frameIndex) % 60u) / 60.0;
    float r = (nrand(texcoord + 0.07 * phase) + nrand(texcoord + 0.11 * phase)) / 2.0;
    c = c + 1.4 * (r - 1.0 + 0.5 * saturate(2.0 * c * 64.0)) / 64.0;

    out0 = vec4(c, 1.0);
}
