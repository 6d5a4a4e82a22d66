// Program 6, one separable Gaussian pass (17 taps) of one bloom pyramid level.
// Horizontal passes read the level below, vertical passes the level they complete.
layout(binding = 0) uniform sampler2D inColor;
layout(location = 1000) uniform vec2 pixelSize;  // of the level being written
layout(location = 750) uniform int level;
layout(location = 751) uniform int pass;

in vec2 texcoord;
layout(location = 0) out vec4 outColor;

void main() {
    int sourceLevel = max(level - (1 - pass), 0);
    vec2 direction = pass == 0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    float sigma = 8.0 * (0.15 + 0.15 * saturate(float(level)));  // 1.2 at level 0, 2.4 above
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = -8; i <= 8; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        vec3 c = textureLod(inColor, texcoord + direction * float(i) * pixelSize, float(sourceLevel)).rgb;
        // Reading full-size pixels (level 0's passes and level 1's horizontal pass), very
        // bright single pixels are damped.
        if (sourceLevel == 0) w *= karisWeight(c);
        sum += w * c;
        total += w;
    }
    outColor = vec4(sum / total, 1.0);
}
