// Repeats p in cells of `size`, only for cells start..stop; returns the cell index.
float pModInterval1(inout float p, float size, float start, float stop) {
    float c = floor((p + size / 2.0) / size);
    p = mod(p + size / 2.0, size) - size / 2.0;
    if (c > stop) {
        p += size * (c - stop);
        c = stop;
    }
    if (c < start) {
        p += size * (c - start);
        c = start;
    }
    return c;
}
