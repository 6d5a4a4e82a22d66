// Hooks every scene shares: the ground plane's material and the fog.

MaterialDef sceneGroundplaneMaterial(vec3 p) {
    return MaterialDef(0, 0.1 * test_floorColor, p, 1.0,
                       vec4(test_floorMetallic, test_floorRoughness, test_floorBump, 0.0));
}

void sceneColorAdjust(vec3 o, vec3 d, float t, inout vec4 colorDepth) {
    fogColorAdjust(o, d, t, colorDepth);
}
