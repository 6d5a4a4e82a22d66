// Surface-gradient bump mapping of an unparametrised surface: the screen-space
// derivatives of the hit point and of a height field give the height's surface gradient,
// which tilts the normal without any tangent frame.
vec3 surfaceGradient(vec3 n, vec3 dpdx, vec3 dpdy, float dhdx, float dhdy) {
    vec3 r1 = cross(dpdy, n);
    vec3 r2 = cross(n, dpdx);
    return (r1 * dhdx + r2 * dhdy) / dot(dpdx, r1);
}

// The bumped normal, tilted at most half-way towards its tangential direction when the
// bump leans it past acos(TAU / 8) from n. NaN when the derivatives are degenerate; the
// caller falls back to n.
vec3 bumpedNormal(vec3 n, vec3 dpdx, vec3 dpdy, float dhdx, float dhdy) {
    vec3 bumped = normalize(n - surfaceGradient(n, dpdx, dpdy, dhdx, dhdy));
    float lean = dot(bumped, n);
    if (lean < acos(TAU / 8.0)) bumped = 0.5 * (n + normalize(bumped - n * lean));
    return bumped;
}
