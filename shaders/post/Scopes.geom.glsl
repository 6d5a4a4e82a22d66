// Turns one picture sample into three RGB-parade points (or one luma-waveform point)
// on the left 0.64 of the target and one vectorscope point on the right.
layout(points) in;
layout(points, max_vertices = 4) out;

layout(location = 102) uniform float brightness = 1.0;
layout(location = 1) uniform float singleWaveform;
layout(location = 100) uniform int frameIndex;

in vec4 vColor[];
in float vPosx[];
in float vIndex[];

out vec4 gColor;

const float SCOPES_WIDTH = 256.0 * 1280.0 / 720.0 + 256.0;
const float RGBPARADE_WIDTH = 256.0 * 1280.0 / 720.0;
const float SCOPES_HEIGHT = 256.0;

void emitLeft(vec2 pos) {
    gl_PointSize = 1.0;
    gl_Position = vec4(pos.x * RGBPARADE_WIDTH / SCOPES_WIDTH - SCOPES_HEIGHT / SCOPES_WIDTH, pos.y, 1.0, 1.0);
    EmitVertex();
}

void emitRight(vec2 pos) {
    gl_PointSize = 1.0;
    gl_Position = vec4(pos.x * SCOPES_HEIGHT / SCOPES_WIDTH + RGBPARADE_WIDTH / SCOPES_WIDTH, pos.y, 1.0, 1.0);
    EmitVertex();
}

float colorToY(float v) {
    return (v * 2.0 - 1.0) * 255.0 / 256.0;
}

vec2 colorToVectorscope(vec3 c) {
    float u = dot(c, vec3(-0.0006671, -0.001299, 0.0019608)) * 255.0 / 0.632;
    float v = dot(c, vec3(0.001961, -0.001642, -0.0003189)) * 255.0 / -0.632;
    return vec2(u, v);
}

vec3 normalizeColor(vec3 c) {
    return dot(c, c) == 0.0 ? vec3(0.6) : normalize(c);
}

void main() {
    vec3 c = vColor[0].rgb;
    float x = vPosx[0];
    if (singleWaveform > 0.5) {
        gColor = vec4(normalizeColor(c) * brightness, 1.0);
        emitLeft(vec2(x, colorToY(dot(c, vec3(1.0 / 3.0)))));
    } else {
        gColor = vec4(1.0, 0.02, 0.02, 1.0) * brightness;
        emitLeft(vec2(x / 3.0 - 2.0 / 3.0, colorToY(c.r)));
        gColor = vec4(0.02, 1.0, 0.02, 1.0) * brightness;
        emitLeft(vec2(x / 3.0, colorToY(c.g)));
        gColor = vec4(0.02, 0.02, 1.0, 1.0) * brightness;
        emitLeft(vec2(x / 3.0 + 2.0 / 3.0, colorToY(c.b)));
    }
    gColor = vec4(normalizeColor(c) * brightness, 1.0);
    emitRight(colorToVectorscope(c));
    EndPrimitive();
}
