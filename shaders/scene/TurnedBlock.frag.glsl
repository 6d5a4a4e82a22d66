// Program 14, the turned block: one block of light wood turned about the vertical axis,
// its grain laid out in world space so that the rings cross its faces obliquely.

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial

void sceneSDF(vec3 p) {
    // The def takes the point before the turn: the rings stay fixed in the world.
    MaterialDef def = MaterialDef(2, holz_hell_color, p, 1.0, holz_hell_params);
    R(p.xz, 4.0);
    minMat(fBox(p, vec3(0.7, 1.3, 1.0)), def);
}

Material sceneMaterialDef(MaterialDef m) {
    switch (m.i) {
        case 1: return makeEmissiveMaterial(m);
        case 2: return makeFancyWoodMaterial(m, 30.0, 0.3);
        case 3: return makeRindeMaterial(m);
        default: return makeGenericMaterial(m);
    }
}

// Half the sharp-edged beam, half the striated one.
vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return spotLightRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 0.5);
}

vec3 sceneSkydome(vec3 d) {
    return vec3(0.0);
}
