#pragma once
// Small vector maths for the CPU references of the picture tests, in the precision each
// reference works in (float for the scene programs, double for the temporal filter).
#include <cmath>

namespace vantrel::test {

template <class T>
struct Vector3 {
    T x = 0, y = 0, z = 0;
};

template <class T>
Vector3<T> operator+(Vector3<T> a, Vector3<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T>
Vector3<T> operator-(Vector3<T> a, Vector3<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T>
Vector3<T> operator*(T s, Vector3<T> a) {
    return {s * a.x, s * a.y, s * a.z};
}
template <class T>
Vector3<T> operator*(Vector3<T> a, T s) {
    return s * a;
}
template <class T>
T dot(Vector3<T> a, Vector3<T> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
Vector3<T> cross(Vector3<T> a, Vector3<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <class T>
T length(Vector3<T> a) {
    return std::sqrt(dot(a, a));
}
template <class T>
Vector3<T> normalize(Vector3<T> a) {
    return (T(1) / length(a)) * a;
}

}  // namespace vantrel::test
