// Program 13, the scattered sticks: eight square sticks around (1, 1, 1), each along one
// axis, placed and turned by noise of their index.
layout(location = 213) uniform float holz_time = 0.0;  // declared, no effect

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial

// The sticks depend on their index only: their offsets and axis swaps are worked out once
// per fragment (global initialisers run before main) rather than in every evaluation of
// the field, with the same operations and so the same bits.
const int StickCount = 8;
vec3 stickOffset(int i) {
    return pn3(1.1 * vec3(float(i)));
}
// Bit 0: swap x and y (hash mod 7 > 3); bit 1: then swap y and z (hash mod 11 > 5).
int stickSwaps(int i) {
    int h = noise1i(i);
    return (h % 7 > 3 ? 1 : 0) | (h % 11 > 5 ? 2 : 0);
}
vec3 stickOffsets[StickCount] = vec3[StickCount](stickOffset(0), stickOffset(1), stickOffset(2), stickOffset(3),
                                                 stickOffset(4), stickOffset(5), stickOffset(6), stickOffset(7));
int stickSwapBits[StickCount] = int[StickCount](stickSwaps(0), stickSwaps(1), stickSwaps(2), stickSwaps(3),
                                                stickSwaps(4), stickSwaps(5), stickSwaps(6), stickSwaps(7));

void sceneSDF(vec3 p) {
    for (int i = 0; i < StickCount; ++i) {
        vec3 q = p - vec3(1.0) + stickOffsets[i];
        if ((stickSwapBits[i] & 1) != 0) q.xy = q.yx;
        if ((stickSwapBits[i] & 2) != 0) q.yz = q.zy;
        // 0.2 x 2.6 x 0.2 along q.y, which is also the wood's growth axis.
        minMat(fBox(q, vec3(0.1, 1.3, 0.1)), MaterialDef(2, holz_hell_color, q, 1.0, holz_hell_params));
    }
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
