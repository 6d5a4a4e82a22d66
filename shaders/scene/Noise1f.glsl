// The integer hash of int(x) as a float in [-0.5, 1.5).
float noise1f(float x) {
    return float(noise1i(int(x))) / 1073741824.0 - 0.5;
}
