// Program 16, the wave slats. Placeholder: coral.
layout(location = 213) uniform float holz_time = 0.0;

void main() {
    float inputs = holz_time + woodColourInputs();
    writePlaceholderScene(vec3(1.0, 0.45, 0.4), inputs);
}
