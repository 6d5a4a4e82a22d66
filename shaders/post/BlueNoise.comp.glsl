// One step of blue-noise relaxation: every texel holds a 2D sample offset in -0.8..0.8
// (red, green); offsets push away from those of nearby texels in this and the other
// layers while a spring pulls each back towards half its noise-generated start value.
// Steps alternate between the two images by the parity of frameindex.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;

layout(binding = 0, rgba16f) uniform image3D bluenoiseSamplesA;
layout(binding = 1, rgba16f) uniform image3D bluenoiseSamplesB;
layout(location = 200) uniform float frameindex = 0;

void main() {
    ivec3 id = ivec3(gl_GlobalInvocationID);
    ivec3 res = imageSize(bluenoiseSamplesA);
    int layer = id.z;
    int f = int(frameindex);
    // Only x and y are tested: invocations past the last layer read zeros and their
    // stores fall outside the image, where they have no effect.
    if (id.x >= res.x || id.y >= res.y) return;

    vec2 o0 = 0.7 * vec2(fpn(vec3(id.x * 2346.123, id.y * 2346.123, layer * 2346.1)),
                         fpn(vec3(-234.23 + layer * 8324.0, id.x * -234.123, id.y * -234.123)));
    bool sourceIsA = (f & 1) == 0;

    vec2 c = sourceIsA ? imageLoad(bluenoiseSamplesA, id).xy : imageLoad(bluenoiseSamplesB, id).xy;
    if (f == 0) c = o0;  // the first step starts from the generated offsets

    vec2 force = vec2(0.0);
    float count = 0.0;
    for (int l = 0; l < res.z; ++l) {
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                if (dx == 0 && dy == 0 && l == layer) {
                    // The spring towards half the start offset.
                    vec2 d = c - 0.5 * o0;
                    force += -d * (0.05 + 0.5 * smoothstep(0.0, 1.0, length(d))) * 10.0;
                    count += 10.0;
                    continue;
                }
                // Neighbours wrap around the image; the offsets reach three texels, so
                // three image sizes keep the operand of % non-negative.
                ivec3 q = ivec3((id.xy + ivec2(dx, dy) + 3 * res.xy) % res.xy, l);
                vec2 n = sourceIsA ? imageLoad(bluenoiseSamplesA, q).xy : imageLoad(bluenoiseSamplesB, q).xy;
                vec2 diff = vec2(dx, dy) + n - c;
                if (diff == vec2(0.0)) diff = vec2(layer, l) * 0.1 + vec2(id.y, id.x) * 0.1;
                float strength = square(1.0 / (0.05 + length(diff))) * 1.0 / (1.0 + abs(float(layer - l)));
                force += -normalize(diff) * strength;
                count += strength;
                if (l == layer && length(vec2(dx, dy)) <= 2.1) {
                    // Same-layer smoothing.
                    vec2 od = n - c;
                    float s = 1.0 / (1.0 + length(vec2(dx, dy))) * 1.0 / (0.1 + length(od));
                    force += -od / (0.1 + length(od)) * s * 0.1;
                    count += 1.0;
                }
            }
        }
    }
    c = clamp(c + force / count * 0.5, -0.8, 0.8);
    if (sourceIsA) {
        imageStore(bluenoiseSamplesB, id, vec4(c, 0.0, 0.0));
    } else {
        imageStore(bluenoiseSamplesA, id, vec4(c, 0.0, 0.0));
    }
}
