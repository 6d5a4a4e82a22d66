// Program 17, the temporal reconstruction filter. Merges the jittered one-sample images
// of the last four frames, kept in a ring of four render targets, into one picture:
// every frame gives a small disc of taps around where this pixel's surface point was in
// that frame, weighted by how far each jittered sample lies from it; older taps whose
// distance disagrees with the current neighbourhood are rejected, and the frames are
// blended with weights that damp bright samples.
layout(binding = 1) uniform sampler2D in_frame0;
layout(binding = 2) uniform sampler2D in_frame1;
layout(binding = 3) uniform sampler2D in_frame2;
layout(binding = 4) uniform sampler2D in_frame3;
layout(binding = 5) uniform sampler2D in_currentFrameDummy;  // bound, not shown
layout(binding = 6) uniform sampler2D in_currentFrameNormals;
layout(binding = 0) uniform sampler3D in_bluenoise;  // the last resource input
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 300) uniform float frameindex = 0.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 outAnalysis;

// The ring has four slots, so at most four frames are merged; a deeper noise texture
// would only bring the same images back under jitter layers no scene pass used.
const int RingSize = 4;

// A frame's camera as its scene pass wrote it into the four corner pixels.
struct FrameCamera {
    vec3 position;
    vec3 u;  // right
    vec3 v;  // up
    vec3 w;  // back
    float tanHalfFov;
    bool valid;
};

// The shading language cannot pick one of four separately named samplers by a number
// without branching, and the driver runs every branch: each call costs four fetches.
// Only the current frame's taps go through here; older frames are read with their
// sampler fixed (see olderFrame).
vec4 ringFetch(int slot, ivec2 pixel) {
    if (slot == 0) return texelFetch(in_frame0, pixel, 0);
    if (slot == 1) return texelFetch(in_frame1, pixel, 0);
    if (slot == 2) return texelFetch(in_frame2, pixel, 0);
    return texelFetch(in_frame3, pixel, 0);
}

// Corner pixels carry a camera, not a picture: their image is taken from a neighbour.
ivec2 imagePixel(ivec2 pixel, ivec2 size) {
    bool left = pixel.x == 0;
    bool right = pixel.x == size.x - 1;
    bool bottom = pixel.y == 0;
    bool top = pixel.y == size.y - 1;
    if (left && bottom) return ivec2(0, 1);
    if (left && top) return ivec2(0, size.y - 2);
    if (right && bottom) return ivec2(size.x - 2, 0);
    if (right && top) return ivec2(size.x - 2, size.y - 1);
    return pixel;
}

bool finiteVec(vec4 x) {
    return !any(isnan(x)) && !any(isinf(x));
}

bool isCameraPixel(vec4 x) {
    return x.a == -1.0 && finiteVec(x);
}

bool isUnitLength(vec3 x) {
    return abs(dot(x, x) - 1.0) < 1e-3;
}

// A slot holds a camera only when a scene pass wrote all four corners; a cleared or
// never-drawn slot (alpha 0), a zero field of view or a broken basis would put infinite
// projections into the picture, so such a frame takes no part.
FrameCamera frameCamera(int slot, ivec2 size) {
    vec4 position = ringFetch(slot, ivec2(0, 0));
    vec4 direction = ringFetch(slot, ivec2(size.x - 1, 0));
    vec4 up = ringFetch(slot, ivec2(0, size.y - 1));
    vec4 fov = ringFetch(slot, ivec2(size.x - 1, size.y - 1));
    FrameCamera camera;
    camera.valid = isCameraPixel(position) && isCameraPixel(direction) && isCameraPixel(up) &&
                   isCameraPixel(fov) && fov.r > 0.0 && fov.r < 180.0 && isUnitLength(direction.rgb) &&
                   isUnitLength(up.rgb);
    if (!camera.valid) {
        // The scene programs' default camera, so that the viewing ray below stays finite.
        position = vec4(0.0);
        direction = vec4(0.0, 0.0, -1.0, 0.0);
        up = vec4(0.0, 1.0, 0.0, 0.0);
        fov = vec4(60.0);
    }
    camera.position = position.rgb;
    camera.u = cross(direction.rgb, up.rgb);
    camera.v = up.rgb;
    camera.w = -direction.rgb;
    camera.tanHalfFov = tan(fov.r * PI / 360.0);
    return camera;
}

// The weighted sums of one frame's taps.
struct TapSums {
    vec4 sum;  // Karis-mapped colour and distance, weighted
    float weightSum;
    float meanDistance;
    float spreadDistance;
    float meanLuma;
    float spreadLuma;
    vec3 normalSum;  // current frame only
};

// What older frames are measured against: the current frame's surface point and the
// mean and variance of its neighbourhood's distance.
struct Reference {
    vec3 surfacePoint;
    float distanceMean;
    float distanceVariance;
    FrameCamera camera;
};

struct Blend {
    vec3 colour;
    float weight;
};

// The taps of one frame around s (that frame's pixel coordinates), read from
// `frameImage`, or from ring slot `slot` when `bySlot` is set (callers pass constants,
// so each use keeps one of the two reads). The current frame (disc radius 2, 13 taps)
// sums normals; older frames (radius 1.5, 9 taps) reject taps whose distance disagrees
// with `expectedDistance`.
TapSums gatherTaps(sampler2D frameImage, bool bySlot, int slot, bool currentFrame, vec2 s, ivec2 size,
                   int layer, float expectedDistance, float distanceVariance) {
    ivec3 noiseSize = max(textureSize(in_bluenoise, 0), ivec3(1));
    // Distances are measured from the point itself, not from the centre of the pixel it
    // falls into, so older frames keep their sub-pixel registration; for the current
    // frame s is a pixel centre and both are the same.
    vec2 centre = s - 0.5;
    ivec2 base = ivec2(floor(s));
    float radius = currentFrame ? 2.0 : 1.5;
    int reach = currentFrame ? 2 : 1;

    TapSums taps = TapSums(vec4(0.0), 0.0, 0.0, 0.0, 0.0, 0.0, vec3(0.0));
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x) {
            if (float(x * x + y * y) > radius * radius) continue;
            ivec2 p = base + ivec2(x, y);
            if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) continue;
            ivec2 source = imagePixel(p, size);
            vec4 value = bySlot ? ringFetch(slot, source) : texelFetch(frameImage, source, 0);
            // A scene pass keeps a non-finite distance; it would poison every sum.
            if (!finiteVec(value)) continue;
            vec2 jitter = texelFetch(in_bluenoise, ivec3(p.x % noiseSize.x, p.y % noiseSize.y, layer), 0).xy;
            vec2 offset = max(abs(vec2(p) + jitter - centre) - 0.2, 0.0);
            float weight = exp(-1.7 * dot(offset, offset));
            if (currentFrame) {
                vec3 n = texelFetch(in_currentFrameNormals, source, 0).rgb;
                float n2 = dot(n, n);
                if (n2 >= 1e-6 && !isinf(n2) && !isnan(n2)) taps.normalSum += n * inversesqrt(n2) * weight;
            } else {
                float deviation = value.a - expectedDistance;
                weight *= exp(-deviation * deviation / max(10.0 * distanceVariance, 1e-8));
            }
            // Incremental weighted mean and spread of distance and luminance. The first tap
            // sets the means exactly: a driver may divide by multiplying with an approximate
            // reciprocal, and a uniform background whose mean came out one unit in the last
            // place off its own distance would, having no spread, reject every older sample.
            float luma = dot(value.rgb, vec3(0.3, 0.55, 0.15));
            float t = weight + taps.weightSum;
            if (taps.weightSum == 0.0) {
                taps.meanDistance = value.a;
                taps.meanLuma = luma;
            } else if (t > 0.0) {
                float dd = value.a - taps.meanDistance;
                taps.spreadDistance += taps.weightSum * weight * dd * dd / t;
                taps.meanDistance += dd * weight / t;
                float dl = luma - taps.meanLuma;
                taps.spreadLuma += taps.weightSum * weight * dl * dl / t;
                taps.meanLuma += dl * weight / t;
            }
            taps.sum += vec4(karisMapping(value.rgb), value.a) * weight;
            taps.weightSum += weight;
        }
    }
    return taps;
}

// Adds a frame's colour to the blend with a weight that damps bright frames.
void addFrame(inout Blend blend, TapSums taps) {
    vec3 colour = reverseKarisMapping(taps.sum.rgb / (1e-6 + taps.weightSum));
    float weight = taps.weightSum * karisWeight(colour);
    blend.colour += colour * weight;
    blend.weight += weight;
}

// Ring slot `slot` as an older frame: it counts when it is one of the frames merged
// (relative frame 1 to N - 1), was rendered (F - r >= 0) and carries a usable camera;
// its taps are gathered around where the current surface point lay in its picture.
void olderFrame(sampler2D frameImage, int slot, int frame, int frameCount, vec2 sc, float aspect, ivec2 size,
                Reference current, inout Blend blend) {
    int r = ((frame - slot) % RingSize + RingSize) % RingSize;
    int absoluteFrame = frame - r;
    if (r == 0 || r >= frameCount || absoluteFrame < 0) return;
    FrameCamera camera = frameCamera(slot, size);
    if (!camera.valid) return;

    vec3 toPoint = current.surfacePoint - camera.position;
    vec3 e = vec3(dot(toPoint, camera.u), dot(toPoint, camera.v), dot(toPoint, camera.w));
    // Behind (or beside) that camera: the point was not in its view.
    if (-e.z <= 1e-6 * length(e)) return;
    vec2 q = e.xy / camera.tanHalfFov / -e.z;
    vec2 s = (q / vec2(aspect, 1.0) * 0.5 + 0.5) * vec2(size);
    // Far outside: every tap would be skipped (and int() of a huge value is open).
    if (any(lessThan(s, vec2(-4.0))) || any(greaterThan(s, vec2(size) + 4.0))) return;

    // The distance this frame should hold for the point: the scene passes measure from
    // each frame's own camera, so a camera that moved sees the point nearer or further.
    // The change |X - P| - |X - P0| is written as (|X - P|^2 - |X - P0|^2) / (sum of
    // both), which is exactly 0 for a camera that stayed where it was (two lengths
    // rounded apart would reject a uniform background at the draw distance).
    vec3 fromCurrent = current.surfacePoint - current.camera.position;
    float shift = dot(current.camera.position - camera.position, current.surfacePoint + fromCurrent - camera.position) /
                  max(length(toPoint) + length(fromCurrent), 1e-30);
    float expectedDistance = current.distanceMean + shift;
    int layer = absoluteFrame % frameCount;
    addFrame(blend, gatherTaps(frameImage, false, slot, false, s, size, layer, expectedDistance,
                               current.distanceVariance));
}

void main() {
    out0 = vec4(0.0, 0.0, 0.0, 1.0);
    outAnalysis = vec4(0.0, 0.0, 0.0, 1.0);
    vec2 resolution = floor(1.0 / pixelSize + 0.5);
    float aspect = resolution.x / resolution.y;

    ivec2 size = textureSize(in_frame0, 0);
    // The ring has four slots, so at most four frames are merged.
    int frameCount = min(max(textureSize(in_bluenoise, 0).z, 1), RingSize);
    int frame = int(frameindex);
    // A non-negative remainder: the shading language leaves % of negatives open.
    int currentSlot = (frame % RingSize + RingSize) % RingSize;
    int currentLayer = (frame % frameCount + frameCount) % frameCount;

    vec2 g = texcoord * vec2(size);
    vec2 sc = (2.0 * texcoord - 1.0) * vec2(aspect, 1.0);

    // The current frame always counts: its own taps need no camera.
    TapSums taps = gatherTaps(in_frame0, true, currentSlot, true, g, size, currentLayer, 0.0, 0.0);
    Blend blend = Blend(vec3(0.0), 0.0);
    addFrame(blend, taps);

    Reference current;
    current.camera = frameCamera(currentSlot, size);
    float weightSum = max(taps.weightSum, 1e-30);
    float averageDistance = taps.sum.a / weightSum;
    out0.a = averageDistance;
    vec3 k = normalize(vec3(sc, -1.0 / current.camera.tanHalfFov));
    vec3 d = normalize(current.camera.u * k.x + current.camera.v * k.y + current.camera.w * k.z);
    current.surfacePoint = current.camera.position + averageDistance * d;
    current.distanceMean = taps.meanDistance;
    current.distanceVariance = taps.spreadDistance / weightSum;

    vec3 meanNormal = taps.normalSum / weightSum;
    outAnalysis.r += sqrt(taps.spreadDistance / weightSum) / max(taps.meanDistance, 1e-6) * 300.0 *
                     (1e-7 + dot(-d, meanNormal));
    outAnalysis.g += 0.3 * sqrt(taps.spreadLuma / weightSum) / pow(max(taps.meanLuma, 1e-6), 0.9);
    outAnalysis.b += 100.0 * (1.0 - length(meanNormal));
    outAnalysis = max(outAnalysis, 0.0);
    // The pass binds the current frame at unit 5 as well; one read keeps that binding
    // live as the binding table expects, without showing: 1 + 1e-30 is 1 in single
    // precision.
    outAnalysis.a += 1e-30 * float(texelFetch(in_currentFrameDummy, ivec2(0), 0).a == -1.0);

    // Older frames are placed on the current surface point, so without a camera of the
    // current frame (or before frame 0) only its own taps remain.
    if (current.camera.valid && frame >= 0 && taps.weightSum > 0.0) {
        // Each slot with its own sampler: one fetch per tap instead of four.
        olderFrame(in_frame0, 0, frame, frameCount, sc, aspect, size, current, blend);
        olderFrame(in_frame1, 1, frame, frameCount, sc, aspect, size, current, blend);
        olderFrame(in_frame2, 2, frame, frameCount, sc, aspect, size, current, blend);
        olderFrame(in_frame3, 3, frame, frameCount, sc, aspect, size, current, blend);
    }

    // The current frame's centre tap always lies inside the picture: the weight is positive.
    out0.rgb = blend.weight > 0.0 ? blend.colour / blend.weight : vec3(0.0);
}
