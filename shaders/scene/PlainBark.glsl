// Bark without a pattern, for scenes that accept the bark kind but have no tree.
Material makeRindeMaterial(MaterialDef m) {
    return Material(m.color, 0.05, 0.3, vec3(0.0), 0.0, m.color, 0.0);
}
