// Mv_Vector3D: a Cartesian vector with an id, the building view's geometry value.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKObject.h"

class Mv_Vector3D : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Vector3D, ZKObject)

 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  int32_t id = 0;

  Mv_Vector3D() = default;
  Mv_Vector3D(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  Mv_Vector3D(const Mv_Vector3D& src) = default;
  ~Mv_Vector3D() override = default;
  Mv_Vector3D& operator=(const Mv_Vector3D& src) = default;

  // id, x, y, z after the schema numbers; the same four fields for every schema.
  void Serialize(CArchive& ar) override;

  // this x v, id 0.
  Mv_Vector3D cross(const Mv_Vector3D& v) const;
  // this - v, id 0.
  Mv_Vector3D subtract(const Mv_Vector3D& v) const;
  // Turns the vector about x by a, then about y by b, then about z by c (radians); the
  // id becomes 0. Returns a copy of the result.
  Mv_Vector3D rotate(double a, double b, double c);
};
