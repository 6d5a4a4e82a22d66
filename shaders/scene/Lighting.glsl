// Direct light only: a microfacet BRDF (GGX distribution, Schlick Fresnel and visibility,
// Burley diffuse) under analytic sphere, tube, point and directional lights, with a
// representative point for the specular and energy normalisation for the light's size.

float F_Schlick(float f0, float f90, float u) {
    return f0 + (f90 - f0) * pow(1.0 - u, 5.0);
}

// Burley's diffuse, renormalised so that it does not add energy; r is the perceptual
// roughness.
float Fr_DisneyDiffuse(float NV, float NL, float LH, float r) {
    float bias = 0.5 * r;
    float factor = mix(1.0, 1.0 / 1.51, r);
    float fd90 = bias + 2.0 * LH * LH * r;
    return F_Schlick(1.0, fd90, NL) * F_Schlick(1.0, fd90, NV) * factor;
}

// Without its 1/PI, which the light result applies once.
float D_GGX(float NH, float a) {
    float a2 = a * a;
    float f = (NH * a2 - NH) * NH + 1.0;
    return a2 / (f * f);
}

float V_Schlick(float NL, float NV, float a) {
    float k = a * 0.5;
    return 0.25 / ((NL * (1.0 - k) + k) * (NV * (1.0 - k) + k));
}

// Irradiance integral along the segment a + t d up to t.
float diffuseIntegral(vec3 n, vec3 a, vec3 d, float t) {
    vec3 at = a + t * d;
    float lat = length(at);
    float ld = length(d);
    float dd = dot(d, d);
    // The log argument is 0 on the segment's own line.
    return lat * dot(n, d) / dd +
           log(max(ld * lat + t * dd + dot(a, d), 1e-30)) * dot(cross(cross(d, a), d), n) / (ld * ld * ld);
}

// The common end of every light: l is the representative direction, sizeRatio the
// distance over the light's size (Lambert below 4, Burley above 6).
vec3 evaluateLight(vec3 l, vec3 n, vec3 v, vec3 albedo, vec3 specularColor, float roughness, float a, float F0,
                   float sizeRatio, float specularEnergy, float irradiance, float intensity, vec3 lightColor) {
    vec3 halfway = v + l;
    vec3 h = halfway / max(length(halfway), 1e-8);
    float NV = saturate(dot(n, v));
    float NL = saturate(dot(n, l));
    float NH = saturate(dot(n, h));
    float VH = saturate(dot(v, h));
    float f90 = saturate(50.0 * F0);
    vec3 specular = F_Schlick(F0, f90, VH) * V_Schlick(NL, NV, a) * D_GGX(NH, a) * specularColor;
    vec3 diffuse = albedo * mix(1.0, Fr_DisneyDiffuse(NV, NL, dot(l, h), roughness), hardstep(4.0, 6.0, sizeRatio));
    return (diffuse + specular * specularEnergy) * intensity * irradiance * lightColor / PI;
}

// A capsule light: a tube of length lightLength along the unit lightDir, swept by a
// sphere of lightRadius; a sphere when the length is 0, a point when both are.
vec3 brdf_TubeLight(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness,
                    float F0, vec3 lightPos, vec3 lightDir, float lightRadius, float lightLength, vec3 lightColor,
                    float intensity) {
    vec3 L = lightPos - p;
    float dist = max(length(L), 1e-8);
    vec3 r = normalize(reflect(v, n));
    float irradiance = saturate(dot(n, L / dist));
    roughness = clamp(roughness, 0.07, 1.0);
    float a = roughness * roughness;
    float attenuation = 1.0;
    float specularEnergy = 1.0;

    if (lightLength > 0.0) {
        vec3 u = lightDir * lightLength;
        vec3 ea = L - 0.5 * u;
        vec3 eb = L + 0.5 * u;
        // Closest point of the segment to the reflection line; the denominator vanishes
        // when the two are parallel.
        float ru = dot(r, u);
        float t = saturate(dot(ea, ru * r - u) / max(lightLength * lightLength - ru * ru, 1e-8));
        L = ea + u * t;
        specularEnergy *= saturate(a / saturate(saturate(lightLength / dist) * 0.5 + a));
        // Clip the segment to the half-space above the surface; a tube parallel to the
        // surface is not clipped.
        float nu = dot(n, u);
        float tc = abs(nu) < 1e-6 ? 0.0 : saturate(dot(n, -ea) / nu);
        float tmin = dot(n, ea) > 0.0 ? 0.0 : tc;
        float tmax = dot(n, eb) > 0.0 ? 1.0 : tc;
        irradiance = saturate(diffuseIntegral(n, ea, u, tmax) - diffuseIntegral(n, ea, u, tmin));
        attenuation = 1.0 / ((length(ea) * length(eb) + dot(ea, eb)) * 0.5 + 1.0);
    }
    if (lightRadius > 0.0) {
        vec3 m = dot(L, r) * r - L;
        L = L + m * saturate(lightRadius / max(length(m), 1e-8));
        float e = saturate(a / saturate(saturate(lightRadius / dist) * 0.5 + a));
        specularEnergy *= e * e;
        if (lightLength <= 0.0) attenuation = 1.0 / square(dist / lightRadius + 1.0);
    } else if (lightLength <= 0.0) {
        attenuation = 1.0 / (dist * dist);
    }
    float lengthL = max(length(L), 1e-8);
    return evaluateLight(L / lengthL, n, v, albedo, specularColor, roughness, a, F0,
                         lengthL / (lightLength + lightRadius), specularEnergy, irradiance, intensity * attenuation,
                         lightColor);
}

// A distant light of angular radius lightRadius (radians) in the unit direction l0.
vec3 brdf_DirectionalLight(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor,
                           float roughness, float F0, vec3 l0, float lightRadius, vec3 lightColor, float intensity) {
    vec3 r = normalize(reflect(v, n));
    float irradiance = saturate(dot(n, l0));
    roughness = clamp(roughness, 0.07, 1.0);
    float a = roughness * roughness;
    float specularEnergy = 1.0;
    vec3 L = l0;
    if (lightRadius > 0.0) {
        vec3 m = dot(L, r) * r - L;
        L = L + m * saturate(lightRadius / max(length(m), 1e-8));
        specularEnergy = square(saturate(a / saturate(saturate(lightRadius) * 0.5 + a)));
    }
    float lengthL = max(length(L), 1e-8);
    return evaluateLight(L / lengthL, n, v, albedo, specularColor, roughness, a, F0, lengthL / lightRadius,
                         specularEnergy, irradiance, intensity, lightColor);
}

// Unit direction towards the sun: (-1, 0, 0) raised by the period, tilted, then turned
// about the vertical by the south angle.
vec3 computeSunDir() {
    vec3 s = vec3(-1.0, 0.0, 0.0);
    R(s.xy, sun_period);
    R(s.zy, sun_tilt);
    R(s.xz, sun_south);
    return s;
}
