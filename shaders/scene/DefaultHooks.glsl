// What a scene gets for each optional hook it switches off with NO_<hook>.
#ifdef NO_sceneGroundplaneMaterial
MaterialDef sceneGroundplaneMaterial(vec3 p) {
    return defaultMaterialDef(p);
}
#endif

#ifdef NO_sceneRaytrace
float sceneRaytrace(vec3 o, vec3 d, out vec3 n) {
    n = vec3(0.0, 1.0, 0.0);
    return INFINITY;
}
#endif

#ifdef NO_sceneRaytraceMaterial
MaterialDef sceneRaytraceMaterial(vec3 p) {
    return defaultMaterialDef(p);
}
#endif

#ifdef NO_sceneSkydome
vec3 sceneSkydome(vec3 d) {
    return vec3(0.0);
}
#endif

#ifdef NO_sceneColorAdjust
void sceneColorAdjust(vec3 o, vec3 d, float t, inout vec4 colorDepth) {}
#endif
