// What every scene program takes from its pass: the jitter volume, the camera, the clip
// window, the pass and frame numbers, and the framework's marching, shading,
// environment, sky and light parameters; and what it writes.
layout(binding = 0) uniform sampler3D in_bluenoise;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 777) uniform vec2 clipwindow_corner1 = vec2(0.0, 0.0);
layout(location = 778) uniform vec2 clipwindow_corner2 = vec2(1.0, 1.0);
layout(location = 1023) uniform float deferredPassIndexFloat = 0.0;
layout(location = 1020) uniform float frameindex = 0.0;
layout(location = 1000) uniform vec2 pixelSize;

// Declared outside the parameter order and never set.
layout(location = 0) uniform float time;
layout(location = 1013) uniform int frameno;
layout(location = 1001) uniform float lightprobeAcquisition;

layout(location = 24) uniform float main_debug_mode = 0.0;
layout(location = 32) uniform float main_debug_syncOverlay = 0.0;
layout(location = 19) uniform float main_env_airClarity = 10.0;
layout(location = 27) uniform vec3 main_env_fogColor = vec3(0.05, 0.1, 0.15);
layout(location = 29) uniform float main_env_cubemapRoughness = 0.3;
layout(location = 30) uniform vec3 main_env_cubemapMultiplier = vec3(1.0, 1.0, 1.0);
layout(location = 34) uniform float main_env_useSkydome = 0.0;
layout(location = 53) uniform float main_marcher_groundplane = 0.0;
layout(location = 10) uniform float main_marcher_numSteps = 80.0;
layout(location = 11) uniform float main_marcher_drawDistance = 1000.0;
layout(location = 12) uniform float main_marcher_nearSphere = 0.0;
layout(location = 13) uniform float main_marcher_stepsizeFactor = 1.0;
layout(location = 14) uniform float main_marcher_SORomega = 1.0;
layout(location = 15) uniform float main_marcher_errorSmoothingIterations = 3.0;
layout(location = 25) uniform float main_marcher_maxError = 10.0;
layout(location = 42) uniform float main_marcher_groundplaneOnly = 0.0;
layout(location = 43) uniform float main_marcher_boostSteps = 96.0;
layout(location = 44) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 45) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 46) uniform float main_marcher_quantizeGeometry = 0.0;
layout(location = 18) uniform float main_shading_edgeRoughnessFake = 5.0;
layout(location = 26) uniform float main_shading_normalRadius = 1.0;
layout(location = 38) uniform float main_shading_useSurfaceNormals = 1.0;
layout(location = 39) uniform float main_shading_doTemporalAA = 1.0;
layout(location = 40) uniform float main_shading_strengthTemporalAA = 1.0;
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;
layout(location = 20) uniform float main_shadow_NumSteps = 0.0;
layout(location = 21) uniform float main_shadow_Offset = 0.05;
layout(location = 22) uniform float main_shadow_MinStep = 0.0;
layout(location = 23) uniform float main_shadow_PenumbraAngle = 0.0;
layout(location = 570) uniform float nebula_enable = 0.0;
layout(location = 571) uniform float nebula_randseed = 0.0;
layout(location = 572) uniform float nebula_frequency = 1.0;
layout(location = 573) uniform float nebula_colorSpread = 0.2;
layout(location = 574) uniform vec3 nebula_ColorA = vec3(0.077, 0.0, 0.0);
layout(location = 575) uniform vec3 nebula_ColorB = vec3(0.0, 0.040, 0.0);
layout(location = 576) uniform vec3 nebula_ColorC = vec3(0.0, 0.0, 0.083);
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
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;
layout(location = 200) uniform float test_roughness = 0.3;
layout(location = 201) uniform vec3 test_colorA = vec3(0.2, 0.2, 0.2);
layout(location = 202) uniform vec3 test_LightColor = vec3(300.0, 300.0, 300.0);
layout(location = 203) uniform float test_LightRainbow = 0.0;
layout(location = 204) uniform vec4 test_params = vec4(0.5, 0.5, 0.5, 0.5);
layout(location = 205) uniform vec3 test_floorColor = vec3(0.1, 0.1, 0.1);
layout(location = 206) uniform float test_floorMetallic = 0.0;
layout(location = 207) uniform float test_floorRoughness = 0.6;
layout(location = 208) uniform float test_floorBump = 0.1;
layout(location = 209) uniform float test_tubeLength = 12.0;
layout(location = 210) uniform float test_tubeRadius = 0.5;

in vec2 texcoord;
in vec2 vp;
layout(location = 0) out vec4 out_colorDepth;
layout(location = 1) out vec4 out_normals;

// Placeholder: the sum of every input above, for placeholderColour.
float sceneInterfaceInputs() {
    vec3 vectors = cam_pos + cam_dir + cam_up + main_env_fogColor + main_env_cubemapMultiplier + nebula_ColorA +
                   nebula_ColorB + nebula_ColorC + skymodel_A + skymodel_B + skymodel_C + skymodel_D + skymodel_E +
                   skymodel_F + skymodel_G + skymodel_H + skymodel_I + skymodel_multiplier + sun_color +
                   test_colorA + test_LightColor + test_floorColor;
    float scalars = cam_fov + deferredPassIndexFloat + frameindex + main_debug_mode + main_debug_syncOverlay +
                    main_env_airClarity + main_env_cubemapRoughness + main_env_useSkydome + main_marcher_groundplane +
                    main_marcher_numSteps + main_marcher_drawDistance + main_marcher_nearSphere +
                    main_marcher_stepsizeFactor + main_marcher_SORomega + main_marcher_errorSmoothingIterations +
                    main_marcher_maxError + main_marcher_groundplaneOnly + main_marcher_boostSteps +
                    main_marcher_orthoPerspective + main_marcher_orthoFovDistance + main_marcher_quantizeGeometry +
                    main_shading_edgeRoughnessFake + main_shading_normalRadius + main_shading_useSurfaceNormals +
                    main_shading_doTemporalAA + main_shading_strengthTemporalAA +
                    main_shading_decreaseGrazingRoughness + main_shading_ssao_Falloff + main_shading_ssao_Strength +
                    main_shadow_NumSteps + main_shadow_Offset + main_shadow_MinStep + main_shadow_PenumbraAngle +
                    nebula_enable + nebula_randseed + nebula_frequency + nebula_colorSpread +
                    skymodel_cloudStrength + sun_south + sun_tilt + sun_period + sun_strength + sun_sizeDegrees +
                    test_roughness + test_LightRainbow + test_floorMetallic + test_floorRoughness + test_floorBump +
                    test_tubeLength + test_tubeRadius;
    return dot(vectors, vec3(1.0)) + dot(clipwindow_corner1 + clipwindow_corner2 + pixelSize, vec2(1.0)) +
           dot(test_params, vec4(1.0)) + scalars + texture(in_bluenoise, vec3(0.5)).r;
}

// Placeholder output: the flat colour as a miss at the draw distance, normals facing
// the camera.
void writePlaceholderScene(vec3 colour, float inputs) {
    out_colorDepth = vec4(placeholderColour(colour, inputs + sceneInterfaceInputs()), main_marcher_drawDistance);
    out_normals = vec4(0.0, 0.0, 1.0, 1.0);
}
