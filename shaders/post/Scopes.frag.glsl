in vec4 gColor;
layout(location = 0) out vec4 out0;

void main() {
    // Half opacity: the node blends the points additively.
    out0 = vec4(gColor.rgb, 0.5);
}
