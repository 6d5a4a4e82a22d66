// What scene objects report (a def: kind, colour and the point at which the kind's
// pattern is evaluated) and what a def turns into once per pixel.
struct MaterialDef {
    int i;        // kind: 0 generic, 1 emissive, 2 wood, 3 bark
    vec3 color;
    vec3 pos;     // material-space position, usually the object's local coordinate
    float scale;
    vec4 params;  // kind-specific
};

struct Material {
    vec3 color;
    float metallic;  // also the Fresnel F0
    float roughness;
    vec3 emission;
    float clearcoat;
    vec3 sssColor;
    float height;  // bump height in world units
};

struct MaterialConditions {
    vec3 pos;
    vec3 n;
    vec3 v;
    float pixelsize;
};

Material globalMaterial = Material(vec3(1.0), 0.0, 0.3, vec3(0.0), 0.0, vec3(0.0), 0.0);
MaterialConditions globalMaterialConditions = MaterialConditions(vec3(0.0), vec3(1.0), vec3(1.0), 1.0);

// Per-fragment scene evaluation state; minMat keeps the nearest object.
float nearestDistance = 1e7;
bool globalEvalMaterial = false;
MaterialDef nearestMaterialDef = MaterialDef(0, vec3(1.0), vec3(0.0), 1.0, vec4(0.0));
float globalPixelRadius = 0.0;

MaterialDef defaultMaterialDef(vec3 p) {
    return MaterialDef(0, vec3(1.0), p, 1.0, vec4(0.0));
}

// On a tie the earlier object stays.
void minMat(float d, MaterialDef m) {
    if (d < nearestDistance) {
        nearestDistance = d;
        if (globalEvalMaterial) nearestMaterialDef = m;
    }
}

// params: metallic, roughness, bump amplitude in hundredths, emission gain + 1.
Material makeGenericMaterial(MaterialDef m) {
    Material r;
    r.color = m.color;
    r.metallic = m.params.x;
    r.roughness = m.params.y;
    r.emission = max(0.0, m.params.w - 1.0) * m.color;
    r.clearcoat = 0.0;
    r.sssColor = vec3(0.0);
    r.height = fpn(200.0 * m.pos * m.scale) * m.params.z * 0.01;
    return r;
}

// Black and fully metallic, so it reflects nothing and shows only its emission.
Material makeEmissiveMaterial(MaterialDef m) {
    return Material(vec3(0.0), 1.0, 1.0, m.color, 0.0, vec3(0.0), 0.0);
}
