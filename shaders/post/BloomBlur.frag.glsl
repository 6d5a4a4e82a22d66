// Program 6, one separable Gaussian pass of one bloom pyramid level. Placeholder: pink.
layout(binding = 0) uniform sampler2D inColor;
layout(location = 0) uniform float t;  // never set, not read
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 750) uniform int level;
layout(location = 751) uniform int pass;

in vec2 texcoord;
layout(location = 0) out vec4 outColor;

void main() {
    float inputs = float(level) + float(pass) + pixelSize.x + texture(inColor, texcoord).r;
    outColor = vec4(placeholderColour(vec3(1.0, 0.4, 0.7), inputs), 1.0);
}
