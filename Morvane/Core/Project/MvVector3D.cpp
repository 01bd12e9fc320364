/*
 * Stores and loads the vector and does its arithmetic: cross and subtract build new vectors, while
 * rotate overwrites the one it is called on.
 */
#include "Project/MvVector3D.h"

#include <cmath>

ZK_IMPLEMENT_OBJECT(Mv_Vector3D, ZKObject, 1)

void Mv_Vector3D::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << id << x << y << z;
  else
    ar >> id >> x >> y >> z;
}

Mv_Vector3D Mv_Vector3D::cross(const Mv_Vector3D& v) const {
  return Mv_Vector3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

Mv_Vector3D Mv_Vector3D::subtract(const Mv_Vector3D& v) const { return Mv_Vector3D(x - v.x, y - v.y, z - v.z); }

Mv_Vector3D Mv_Vector3D::rotate(double a, double b, double c) {
  // Both results wait in temporaries because each needs the old y and z.
  const double y1 = std::cos(a) * y - std::sin(a) * z;
  const double z1 = std::sin(a) * y + std::cos(a) * z;
  y = y1;
  z = z1;
  // Uses the z already turned about x: with a = b = pi/2, (0, 1, 0) becomes (0, 0, 1), then (1, 0,
  // 0).
  const double x2 = std::cos(b) * x + std::sin(b) * z;
  const double z2 = std::cos(b) * z - std::sin(b) * x;
  x = x2;
  z = z2;
  const double x3 = std::cos(c) * x - std::sin(c) * y;
  const double y3 = std::sin(c) * x + std::cos(c) * y;
  x = x3;
  y = y3;
  id = 0;
  return *this;
}
