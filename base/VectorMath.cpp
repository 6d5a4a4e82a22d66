/*
 * Provides single-precision helpers for 3-vectors, 2-vectors and 2×2 matrices stored as two
 * columns. The matrix products are built column by column from the vector add and scale
 * operations.
 */
#include "base/VectorMath.h"

#include <cmath>
#include <numbers>

namespace vantrel {

float dot(vec3 a, vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(vec3 v) {
    return std::sqrt(dot(v, v));
}

vec3 normalize(vec3 v) {
    const float l = length(v);
    if (l == 0.0f) return {1.0f, 0.0f, 0.0f};
    return scale(v, 1.0f / l);
}

vec3 scale(vec3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

vec3 subtract(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec2 add(vec2 a, vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

vec2 scale(vec2 v, float s) {
    return {v.x * s, v.y * s};
}

mat2 zeroMatrix() {
    return {{0.0f, 0.0f}, {0.0f, 0.0f}};
}

mat2 diagonalMatrix(float s) {
    return {{s, 0.0f}, {0.0f, s}};
}

mat2 multiply(const mat2& a, const mat2& b) {
    // Each column of the product is a times the matching column of b.
    return {multiply(a, b.column0), multiply(a, b.column1)};
}

vec2 multiply(const mat2& a, vec2 v) {
    // a v is v.x times column0 plus v.y times column1.
    return add(scale(a.column0, v.x), scale(a.column1, v.y));
}

mat2 rotationMatrix(float degrees) {
    // π as a float; the product is formed in this order.
    constexpr double FloatPi = std::numbers::pi_v<float>;
    // At 90 degrees, c is near 0 and s near 1, so (1, 0) maps to (0, 1).
    const float radians = static_cast<float>(static_cast<double>(degrees) * 2.0 * FloatPi / 360.0);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {{c, s}, {-s, c}};
}

}  // namespace vantrel
