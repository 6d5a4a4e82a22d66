// Program 3, depth of field, first bokeh pass: gathers along two lines 120 degrees
// apart (down-right and down-left) with colours premultiplied by their circle of
// confusion; writes their mean and the first line alone. Stands alone: no library.
layout(binding = 0) uniform sampler2D pass0_input;  // colour rgb, distance a
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 9) uniform float bokeh_aperture = 0.0;
layout(location = 10) uniform float bokeh_focus = 2.0;
layout(location = 11) uniform float bokeh_maxSize = 1.0;
layout(location = 12) uniform float bokeh_fudgefactor = 2.0;

const float bokeh_radius = 0.98;  // scales every step

in vec2 texcoord;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

// Circle of confusion in pixels, normalised to a 720-row picture: at 810 rows it is
// 720 / 810 of the formula's size, on smaller pictures larger, up to the maximum.
// |(z - f) / f * a| is taken as |z - f| * |a| / |f| so that a zero focus with a zero
// aperture stays sharp instead of 0 * inf = NaN.
float circleOfConfusion(float z) {
    float size = abs(z - bokeh_focus) * abs(bokeh_aperture) / max(abs(bokeh_focus), 1e-6);
    return clamp(size * pixelSize.y * 720.0, 1.0, bokeh_maxSize);
}

// Texel index folded back into 0..size-1 the way GL_MIRRORED_REPEAT folds the picture's
// texture coordinates, so the distance read belongs to the colour the sampler reads.
int mirrorTexel(int i, int size) {
    int period = 2 * size;
    int m = i % period;
    if (m < 0) m += period;
    return m < size ? m : period - 1 - m;
}

vec4 gatherLine(vec2 sc, vec2 d) {
    ivec2 size = textureSize(pass0_input, 0);
    vec4 acc = vec4(0.0);
    float n = 0.0;
    for (float i = 0.5; i < bokeh_maxSize; i += 1.0) {
        vec2 pc = sc + d * bokeh_radius * i * pixelSize;
        ivec2 texel = ivec2(floor(pc / pixelSize));
        texel = ivec2(mirrorTexel(texel.x, size.x), mirrorTexel(texel.y, size.y));
        float c = circleOfConfusion(texelFetch(pass0_input, texel, 0).a);
        float w = step(i, c) / (c * c);  // only circles that reach this far, by inverse area
        if (i > 0.5) w *= step(c, bokeh_fudgefactor * acc.a / n);  // not much blurrier than so far
        if (i + 1.0 > c) w *= 2.0;
        acc += w * vec4(texture(pass0_input, pc).rgb * c, c);
        n += w;
    }
    return acc / n;
}

void main() {
    if (bokeh_maxSize <= 1.0) {
        // Depth of field off: a copy, in both outputs so that neither is left stale.
        out0 = texelFetch(pass0_input, ivec2(texcoord / pixelSize), 0);
        out1 = out0;
        return;
    }
    vec4 a = gatherLine(texcoord, vec2(0.8660254, -0.5));
    vec4 b = gatherLine(texcoord, vec2(-0.8660254, -0.5));
    out1 = a;
    out0 = (a + b) / 2.0;
}
