// Direct lighting of one hit through the scene's lights, plus emission. geometryNormal,
// clearcoat, reflection and specularMultiplier are part of the signature only.
vec3 shade(vec3 p, vec3 n, vec3 geometryNormal, vec3 v, vec3 color, float metallic, float roughness, vec3 emission,
           float clearcoat, vec4 reflection, float ao, float specularMultiplier) {
    float NV = saturate(dot(n, v));
    if (main_shading_decreaseGrazingRoughness > 0.0) {
        float g = pow(1.0 - NV, 4.0);
        roughness = mix(roughness, min(roughness, 1.0 - g), 0.5);
        roughness = 0.5 * roughness + 0.5 * pow(roughness, 1.0 + g);
    }
    ao = pow(saturate(ao), main_shading_ssao_Falloff);
    ao = 1.0 - main_shading_ssao_Strength * (1.0 - ao);
    float specularOcclusion = saturate(pow(NV + ao, roughness) - 1.0 + ao);
    // Metallic doubles as F0; only from 0.3 up does it tint the specular.
    float F0 = metallic;
    float m = smoothstepAny(0.3, 1.0, metallic);
    vec3 albedo = color * square(1.0 - m);
    vec3 specularColor = mix((1.0 - pow(m, 0.15)) * vec3(1.0), color, m);
    return sceneLights(p, n, v, reflect(-v, n), albedo, specularColor * specularOcclusion, roughness, F0) + emission;
}
