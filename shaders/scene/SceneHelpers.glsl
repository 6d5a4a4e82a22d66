// smoothstep for edges in either order: the built-in is undefined for e0 >= e1, and the
// scenes use falling steps (first edge above the second) as often as rising ones.
float smoothstepAny(float e0, float e1, float x) {
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A linear ramp from e0 to e1.
float hardstep(float e0, float e1, float x) {
    return saturate((x - e0) / (e1 - e0));
}
