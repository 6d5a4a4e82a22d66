// One triangle that covers the viewport: vertices (-1, -1), (3, -1), (-1, 3).
out vec2 texcoord;  // 0..1 across the viewport
out vec2 vp;        // -1..1 across the viewport

void main() {
    vec4 position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
    vp = position.xy;
    texcoord = position.xy * 0.5 + 0.5;
    gl_Position = position;
}
