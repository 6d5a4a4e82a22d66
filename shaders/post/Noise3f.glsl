// Lattice hash of the unit cell holding p, in -0.5 up to (not including) 1.5.
float noise3f(vec3 p) {
    ivec3 ip = ivec3(floor(p));
    int n = ip.x + ip.y * 57 + ip.z * 113;
    return float(noise1i(n)) / 1073741824.0 - 0.5;
}
