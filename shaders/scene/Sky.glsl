// An analytic sky: the extended Perez distribution of the Hosek-Wilkie model driven by
// nine colour parameters instead of fitted tables. It is the fog colour of every scene.

vec3 globalSunDir = vec3(0.0, 0.0, 1.0);

// Radiance for zenith angle theta and angle gamma from the sun; parameters in 0..1 are
// remapped to the model's ranges.
vec3 hosek3(float theta, float gamma) {
    vec3 A = skymodel_A - 2.0;
    vec3 B = skymodel_B - 1.0;
    vec3 C = 2.0 * skymodel_C - 1.0;
    vec3 D = 2.0 * skymodel_D;
    vec3 E = 3.0 * skymodel_E - 3.0;
    vec3 F = skymodel_F;
    vec3 G = skymodel_G;
    vec3 H = 3.0 * (1.0 - skymodel_H);
    vec3 I = skymodel_I;
    float cosGamma = cos(gamma);
    float cosTheta = cos(theta);
    vec3 chi = (1.0 + cosGamma * cosGamma) / pow(1.0 + H * H - 2.0 * H * cosGamma, vec3(1.5));
    return max(vec3(0.0), (1.0 + A * exp(B / (cosTheta + 0.01))) *
                              (C + D * exp(E * gamma) + F * cosGamma * cosGamma + G * chi + I * sqrt(cosTheta)));
}

// Linear sky radiance in the unit direction w for the sun direction s. Below a
// 0.1-radian elevation the elevation rolls off towards 0, so the ground sees the
// horizon's colour. The arccosines' arguments are clamped: rounding takes unit dot
// products past 1 (at the sun's centre the result would be NaN).
vec3 env_hosek(vec3 w, vec3 s) {
    float theta = acos(clamp(w.y, -1.0, 1.0));
    float elevation = 3.14159 * 0.5 - theta;
    const float eps = 0.1;
    if (elevation < eps) elevation = eps * eps / (2.0 * eps - elevation);
    theta = 3.14159 * 0.5 - elevation;
    float gamma = acos(clamp(dot(w, s), -1.0, 1.0));
    return pow(hosek3(theta, gamma) * skymodel_multiplier, vec3(2.2));
}

vec3 renderSky(vec3 d) {
    return env_hosek(d, normalize(computeSunDir()));
}

// Fog towards the sky in the ray's direction; the colour keeps exp(-2 t 0.3^clarity).
void fogColorAdjust(vec3 o, vec3 d, float t, inout vec4 colorDepth) {
    float k = exp(-t * pow(0.3, main_env_airClarity));
    vec3 fogColor = renderSky(normalize(d));
    colorDepth.rgb = mix(fogColor, colorDepth.rgb, k * k);
}
