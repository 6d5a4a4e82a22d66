// The camera and the pass: jitter volume, eye, clip window, pass and frame numbers.
layout(binding = 0) uniform sampler3D in_bluenoise;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;  // vertical, degrees
layout(location = 777) uniform vec2 clipwindow_corner1 = vec2(0.0, 0.0);
layout(location = 778) uniform vec2 clipwindow_corner2 = vec2(1.0, 1.0);
layout(location = 1023) uniform float deferredPassIndexFloat = 0.0;
layout(location = 1020) uniform float frameindex = 0.0;
layout(location = 1000) uniform vec2 pixelSize;

// Declared outside the parameter order and never set.
layout(location = 0) uniform float time;
layout(location = 1013) uniform int frameno;
