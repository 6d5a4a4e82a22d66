#pragma once

namespace vantrel {

// Single-precision vectors of the CPU-side camera and caption geometry; every
// operation rounds its result to float.
struct vec2 {
    float x = 0, y = 0;
};
struct vec3 {
    float x = 0, y = 0, z = 0;
};
struct mat2 {
    vec2 column0, column1;
};

float dot(vec3 a, vec3 b);
float length(vec3 v);
// Unit vector along v; a zero vector gives (1, 0, 0).
vec3 normalize(vec3 v);
vec3 scale(vec3 v, float s);
vec3 subtract(vec3 a, vec3 b);

vec2 add(vec2 a, vec2 b);
vec2 scale(vec2 v, float s);

mat2 zeroMatrix();
mat2 diagonalMatrix(float s);
mat2 multiply(const mat2& a, const mat2& b);
vec2 multiply(const mat2& a, vec2 v);
// Counter-clockwise rotation by an angle in degrees: columns (c, s) and (-s, c).
mat2 rotationMatrix(float degrees);

}  // namespace vantrel
