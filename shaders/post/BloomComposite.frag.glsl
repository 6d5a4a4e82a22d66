// Program 7, bloom composite: the eight pyramid levels, weighed by (level + 1)^shape and
// each tinted a different hue around the colour wheel, mixed into the picture.
layout(binding = 0) uniform sampler2D in_raw;
layout(binding = 1) uniform sampler2D in_glow;
layout(location = 100) uniform int frameIndex;  // not read
layout(location = 202) uniform float bloom_amount = 0.1;
layout(location = 204) uniform float bloom_shape = 0.0;
layout(location = 205) uniform float bloom_color = 0.2;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    vec3 glow = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 8; ++i) {
        float w = pow(float(i + 1), bloom_shape);
        float x = 2.0 * float(i);
        vec3 tint = vec3(1.0) + bloom_color * vec3(sin(x), sin(x + TAU / 3.0), sin(x - TAU / 3.0));
        glow += textureLod(in_glow, texcoord, float(i)).rgb * w * tint;
        total += w;
    }
    glow /= total;
    vec4 raw = texture(in_raw, texcoord);
    out0 = vec4(mix(raw.rgb, glow, bloom_amount), raw.a);
}
