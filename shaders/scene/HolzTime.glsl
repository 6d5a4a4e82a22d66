// The scene time of the wood scenes: the slats ride it; the sticks and the block declare
// it without effect.
layout(location = 213) uniform float holz_time = 0.0;
