// Value noise in -1..1 from a cosine-blended lattice of sine hashes.
float pn(vec3 p) {
    vec3 i = floor(p);
    vec4 a = dot(i, vec3(1.0, 57.0, 21.0)) + vec4(0.0, 57.0, 21.0, 78.0);
    vec3 f = cos((p - i) * acos(-1.0)) * (-0.5) + 0.5;
    a = mix(sin(cos(a) * a), sin(cos(1.0 + a) * (1.0 + a)), f.x);
    a.xy = mix(a.xz, a.yw, f.y);
    return mix(a.x, a.y, f.z);
}

// Three octaves of pn, each rotated and swizzled against the last.
float fpn(vec3 p) {
    float r = 0.0;
    float scale = 0.06125;
    float s = 0.5;
    r += pn(p * scale) * s;
    scale *= 2.0;
    s /= 2.0;
    R(p.xy, 1.0);
    p = p.xzy;
    r += pn(p * scale) * s;
    scale *= 2.0;
    s /= 2.0;
    R(p.xy, 1.0);
    p = p.zxy;
    r += pn(p * scale) * s;
    scale *= 2.0;
    s /= 2.0;
    R(p.xy, 1.0);
    p = p.zxy;
    return r * 1.142857;
}
