// Program 17, the temporal reconstruction filter. Merges the jittered one-sample images
// of the last four frames, kept in a ring of four render targets, into one picture:
// every frame gives a small disc of taps around where this pixel's surface point was in
// that frame, weighted by how far each jittered sample lies from it; older taps whose
// distance disagrees with the current neighbourhood are rejected, and the frames are
// blended with weights that damp bright samples.
layout(binding = 0) uniform sampler3D in_bluenoise;
layout(binding = 1) uniform sampler2D in_frame0;
layout(binding = 2) uniform sampler2D in_frame1;
layout(binding = 3) uniform sampler2D in_frame2;
layout(binding = 4) uniform sampler2D in_frame3;
layout(binding = 5) uniform sampler2D in_currentFrameDummy;  // bound, never read
layout(binding = 6) uniform sampler2D in_currentFrameNormals;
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

void main() {
    out0 = vec4(0.0, 0.0, 0.0, 1.0);
    outAnalysis = vec4(0.0, 0.0, 0.0, 1.0);
    vec2 resolution = floor(1.0 / pixelSize + 0.5);
    float aspect = resolution.x / resolution.y;

    ivec2 size = textureSize(in_frame0, 0);
    ivec3 noiseSize = max(textureSize(in_bluenoise, 0), ivec3(1));
    int frameCount = min(noiseSize.z, RingSize);
    int frame = int(frameindex);

    vec2 g = texcoord * vec2(size);
    vec2 sc = (2.0 * texcoord - 1.0) * vec2(aspect, 1.0);

    FrameCamera current;
    vec3 surfacePoint = vec3(0.0);
    float distanceMean = 0.0;
    float distanceVariance = 0.0;
    vec3 totalColour = vec3(0.0);
    float totalWeight = 0.0;

    for (int r = 0; r < frameCount; ++r) {
        int absoluteFrame = frame - r;
        // A non-negative remainder: the shading language leaves % of negatives open.
        int slot = ((absoluteFrame % RingSize) + RingSize) % RingSize;
        int layer = ((absoluteFrame % frameCount) + frameCount) % frameCount;
        FrameCamera camera = frameCamera(slot, size);
        if (r == 0) {
            current = camera;
            // Frame 0 always counts (its own taps need no camera); without a camera of
            // its own nothing older can be placed on its surface.
            if (absoluteFrame < 0) current.valid = false;
        } else if (absoluteFrame < 0 || !camera.valid || !current.valid) {
            continue;
        }

        // Where this pixel's surface point lies in frame r, in its pixel units.
        vec2 s = g;
        // The distance frame r should have stored for the surface point: the scene passes
        // measure from each frame's own camera, so a camera that moved sees the point
        // nearer or further. Written as a difference, a static camera compares exactly.
        float expectedDistance = distanceMean;
        if (r > 0) {
            expectedDistance += length(surfacePoint - camera.position) - length(surfacePoint - current.position);
            vec3 e = vec3(dot(surfacePoint - camera.position, camera.u), dot(surfacePoint - camera.position, camera.v),
                          dot(surfacePoint - camera.position, camera.w));
            // Behind (or beside) that camera: the point was not in view.
            if (-e.z <= 1e-6 * length(e)) continue;
            vec2 q = e.xy / camera.tanHalfFov / -e.z;
            s = (q / vec2(aspect, 1.0) * 0.5 + 0.5) * vec2(size);
            // Far outside: every tap would be skipped (and int() of a huge value is open).
            if (any(lessThan(s, vec2(-4.0))) || any(greaterThan(s, vec2(size) + 4.0))) continue;
        }
        // The taps' distances are measured from the point itself, not from the centre of
        // the pixel it falls into: older frames keep their sub-pixel registration. For
        // frame 0 this is the pixel centre.
        vec2 centre = s - 0.5;
        ivec2 base = ivec2(floor(s));
        float radius = r == 0 ? 2.0 : 1.5;
        int reach = r == 0 ? 2 : 1;

        vec4 sum = vec4(0.0);
        float weightSum = 0.0;
        float meanDistance = 0.0;
        float spreadDistance = 0.0;
        float meanLuma = 0.0;
        float spreadLuma = 0.0;
        vec3 normalSum = vec3(0.0);
        for (int y = -reach; y <= reach; ++y) {
            for (int x = -reach; x <= reach; ++x) {
                if (float(x * x + y * y) > radius * radius) continue;
                ivec2 p = base + ivec2(x, y);
                if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) continue;
                ivec2 source = imagePixel(p, size);
                vec4 value = ringFetch(slot, source);
                // A scene pass keeps a non-finite distance; it would poison every sum.
                if (!finiteVec(value)) continue;
                vec2 jitter = texelFetch(in_bluenoise, ivec3(p.x % noiseSize.x, p.y % noiseSize.y, layer), 0).xy;
                vec2 offset = max(abs(vec2(p) + jitter - centre) - 0.2, 0.0);
                float weight = exp(-1.7 * dot(offset, offset));
                if (r == 0) {
                    vec3 n = texelFetch(in_currentFrameNormals, source, 0).rgb;
                    float n2 = dot(n, n);
                    if (n2 >= 1e-6 && !isinf(n2) && !isnan(n2)) normalSum += n * inversesqrt(n2) * weight;
                } else {
                    float deviation = value.a - expectedDistance;
                    weight *= exp(-deviation * deviation / max(10.0 * distanceVariance, 1e-8));
                }
                float t = weight + weightSum;
                if (t > 0.0) {
                    float dd = value.a - meanDistance;
                    spreadDistance += weightSum * weight * dd * dd / t;
                    meanDistance += dd * weight / t;
                    float luma = dot(value.rgb, vec3(0.3, 0.55, 0.15));
                    float dl = luma - meanLuma;
                    spreadLuma += weightSum * weight * dl * dl / t;
                    meanLuma += dl * weight / t;
                }
                sum += vec4(karisMapping(value.rgb), value.a) * weight;
                weightSum += weight;
            }
        }

        if (r == 0 && weightSum <= 0.0) current.valid = false;
        if (r == 0 && weightSum > 0.0) {
            float averageDistance = sum.a / weightSum;
            out0.a = averageDistance;
            vec3 k = normalize(vec3(sc, -1.0 / current.tanHalfFov));
            vec3 d = normalize(current.u * k.x + current.v * k.y + current.w * k.z);
            surfacePoint = current.position + averageDistance * d;
            distanceMean = meanDistance;
            distanceVariance = spreadDistance / weightSum;

            vec3 meanNormal = normalSum / weightSum;
            outAnalysis.r += sqrt(spreadDistance / weightSum) / max(meanDistance, 1e-6) * 300.0 *
                             (1e-7 + dot(-d, meanNormal));
            outAnalysis.g += 0.3 * sqrt(spreadLuma / weightSum) / pow(max(meanLuma, 1e-6), 0.9);
            outAnalysis.b += 100.0 * (1.0 - length(meanNormal));
            outAnalysis = max(outAnalysis, 0.0);
        }

        vec3 frameColour = reverseKarisMapping(sum.rgb / (1e-6 + weightSum));
        float frameWeight = weightSum * karisWeight(frameColour);
        totalColour += frameColour * frameWeight;
        totalWeight += frameWeight;
    }

    // Frame 0's centre tap always lies inside the picture, so the weight is positive.
    out0.rgb = totalWeight > 0.0 ? totalColour / totalWeight : vec3(0.0);
}
