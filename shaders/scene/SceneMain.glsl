#ifdef FASTCOMPILE
vec3 fusion(float x) {
    float t = saturate(x);
    return saturate(vec3(sqrt(t), t * t * t, max(sin(1.75 * PI * t), pow(t, 12.0))));
}

vec3 fusionHDR(float x) {
    return fusion(sqrt(saturate(x))) * (0.5 + 2.0 * saturate(x));
}

// The distance field at a ground point f as colour, with iso-lines at the two powers of
// ten nearest to the screen's grid spacing.
vec3 distanceFieldColor(float fieldDistance, float t, vec3 d) {
    float spacing = 20.0 / t * pow(abs(d.y), 0.8);
    float decade = log(spacing) / log(10.0);
    float base = floor(decade);
    vec3 color = max(vec3(0.0), fusionHDR(log(1.0 + abs(fieldDistance / (cam_pos.y - main_marcher_groundplane)))));
    if (fieldDistance < 0.0) color = color.grb * 3.0;
    float l0 = pow(0.5 + 0.5 * cos(fieldDistance * TAU * pow(10.0, base)), 10.0);
    float l1 = pow(0.5 + 0.5 * cos(fieldDistance * TAU * pow(10.0, base + 1.0)), 10.0);
    float x = fract(decade);
    l0 = mix(l0, 0.0, smoothstepAny(0.5, 1.0, x));
    l1 = mix(0.0, l1, smoothstepAny(0.0, 0.5, x));
    return color * (0.1 + 0.9 * (1.0 - l0) * (1.0 - l1));
}
#endif

void main() {
    vec2 resolution = floor(1.0 / pixelSize + 0.5);
    vec2 window = 0.5 * (vp + 1.0);
    bool clipped = any(lessThan(window, clipwindow_corner1)) || any(greaterThan(window, clipwindow_corner2));
    vec2 P = (0.5 * vp + 0.5) / pixelSize;
    ivec2 I = ivec2(floor(P));
    ivec2 last = ivec2(resolution) - 1;
    bool cameraPixel = (I.x == 0 || I.x == last.x) && (I.y == 0 || I.y == last.y);

    // Blue-noise jitter within +-0.8 pixel, one layer per frame of the four-frame cycle.
    ivec3 noiseSize = max(textureSize(in_bluenoise, 0), ivec3(1));
    int layer = ((int(frameindex) % 4) + 4) % 4;
    P += texelFetch(in_bluenoise, ivec3(I.x % noiseSize.x, I.y % noiseSize.y, layer), 0).xy;

    vec2 sc = ((P * pixelSize - 0.5) / 0.5) * vec2(resolution.x / resolution.y, 1.0);
    vec3 right = cross(cam_dir, cam_up);
    vec3 back = -cam_dir;
    float pixelRadius = tan((0.5 * 3.1415) * cam_fov / 180.0) / resolution.y;
    vec3 k = normalize(vec3(sc, -1.0 / tan(cam_fov * PI / 360.0)));
    vec3 d = normalize(right * k.x + cam_up * k.y + back * k.z);
    vec3 o = cam_pos;

    out_colorDepth = vec4(0.0);
    out_normals = vec4(0.0, 0.0, 1.0, 1.0);
    gl_FragDepth = gl_FragCoord.z;
    bool geometryPass = int(deferredPassIndexFloat) == GEOMETRY && !clipped && !cameraPixel;

    // Everything up to the material is computed in non-uniform branches; the screen
    // derivatives for the bump and the normal instability are taken below, where every
    // fragment of a quad runs them, and are used only for hits.
    bool hit = false;
    bool groundHit = false;
    float hitDistance = main_marcher_drawDistance;  // before error smoothing
    vec3 p = o + d * hitDistance;
    vec3 n = -d;
    vec3 materialPos = vec3(0.0);
    float gradientError = 0.0;
    float height = 0.0;
    Trace trace = Trace(hitDistance, 0.0, 0.0);
    if (geometryPass) {
        float t0 = 0.001;
        // The plane is seen only from rays going down.
        float tGround = INFINITY;
        if (d.y < 0.0) {
            tGround = (o.y - main_marcher_groundplane) / (-d.y);
            t0 = min(t0, tGround);
        }
        nearestMaterialDef = defaultMaterialDef(vec3(0.0));
        vec3 raytracedNormal;
        float tRaytraced = sceneRaytrace(o, d, raytracedNormal);
        trace = sphereTrace(o, d, int(main_marcher_numSteps), pixelRadius, min(tRaytraced, tGround), t0);
        if (main_marcher_groundplaneOnly > 0.0) {
            trace.dist = tGround;
            trace.error = 0.0;
        }
        // Relative comparison without a division: the eye on the plane gives 0 = 0.
        groundHit = abs(trace.dist - tGround) < 1e-4 * abs(trace.dist) || (trace.dist == 0.0 && tGround == 0.0);
        bool raytracedHit = !groundHit && tRaytraced < 0.9 * INFINITY && trace.dist >= 0.999 * tRaytraced;
        if (raytracedHit) trace.dist = tRaytraced;
        hitDistance = trace.dist;
        hit = hitDistance < main_marcher_drawDistance;

        if (hit) {
            p = o + d * hitDistance;
            float q = main_marcher_quantizeGeometry;
            if (q > 0.0) p = p - mod(p, q);
            if (groundHit) {
                n = vec3(0.0, 1.0, 0.0);
            } else if (raytracedHit) {
                n = raytracedNormal;
            } else {
#ifndef FASTCOMPILE
                float error = smoothError(p, o, d, trace.error, pixelRadius);
                trace.dist = length(p - o);
#else
                float error = trace.error;
#endif
                float eps = max(0.0001, max(abs(0.1 * error), hitDistance * pixelRadius * main_shading_normalRadius));
                n = sceneNormal(p, eps, gradientError);
#ifndef FASTCOMPILE
                fMaterial(p);
                materialPos = nearestMaterialDef.pos;
#endif
            }
#ifndef FASTCOMPILE
            globalMaterialConditions = MaterialConditions(p, n, -d, hitDistance * pixelRadius);
            if (groundHit) nearestMaterialDef = sceneGroundplaneMaterial(p);
            if (raytracedHit) nearestMaterialDef = sceneRaytraceMaterial(p);
            globalMaterial = sceneMaterialDef(nearestMaterialDef);
            height = globalMaterial.height * sqrt(max(0.0, dot(-n, d)));
#endif
        }
    }

    vec3 dpdx = dFdx(p);
    vec3 dpdy = dFdy(p);
    float dhdx = dFdx(height);
    float dhdy = dFdy(height);
    float normalChange = max(length(dFdx(n)), length(dFdy(n)));
    float materialChange = max(length(dFdx(materialPos)), length(dFdy(materialPos)));
    float distanceChange = max(abs(dFdx(trace.dist)), abs(dFdy(trace.dist)));

    if (geometryPass && hit) {
#ifdef FASTCOMPILE
        out_normals.rgb = n;
        out_colorDepth.a = trace.dist;
        if (groundHit) out_colorDepth.rgb = distanceFieldColor(f(p), trace.dist, d);
#else
        // Normal instability, about 4 at silhouettes; capped at 1 so that the mix below
        // does not extrapolate past the normal.
        float kappa = square(max(normalChange, materialChange / trace.dist));
        vec3 N = n;
        bool bump = main_shading_useSurfaceNormals > 0.0 && distanceChange / trace.dist <= 0.05;
        if (bump) {
            vec3 bumped = bumpedNormal(n, dpdx, dpdy, dhdx, dhdy);
            N = normalize(mix(bumped, n, pow(min(kappa, 1.0), 0.6)));
            float lengthSquared = dot(N, N);
            if (isinf(lengthSquared) || isnan(lengthSquared)) N = n;
        }
        // Facing away from the eye: turned just past the silhouette.
        if (dot(N, d) > 0.0) N = normalize(N - 1.01 * dot(N, d) * d);
        if (isDegenerate(N) || !(abs(length(N) - 1.0) < 0.1)) N = vec3(0.0, 0.0, 1.0);
        float minimumRoughness = saturate(abs(gradientError) * main_shading_edgeRoughnessFake) * 0.7;
        globalMaterial.roughness = max(globalMaterial.roughness, minimumRoughness);
        globalMaterial.metallic = saturate(globalMaterial.metallic);

        out_colorDepth.a = trace.dist;
        out_normals.rgb = N;
        out_colorDepth.rgb = shade(p, N, N, -d, globalMaterial.color, globalMaterial.metallic,
                                   globalMaterial.roughness, globalMaterial.emission, globalMaterial.clearcoat,
                                   vec4(0.0), 1.0, 1.0);
        sceneColorAdjust(o, d, trace.dist, out_colorDepth);
#endif
    } else if (geometryPass) {
        out_colorDepth = vec4(sceneSkydome(d), main_marcher_drawDistance);
        out_normals.rgb = -d;
        gl_FragDepth = 1.0;
    }

    if (cameraPixel) {
        vec3 camera = I.x == 0 ? (I.y == 0 ? cam_pos : cam_up) : (I.y == 0 ? cam_dir : vec3(cam_fov, 0.0, 0.0));
        out_colorDepth = vec4(camera, -1.0);
    } else if (isDegenerate(out_colorDepth) || any(lessThan(out_colorDepth, vec4(0.0)))) {
        // Non-finite or negative: black, distance kept. One NaN would spread through the
        // bloom pyramid over the whole frame.
        out_colorDepth.rgb = vec3(0.0);
    }
    if (clipped) discard;
}
