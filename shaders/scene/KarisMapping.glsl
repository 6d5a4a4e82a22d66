vec3 karisMapping(vec3 c) {
    return c / (1.0 + getLumaPerceptional(c));
}

// The inverse of karisMapping. It divides by at least 1e-7: emitters and the sun disc come
// out of the mapping with a luma that rounds to 1 in single precision.
vec3 reverseKarisMapping(vec3 c) {
    return c / max(1.0 - getLumaPerceptional(c), 1e-7);
}
