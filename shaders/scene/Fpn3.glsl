// Three decorrelated three-octave noises, one per component.
vec3 fpn3(vec3 p) {
    return vec3(fpn(p), fpn(p + 1234.0), fpn(p + 4936.0));
}
