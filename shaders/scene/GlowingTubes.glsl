layout(location = 1001) uniform float lightprobeAcquisition;  // never set, so 0

// Five glowing tubes along z at x = 18, z = 0 and heights 0.3 to 12.3, three apart.
// They are reported for every point: a field that ignored them on one side would jump.
void glowingTubes(vec3 p0) {
    if (lightprobeAcquisition >= 0.5) return;
    vec3 t = p0;
    pModInterval1(t.y, 3.0, 0.0, 4.0);
    t.y -= 0.3;
    t.x -= 18.0;
    minMat(fCapsule(t.xzy, test_tubeRadius, test_tubeLength / 2.0),
           MaterialDef(1, 20.0 * test_LightColor, p0, 1.0, vec4(0.0)));
}
