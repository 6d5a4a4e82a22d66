// Program 2, the ambient-occlusion filter: a 4 x 4 kernel (not centred) at the estimate's
// half size that keeps to taps on the same surface, by normal and by relative distance.
layout(binding = 0) uniform sampler2D ssao;
layout(binding = 1) uniform sampler2D colors;
layout(binding = 2) uniform sampler2D normals;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    // Without occlusion the filter writes white, not whatever its target held.
    out0 = vec4(1.0);
    if (main_shading_ssao_Strength <= 0.0) return;

    ivec2 p = ivec2(texcoord / pixelSize);
    ivec2 estimateSize = textureSize(ssao, 0);
    ivec2 bufferSize = textureSize(colors, 0);
    ivec2 own = min(p * 2, bufferSize - 1);
    float depth = texelFetch(colors, own, 0).a;
    vec3 n = texelFetch(normals, own, 0).rgb;
    if (dot(n, n) < 0.2) return;  // no surface: visibility 1

    float sum = 0.0;
    float weightSum = 0.0;
    for (int x = -2; x <= 1; ++x) {
        for (int y = -2; y <= 1; ++y) {
            ivec2 q = p + ivec2(x, y);
            // Taps outside the picture are left out rather than read from a border.
            if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, estimateSize)) ||
                any(greaterThanEqual(q * 2, bufferSize))) {
                continue;
            }
            float v = texelFetch(ssao, q, 0).r;
            float d = texelFetch(colors, q * 2, 0).a;
            vec3 nq = texelFetch(normals, q * 2, 0).rgb;
            if (dot(nq, nq) <= 0.001) continue;
            float w = 1.0 / (1.0 + 5.0 * distance(n, nq)) * 1.0 / (1.0 + 50.0 * abs(d - depth) / max(depth, 1e-6));
            sum += v * w;
            weightSum += w;
        }
    }
    // The pixel's own tap always counts, so weightSum is positive for finite distances.
    float visibility = weightSum > 0.0 ? sum / weightSum : 1.0;
    out0 = vec4(visibility, visibility, visibility, 1.0);
}
