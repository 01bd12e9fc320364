// The stand-alone material point: no element or group, a size of its own.
#include "ClassLib/CArchive.h"
#include "ZKMaterial/ZKMaterPoint.h"

// The class record by hand: the assignment from any object keeps use_size_params, which
// the assignment from a simple point copies.
CObject* ZKSimpleMaterPoint::CreateObject() { return new (std::nothrow) ZKSimpleMaterPoint; }
CRuntimeClass* ZKSimpleMaterPoint::_GetBaseClass() { return ZKMaterPoint::GetThisClass(); }
CRuntimeClass ZKSimpleMaterPoint::classZKSimpleMaterPoint = {"ZKSimpleMaterPoint",
                                                             (int)sizeof(ZKSimpleMaterPoint),
                                                             1u,
                                                             &ZKSimpleMaterPoint::CreateObject,
                                                             &ZKSimpleMaterPoint::_GetBaseClass,
                                                             nullptr,
                                                             nullptr};
CRuntimeClass* ZKSimpleMaterPoint::GetThisClass() { return &ZKSimpleMaterPoint::classZKSimpleMaterPoint; }
CRuntimeClass* ZKSimpleMaterPoint::GetRuntimeClass() const { return &ZKSimpleMaterPoint::classZKSimpleMaterPoint; }
static AFX_CLASSINIT _init_ZKSimpleMaterPoint(&ZKSimpleMaterPoint::classZKSimpleMaterPoint);

// The reference cast throws std::bad_cast for an object that is not a simple point; otherwise the
// typed copy constructor does the work.
ZKSimpleMaterPoint::ZKSimpleMaterPoint(const ZKObject& src)
    : ZKSimpleMaterPoint(dynamic_cast<const ZKSimpleMaterPoint&>(src)) {}
// The nothrow form returns null when memory runs out, so the caller has to test the result, as
// copy_of does for materials.
ZKObject* ZKSimpleMaterPoint::copy_constructor(const ZKObject& src) {
  return new (std::nothrow) ZKSimpleMaterPoint(src);
}
ZKCopyConstructorPtr ZKSimpleMaterPoint::get_copy_constructor_ptr() const {
  return &ZKSimpleMaterPoint::copy_constructor;
}

// Goes to the overload for any point, so use_size_params stays as it was even when src is a simple
// point.
ZKObject& ZKSimpleMaterPoint::operator=(const ZKObject& src) {
  return ZKSimpleMaterPoint::operator=(dynamic_cast<const ZKMaterPoint&>(src));
}

// From any point: the point part, and the size and shape arguments of a simple point;
// use_size_params stays.
ZKMaterPoint& ZKSimpleMaterPoint::operator=(const ZKMaterPoint& src) {
  if (this == &src) return *this;
  ZKMaterPoint::operator=(src);
  // For a point of another class the cast gives null and the size fields keep their present
  // values.
  if (const ZKSimpleMaterPoint* simple = dynamic_cast<const ZKSimpleMaterPoint*>(&src)) {
    fixed_size = simple->fixed_size;
    size_gamma_ref = simple->size_gamma_ref;
    size_gamma_coeff = simple->size_gamma_coeff;
    size_thickness = simple->size_thickness;
    size_shape = simple->size_shape;
    size_coords = simple->size_coords;
  }
  return *this;
}

ZKSimpleMaterPoint& ZKSimpleMaterPoint::operator=(const ZKSimpleMaterPoint& src) {
  if (this == &src) return *this;
  // The cast selects the overload for any point; without it this call would pick itself and
  // recurse without end.
  ZKSimpleMaterPoint::operator=(static_cast<const ZKMaterPoint&>(src));
  use_size_params = src.use_size_params;
  return *this;
}

ZKSimpleMaterPoint::ZKSimpleMaterPoint() { integ_point = 0; }
ZKSimpleMaterPoint::ZKSimpleMaterPoint(int) : ZKSimpleMaterPoint() {}

// The material creates the state so that the class fits: a spring material, for one, later rejects
// a point whose state is not a ZKSpringState.
ZKSimpleMaterPoint::ZKSimpleMaterPoint(const ZKMaterial& material, double size) : fixed_size(size) {
  state = material.create_state();
}

// A copy starts with use_size_params at 0 and so reports fixed_size, even if src computed its
// size; the typed assignment does carry the switch over.
ZKSimpleMaterPoint::ZKSimpleMaterPoint(const ZKSimpleMaterPoint& src)
    : ZKMaterPoint(src), fixed_size(src.fixed_size), size_gamma_ref(src.size_gamma_ref),
      size_gamma_coeff(src.size_gamma_coeff), size_thickness(src.size_thickness), size_shape(src.size_shape),
      size_coords(src.size_coords), use_size_params(0) {}

ZKSimpleMaterPoint::~ZKSimpleMaterPoint() = default;

// The base part comes first in both directions. The switch and the size arguments are not written
// here, so loading restores fixed_size alone of the fields of this class.
void ZKSimpleMaterPoint::Serialize(CArchive& ar) {
  ZKMaterPoint::Serialize(ar);
  if (ar.IsStoring())
    ar << fixed_size;
  else
    ar >> fixed_size;
}

double ZKSimpleMaterPoint::size(const RCV& v, double a, double b) {
  // With the switch at 0 the arguments are ignored; otherwise the base computes the size from them
  // and the stored size arguments.
  if (use_size_params == 0) return fixed_size;
  return ZKMaterPoint::size(v, a, b, size_gamma_ref, size_gamma_coeff, size_shape, size_thickness, size_coords);
}

double ZKSimpleMaterPoint::max_size(double a, double b) {
  if (use_size_params == 0) return fixed_size;
  return ZKMaterPoint::max_size(a, b, size_gamma_ref, size_gamma_coeff, size_shape, size_thickness, size_coords);
}
