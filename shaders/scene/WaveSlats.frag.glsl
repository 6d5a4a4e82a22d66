// Program 16, the wave slats: 25 light slats side by side along x, interleaved with two
// families of dark ones; each slat rides its own travelling wave along its length and its
// grain slides along it, both at the slat's own speed in holz_time. Five glowing tubes
// stand at x = 18. The only scene under the sky.

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial

// One family of slats on a copy of the scene point: shifted by `shift` along x, its box
// `offset` from the cell centre with half-extents `halfSize`.
void slatFamily(vec3 p, float shift, float offset, vec3 halfSize, vec3 colour, vec4 params) {
    p.x += shift;
    float k = pModInterval1(p.x, 0.1, 0.0, 24.0);  // cells 0..24, 0.1 wide
    float speed = 2.0 * noise1f(1.7 * k) + 2.0;     // 1..5
    p.y += 0.1 * sin(1234.0 * k + speed * (p.z + 2.0 * PI * holz_time));
    // Grain along the slat's length (z), sliding with the wave.
    MaterialDef def = MaterialDef(2, colour, vec3(p.x, p.z + speed * holz_time, p.y), 1.0, params);
    minMat(fBox(p - vec3(offset, 0.0, 0.0), halfSize), def);
}

void sceneSDF(vec3 p) {
    slatFamily(p, 0.0, 0.0, vec3(0.1, 1.0, 5.0), holz_hell_color, holz_hell_params);
    slatFamily(p, 0.1, 0.1, vec3(0.05, 1.0, 5.0), holz_dunkel_color, holz_dunkel_params);
    slatFamily(p, -0.1, -0.13, vec3(0.08, 1.0, 5.0), holz_dunkel_color, holz_dunkel_params);
    glowingTubes(p);
}

Material sceneMaterialDef(MaterialDef m) {
    switch (m.i) {
        case 1: return makeEmissiveMaterial(m);
        case 2: return makeFancyWoodMaterial(m, 20.0, 0.3);
        default: return makeGenericMaterial(m);
    }
}

// The full-strength sun and the eight tube lights.
vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return sunAndTubesRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 1.0);
}

vec3 sceneSkydome(vec3 d) {
    return renderSkyWithClouds(d);
}
