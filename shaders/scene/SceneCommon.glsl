// Hooks every scene shares: the ground plane's material and the fog.
layout(location = 205) uniform vec3 test_floorColor = vec3(0.1, 0.1, 0.1);  // before the factor 0.1
layout(location = 206) uniform float test_floorMetallic = 0.0;
layout(location = 207) uniform float test_floorRoughness = 0.6;
layout(location = 208) uniform float test_floorBump = 0.1;  // bump amplitude in hundredths

MaterialDef sceneGroundplaneMaterial(vec3 p) {
    return MaterialDef(0, 0.1 * test_floorColor, p, 1.0,
                       vec4(test_floorMetallic, test_floorRoughness, test_floorBump, 0.0));
}

void sceneColorAdjust(vec3 o, vec3 d, float t, inout vec4 colorDepth) {
    fogColorAdjust(o, d, t, colorDepth);
}
