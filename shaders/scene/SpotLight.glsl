// The spot rig: a small capsule light at zzz_pos aimed by two rotations, with a striated
// beam and a soft spill.
layout(location = 993) uniform vec3 zzz_pos = vec3(0.0, 10.0, 0.0);
layout(location = 994) uniform vec3 zzz_color = vec3(1.0, 1.0, 1.0);
layout(location = 995) uniform float zzz_intensity = 90.0;
layout(location = 996) uniform vec3 zzz_angles = vec3(0.0, 0.0, 0.0);  // aim x, aim y, cone sharpness

// striation 0 gives the sharp-edged beam, 1 the fully striated one, 0.5 their average.
vec3 spotLightRig(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness,
                  float F0, float striation) {
    vec3 q = p - zzz_pos;
    vec3 a = brdf_TubeLight(q, n, v, reflected, albedo, specularColor, roughness, F0, vec3(0.0),
                            vec3(1.0, 0.0, 0.0), 0.1, 0.1, vec3(1.0), 1000.0);
    R(q.xy, zzz_angles.x);
    R(q.xz, zzz_angles.y);
    // Cosine between the spot axis and the direction from the light to the point.
    float mu = clamp(q.x / max(length(q), 1e-6), 0.0, 1.0);
    float sharpness = zzz_angles.z;
    vec3 k = zzz_color * zzz_intensity * a;
    float s = abs(pn(vec3(70.0 * mu)));
    vec3 beam = mix(k * mix(s, 1.0, smoothstepAny(0.7 * sharpness, 0.92 * sharpness, mu)), k * (0.5 + 0.5 * s),
                    striation);
    vec3 spill = k * 0.2 * pow(mu, 6.0);
    return mix(beam, spill, smoothstepAny(0.95, 0.8, sharpness * mu));
}
