// Plan geometry values of the building model: a plan point, a point in space, a
// four-corner footprint and a plan line segment with the tests of the ceiling editor
// and the loading-area builder; and a small owning container of up to ten objects of
// one class. Coordinates in metres, plan (x, y), z vertical.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKObject.h"

inline constexpr double MV_POINT_TOLERANCE = 0.005;
inline constexpr double MV_TWO_PI = 6.283185307179586;
// The value of the angle tests when the lines have no common end; larger than any angle.
inline constexpr double MV_NO_ANGLE = 8.0;

class Mv_Point2D : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Point2D, ZKObject)

 public:
  int32_t id = 0;
  int32_t marked = 0;  // not stored
  double x = 0.0;
  double y = 0.0;
  double tolerance = MV_POINT_TOLERANCE;  // not stored
  int32_t in_conflict = 0;                // not stored

  Mv_Point2D() = default;
  Mv_Point2D(double px, double py, double tol = MV_POINT_TOLERANCE) : x(px), y(py), tolerance(tol) {}
  // Copies id, mark and position; the conflict mark and the tolerance start afresh.
  Mv_Point2D(const Mv_Point2D& src);
  ~Mv_Point2D() override = default;
  // Copies every field, the tolerance included.
  Mv_Point2D& operator=(const Mv_Point2D& src);

  void Serialize(CArchive& ar) override;

  // |dx| <= t and |dy| <= t, both inclusive.
  bool matches(const Mv_Point2D& other, double t) const;
};

class Mv_Point3D : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Point3D, ZKObject)

 public:
  int32_t id = 0;
  int32_t marked = 0;  // not stored
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double tolerance = 0.01;  // not stored

  Mv_Point3D() = default;
  Mv_Point3D(double px, double py, double pz, double tol) : x(px), y(py), z(pz), tolerance(tol) {}
  Mv_Point3D(const Mv_Point3D& src) = default;
  ~Mv_Point3D() override = default;
  Mv_Point3D& operator=(const Mv_Point3D& src);

  void Serialize(CArchive& ar) override;
};

// Four corners in order (a wall or window footprint).
class Mv_Quad3D {
 public:
  Mv_Point3D corners[4];

  explicit Mv_Quad3D(double tol = 0.01);
  // Even-odd rule over the closed edges P1-P2, P2-P3, P3-P4, P4-P1 in plan.
  bool contains_point(const Mv_Point2D& p) const;
};

class Mv_Line2D : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Line2D, ZKObject)

 public:
  Mv_Point2D start;
  Mv_Point2D end;
  int32_t id = 0;
  int32_t marked = 0;          // not stored
  int32_t has_point_on = 0;    // not stored
  int32_t area_use_count = 0;  // not stored

  Mv_Line2D() = default;
  // Copies both points completely; id and working fields 0.
  Mv_Line2D(const Mv_Point2D& a, const Mv_Point2D& b);
  Mv_Line2D(const Mv_Line2D& src);
  ~Mv_Line2D() override = default;
  Mv_Line2D& operator=(const Mv_Line2D& src);

  void Serialize(CArchive& ar) override;

  // Same end points in either direction, with this line's tolerances.
  bool operator==(const Mv_Line2D& other) const;
  bool operator!=(const Mv_Line2D& other) const { return !(*this == other); }
  // Direction in [0, 2 pi) of the line leaving the given end; MV_NO_ANGLE when the
  // point is neither end.
  double angle_at(const Mv_Point2D& p) const;
  // Counter-clockwise angle in [0, 2 pi) from this line to other at their common end;
  // 0 for equal lines, MV_NO_ANGLE without a common end.
  double angle_between(const Mv_Line2D& other) const;
  // The end opposite to the given one (end when the point is neither).
  const Mv_Point2D& other_end(const Mv_Point2D& p) const;
  // Whether p lies on the segment strictly between its ends, closer than tol to it.
  bool contains_point(const Mv_Point2D& p, double tol) const;
};

// Up to ten owned objects of one class.
class Mv_ObjectContainer : public CObject {
  DECLARE_SERIAL(Mv_ObjectContainer)

 public:
  static constexpr int CAPACITY = 10;

  int32_t count = 0;
  int32_t tag = 0;
  ZKObject* objects[CAPACITY] = {};
  CRuntimeClass* element_class = nullptr;

  Mv_ObjectContainer() = default;
  Mv_ObjectContainer(const Mv_ObjectContainer&) = delete;
  Mv_ObjectContainer& operator=(const Mv_ObjectContainer&) = delete;
  ~Mv_ObjectContainer() override;

  // Takes the object over; false (and the object deleted) when the container is full.
  bool add(ZKObject* object);
  void clear();
  void Serialize(CArchive& ar) override;
};
