// Program 10, horizon-based ambient occlusion at half the G-buffer's size: per pixel,
// `directions` rays of `samples` steps through the distance buffer find the highest
// horizon, weighted by how close it is. Steps of 32 pixels or more read coarser levels
// of `colors` where it has them: render targets sample only level 0 (their minification
// filter is not mipmapped), so there every read is clamped to level 0.
layout(binding = 0) uniform sampler2D colors;
layout(binding = 1) uniform sampler2D normals;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 15) uniform float main_marcher_drawDistance = 1000.0;  // not read
layout(location = 18) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 19) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 11) uniform float main_shading_ssao_radius = 0.1;
layout(location = 12) uniform float main_shading_ssao_screenspaceRadius = 0.0;
layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;
layout(location = 17) uniform float main_shading_ssao_directions = 7.0;
layout(location = 14) uniform float main_shading_ssao_samples = 11.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

// Half the field of view, with pi taken as 3.1415.
float aoHalfFov() {
    return 0.5 * 3.1415 * cam_fov / 180.0;
}

// View ray through a texture coordinate of this (half-size) picture.
vec3 aoDirection(vec2 tc) {
    vec2 s = (tc - 0.5) * vec2(pixelSize.y / pixelSize.x, 1.0);
    vec3 d = normalize(vec3(s.x, s.y, -0.5 / tan(aoHalfFov())));
    return mix(d, vec3(0.0, 0.0, -1.0), saturate(main_marcher_orthoPerspective));
}

vec3 aoDirection(ivec2 pixel, ivec2 jitter) {
    return aoDirection((vec2(pixel) + vec2(jitter) * 0.5) * pixelSize);
}

// View-space position of an output pixel from the distance at level `mip`. Reads stay
// inside the level: the jittered texel can pass the right or top edge, and a shifted
// coordinate can exceed the level (809 >> 2 = 202 on 810 rows, where level 2 has 202).
vec3 aoPosition(ivec2 pixel, int mip, ivec2 jitter) {
    vec3 d = aoDirection(pixel, jitter);
    ivec2 g = clamp(pixel * 2, ivec2(0), textureSize(colors, 0) - 1) >> mip;
    ivec2 texel = min(g + jitter * max(0, 1 - mip), textureSize(colors, mip) - 1);
    float t = texelFetch(colors, texel, mip).a;
    float tanHalfFov = tan(aoHalfFov());
    return d * t + main_marcher_orthoPerspective * (0.5 * tanHalfFov * main_marcher_orthoFovDistance) *
                       vec3(2.0 * vec2(g) * pixelSize - 1.0, 0.0);
}

// The coarsest level `colors` can be read at; textureQueryLevels gives 1 for a texture
// sampled without mipmaps and 0 for an incomplete one.
int aoLastLevel() {
    return max(textureQueryLevels(colors) - 1, 0);
}

void main() {
    out0 = vec4(1.0);
    if (main_shading_ssao_Strength <= 0.0) return;

    ivec2 p = ivec2(texcoord / pixelSize);
    ivec2 m = (p & 3) + 400;
    float seed = float(((3 * m.x) ^ (m.y + m.x * m.y)) * 10);
    ivec2 jitter = ivec2((m.x ^ m.y) & 1, (m.x ^ (m.y + 1)) & 1);

    float tanHalfFov = tan(aoHalfFov());
    vec3 centre = aoPosition(p, 0, jitter);
    float pixelRadius = tanHalfFov * pixelSize.y;
    ivec2 own = min(p * 2 + jitter, textureSize(colors, 0) - 1);
    float t = texelFetch(colors, own, 0).a;
    vec3 surfaceNormal = texelFetch(normals, own, 0).xyz;
    // Without a normal or a distance in front of the camera there is nothing to occlude
    // (and normalize(0) or a zero distance would make the radius and every step NaN).
    if (dot(surfaceNormal, surfaceNormal) == 0.0 || !(t > 0.0) || isinf(t)) return;
    vec3 n = normalize(surfaceNormal);

    vec3 right = normalize(cross(normalize(cam_dir), cam_up));
    vec3 nv = transpose(mat3(right, cam_up, -cam_dir)) * n;

    float radius = main_shading_ssao_radius;
    if (main_shading_ssao_screenspaceRadius == 0.0) radius = radius / (pixelRadius * t);
    // A world radius seen from very close would be endless (int(inf), findMSB overflow):
    // no step needs to reach beyond the picture.
    radius = min(radius, 1.0 / pixelSize.x);

    int steps = int(main_shading_ssao_samples);
    radius = max(radius, float(steps * 2));
    int numSteps = min(steps, int(radius / 2.0));
    float offset = fract(seed / 27400.23);

    float maxRadius = distance(centre, t * aoDirection(p + ivec2(vec2(1.0, 0.0) * radius), jitter));
    maxRadius = max(maxRadius, 1e-6);

    int dirs = int(main_shading_ssao_directions);
    vec2 dir = vec2(1.0, 0.0);
    R(dir, seed);

    float sum = 0.0;
    float weightSum = 0.9;
    for (int k = 0; k < dirs; ++k) {
        R(dir, TAU / float(dirs));
        float maxAO = 0.0;
        float maxAtt = 0.0;
        for (int i = 0; i < numSteps; ++i) {
            float len = 1.5 + square(float(i) + offset) / square(float(numSteps + 1)) * radius;
            ivec2 q = p + ivec2(dir * len);
            vec3 s = aoPosition(q, min(clamp(findMSB(int(len)) - 4, 0, 3), aoLastLevel()), jitter);
            vec3 diff = s - centre;
            // A step onto the centre itself has no direction to test.
            if (dot(diff, diff) == 0.0 || isDegenerate(diff)) continue;
            float att = saturate(1.0 - square(length(diff) / maxRadius));
            float ao = saturate(dot(nv, normalize(diff)) * (4.0 / TAU) * 1.2 - 0.2) * att;
            maxAO = max(maxAO, ao);
            maxAtt = max(maxAtt, att);
        }
        maxAtt += 0.3;
        sum += saturate(maxAO) * maxAtt;
        weightSum += maxAtt;
    }
    out0.rgb = vec3(saturate(1.0 - 1.2 * sum / weightSum));
}
