// The visible sky of a scene: clouds as the same sky looked up in a noise-distorted
// direction, a hard-edged sun disc, or a procedural nebula instead.

// Sun disc radiance added in the direction d.
vec3 envsun(vec3 d) {
    globalSunDir = normalize(computeSunDir());
    float radius = sun_sizeDegrees / 180.0 * 3.1415 * 0.5;
    float angle = acos(clamp(dot(normalize(d), globalSunDir), -1.0, 1.0));
    return angle - radius < 0.0 ? sun_color * sun_strength * 100.0 : vec3(0.0);
}

vec3 renderRealSkyWithClouds(vec3 d) {
    vec3 s = globalSunDir;
    vec3 sky = env_hosek(d, s);
    if (abs(skymodel_cloudStrength) > 0.001) {
        float strength = skymodel_cloudStrength;
        float horizonScale = 1.01 - cos(d.y);  // 0.01 at the horizon, 0.47 straight up
        vec3 w = normalize(d + strength * 0.2 * fpn(3.0 * d / horizonScale));
        w = w + strength * 1.5 * fpn(w / horizonScale);
        w = w / length(w);
        vec3 clouds = env_hosek(w, s);
        // No clouds at the horizon or the zenith. Rays below the horizon (which reach the
        // sky only past the ground's draw distance) count as the horizon.
        float up = max(d.y, 0.0);
        sky = 0.1 * sky + 0.9 * mix(sky, clouds, max(0.0, pow(1.0 - d.y, 0.1) * pow(up, 0.4)));
    }
    return sky + envsun(d);
}

vec3 renderSpace(vec3 d) {
    float spread = nebula_colorSpread;
    vec3 r = d * nebula_frequency + nebula_randseed;
    vec3 q = 1.5 * r;
    q = q + 0.03 * fpn(200.0 * q);
    q = q + 0.2 * fpn(40.0 * q);
    q = q + fpn(10.0 * r);
    float a = 1.9 * pow(0.5 + 0.5 * fpn(q * (12.0 + spread)), 2.5);
    float b = 1.55 * pow(0.5 + 0.5 * fpn(12.0 * q), 2.0);
    float e = 1.2 * pow(0.5 + 0.5 * fpn(q * (12.0 - spread)), 0.8);
    vec3 n = (0.5 + 0.5 * fpn(5.0 * q)) * pow(max(vec3(a, b, e), vec3(0.0)), vec3(3.2));
    return n.x * nebula_ColorA + n.y * nebula_ColorB + n.z * nebula_ColorC;
}

vec3 renderSkyWithClouds(vec3 d) {
    globalSunDir = computeSunDir();
    if (nebula_enable < 0.5) return renderRealSkyWithClouds(d);
    return renderSpace(d);
}
