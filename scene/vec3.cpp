#include "scene/vec3.h"

#include <cmath>

void vec3Set(Vec3& v, float x, float y, float z) {
    v.x = x;
    v.y = y;
    v.z = z;
}

void vec3Subtract(Vec3& out, const Vec3& a, const Vec3& b) {
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
}

float vec3Length(const Vec3& v) {
    double squared = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
    return float(std::sqrt(squared));
}
