vec3 karisMapping(vec3 c) {
    return c / (1.0 + getLumaPerceptional(c));
}

vec3 reverseKarisMapping(vec3 c) {
    return c / (1.0 - getLumaPerceptional(c));
}
