// Repeats p in cells of `size` around the origin; returns the cell index.
vec2 pMod2(inout vec2 p, vec2 size) {
    vec2 c = floor((p + size / 2.0) / size);
    p = mod(p + size / 2.0, size) - size / 2.0;
    return c;
}
