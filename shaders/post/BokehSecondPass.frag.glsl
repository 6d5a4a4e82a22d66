// Program 4, depth of field, second bokeh pass: the third line (up) over the first pass's
// mean and the down-left line over its first line complete the hexagon; then the
// particles are added. Stands alone: no library.
layout(binding = 0) uniform sampler2D input0;  // first pass: mean of two lines
layout(binding = 1) uniform sampler2D input1;  // first pass: first line alone
layout(binding = 2) uniform sampler2D particles;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 9) uniform float bokeh_aperture = 0.0;
layout(location = 10) uniform float bokeh_focus = 2.0;
layout(location = 11) uniform float bokeh_maxSize = 1.0;
layout(location = 12) uniform float bokeh_fudgefactor = 2.0;

const float bokeh_radius = 0.98;  // scales every step

in vec2 texcoord;
layout(location = 0) out vec4 out0;

// Sum (not mean) of premultiplied samples along d; alpha carries the circle of confusion.
vec4 gatherLine(sampler2D T, vec2 sc, vec2 d) {
    vec4 acc = vec4(0.0);
    float n = 0.0;
    for (float i = 0.5; i < bokeh_maxSize; i += 1.0) {
        vec2 pc = sc + d * bokeh_radius * i * pixelSize;
        vec4 v = texture(T, pc);
        float c = v.a;
        float w = step(i, c) / (c * c);
        if (i > 0.5) {
            // Neither much blurrier nor much sharper than the average so far.
            float avg = acc.a / n;
            w *= step(c, bokeh_fudgefactor * avg) * step(avg / bokeh_fudgefactor, c);
        }
        if (i + 1.0 > c) w *= 2.0;
        acc += w * v;
        n += w;
    }
    return acc;
}

void main() {
    vec2 sc = gl_FragCoord.xy * pixelSize;
    vec4 base = texelFetch(input0, ivec2(gl_FragCoord.xy), 0);
    vec4 dust = abs(texture(particles, texcoord));
    if (bokeh_maxSize > 1.0) {
        vec4 a = gatherLine(input1, sc, vec2(-0.8660254, -0.5));
        vec4 b = gatherLine(input0, sc, vec2(0.0, 1.0));
        vec4 s = a * 0.5 + b;
        base.rgb = s.rgb / s.a;
    }
    out0 = vec4(base.rgb + dust.rgb, base.a);
}
