// Program 3, depth of field, first (two-direction) bokeh pass. Placeholder: orange.
layout(binding = 0) uniform sampler2D pass0_input;
layout(location = 0) uniform float t;  // never set, not read
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 9) uniform float bokeh_aperture = 0.0;
layout(location = 10) uniform float bokeh_focus = 2.0;
layout(location = 11) uniform float bokeh_maxSize = 1.0;
layout(location = 12) uniform float bokeh_fudgefactor = 2.0;

in vec2 texcoord;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

void main() {
    float inputs = bokeh_aperture + bokeh_focus + bokeh_maxSize + bokeh_fudgefactor + pixelSize.x +
                   texture(pass0_input, texcoord).r;
    out0 = vec4(placeholderColour(vec3(1.0, 0.5, 0.0), inputs), 1.0);
    out1 = out0;
}
