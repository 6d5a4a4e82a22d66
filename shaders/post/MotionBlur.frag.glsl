// Program 8, camera motion blur: reconstructs each pixel's position from its distance,
// reprojects it with the previous frame's camera and averages ten samples along the
// screen motion, centred on the pixel. Only the camera moves things.
layout(binding = 0) uniform sampler2D inColorDepth;  // colour rgb, distance a
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 991) uniform float debugMode = 0.0;
layout(location = 20) uniform float motionBlurShutter = 1.0;
layout(location = 11) uniform vec3 prevCam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 prevCam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 prevCam_up = vec3(0.0, 1.0, 0.0);

const ivec2 taaDepthSampleOffsets[4] = ivec2[4](ivec2(-2, -2), ivec2(2, -2), ivec2(-2, 2), ivec2(2, 2));
const float maxMotionPixels = 100.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    vec2 tc = texcoord;
    vec4 base = texture(inColorDepth, tc);
    if (motionBlurShutter == 0.0 || debugMode >= 1.0) {
        out0 = base;
        return;
    }
    vec2 res = 1.0 / pixelSize;
    float depth = base.a;
    vec2 offset = vec2(0.0);

    // The nearest of four distances two pixels away diagonally, so that edges of near
    // objects move with the object.
    vec4 g = textureGatherOffsets(inColorDepth, tc, taaDepthSampleOffsets, 3);
    float nearXY = min(g.x, g.y);
    int indexXY = nearXY == g.x ? 0 : 1;
    float nearZW = min(g.z, g.w);
    int indexZW = nearZW == g.z ? 2 : 3;
    int nearest = nearXY <= nearZW ? indexXY : indexZW;
    float nearDepth = min(nearXY, nearZW);
    if (nearDepth < depth) {
        depth = nearDepth;
        offset = vec2(taaDepthSampleOffsets[nearest]) * pixelSize;
    }

    vec2 sc = ((tc + offset) * 2.0 - 1.0) * vec2(res.x / res.y, -1.0);
    vec3 u = -cross(cam_dir, cam_up);
    float k = tan(cam_fov * 3.1415926 / 360.0);
    vec3 p = mat3(u, cam_up, cam_dir) * (depth * normalize(vec3(sc.x * k, sc.y * k, -1.0))) - cam_pos;

    // The current field of view serves both frames.
    vec3 pu = -cross(prevCam_dir, prevCam_up);
    vec3 q = transpose(mat3(pu, prevCam_up, prevCam_dir)) * (p + prevCam_pos);
    vec2 sv = vec2(0.0);
    // A point beside or behind the previous camera has no screen position there, and a
    // degenerate camera or distance gives no finite motion: such pixels stay still.
    if (-q.z > 1e-6) {
        vec2 psc = (q.xy / k) / -q.z;
        sv = 0.5 * (sc - psc);
        if (isDegenerate(sv)) sv = vec2(0.0);
    }
    // The length is measured in x and y pixels alike, so on a wide picture a horizontal
    // motion is cut shorter than a vertical one.
    float velocity = length(sv * res);
    if (velocity > maxMotionPixels) sv = sv / velocity * maxMotionPixels;
    vec2 ptc = tc - sv * vec2(res.y / res.x, -1.0);

    // Factors 0.45 down to -0.45 times the shutter: the samples straddle the pixel.
    vec4 sum = vec4(0.0);
    for (float i = 0.0; i < 1.0; i += 0.1) {
        float b = 0.5 + i + 0.05;
        sum += textureLod(inColorDepth, mix(tc, ptc, (1.0 - b) * motionBlurShutter), 0.0);
    }
    out0 = sum / 10.0;
}
