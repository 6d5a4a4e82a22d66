// Program 15, the tree trunk. Placeholder: forest green.
layout(location = 213) uniform float holz_time = 0.0;
layout(location = 217) uniform float holz_baum_hoehe = 1.0;
layout(location = 222) uniform float holz_baum_rindenhoehe = 0.8;
layout(location = 223) uniform float holz_baum_doBark = 1.0;
layout(location = 224) uniform float holz_baum_rotation = 0.0;
layout(location = 218) uniform float holz_baum_stamm1_dicke = 0.5;
layout(location = 219) uniform float holz_baum_stamm1_neigung = 0.0;
layout(location = 220) uniform float holz_baum_stamm2_dicke = 0.2;
layout(location = 221) uniform float holz_baum_stamm2_neigung = 0.01;

void main() {
    float inputs = holz_time + holz_baum_hoehe + holz_baum_rindenhoehe + holz_baum_doBark + holz_baum_rotation +
                   holz_baum_stamm1_dicke + holz_baum_stamm1_neigung + holz_baum_stamm2_dicke +
                   holz_baum_stamm2_neigung + woodColourInputs() + dot(holz_rinde_color, vec3(1.0));
    writePlaceholderScene(vec3(0.1, 0.5, 0.15), inputs);
}
