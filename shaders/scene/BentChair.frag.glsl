// Program 12, the bent chair. Placeholder: yellow.
layout(location = 217) uniform float holz_chair_bend1_pos = -0.5;
layout(location = 218) uniform float holz_chair_bend1_angle = 0.0;
layout(location = 219) uniform float holz_chair_bend1_radius = 0.3;
layout(location = 220) uniform float holz_chair_bend2_pos = 0.5;
layout(location = 221) uniform float holz_chair_bend2_angle = 0.0;
layout(location = 222) uniform float holz_chair_bend2_radius = 0.3;

void main() {
    float inputs = holz_chair_bend1_pos + holz_chair_bend1_angle + holz_chair_bend1_radius + holz_chair_bend2_pos +
                   holz_chair_bend2_angle + holz_chair_bend2_radius + woodColourInputs() +
                   dot(holz_rinde_color, vec3(1.0)) + spotLightInputs();
    writePlaceholderScene(vec3(1.0, 0.85, 0.1), inputs);
}
