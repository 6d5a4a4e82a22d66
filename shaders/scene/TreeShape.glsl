// The tree's shape: height, bark, rotation and both trunks' thickness and lean (after
// the scene time, which has no effect).
layout(location = 213) uniform float holz_time = 0.0;  // declared, no effect
layout(location = 217) uniform float holz_baum_hoehe = 1.0;  // half-height of the wood
layout(location = 222) uniform float holz_baum_rindenhoehe = 0.8;  // half-height of shell and bark
layout(location = 223) uniform float holz_baum_doBark = 1.0;
layout(location = 224) uniform float holz_baum_rotation = 0.0;  // about the vertical, radians
layout(location = 218) uniform float holz_baum_stamm1_dicke = 0.5;  // trunk radius
layout(location = 219) uniform float holz_baum_stamm1_neigung = 0.0;  // x offset per unit height
layout(location = 220) uniform float holz_baum_stamm2_dicke = 0.2;  // declared, no effect
layout(location = 221) uniform float holz_baum_stamm2_neigung = 0.01;  // leans the other way
