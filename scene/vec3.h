// Three-component float vector, the one point type of the scene.
#pragma once

struct Vec3 {
    float x;
    float y;
    float z;
};

void vec3Set(Vec3& v, float x, float y, float z);
// out = a - b, per component.
void vec3Subtract(Vec3& out, const Vec3& a, const Vec3& b);
float vec3Length(const Vec3& v);
