// Program 10, horizon-based ambient occlusion at half size. Placeholder: navy.
layout(binding = 0) uniform sampler2D colors;
layout(binding = 1) uniform sampler2D normals;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 15) uniform float main_marcher_drawDistance = 1000.0;
layout(location = 18) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 19) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 11) uniform float main_shading_ssao_radius = 0.1;
layout(location = 12) uniform float main_shading_ssao_screenspaceRadius = 0.0;
layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;
layout(location = 17) uniform float main_shading_ssao_directions = 7.0;
layout(location = 14) uniform float main_shading_ssao_samples = 11.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = dot(cam_pos + cam_dir + cam_up, vec3(1.0)) + cam_fov + main_marcher_drawDistance +
                   main_marcher_orthoPerspective + main_marcher_orthoFovDistance + main_shading_ssao_radius +
                   main_shading_ssao_screenspaceRadius + main_shading_ssao_Strength + main_shading_ssao_directions +
                   main_shading_ssao_samples + pixelSize.x + texture(colors, texcoord).r +
                   texture(normals, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.1, 0.1, 0.5), inputs), 1.0);
}
