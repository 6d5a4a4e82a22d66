// Program 5, lens dirt from the bloom pyramid. Placeholder: olive.
layout(binding = 1) uniform sampler2D bloom;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 820) uniform float post_effects_vignette_naturalV = 1.0;
layout(location = 816) uniform float post_mixer_dirt = 0.1;
layout(location = 814) uniform float post_mixer_sunFlare = 0.0;
layout(location = 811) uniform float post_mixer_bloom = 0.1;
layout(location = 819) uniform float post_mixer_sunAnalyticBloom = 1.0;
layout(location = 821) uniform float post_mixer_sunOffscreenBrightness = 0.3;
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;

in vec2 texcoord;
layout(location = 0) out vec4 out0;

void main() {
    float inputs = dot(cam_pos + cam_dir + cam_up + sun_color, vec3(1.0)) + cam_fov + post_effects_vignette_naturalV +
                   post_mixer_dirt + post_mixer_sunFlare + post_mixer_bloom + post_mixer_sunAnalyticBloom +
                   post_mixer_sunOffscreenBrightness + sun_south + sun_tilt + sun_period + sun_strength +
                   sun_sizeDegrees + pixelSize.x + texture(bloom, texcoord).r;
    out0 = vec4(placeholderColour(vec3(0.5, 0.5, 0.0), inputs), 1.0);
}
