// Colours and pattern parameters of dark and light wood.
layout(location = 214) uniform vec3 holz_dunkel_color = vec3(0.9, 0.6, 0.5);
layout(location = 215) uniform vec4 holz_dunkel_params = vec4(0.2, 0.0, -4.1, 2.181);
layout(location = 211) uniform vec3 holz_hell_color = vec3(1.8, 1.2, 0.8);
layout(location = 212) uniform vec4 holz_hell_params = vec4(0.2, 0.0, -4.1, 2.181);
