// Program 13, the scattered sticks: eight square sticks around (1, 1, 1), each along one
// axis, placed and turned by noise of their index.

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial

// The sticks depend on their index only: the first evaluation of a fragment works out
// their offsets and axis swaps and later ones reuse them. They are worked out inside the
// loop, where the loop alone would compute them, so that the values keep their bits (a
// compiler may fold the same expression differently elsewhere).
const int StickCount = 8;
vec3 stickOffsets[StickCount];
int stickSwapBits[StickCount];  // bit 0: swap x and y; bit 1: then swap y and z
bool sticksPlaced = false;

void sceneSDF(vec3 p) {
    for (int i = 0; i < StickCount; ++i) {
        if (!sticksPlaced) {
            stickOffsets[i] = pn3(1.1 * vec3(float(i)));
            int h = noise1i(i);
            stickSwapBits[i] = (h % 7 > 3 ? 1 : 0) | (h % 11 > 5 ? 2 : 0);
        }
        vec3 q = p - vec3(1.0) + stickOffsets[i];
        if ((stickSwapBits[i] & 1) != 0) q.xy = q.yx;
        if ((stickSwapBits[i] & 2) != 0) q.yz = q.zy;
        // 0.2 x 2.6 x 0.2 along q.y, which is also the wood's growth axis.
        minMat(fBox(q, vec3(0.1, 1.3, 0.1)), MaterialDef(2, holz_hell_color, q, 1.0, holz_hell_params));
    }
    sticksPlaced = true;
}

Material sceneMaterialDef(MaterialDef m) {
    switch (m.i) {
        case 1: return makeEmissiveMaterial(m);
        case 2: return makeFancyWoodMaterial(m, 30.0, 0.3);
        case 3: return makeRindeMaterial(m);
        default: return makeGenericMaterial(m);
    }
}

// The spot's striated beam.
vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return spotLightRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 1.0);
}

vec3 sceneSkydome(vec3 d) {
    return vec3(0.0);
}
