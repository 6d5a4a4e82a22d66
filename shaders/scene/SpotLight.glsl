// The spot light of programs 12 to 14.
layout(location = 993) uniform vec3 zzz_pos = vec3(0.0, 10.0, 0.0);
layout(location = 994) uniform vec3 zzz_color = vec3(1.0, 1.0, 1.0);
layout(location = 995) uniform float zzz_intensity = 90.0;
layout(location = 996) uniform vec3 zzz_angles = vec3(0.0, 0.0, 0.0);

float spotLightInputs() {
    return dot(zzz_pos + zzz_color + zzz_angles, vec3(1.0)) + zzz_intensity;
}
