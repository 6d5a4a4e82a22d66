// Vertical cylinder of radius r from y = -height to height.
float fCylinder(vec3 p, float r, float height) {
    return max(length(p.xz) - r, abs(p.y) - height);
}
