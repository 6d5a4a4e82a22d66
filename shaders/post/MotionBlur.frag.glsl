// Program 8, camera motion blur. Placeholder: lime.
layout(binding = 0) uniform sampler2D inColorDepth;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 0) uniform float time;  // never set, not read
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 991) uniform float debugMode = 0.0;
layout(location = 20) uniform float motionBlurShutter = 1.0;
layout(location = 11) uniform vec3 prevCam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 prevCam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 prevCam_up = vec3(0.0, 1.0, 0.0);

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = dot(cam_pos + cam_dir + cam_up + prevCam_pos + prevCam_dir + prevCam_up, vec3(1.0)) + cam_fov +
                   debugMode + motionBlurShutter + pixelSize.x + texture(inColorDepth, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.6, 1.0, 0.2), inputs), 1.0);
}
