// Shared library: the same definitions, in the same order, at the head of the main stage
// of every program except the scopes and the two bokeh passes. Two marker lines take a
// program's own distance functions or domain operators.
#define PI 3.14159265
#define TAU (2 * PI)
#define PHI (sqrt(5) * 0.5 + 0.5)
#define saturate(x) clamp(x, 0, 1)

// Unlike sign(), 0 counts as positive.
float sgn(float x) {
    return (x < 0) ? -1 : 1;
}
vec2 sgn(vec2 v) {
    return vec2((v.x < 0) ? -1 : 1, (v.y < 0) ? -1 : 1);
}

float square(float x) {
    return x * x;
}
vec2 square(vec2 x) {
    return x * x;
}
vec3 square(vec3 x) {
    return x * x;
}

float vmax(vec2 v) {
    return max(v.x, v.y);
}
float vmax(vec3 v) {
    return max(max(v.x, v.y), v.z);
}
float vmax(vec4 v) {
    return max(max(v.x, v.y), max(v.z, v.w));
}
float vmin(vec2 v) {
    return min(v.x, v.y);
}
float vmin(vec3 v) {
    return min(min(v.x, v.y), v.z);
}
float vmin(vec4 v) {
    return min(min(v.x, v.y), min(v.z, v.w));
}

//@insert after-vmin

// Vertical capsule of radius r whose straight part runs from y = -c to c.
float fCapsule(vec3 p, float r, float c) {
    return mix(length(p.xz) - r, length(vec3(p.x, abs(p.y) - c, p.z)) - r, step(c, abs(p.y)));
}

// Distance to the segment ab; a must differ from b.
float fLineSegment(vec3 p, vec3 a, vec3 b) {
    vec3 ab = b - a;
    float t = saturate(dot(p - a, ab) / dot(ab, ab));
    return length((ab * t + a) - p);
}

// Capsule of radius r around the segment ab.
float fCapsule(vec3 p, vec3 a, vec3 b, float r) {
    return fLineSegment(p, a, b) - r;
}

//@insert after-capsule

// Cubic B-spline weights of the four taps around a sample at fraction v.
vec4 cubicI(float v) {
    vec4 n = vec4(1.0, 2.0, 3.0, 4.0) - v;
    vec4 s = n * n * n;
    float x = s.x;
    float y = s.y - 4.0 * s.x;
    float z = s.z - 4.0 * s.y + 6.0 * s.x;
    float w = 6.0 - x - y - z;
    return vec4(x, y, z, w) * (1.0 / 6.0);
}

// B-spline bicubic filtering from four bilinear taps.
vec4 textureBicubic(sampler2D tex, vec2 uv, float lod) {
    uv = saturate(uv);
    vec2 size = vec2(textureSize(tex, int(lod)));
    uv = uv * size - 0.5;
    vec2 f = fract(uv);
    uv -= f;
    vec4 xw = cubicI(f.x);
    vec4 yw = cubicI(f.y);
    vec4 c = uv.xxyy + vec4(-0.5, 1.5, -0.5, 1.5);
    vec4 s = vec4(xw.xz + xw.yw, yw.xz + yw.yw);
    vec4 o = (c + vec4(xw.yw, yw.yw) / s) / size.xxyy;
    vec4 sample0 = textureLod(tex, saturate(o.xz), lod);
    vec4 sample1 = textureLod(tex, saturate(o.yz), lod);
    vec4 sample2 = textureLod(tex, saturate(o.xw), lod);
    vec4 sample3 = textureLod(tex, saturate(o.yw), lod);
    float sx = s.x / (s.x + s.y);
    float sy = s.z / (s.z + s.w);
    return mix(mix(sample3, sample2, sx), mix(sample1, sample0, sx), sy);
}
vec4 textureBicubic(sampler2D tex, vec2 uv) {
    uv = saturate(uv);
    vec2 size = vec2(textureSize(tex, 0));
    uv = uv * size - 0.5;
    vec2 f = fract(uv);
    uv -= f;
    vec4 xw = cubicI(f.x);
    vec4 yw = cubicI(f.y);
    vec4 c = uv.xxyy + vec4(-0.5, 1.5, -0.5, 1.5);
    vec4 s = vec4(xw.xz + xw.yw, yw.xz + yw.yw);
    vec4 o = (c + vec4(xw.yw, yw.yw) / s) / size.xxyy;
    vec4 sample0 = texture(tex, saturate(o.xz));
    vec4 sample1 = texture(tex, saturate(o.yz));
    vec4 sample2 = texture(tex, saturate(o.xw));
    vec4 sample3 = texture(tex, saturate(o.yw));
    float sx = s.x / (s.x + s.y);
    float sy = s.z / (s.z + s.w);
    return mix(mix(sample3, sample2, sx), mix(sample1, sample0, sx), sy);
}

#define isDegenerate(x) (any(isinf(x)) || any(isnan(x)))
#define INFINITY 99999999.0

// Rotates the 2D vector p clockwise by a radians, in place.
#define R(p, a) p = cos(a) * p + sin(a) * vec2(p.y, -p.x)
#define R45(p) p = 0.7071 * p + 0.7071 * vec2(p.y, -p.x)
