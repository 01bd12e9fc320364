/*
 * Implements tolerance-based tests on plan points, footprints and line segments, and the archiving
 * of these values and of a small owning container. Mv_Point2D::matches is the base of the line
 * tests: equality, angles and the choice of an end compare end points through it, with the
 * tolerance held in the line's own points. Tolerances and working marks are not stored in the
 * archive. The container writes one class record for all its objects and uses it on loading to
 * create them.
 */
#include "Project/MvPlanGeometry.h"

#include <cmath>

#include "Project/MvArchiveFields.h"
#include "ZKUtils/ZKException.h"

ZK_IMPLEMENT_OBJECT(Mv_Point3D, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_Line2D, ZKObject, 2)

// Mv_Point2D's copy factory copies every field, unlike its copy constructor, so its
// protocol is spelt out here.
CObject* Mv_Point2D::CreateObject() { return new (std::nothrow) Mv_Point2D; }
CRuntimeClass* Mv_Point2D::_GetBaseClass() { return ZKObject::GetThisClass(); }
// The archive identifies a class by this name, so changing the string would make existing records
// unreadable. The 2 is the schema number.
CRuntimeClass Mv_Point2D::classMv_Point2D = {"Mv_Point2D", (int)sizeof(Mv_Point2D), 2u,
                                             &Mv_Point2D::CreateObject, &Mv_Point2D::_GetBaseClass,
                                             nullptr, nullptr};
CRuntimeClass* Mv_Point2D::GetThisClass() { return &Mv_Point2D::classMv_Point2D; }
CRuntimeClass* Mv_Point2D::GetRuntimeClass() const { return &Mv_Point2D::classMv_Point2D; }
// Enters the class in the runtime class list, where an archive finds it by name when reading.
static AFX_CLASSINIT _init_Mv_Point2D(&Mv_Point2D::classMv_Point2D);
// The static_cast checks nothing, so src must really be an Mv_Point2D. It ends in the copy
// constructor, hence with a default tolerance.
Mv_Point2D::Mv_Point2D(const ZKObject& src) : Mv_Point2D(static_cast<const Mv_Point2D&>(src)) {}
// Another class behind src makes the dynamic_cast throw std::bad_cast. Unlike construction, this
// also takes over the tolerance and the conflict mark.
ZKObject& Mv_Point2D::operator=(const ZKObject& src) { return *this = dynamic_cast<const Mv_Point2D&>(src); }
// Builds a default point and assigns to it instead of copy-constructing, which is what carries the
// tolerance and conflict mark across. Gives null when memory runs out.
ZKObject* Mv_Point2D::copy_constructor(const ZKObject& src) {
  Mv_Point2D* copy = new (std::nothrow) Mv_Point2D;
  if (copy != nullptr) *copy = dynamic_cast<const Mv_Point2D&>(src);
  return copy;
}
ZKCopyConstructorPtr Mv_Point2D::get_copy_constructor_ptr() const { return &Mv_Point2D::copy_constructor; }

IMPLEMENT_SERIAL(Mv_ObjectContainer, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

}  // namespace

// ---------------------------------------------------------------------------------
// Points

Mv_Point2D::Mv_Point2D(const Mv_Point2D& src) : ZKObject(src), id(src.id), marked(src.marked), x(src.x), y(src.y) {}

Mv_Point2D& Mv_Point2D::operator=(const Mv_Point2D& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  id = src.id;
  marked = src.marked;
  x = src.x;
  y = src.y;
  tolerance = src.tolerance;
  in_conflict = src.in_conflict;
  return *this;
}

void Mv_Point2D::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  serialize_value(ar, id);
  serialize_value(ar, x);
  serialize_value(ar, y);
  // A point saved with a tolerance of 0.01 comes back with 0.005, so a caller that needs another
  // value has to set it again after loading.
  if (ar.IsLoading()) {
    marked = 0;
    in_conflict = 0;
    tolerance = MV_POINT_TOLERANCE;
  }
}

// The test area is a square, not a circle: with t = 0.005 an offset of 0.005 on both axes, about
// 0.007 away, still matches. Matching does not chain: x = 0, 0.004 and 0.008 match as neighbours,
// but the first and last do not.
bool Mv_Point2D::matches(const Mv_Point2D& other, double t) const {
  return std::fabs(x - other.x) <= t && std::fabs(y - other.y) <= t;
}

Mv_Point3D& Mv_Point3D::operator=(const Mv_Point3D& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  id = src.id;
  marked = src.marked;
  x = src.x;
  y = src.y;
  z = src.z;
  tolerance = src.tolerance;
  return *this;
}

void Mv_Point3D::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  serialize_value(ar, id);
  serialize_value(ar, x);
  serialize_value(ar, y);
  serialize_value(ar, z);
  // Unlike Mv_Point2D, loading leaves the tolerance as the object had it before.
  if (ar.IsLoading()) marked = 0;
}

// ---------------------------------------------------------------------------------
// Mv_Quad3D

Mv_Quad3D::Mv_Quad3D(double tol) {
  // The assignment hands tol to each corner, and a later assignment to a corner replaces its
  // tolerance too. Until the corners are set they coincide, and contains_point is false for any
  // point.
  for (Mv_Point3D& c : corners) c = Mv_Point3D(0.0, 0.0, 0.0, tol);
}

bool Mv_Quad3D::contains_point(const Mv_Point2D& p) const {
  int crossings = 0;
  for (int i = 0; i < 4; ++i) {
    const Mv_Point3D& a = corners[i];
    const Mv_Point3D& b = corners[(i + 1) % 4];
    // One end of the y range is excluded, so a corner shared by two edges is not counted twice,
    // and a horizontal edge is skipped before it could divide by zero. For the rectangle (0,0),
    // (2,0), (2,1), (0,1), points on the left and bottom edges count as inside, those on the right
    // and top edges as outside.
    if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
      const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (x > p.x) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

// ---------------------------------------------------------------------------------
// Mv_Line2D

Mv_Line2D::Mv_Line2D(const Mv_Point2D& a, const Mv_Point2D& b) {
  // Assigned in the body on purpose: initialising the members from a and b would use the point's
  // copy constructor and lose their tolerances.
  start = a;
  end = b;
}

// Goes through the assignment for the same reason, so the end points keep their tolerances.
Mv_Line2D::Mv_Line2D(const Mv_Line2D& src) : ZKObject(src) { *this = src; }

Mv_Line2D& Mv_Line2D::operator=(const Mv_Line2D& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  start = src.start;
  end = src.end;
  id = src.id;
  marked = src.marked;
  has_point_on = src.has_point_on;
  area_use_count = src.area_use_count;
  return *this;
}

void Mv_Line2D::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  serialize_value(ar, id);
  // The points are written in place, without class records of their own, and come back with the
  // default tolerance.
  start.Serialize(ar);
  end.Serialize(ar);
  if (ar.IsLoading()) marked = has_point_on = area_use_count = 0;
}

bool Mv_Line2D::operator==(const Mv_Line2D& other) const {
  return (start.matches(other.start, start.tolerance) && end.matches(other.end, end.tolerance)) ||
         (start.matches(other.end, start.tolerance) && end.matches(other.start, end.tolerance));
}

double Mv_Line2D::angle_at(const Mv_Point2D& p) const {
  double vx = 0.0, vy = 0.0;
  // The start is tested first, so on a line shorter than its tolerance it wins when both ends
  // match.
  if (p.matches(start, start.tolerance)) {
    vx = end.x - start.x;
    vy = end.y - start.y;
  } else if (p.matches(end, end.tolerance)) {
    vx = start.x - end.x;
    vy = start.y - end.y;
  } else {
    return MV_NO_ANGLE;
  }
  // A line without length has no direction; leaving here avoids dividing by zero.
  if (vx == 0.0 && vy == 0.0) return 0.0;
  // acos covers only 0 to pi, and the sign of vy picks the half plane. Direction (0, -2) gives
  // pi/2 and, as vy is negative, 3 pi/2.
  const double a = std::acos(vx / std::sqrt(vx * vx + vy * vy));
  return vy < 0.0 ? MV_TWO_PI - a : a;
}

double Mv_Line2D::angle_between(const Mv_Line2D& other) const {
  // Must come first: a reversed copy shares both ends, and measured at one of them it would also
  // have to give 0.
  if (other == *this) return 0.0;
  const Mv_Point2D* common = nullptr;
  if (start.matches(other.start, start.tolerance) || start.matches(other.end, start.tolerance))
    common = &start;
  else if (end.matches(other.start, end.tolerance) || end.matches(other.end, end.tolerance))
    common = &end;
  else
    return MV_NO_ANGLE;
  const double a1 = other.angle_at(*common);
  const double a2 = angle_at(*common);
  // From a line along +x to one along +y at the same start the result is pi/2; with the roles
  // swapped the difference is -pi/2 and becomes 3 pi/2.
  const double d = a1 - a2;
  return d < 0.0 ? d + MV_TWO_PI : d;
}

// Returns a reference to the line's own member, valid only while the line lives and changing with
// it.
const Mv_Point2D& Mv_Line2D::other_end(const Mv_Point2D& p) const {
  if (p.matches(start, start.tolerance)) return end;
  if (p.matches(end, end.tolerance)) return start;
  return end;
}

bool Mv_Line2D::contains_point(const Mv_Point2D& p, double tol) const {
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  if (dx == 0.0 && dy == 0.0) return p.matches(start, start.tolerance) && p.matches(end, end.tolerance);
  // Foot of the perpendicular from p on the infinite line.
  const double s = ((p.x - start.x) * dx + (p.y - start.y) * dy) / (dx * dx + dy * dy);
  const double fx = start.x + s * dx;
  const double fy = start.y + s * dy;
  double r = 0.0;
  // r is measured along an axis that is longer than tol, x being preferred. A segment no longer
  // than tol on both axes contains no point.
  if (std::fabs(dx) > tol)
    r = (fx - start.x) / dx;
  else if (std::fabs(dy) > tol)
    r = (fy - start.y) / dy;
  else
    return false;
  const double distance = std::hypot(p.x - fx, p.y - fy);
  // For (0,0)-(4,0), p = (1, 0.003) and tol 0.005, r is 0.25 and the distance 0.003, so p is on
  // the line. The ends are excluded by kEps, not by tol: (0.001, 0) has r = 0.00025 and still
  // counts.
  return kEps < r && r < 1.0 - kEps && distance < tol;
}

// ---------------------------------------------------------------------------------
// Mv_ObjectContainer

Mv_ObjectContainer::~Mv_ObjectContainer() { clear(); }

// element_class stays as it is, so a later add does not set it again.
void Mv_ObjectContainer::clear() {
  for (int i = 0; i < count && i < CAPACITY; ++i) {
    delete objects[i];
    objects[i] = nullptr;
  }
  count = 0;
}

// Null is refused with nothing deleted. After false from a full container the caller's pointer is
// dead and must not be used.
bool Mv_ObjectContainer::add(ZKObject* object) {
  if (object == nullptr) return false;
  if (count >= CAPACITY) {
    delete object;
    return false;
  }
  // The first object sets the class and later ones are not compared with it, so callers must add
  // objects of one class: Serialize writes a single class record for all of them.
  if (element_class == nullptr) element_class = object->GetRuntimeClass();
  objects[count++] = object;
  return true;
}

void Mv_ObjectContainer::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << count << tag;
    // An empty container may have no class yet; writing that of ZKObject keeps the record layout
    // the same.
    const CRuntimeClass* record = element_class != nullptr ? element_class : ZKObject::GetThisClass();
    ar << static_cast<int32_t>(record->m_wSchema);
    ar.WriteClass(record);
    for (int i = 0; i < count; ++i) objects[i]->Serialize(ar);
    return;
  }
  clear();
  int32_t n = 0;
  int32_t schema = 0;
  ar >> n >> tag >> schema;
  CRuntimeClass* record = ar.ReadClass();
  // Room for ten objects only; a larger or negative count is a damaged record.
  if (n < 0 || n > CAPACITY) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  element_class = record;
  for (int i = 0; i < n; ++i) {
    ZKObject* object = record != nullptr ? ZKObject::create_object_of_kind(record, ZKObject::GetThisClass()) : nullptr;
    if (object == nullptr) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // Stored and counted before its data is read, so if Serialize throws, clear still finds the
    // object and deletes it.
    objects[count++] = object;
    object->Serialize(ar);
  }
}
