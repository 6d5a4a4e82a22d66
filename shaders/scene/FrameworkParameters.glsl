// The parameters every scene program shares, declared here in the order the project's
// float inputs fill them (the slot order), before any code reads them. The project sets
// the debug and shadow groups, fog colour, cubemap, skydome switch, near sphere, boost
// steps, orthographic view, temporal AA and the first four test values too, but the
// framework does not read them.
// Debug and environment.
layout(location = 24) uniform float main_debug_mode = 0.0;
layout(location = 32) uniform float main_debug_syncOverlay = 0.0;
layout(location = 19) uniform float main_env_airClarity = 10.0;  // extinction per unit is 0.3^clarity
layout(location = 27) uniform vec3 main_env_fogColor = vec3(0.05, 0.1, 0.15);
layout(location = 29) uniform float main_env_cubemapRoughness = 0.3;
layout(location = 30) uniform vec3 main_env_cubemapMultiplier = vec3(1.0, 1.0, 1.0);
layout(location = 34) uniform float main_env_useSkydome = 0.0;
// Marching.
layout(location = 53) uniform float main_marcher_groundplane = 0.0;  // height of the ground plane
layout(location = 10) uniform float main_marcher_numSteps = 80.0;
layout(location = 11) uniform float main_marcher_drawDistance = 1000.0;
layout(location = 12) uniform float main_marcher_nearSphere = 0.0;  // the start distance is fixed
layout(location = 13) uniform float main_marcher_stepsizeFactor = 1.0;
layout(location = 14) uniform float main_marcher_SORomega = 1.0;  // <= 1: no over-relaxation
layout(location = 15) uniform float main_marcher_errorSmoothingIterations = 3.0;
layout(location = 25) uniform float main_marcher_maxError = 10.0;  // in pixel footprints
layout(location = 42) uniform float main_marcher_groundplaneOnly = 0.0;
layout(location = 43) uniform float main_marcher_boostSteps = 96.0;
layout(location = 44) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 45) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 46) uniform float main_marcher_quantizeGeometry = 0.0;
// Shading.
layout(location = 18) uniform float main_shading_edgeRoughnessFake = 5.0;
layout(location = 26) uniform float main_shading_normalRadius = 1.0;  // in pixel footprints
layout(location = 38) uniform float main_shading_useSurfaceNormals = 1.0;
layout(location = 39) uniform float main_shading_doTemporalAA = 1.0;
layout(location = 40) uniform float main_shading_strengthTemporalAA = 1.0;
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;
// Shadows.
layout(location = 20) uniform float main_shadow_NumSteps = 0.0;
layout(location = 21) uniform float main_shadow_Offset = 0.05;
layout(location = 22) uniform float main_shadow_MinStep = 0.0;
layout(location = 23) uniform float main_shadow_PenumbraAngle = 0.0;
// Nebula.
layout(location = 570) uniform float nebula_enable = 0.0;
layout(location = 571) uniform float nebula_randseed = 0.0;
layout(location = 572) uniform float nebula_frequency = 1.0;
layout(location = 573) uniform float nebula_colorSpread = 0.2;
layout(location = 574) uniform vec3 nebula_ColorA = vec3(0.077, 0.0, 0.0);
layout(location = 575) uniform vec3 nebula_ColorB = vec3(0.0, 0.040, 0.0);
layout(location = 576) uniform vec3 nebula_ColorC = vec3(0.0, 0.0, 0.083);
// Sky model.
layout(location = 650) uniform vec3 skymodel_A = vec3(0.82, 0.82, 0.7);
layout(location = 651) uniform vec3 skymodel_B = vec3(0.78, 0.75, 0.52);
layout(location = 652) uniform vec3 skymodel_C = vec3(0.6, 0.55, 0.1);
layout(location = 653) uniform vec3 skymodel_D = vec3(0.7, 0.45, 0.47);
layout(location = 654) uniform vec3 skymodel_E = vec3(0.2, 0.3, 0.95);
layout(location = 655) uniform vec3 skymodel_F = vec3(0.522, 0.520, 0.498);
layout(location = 656) uniform vec3 skymodel_G = vec3(0.250, 0.142, 0.033);
layout(location = 657) uniform vec3 skymodel_H = vec3(0.4, 0.07, 0.08);
layout(location = 658) uniform vec3 skymodel_I = vec3(0.684, 0.682, 0.673);
layout(location = 659) uniform vec3 skymodel_multiplier = vec3(1.0, 1.0, 1.0);
layout(location = 665) uniform float skymodel_cloudStrength = 1.0;
// Sun.
layout(location = 660) uniform float sun_south = 0.0;   // azimuth, radians
layout(location = 661) uniform float sun_tilt = -0.5;   // radians
layout(location = 662) uniform float sun_period = 0.8;  // elevation, radians
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;  // disc diameter
// Lights and floor of the test family.
layout(location = 200) uniform float test_roughness = 0.3;
layout(location = 201) uniform vec3 test_colorA = vec3(0.2, 0.2, 0.2);
layout(location = 202) uniform vec3 test_LightColor = vec3(300.0, 300.0, 300.0);
layout(location = 203) uniform float test_LightRainbow = 0.0;
layout(location = 204) uniform vec4 test_params = vec4(0.5, 0.5, 0.5, 0.5);
layout(location = 205) uniform vec3 test_floorColor = vec3(0.1, 0.1, 0.1);  // before the factor 0.1
layout(location = 206) uniform float test_floorMetallic = 0.0;
layout(location = 207) uniform float test_floorRoughness = 0.6;
layout(location = 208) uniform float test_floorBump = 0.1;  // bump amplitude in hundredths
layout(location = 209) uniform float test_tubeLength = 12.0;
layout(location = 210) uniform float test_tubeRadius = 0.5;
