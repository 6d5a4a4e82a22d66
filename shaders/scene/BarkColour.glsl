layout(location = 216) uniform vec3 holz_rinde_color = vec3(0.9, 0.6, 0.5);
