// MATERIAL and GEOMETRY: an object of a class named in the input, stored under an input
// id; an object of the same class stored there before reads its definition again.
#include <cstdlib>
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_MATERIAL_KEYWORDS[] = {"ID", "NAME", "TYPE", "DETAIL_OUTPUT", "DEFAULT_OUTPUT"};
constexpr const char* ZK_GEOMETRY_KEYWORDS[] = {"ID", "NAME", "TYPE"};

// GEOMETRY TYPE words and the classes they create.
struct GeometryKind {
  const char* word;
  const char* class_name;
};
constexpr GeometryKind ZK_GEOMETRY_KINDS[] = {
    {"2D", "ZK2DGeometry"},         {"3D", "ZK3DGeometry"},
    {"Truss", "ZKTrussGeometry"},   {"Spring", "ZKSpringGeometry"},
    {"Beam", "ZKBeamGeometry"},     {"Cable", "ZKExternalCableGeometry"},
    {"LayeredShell", "ZKLayeredShellGeometry"}, {"Beam3D", "ZKBeam3DGeometry"},
    {"Beam_3D", "ZKBeam3DGeometry"}, {"Beam1D", "ZKBeam1DGeometry"},
    {"Beam_1D", "ZKBeam1DGeometry"}};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Before ID, NAME and TYPE an input that has ended is 502.
void require_more_input() {
  CString word;
  zkinp >> word;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 502);
  zkinp.putback(word + " ");
}

int read_id() {
  require_more_input();
  int n = 0;
  zkinp >> n;
  if (zkinp.fail()) syntax_error();
  return n;
}

CString read_quoted() {
  require_more_input();
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

// A new object of a registered class that is a T; 506 with the input position otherwise.
template <class T>
T* create_named(const CString& class_name) {
  CRuntimeClass* record = class_name.IsEmpty() ? nullptr : ZKObject::get_CRuntimeClass_ptr(class_name, 0);
  if (record == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
  std::unique_ptr<ZKObject> object(ZKObject::create_default_object(record));
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  T* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
  object.release();
  return typed;
}

// The internal index of an input id in a smart id (made when new).
template <class X>
int find_or_make(SId<int, int, X>& id, int ref) {
  const int found = id.get_id(ref, 0);
  if (found > 0)
    id.attach_id(found);
  else
    id.set_ref_id(ref, -found);
  return std::abs(static_cast<int>(id));
}

}  // namespace

void ZKFEModel::read_material() {
  SId<int, int, ZKMaterial> id;
  int p = 0;
  CString name, type;
  bool detail = false;
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(5, ZK_MATERIAL_KEYWORDS)) {
      case 0: p = find_or_make(id, read_id()); break;
      case 1: name = read_quoted(); break;
      case 2:
        type = read_quoted();
        if (type == "ZK3DNonLinCementitious") {
          zk_issue_message("ZKFEModel", 825, "material", zkint_to_zkstring(id.get_ref_id(), 0), type,
                           "ZK3DNonLinCementitious2");
          type = "ZK3DNonLinCementitious2";
        }
        break;
      case 3: detail = true; break;
      case 4: detail = false; break;
      default: more = false; break;
    }
  }
  if (p < 1) syntax_error();
  if (p > materials.GetSize()) materials.SetSize(p, -1);
  ZKMaterial* stored = materials(p);
  ZKMaterial* material = stored;
  const bool reuse = stored != nullptr && stored->GetRuntimeClass() != ZKMaterial::GetThisClass() &&
                     (type.IsEmpty() || type == stored->GetRuntimeClass()->m_lpszClassName);
  std::unique_ptr<ZKMaterial> created;
  if (!reuse) {
    created.reset(create_named<ZKMaterial>(type));
    material = created.get();
  }
  material->id = id;
  if (!name.IsEmpty()) material->name = name;
  material->read();
  if (created) materials(p) = created.release();
  if (detail || (type.CompareNoCase("ZKCombinedMaterial") != 0 && type.CompareNoCase("ZKSoilCombinedMaterial") != 0))
    material->register_output_data(CString());
}

void ZKFEModel::read_geometry() {
  SId<int, int, ZKGeometry> id;
  int p = 0;
  CString name, type;
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(3, ZK_GEOMETRY_KEYWORDS)) {
      case 0: p = find_or_make(id, read_id()); break;
      case 1: name = read_quoted(); break;
      case 2: type = read_quoted(); break;
      default: more = false; break;
    }
  }
  if (p < 1) syntax_error();
  if (p > geometries.GetSize()) geometries.SetSize(p, -1);
  ZKGeometry* stored = geometries(p);
  ZKGeometry* geometry = stored;
  const bool reuse = stored != nullptr && stored->GetRuntimeClass() != ZKGeometry::GetThisClass() &&
                     (type.IsEmpty() || type == stored->GetRuntimeClass()->m_lpszClassName);
  std::unique_ptr<ZKGeometry> created;
  if (!reuse) {
    const char* class_name = nullptr;
    for (const GeometryKind& kind : ZK_GEOMETRY_KINDS)
      if (type.CompareNoCase(kind.word) == 0) class_name = kind.class_name;
    if (class_name == nullptr) syntax_error();
    created.reset(create_named<ZKGeometry>(class_name));
    geometry = created.get();
  }
  geometry->id = id;
  if (!name.IsEmpty()) geometry->name = name;
  geometry->read();
  if (created) geometries(p) = created.release();
}
