// MATERIAL and GEOMETRY: an object of a class named in the input, stored under an input
// id; an object of the same class stored there before reads its definition again.
#include <cstdlib>
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKFEModel_read_definition.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The positions are the case numbers in read_material(): ID 0, NAME 1, TYPE 2, DETAIL_OUTPUT 3,
// DEFAULT_OUTPUT 4.
constexpr const char* ZK_MATERIAL_KEYWORDS[] = {"ID", "NAME", "TYPE", "DETAIL_OUTPUT", "DEFAULT_OUTPUT"};
constexpr const char* ZK_GEOMETRY_KEYWORDS[] = {"ID", "NAME", "TYPE"};

// GEOMETRY TYPE words, the classes they create and their items at "GEOMETRIES".
struct GeometryKind {
  // Compared without regard to case, so "truss" finds "Truss".
  const char* word;
  const char* class_name;
  const char* item;
};
// Beam3D and Beam_3D, like Beam1D and Beam_1D, are two spellings of one class. No two words are
// equal when case is ignored, so a lookup can match one row at most.
constexpr GeometryKind ZK_GEOMETRY_KINDS[] = {
    {"2D", "ZK2DGeometry", "2D_GEOMETRY"},
    {"3D", "ZK3DGeometry", "3D_GEOMETRY"},
    {"Truss", "ZKTrussGeometry", "TRUSS_GEOMETRY"},
    {"Spring", "ZKSpringGeometry", "SPRING_GEOMETRY"},
    {"Beam", "ZKBeamGeometry", "BEAM_GEOMETRY"},
    {"Cable", "ZKExternalCableGeometry", "CABLE_GEOMETRY"},
    {"LayeredShell", "ZKLayeredShellGeometry", "LAYRED_SHELL_GEOMETRY"},
    {"Beam3D", "ZKBeam3DGeometry", "BEAM_3D_GEOMETRY"},
    {"Beam_3D", "ZKBeam3DGeometry", "BEAM_3D_GEOMETRY"},
    {"Beam1D", "ZKBeam1DGeometry", "BEAM_1D_GEOMETRY"},
    {"Beam_1D", "ZKBeam1DGeometry", "BEAM_1D_GEOMETRY"}};

// The groups of a replaced material lose their element states (they may not fit the
// new class); each such group is named by warning 826.
void drop_states_of_material(ZKFEModel& model, int material, int ref_id) {
  // The same id fills both of the first two arguments of the message; the third is the label of
  // the group.
  const CString id_text = zkint_to_zkstring(ref_id, 0);
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    // The group's material number may be negative; its magnitude is compared with the slot number.
    if (std::abs(static_cast<int>(group.material)) != material) continue;
    zk_issue_message("ZKFEModel", 826, id_text, id_text, group.label(&model));
    for (int e = 1; e <= group.elements.GetSize(); ++e) group.elements(e).set_element_state(nullptr);
  }
}

}  // namespace

// The words are collected first and the object is chosen after the loop, so NAME and TYPE may come
// in either order. A new object is stored after its definition has been read.
void ZKFEModel::read_material() {
  using namespace zk_read_definition;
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
        // The old class name is replaced before the test for reuse, so input with the old name
        // still finds a stored ZK3DNonLinCementitious2 and reads it again instead of building
        // another.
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
  // p is still 0 when no ID was given, and 0 is no slot.
  if (p < 1) syntax_error();
  if (p > materials.GetSize()) materials.SetSize(p, -1);
  ZKMaterial* stored = materials(p);
  ZKMaterial* material = stored;
  // A stored object is read again when it is of a derived class and TYPE is either left out or
  // names exactly that class. An object of the bare ZKMaterial class counts as an empty place. If
  // slot 3 holds class A, ID 3 alone rereads it, while ID 3 with TYPE "B" builds a new object.
  const bool reuse = stored != nullptr && stored->GetRuntimeClass() != ZKMaterial::GetThisClass() &&
                     (type.IsEmpty() || type == stored->GetRuntimeClass()->m_lpszClassName);
  // The new object belongs to this pointer until read() has succeeded. If read() throws, the new
  // object is destroyed and the slot keeps what it had.
  std::unique_ptr<ZKMaterial> created;
  if (!reuse) {
    created.reset(create_named<ZKMaterial>(type));
    material = created.get();
  }
  material->id = id;
  // Without NAME a reused material keeps the name it has.
  if (!name.IsEmpty()) material->name = name;
  material->read();
  if (created) {
    // The states go before the slot changes hands. A bare ZKMaterial being replaced causes neither
    // the warnings nor the loss of states.
    if (stored != nullptr && stored->GetRuntimeClass() != ZKMaterial::GetThisClass())
      drop_states_of_material(*this, p, id.get_ref_id());
    // release() hands the object to the slot, so the local pointer no longer deletes it.
    materials(p) = created.release();
  }
  ensure_output_item<ZKMaterialDataAttr>(output_register, "MATERIAL", "MATERIALS", static_cast<CRuntimeClass*>(nullptr));
  // The two combined types register their output data only after DETAIL_OUTPUT. The test uses the
  // type word of this command, so a reread without TYPE registers the data as well.
  if (detail || (type.CompareNoCase("ZKCombinedMaterial") != 0 && type.CompareNoCase("ZKSoilCombinedMaterial") != 0))
    material->register_output_data(CString());
}

// It takes the same path as read_material(): collect the words, reuse or create, read, then store.
// TYPE is an input word here, translated to a class through ZK_GEOMETRY_KINDS.
void ZKFEModel::read_geometry() {
  using namespace zk_read_definition;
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
    const GeometryKind* kind = nullptr;
    for (const GeometryKind& k : ZK_GEOMETRY_KINDS)
      if (type.CompareNoCase(k.word) == 0) kind = &k;
    // A new geometry needs a known TYPE. An omitted one matches no row and ends here too, so TYPE
    // may be left out just for an object that is reused.
    if (kind == nullptr) syntax_error();
    created.reset(create_named<ZKGeometry>(kind->class_name));
    geometry = created.get();
    ensure_output_item<ZKGeometryDataAttr>(output_register, kind->item, "GEOMETRIES", geometry->GetRuntimeClass());
  }
  geometry->id = id;
  if (!name.IsEmpty()) geometry->name = name;
  geometry->read();
  // The slot is changed after read() has returned; until then a failure destroys the new geometry
  // and leaves the stored one in place.
  if (created) geometries(p) = created.release();
}
