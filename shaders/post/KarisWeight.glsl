float getLumaPerceptional(vec3 c) {
    return max(0.0, dot(c, perceptionalLumaCoeff));
}

// Damps very bright single pixels.
float karisWeight(vec3 c) {
    return 1.0 / (1.0 + getLumaPerceptional(c));
}
