// Video scopes, one invocation per point: samples the analysed picture on a grid that
// a per-frame pseudo-random fraction of a cell shifts, and hands the sample on to the
// geometry stage, which places the points.
layout(binding = 0) uniform sampler2D scene;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 100) uniform int frameIndex;
layout(location = 101) uniform float numSamples;

out vec4 vColor;
out float vPosx;
out float vIndex;

int LFSR_Rand_Gen(int n) {
    n = (n << 13) ^ n;
    return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7fffffff;
}

void main() {
    float numPixels = (1.0 / pixelSize.x) * (1.0 / pixelSize.y);
    // Grid cells per row: N / 256 for the 924 x 256 target.
    float width = numSamples / numPixels / pixelSize.x;
    float index = float(gl_VertexID) + mod(float(LFSR_Rand_Gen(frameIndex)), 1337.0) / width;
    vec2 lookup = vec2(mod(index, width), index / width) / width;
    vIndex = index;
    vPosx = lookup.x * 2.0 - 1.0;
    vColor = textureLod(scene, lookup, 0.0);
    gl_Position = vec4(0.0);
}
