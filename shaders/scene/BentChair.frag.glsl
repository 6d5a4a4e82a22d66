// Program 12, the bent chair: a frame of light boards and rails between dark uprights,
// whose upper part bends around two pivots of adjustable height, angle and x.

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial

// Bends everything above the +x axis around the z axis by |a| (towards -x for a < 0):
// points at polar angles 0..|a| turn back onto the +x axis, points beyond turn back by
// |a|, points below the axis stay. An object on the +x side becomes a circular arc.
vec3 opBend(vec3 p, float a) {
    float e = abs(a);
    if (a < 0.0) p.x = -p.x;
    // atan(0, 0) is undefined; the pivot itself needs no turn.
    float phi = (p.x == 0.0 && p.y == 0.0) ? 0.0 : atan(p.y, p.x);
    phi = clamp(phi, 0.0, e);
    R(p.xy, phi);
    if (a < 0.0) p.x = -p.x;
    return p;
}

// opBend about the pivot (x, height).
vec3 bendAt(vec3 p, float height, float x, float angle) {
    p.y -= height;
    p.x -= x;
    p = opBend(p, angle);
    p.x += x;
    p.y += height;
    return p;
}

void sceneSDF(vec3 p) {
    p.y -= 2.0;  // the scene frame's origin stands 2 above the world origin
    p = bendAt(p, holz_chair_bend1_pos, holz_chair_bend1_radius, holz_chair_bend1_angle);
    p = bendAt(p, holz_chair_bend2_pos, holz_chair_bend2_radius, holz_chair_bend2_angle);
    p.x -= 0.5;
    p.z = abs(p.z);  // mirror-symmetric in z

    // Three boards in the plane x = 0 and a rail along each side.
    float boards = min(min(fBox(p - vec3(0.0, 0.1, 0.0), vec3(0.03, 0.6, 1.0)),
                           fBox(p - vec3(0.0, -1.4, 0.0), vec3(0.03, 0.3, 1.0))),
                       fBox(p - vec3(0.0, 1.8, 0.0), vec3(0.03, 0.6, 1.0)));
    p.z -= 1.0;
    boards = min(boards, fBox(p, vec3(0.03, 2.0, 0.1)));
    // The boards' thickness (x) is the wood's growth axis: rings centred on y = z = 0.
    minMat(boards, MaterialDef(2, holz_hell_color, vec3(p.y, p.x, p.z + 1.0), 1.0, holz_hell_params));

    // The uprights, 0.12 thick around the boards' plane and 6 high, grain along their length.
    p.x = abs(p.x) - 0.03;
    minMat(fBox(p, vec3(0.03, 3.0, 0.1)),
           MaterialDef(2, holz_dunkel_color, vec3(p.z, p.y, p.x), 1.0, holz_dunkel_params));
}

Material sceneMaterialDef(MaterialDef m) {
    switch (m.i) {
        case 1: return makeEmissiveMaterial(m);
        case 2: return makeFancyWoodMaterial(m, 30.0, 0.3);
        case 3: return makeRindeMaterial(m);
        default: return makeGenericMaterial(m);
    }
}

// The spot's sharp-edged beam.
vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return spotLightRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 0.0);
}

vec3 sceneSkydome(vec3 d) {
    return vec3(0.0);
}
