// Program 14, the turned block. Placeholder: magenta.
layout(location = 213) uniform float holz_time = 0.0;

void main() {
    float inputs = holz_time + woodColourInputs() + dot(holz_rinde_color, vec3(1.0)) + spotLightInputs();
    writePlaceholderScene(vec3(0.9, 0.0, 0.9), inputs);
}
