// The outdoor rig: the sun and eight tube lights along z at x = 18, heights 0 to 7.
vec3 sunAndTubesRig(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness,
                    float F0, float sunWeight) {
    vec3 light = sunWeight * brdf_DirectionalLight(p, n, v, reflected, albedo, specularColor, roughness, F0,
                                                   computeSunDir(), 0.003, sun_color, sun_strength);
    for (int i = 0; i < 8; ++i) {
        light += 100.0 * brdf_TubeLight(p, n, v, reflected, albedo, specularColor, roughness, F0,
                                        vec3(18.0, float(i), 0.0), vec3(0.0, 0.0, 1.0), test_tubeRadius,
                                        test_tubeLength, test_LightColor, 1.0);
    }
    return light;
}
