// Program 15, the tree trunk: a cylinder of light wood in a thin shell of mixed wood and
// a bark grooved by a Voronoi-like pattern in cylindrical coordinates. The trunk's axis
// can lean; a second, oppositely leaning axis warps its cross-section. Five glowing tubes
// stand at x = 18.

#define NO_sceneRaytrace
#define NO_sceneRaytraceMaterial
#define NO_sceneSkydome

// Polar angle about the vertical; 0 on the axis, where atan(0, 0) is undefined.
float polarAngle(vec2 xz) {
    return dot(xz, xz) > 1e-12 ? atan(xz.y, xz.x) : 0.0;
}

// Half the gap between the nearest and second-nearest jittered cell corner, in
// (angle, height, radius) cells; the radius itself beyond 1 from the axis.
float voronoi(vec3 p) {
    p = p + 0.04 * fpn3(100.0 * p);
    float rho = length(p.xz);
    if (rho > 1.0) return rho;
    vec3 P = 4.0 * vec3(polarAngle(p.xz), p.y, rho);
    vec3 a = mod(3.0 * P, 1.0);
    vec2 cell = floor(2.0 * P).xy;
    float nearest = 1e10;
    float second = 1e10;
    for (int c = 0; c < 4; ++c) {
        vec2 corner = vec2(c >> 1, c & 1);
        vec2 g = corner + cell;
        vec3 jittered = vec3(corner.x + 0.4 * sin(3.0 * g.x + 7.0 * g.y), corner.y + 0.4 * sin(5.0 * g.y + 2.0 * g.x + 20.0),
                             0.0);
        float dist = length(jittered - a);
        if (dist < nearest) {
            second = nearest;
            nearest = dist;
        } else if (dist < second) {
            second = dist;
        }
    }
    return 0.5 * (second - nearest);
}

void sceneSDF(vec3 p) {
    vec3 p0 = p;
    R(p.xz, holz_baum_rotation);
    vec3 q1 = p - vec3(holz_baum_stamm1_neigung * p.y, 0.0, 0.0);
    vec3 q2 = p + vec3(holz_baum_stamm2_neigung * p.y, 0.0, 0.0);
    float d1 = length(q1.xz);
    float d2 = length(q2.xz);
    // Near axis 1 the trunk follows it alone; where axis 2 is nearer, the radial frame
    // moves towards axis 2 with a twist of 0.3 radians.
    float m = pow(saturate(d1 - d2) / max(d1 + d2, 1e-6), 0.9);
    float d = mix(d1, d2, m);
    float phi = mix(polarAngle(q1.xz), polarAngle(q2.xz) + 0.3, m);
    p = vec3(d * cos(phi), p.y, d * sin(phi));

    float core = fCylinder(p, holz_baum_stamm1_dicke, holz_baum_hoehe);
    minMat(core, MaterialDef(2, holz_hell_color, p, 1.0, holz_hell_params));

    float shell = max(fCylinder(p, holz_baum_stamm1_dicke + 0.01, holz_baum_rindenhoehe), -core);
    minMat(shell, MaterialDef(2, 0.25 * (holz_hell_color + 3.0 * holz_dunkel_color), p, 1.0, holz_dunkel_params));

    float outer = fCylinder(p, holz_baum_stamm1_dicke + 0.05, holz_baum_rindenhoehe);
    float bark = holz_baum_doBark > 0.0 && p.y < holz_baum_rindenhoehe + 0.1 ? voronoi(p) : 0.0;
    // The bark material reads the pattern value from the def position's z.
    minMat(max(max(outer, -bark) + 0.02, -core), MaterialDef(3, holz_rinde_color, vec3(p.xy, bark), 1.0,
                                                              holz_dunkel_params));

    glowingTubes(p0);
}

// Bark darkening into its grooves: the def position's z is the pattern value.
Material makeRindeMaterial(MaterialDef m) {
    Material r;
    r.color = m.color * pow(max(m.pos.z, 0.0), 0.33);
    r.metallic = 0.05;
    r.roughness = 0.7 + 0.3 * abs(pn(60.0 * m.pos));
    r.emission = vec3(0.0);
    r.clearcoat = 0.0;
    r.sssColor = m.color;
    r.height = 0.0;
    return r;
}

Material sceneMaterialDef(MaterialDef m) {
    switch (m.i) {
        case 1: return makeEmissiveMaterial(m);
        case 2: return makeFancyWoodMaterial(m, 20.0, 0.4);
        case 3: return makeRindeMaterial(m);
        default: return makeGenericMaterial(m);
    }
}

vec3 sceneLights(vec3 p, vec3 n, vec3 v, vec3 reflected, vec3 albedo, vec3 specularColor, float roughness, float F0) {
    return sunAndTubesRig(p, n, v, reflected, albedo, specularColor, roughness, F0, 0.4);
}
