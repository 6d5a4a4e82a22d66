// Three decorrelated value noises, one per component.
vec3 pn3(vec3 p) {
    return vec3(pn(p), pn(p + 1234.0), pn(p + 4936.0));
}
