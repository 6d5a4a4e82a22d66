// Marching and shading parameters of the framework, and its outputs.
layout(location = 53) uniform float main_marcher_groundplane = 0.0;  // height of the ground plane
layout(location = 10) uniform float main_marcher_numSteps = 80.0;
layout(location = 11) uniform float main_marcher_drawDistance = 1000.0;
layout(location = 13) uniform float main_marcher_stepsizeFactor = 1.0;
layout(location = 14) uniform float main_marcher_SORomega = 1.0;  // <= 1: no over-relaxation
layout(location = 15) uniform float main_marcher_errorSmoothingIterations = 3.0;
layout(location = 25) uniform float main_marcher_maxError = 10.0;  // in pixel footprints
layout(location = 42) uniform float main_marcher_groundplaneOnly = 0.0;
layout(location = 46) uniform float main_marcher_quantizeGeometry = 0.0;
layout(location = 18) uniform float main_shading_edgeRoughnessFake = 5.0;
layout(location = 26) uniform float main_shading_normalRadius = 1.0;  // in pixel footprints
layout(location = 38) uniform float main_shading_useSurfaceNormals = 1.0;
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;

// Parameters the project sets but this framework does not use; they keep their places in
// the parameter order.
layout(location = 12) uniform float main_marcher_nearSphere = 0.0;  // the start distance is fixed
layout(location = 43) uniform float main_marcher_boostSteps = 96.0;
layout(location = 44) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 45) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 39) uniform float main_shading_doTemporalAA = 1.0;
layout(location = 40) uniform float main_shading_strengthTemporalAA = 1.0;
layout(location = 20) uniform float main_shadow_NumSteps = 0.0;
layout(location = 21) uniform float main_shadow_Offset = 0.05;
layout(location = 22) uniform float main_shadow_MinStep = 0.0;
layout(location = 23) uniform float main_shadow_PenumbraAngle = 0.0;
layout(location = 24) uniform float main_debug_mode = 0.0;
layout(location = 32) uniform float main_debug_syncOverlay = 0.0;
layout(location = 27) uniform vec3 main_env_fogColor = vec3(0.05, 0.1, 0.15);
layout(location = 29) uniform float main_env_cubemapRoughness = 0.3;
layout(location = 30) uniform vec3 main_env_cubemapMultiplier = vec3(1.0, 1.0, 1.0);
layout(location = 34) uniform float main_env_useSkydome = 0.0;
layout(location = 200) uniform float test_roughness = 0.3;
layout(location = 201) uniform vec3 test_colorA = vec3(0.2, 0.2, 0.2);
layout(location = 203) uniform float test_LightRainbow = 0.0;
layout(location = 204) uniform vec4 test_params = vec4(0.5, 0.5, 0.5, 0.5);

in vec2 texcoord;
in vec2 vp;  // -1..1 across the target
layout(location = 0) out vec4 out_colorDepth;  // radiance, distance along the ray
layout(location = 1) out vec4 out_normals;

const int GEOMETRY = 0;  // the only pass index that renders
