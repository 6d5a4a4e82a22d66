// Program 5, lens dirt: twelve layers of soft, slightly chromatic discs scattered over
// the lens, lit by the wide levels of the bloom pyramid and a glow from the centre.
// The sun-flare term of this program is zero, so the sun and camera slots have no
// effect; they are declared for the slot order.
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

// smoothstep with its edges reversed, by the usual formula (GLSL leaves smoothstep
// undefined when edge0 >= edge1): 1 below e1, 0 above e0.
vec3 fallingStep(vec3 e0, vec3 e1, vec3 x) {
    vec3 t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A soft disc whose rim lies at a slightly different radius in each colour channel.
vec3 discShape(float r) {
    return fallingStep(vec3(0.029, 0.032, 0.031), vec3(0.018, 0.02, 0.015), vec3(r - 0.015)) *
           (0.7 + 0.3 * smoothstep(0.0, 0.03, r));
}

void main() {
    vec2 sc = (texcoord * 2.0 - 1.0) * vec2(1.0, pixelSize.x / pixelSize.y);
    vec3 centreGlow = 0.1 * textureLod(bloom, vec2(0.5), 4.5).rgb;
    vec3 envelope = textureLod(bloom, texcoord, 6.3).rgb * post_mixer_bloom;

    vec3 dirt = vec3(0.0);
    if (post_mixer_dirt > 0.0) {
        for (int i = 0; i < 12; ++i) {
            float fi = float(i);
            float size = 0.1 + fi * fi * 0.002;
            float q1 = fi * 196.2 + 192.0;
            float q2 = -fi * 41.0;
            vec2 offset = size * 10.5 * vec2(noise3f(vec3(q1)), noise3f(vec3(q2)));
            vec2 p = sc;
            R(p, 2.0 * fi);
            p += offset;
            vec2 c = pMod2(p, vec2(size));
            p += size * 0.1 *
                 vec2(noise3f(vec3(c.x * 11589.2, c.y * 11589.2, fi * 1850.0)),
                      noise3f(vec3(-c.x * 1858.0, -c.y * 1858.0, fi * 1358.2)));
            float strength = square(max(0.0, 0.7 + noise3f(vec3(fi * 100.0, c.x * 100.0, c.y * 100.0))));
            vec3 disc = discShape(length(p) / size * (1.0 + 0.3 * sin(fi)) / 4.0) *
                        discShape(length(p - (c * size - offset) * 0.3 * size) * 0.6 / size / 4.0);
            dirt += disc * strength * (envelope + 0.5 * centreGlow / square(1.0 + 2.0 * length(sc))) * 0.01;
        }
        dirt *= (1.0 + 0.4 * fpn(vec3(sc.x * 1500.0, sc.x * 1500.0, sc.y * 1500.0))) * post_mixer_dirt;
    }
    out0 = vec4(dirt, 1.0);
    float energy = dot(out0, out0);
    if (isnan(energy) || isinf(energy)) out0 = vec4(0.0);
}
