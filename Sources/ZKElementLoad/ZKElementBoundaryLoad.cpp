// ZKElementBoundaryLoad: archive, input with merging, suffixes, reference vector and
// data items.
#include "ZKElementLoad/ZKElementBoundaryLoad.h"

#include <cmath>
#include <cstdio>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Holds a load on the edges or surfaces of elements whose nodes belong to a named selection, and
// stores it, parses it and lists its data. Input runs through read(), which fills the fields
// keyword by keyword, settles the boundary type and then may fold the load into an equal one
// already in the same load case. A folded load makes read() return 0, and its nodes live on in a
// shared merged selection. The suffix methods turn selection names, merge string and mask into the
// text under which results are registered. The global model must exist before a load is
// constructed or read, since the dimension comes from it.
ZK_IMPLEMENT_OBJECT(ZKElementBoundaryLoad, ZKElementLoad, 12)

namespace {

ZKFEModel* model_or_401() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// Without a model the unit is an empty string, so labels can still be built.
CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

// A missing model gives 0, which callers treat like a model that is not three-dimensional.
int model_dimension() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->get_dimension() : 0;
}

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

template <class T>
T read_number(ZKIStream& in) {
  T v{};
  if ((in >> v).fail()) syntax_error(in);
  return v;
}

// Keeps 1 (edge) and 2 (surface) as they are and replaces other values by the natural boundary of
// the model. An unset 0 becomes 2 in a 3D model and 1 otherwise, also when there is no model.
void resolve_boundary_type(int32_t& type) {
  if (type != 1 && type != 2) type = model_dimension() == 3 ? 2 : 1;
}

// Gives null for an empty name and, through the dynamic_cast, for a named object that is not an
// integer list. Callers have to test the result.
AB_UM<int, int>* named_int_list(ZKFEModel* model, const CString& name) {
  if (name.IsEmpty()) return nullptr;
  int index = 0;
  return dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*zk_named_selections(model), name.GetString(), index, -1, 0));
}

// True when the group range and the element range each start and end at the same id, so the load
// addresses one element.
bool single(const ZKElementLoad& l) {
  return static_cast<int>(l.group_id_from) == static_cast<int>(l.group_id_to) &&
         static_cast<int>(l.element_id_from) == static_cast<int>(l.element_id_to);
}

// Both list names are needed; a load with just one of them is handled by its id ranges instead.
bool named(const ZKElementLoad& l) { return !l.group_list_name.IsEmpty() && !l.element_list_name.IsEmpty(); }

void append(AB_UM<int, int>* to, AB_UM<int, int>* from) {
  if (to == nullptr || from == nullptr) return;
  // The arrays count from 1, so the element after the last has index GetSize() + 1, and GetAtGrowF
  // extends the array to hold it.
  for (int i = 1; i <= from->GetSize(); ++i) to->GetAtGrowF(to->GetSize() + 1) = (*from)(i);
}

// The element-type base of the model library takes the kind and the projection of a
// boundary load through its services.
struct element_type_services_registration {
  // Runs during static initialisation through the object declared with the struct, so the services
  // are filled in before main starts. The library calls these functions instead of depending on
  // this class.
  element_type_services_registration() {
    ZKElementTypeServices& s = zk_element_type_services();
    s.boundary_load_kind = [](const ZKElementLoad* load) {
      auto* b = dynamic_cast<const ZKElementBoundaryLoad*>(load);
      // Another kind of load gives 0, which differs from both resolved types, edge 1 and surface
      // 2.
      return b != nullptr ? static_cast<int>(b->boundary_type) : 0;
    };
    s.boundary_load_projection = [](const ZKElementLoad* load) -> const AB_UM<double, double>* {
      auto* b = dynamic_cast<const ZKElementBoundaryLoad*>(load);
      // The pointer refers to the load's own array, so it is valid only as long as the load lives.
      // The array may be empty, which means no projection was given.
      return b != nullptr ? &b->projection : nullptr;
    };
  }
} the_element_type_services_registration;

}  // namespace

ZKElementBoundaryLoad::ZKElementBoundaryLoad() {
  const int d = model_or_401()->get_dimension();
  // Starts with one zero component per model dimension, and at least one. read() relies on this
  // size to decide which of X, Y and Z are allowed.
  zk_grow_zeroed(components, d > 0 ? d : 1);
}

// Writing stores the complete current layout, while reading asks for the version of the archive
// and takes just the fields that version holds. The order of both branches must agree, and a new
// field needs a higher class version, a version test here and a default for older archives.
void ZKElementBoundaryLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  if (ar.IsStoring()) {
    ar << nodes_name << boundary_node_key << boundary_type << merge_string << no_duplicates << multiple << mnode_ids
       << mnode_loads << mnode_dofs_mask << mnode_max_distance << mnode_coeff << mnode_dim1 << mnode_dim2;
    head_node.Serialize(ar);
    tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar << ref_v1_x_eqn << ref_v1_y_eqn << ref_v1_z_eqn;
    components.Serialize(ar);
    projection.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> nodes_name;
  boundary_node_key = 0;
  if (s >= 2) ar >> boundary_node_key;
  ar >> boundary_type;
  // Archives may hold a type that is neither edge nor surface, so it is settled at once from the
  // model's dimension.
  resolve_boundary_type(boundary_type);
  merge_string.Empty();
  // The version tests follow the order of the fields in the archive, not the order of the
  // versions: the merge string of version 4 lies before the duplicates flag of version 3.
  if (s >= 4) ar >> merge_string;
  no_duplicates = 0;
  if (s >= 3) ar >> no_duplicates;
  multiple = 0;
  if (s >= 5) ar >> multiple;
  if (s >= 6) {
    ar >> mnode_ids >> mnode_loads >> mnode_dofs_mask >> mnode_max_distance >> mnode_coeff;
  } else {
    mnode_ids.Empty();
    mnode_loads.Empty();
    mnode_dofs_mask = 0;
    mnode_max_distance = mnode_coeff = 0.0;
  }
  // Archives before version 7 have no subdivision counts; 1 by 1 is the neutral default.
  mnode_dim1 = mnode_dim2 = 1;
  if (s >= 7) ar >> mnode_dim1 >> mnode_dim2;
  // Versions 9, 10 and 12 onwards carry the reference vector data, but version 11 does not.
  // Reading it there would shift every field that follows.
  if (s >= 9 && s != 11) {
    head_node.Serialize(ar);
    tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar >> ref_v1_x_eqn >> ref_v1_y_eqn >> ref_v1_z_eqn;
  } else {
    // Clears all three ways of giving a reference vector, so an object that is read again keeps
    // nothing from its earlier state.
    head_node.attach_id(0);
    tail_node.attach_id(0);
    ref_vector.SetSize(0, -1);
    ref_v1_x_eqn.Empty();
    ref_v1_y_eqn.Empty();
    ref_v1_z_eqn.Empty();
  }
  components.Serialize(ar);
  projection.SetSize(0, -1);
  // Versions below 10 keep the empty projection set on the line before.
  if (s >= 10) projection.Serialize(ar);
}

// Boundary loads are not assembled through a list of right-hand side conditions; a call of this
// override always ends in an exception.
void ZKElementBoundaryLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

// Joins the non-empty parts with underscores in a fixed order and leaves out a zero mask. Merge
// string M, node ids A, loads B and mask 7 give "_M_A_B_7"; with nothing set the result is empty.
void ZKElementBoundaryLoad::boundary_cload_suffix(std::string& suffix) const {
  suffix.clear();
  if (!merge_string.IsEmpty()) suffix += std::string("_") + merge_string.GetString();
  if (!mnode_ids.IsEmpty()) suffix += std::string("_") + mnode_ids.GetString();
  if (!mnode_loads.IsEmpty()) suffix += std::string("_") + mnode_loads.GetString();
  if (mnode_dofs_mask != 0) suffix += "_" + std::to_string(mnode_dofs_mask);
}

void ZKElementBoundaryLoad::boundary_load_suffix(std::string& suffix) const {
  // The other method clears the string it is given, so the tail is built apart and then put behind
  // the node selection name: TOP and "_M_7" give "TOP_M_7".
  std::string rest;
  boundary_cload_suffix(rest);
  suffix = std::string(nodes_name.GetString()) + rest;
}

void ZKElementBoundaryLoad::boundary_load_suffix(CString& suffix) const {
  std::string s;
  boundary_load_suffix(s);
  suffix = s.c_str();
}

void ZKElementBoundaryLoad::boundary_cload_suffix(CString& suffix) const {
  std::string s;
  boundary_cload_suffix(s);
  suffix = s.c_str();
}

// Compares the fields rather than the joined text, because different fields can give the same
// text: ids "A_B" without loads and ids "A" with loads "B" both read "_A_B". A non-zero skip_nodes
// leaves the node selection name out of the comparison.
int ZKElementBoundaryLoad::has_same_suffices(const ZKElementBoundaryLoad& other, int skip_nodes) const {
  if (skip_nodes == 0 && nodes_name != other.nodes_name) return 0;
  return merge_string == other.merge_string && mnode_ids == other.mnode_ids && mnode_loads == other.mnode_loads &&
                 mnode_dofs_mask == other.mnode_dofs_mask
             ? 1
             : 0;
}

int ZKElementBoundaryLoad::has_same_suffices_and_elem_coeffs(const ZKElementBoundaryLoad& other, int skip_nodes,
                                                             double abs_tol, double rel_tol) const {
  return has_same_coeffs(other, abs_tol, rel_tol) != 0 && has_same_suffices(other, skip_nodes) != 0 ? 1 : 0;
}

namespace {

constexpr int kKeywords = static_cast<int>(std::size(ZK_BOUNDARY_LOAD_KEYWORDS));
// The values are positions in ZK_BOUNDARY_LOAD_KEYWORDS, so both must keep the same order. X to Z
// and ROT_X to ROT_Z must also stay consecutive, since read() computes component indices from
// them.
enum Keyword {
  K_VALUE, K_X, K_Y, K_Z, K_ROT_X, K_ROT_Y, K_ROT_Z, K_NODES, K_EDGE, K_LINE, K_SURFACE, K_DOF, K_MERGE,
  K_MERGE_ADVANCED, K_NO_ELEM_OUTPUT, K_EDGE_NO_DUPL, K_LINE_NO_DUPL, K_MERGE_STRING, K_MULTIPLE, K_MNODE_IDS,
  K_MNODE_LOADS, K_MASK, K_DISTANCE, K_DIM1, K_DIM2, K_REF_V1_IDS, K_REF_V3_IDS, K_REF_V1_VECTOR, K_REF_V3_VECTOR,
  K_V1_X, K_V1_Y, K_V1_Z, K_V3_X, K_V3_Y, K_V3_Z, K_PROJECTION, K_COMPATIBLE_3D
};
constexpr const char* kYesNo[] = {"NO", "YES"};

}  // namespace

// Returns 1 when the load stands on its own and 0 when another load has taken it over. Keywords
// may come in any order, though some act on state left by earlier ones.
int ZKElementBoundaryLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  const int D = model_dimension();
  // Directions not named in the input then carry no load.
  for (int i = 1; i <= 3 && i <= components.GetSize(); ++i) components(i) = 0.0;
  int merge_mode = 0, output = 1, compatible_3d = 0;
  auto quoted = [&](CString& text) {
    text.Empty();
    if (in.read_quotation(text) < 0) syntax_error(in);
  };
  for (;;) {
    const int k = in.read_keyword(kKeywords, ZK_BOUNDARY_LOAD_KEYWORDS);
    // The first word that is not one of the keywords ends the load.
    if (k < 0 || k >= kKeywords) break;
    switch (k) {
      case K_VALUE: break;
      case K_X:
      case K_Y:
      case K_Z: {
        const int i = k - K_X + 1;
        // The index must lie within the current array. In a 2D model, Z gives index 3 against two
        // components and is a syntax error, unless an earlier rotation or DOF keyword has already
        // enlarged the array.
        if (components.GetSize() < i) syntax_error(in);
        components(i) = read_number<double>(in);
        break;
      }
      case K_ROT_X:
      case K_ROT_Y:
      case K_ROT_Z: {
        // Rotations follow the three translations, so ROT_X is component 4 and ROT_Z component 6.
        // Growing the array fills the gap with zeros, for example component 3 in a 2D model.
        const int i = k - K_ROT_X + 4;
        const double v = read_number<double>(in);
        zk_grow_zeroed(components, i);
        components(i) = v;
        break;
      }
      case K_NODES: quoted(nodes_name); break;
      case K_EDGE:
      case K_LINE:
        boundary_type = 1;
        no_duplicates = 0;
        break;
      case K_SURFACE: boundary_type = 2; break;
      case K_DOF: {
        const int i = read_number<int>(in);
        // The index sets the size of the array, so it is limited to 1 to 32 before anything grows.
        if (i < 1 || i > 32) syntax_error(in);
        const double v = read_number<double>(in);
        zk_grow_zeroed(components, i);
        components(i) = v;
        break;
      }
      case K_MERGE: merge_mode = 1; break;
      case K_MERGE_ADVANCED: merge_mode = 2; break;
      case K_NO_ELEM_OUTPUT: output = 0; break;
      case K_EDGE_NO_DUPL:
      case K_LINE_NO_DUPL:
        boundary_type = 1;
        no_duplicates = 1;
        break;
      case K_MERGE_STRING:
        quoted(merge_string);
        // A merge string implies merging, but it does not lower an advanced mode chosen earlier.
        if (!merge_string.IsEmpty() && merge_mode == 0) merge_mode = 1;
        break;
      case K_MULTIPLE: {
        const int w = in.read_keyword(2, kYesNo);
        if (w != 0 && w != 1) syntax_error(in);
        multiple = w;
        break;
      }
      case K_MNODE_IDS: quoted(mnode_ids); break;
      case K_MNODE_LOADS: quoted(mnode_loads); break;
      case K_MASK: mnode_dofs_mask = static_cast<uint32_t>(read_number<unsigned int>(in)); break;
      case K_DISTANCE: mnode_max_distance = read_number<double>(in); break;
      case K_DIM1: mnode_dim1 = read_number<int>(in); break;
      case K_DIM2: mnode_dim2 = read_number<int>(in); break;
      case K_REF_V1_IDS:
      case K_REF_V3_IDS: {
        const int a = read_number<int>(in), b = read_number<int>(in);
        // The vector is the head position minus the tail position, so the same node twice would
        // give a zero vector. The first id is the tail and the second the head.
        if (a == b) syntax_error(in);
        tail_node.set_ref_id(a, -1);
        head_node.set_ref_id(b, -1);
        break;
      }
      case K_REF_V1_VECTOR:
      case K_REF_V3_VECTOR: {
        const int n = D > 0 ? D : 1;
        ref_vector.SetSize(n, -1);
        for (int i = 1; i <= n; ++i) ref_vector(i) = read_number<double>(in);
        break;
      }
      case K_V1_X:
      case K_V3_X: quoted(ref_v1_x_eqn); break;
      case K_V1_Y:
      case K_V3_Y: quoted(ref_v1_y_eqn); break;
      case K_V1_Z:
      case K_V3_Z: quoted(ref_v1_z_eqn); break;
      case K_PROJECTION: {
        // Takes three numbers in 3D and two otherwise, and stores them as a unit vector: 3, 0, 4
        // has length 5 and becomes 0.6, 0, 0.8.
        const int n = D == 3 ? 3 : 2;
        projection.SetSize(n, -1);
        double length = 0.0;
        for (int i = 1; i <= n; ++i) {
          projection(i) = read_number<double>(in);
          length += projection(i) * projection(i);
        }
        // A direction of zero length has no direction.
        if (!(length > 0.0)) syntax_error(in);
        length = std::sqrt(length);
        for (int i = 1; i <= n; ++i) projection(i) /= length;
        // A projection turns on the simple merge mode, also over an advanced mode set before it;
        // an advanced keyword after it wins again.
        merge_mode = 1;
        break;
      }
      // Here only the 3D compatibility keyword is left. A new keyword without its own case would
      // end up here too.
      default: compatible_3d = 1; break;
    }
  }
  ZKFEModel* model = model_or_401();
  // With that keyword, components in the local system of an edge change sign in spaces other than
  // 3D. Global components and surface loads stay as given.
  if (local != 0 && compatible_3d != 0 && model->get_space_type() != 3 && boundary_type == 1)
    for (int i = 1; i <= components.GetSize(); ++i) components(i) = -components(i);
  // Must come before merging, which compares the types of the two loads.
  resolve_boundary_type(boundary_type);
  if (merge_mode != 0) {
    int result = 1;
    merge_boundary_load(model, result, merge_mode);
    // The nodes now belong to the other load, so no output is registered for this one.
    if (result == 0) return 0;
  }
  if (output != 0) {
    std::string suffix;
    // Loads with the same selections, merge string and mask get the same suffix and thus the same
    // result names.
    boundary_load_suffix(suffix);
    zk_register_element_load_attributes("ELEM_BOUNDARY_LOAD_INCR_AT_", suffix, "ZKData_CURRENT_ELEM_BOUNDARY_LOAD_INCR");
    zk_register_element_load_attributes("TOTAL_ELEM_BOUNDARY_LOAD_AT_", suffix,
                                        "ZKData_CURRENT_TOTAL_ELEM_BOUNDARY_LOAD");
  }
  return 1;
}

// Returns the list that merged nodes are added to. A name that already has the marker refers to
// such a list, and it is returned unchanged; otherwise the marker is appended to the caller's name
// and a new list is created under it, starting with the given nodes. The original selection is
// therefore not extended. Null means that the list could not be allocated.
AB_UM<int, int>* ZKElementBoundaryLoad::build_merge_list_of_nodes(CString& name, AB_UM<int, int>* nodes,
                                                                 const char* marker) {
  if (name.Find(marker) >= 0) return nodes;
  name += marker;
  ZKFEModel* model = model_or_401();
  AB_UM<int, int>* merged = nullptr;
  int index = 0;
  if (allocate_object_ptr(*zk_named_selections(model), name.GetString(), index, merged, -1) == 0) return nullptr;
  if (merged == nullptr) throw_zk(ZKAllocExc, 401);
  if (nodes != nullptr) *merged = *nodes;
  std::string upper_name = name.GetString();
  // The cast to unsigned char is needed because toupper is undefined for negative character
  // values.
  for (char& c : upper_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  zk_register_load_attribute(upper_name.c_str(), "OUTPUT_DATA", "ZKData_LIST_IDS");
  return merged;
}

// Looks for a load in the same load case that can take over this one. The caller sets result to 1;
// it becomes 0 at the first match, which also ends the loop. Without a node list or a valid load
// case nothing is merged and result stays 1.
void ZKElementBoundaryLoad::merge_boundary_load(ZKFEModel* model, int& result, int mode) {
  AB_UM<int, int>* own_nodes = named_int_list(model, nodes_name);
  if (own_nodes == nullptr) return;
  const int lc = static_cast<int>(load_case);
  if (lc < 1 || lc > model->load_cases.GetSize()) return;
  const int n_S = own_nodes->GetSize();
  ZKLoadCase& lcase = model->load_cases(lc);
  for (int i = 1; i <= lcase.loads.GetSize() && result == 1; ++i) {
    auto* A = dynamic_cast<ZKElementBoundaryLoad*>(static_cast<ZKLoad*>(lcase.loads(i)));
    // Skips this load itself, other classes including derived ones, and loads on the other type of
    // boundary.
    if (A == nullptr || A == this || A->GetRuntimeClass() != GetRuntimeClass() || A->boundary_type != boundary_type)
      continue;
    const auto gi = [](const auto& id) { return static_cast<int>(id); };
    // The code tells how the element selections of the two loads relate, and the first matching
    // test decides. Equal ranges give 1 before the list names are looked at, and then only the
    // nodes have to be joined.
    int code = -1;
    if (gi(A->group_id_from) == gi(group_id_from) && gi(A->group_id_to) == gi(group_id_to) &&
        A->group_step == group_step && gi(A->element_id_from) == gi(element_id_from) &&
        gi(A->element_id_to) == gi(element_id_to) && A->element_step == element_step)
      code = 1;
    else if (mode == 1 && single(*this) && gi(group_id_from) == gi(A->group_id_to) &&
             gi(element_id_from) == gi(A->element_id_to) + A->element_step && gi(A->element_id_to) >= 1 &&
             group_list_name.IsEmpty() && element_list_name.IsEmpty() && A->group_list_name.IsEmpty() &&
             A->element_list_name.IsEmpty())
      code = 2;
    else if (named(*A) && named(*this))
      code = 20;
    else if (named(*A) && single(*this))
      code = 36;
    else if (named(*A))
      code = 4;
    else if (!single(*A))
      code = 0;
    else if (named(*this))
      code = 24;
    else if (single(*this))
      code = 40;
    else
      code = 8;
    if (A->merge_string != merge_string) continue;
    // The node selection names are left out of the comparison, because joining different
    // selections is the purpose of the merge.
    if (has_same_suffices_and_elem_coeffs(*A, 1, ZK_ELEM_LOAD_ABS_TOL, ZK_ELEM_LOAD_REL_TOL) == 0) continue;
    if (A->components.GetSize() == components.GetSize()) {
      bool same = true;
      for (int k = 1; k <= components.GetSize() && same; ++k)
        same = is_equal(A->components(k), components(k), 1e-10, 1e-05);
      if (!same) continue;
    }
    // These pairs stay separate loads: 0 is a held range without both list names, and 40 is two
    // single elements that neither coincide nor follow each other.
    if (code == 0 || code == 40) continue;
    switch (code) {
      case 2: A->element_id_to = element_id_from; break;
      case 20: {
        AB_UM<int, int>*ag = nullptr, *ae = nullptr, *sg = nullptr, *se = nullptr;
        A->get_ref_group_element_list_ptrs(ag, ae, 0);
        get_ref_group_element_list_ptrs(sg, se, 0);
        append(ag, sg);
        append(ae, se);
        break;
      }
      // One group id and one element id are added together, which keeps the two lists in step.
      case 36: {
        AB_UM<int, int>*ag = nullptr, *ae = nullptr;
        A->get_ref_group_element_list_ptrs(ag, ae, 0);
        if (ag != nullptr) ag->GetAtGrowF(ag->GetSize() + 1) = group_id_from.get_ref_id();
        if (ae != nullptr) ae->GetAtGrowF(ae->GetSize() + 1) = element_id_from.get_ref_id();
        break;
      }
      // The held load has one element and this one has lists, so the held load is changed to lists
      // of its own. Its ids are read first and become the first entries, followed by those of this
      // load. The generated number keeps the names distinct: number 7 and nodes TOP give
      // "GenerRefElemListName7For_TOP".
      case 24: {
        const int k = load_case.generate_next_ref_id();
        char number[32];
        std::snprintf(number, sizeof number, "%i", k);
        const int g = A->group_id_from.get_ref_id(), e = A->element_id_from.get_ref_id();
        A->group_list_name = CString("GenerRefGroupListName") + number + "For_" + nodes_name;
        A->element_list_name = CString("GenerRefElemListName") + number + "For_" + nodes_name;
        AB_UM<int, int>*ag = nullptr, *ae = nullptr, *sg = nullptr, *se = nullptr;
        A->allocate_ref_group_element_list_ptrs(ag, ae, 0);
        if (ag != nullptr) ag->GetAtGrowF(ag->GetSize() + 1) = g;
        if (ae != nullptr) ae->GetAtGrowF(ae->GetSize() + 1) = e;
        get_ref_group_element_list_ptrs(sg, se, 0);
        append(ag, sg);
        append(ae, se);
        break;
      }
      default: break;
    }
    result = 0;
    AB_UM<int, int>* a_nodes = named_int_list(model, A->nodes_name);
    if (a_nodes == nullptr) throw_zk(ZKException, 303, "0");
    // The name is passed by reference, so the held load points to the merged selection from here
    // on.
    AB_UM<int, int>* merged = build_merge_list_of_nodes(A->nodes_name, a_nodes, ZK_BOUNDARY_MERGED_MARKER);
    if (merged != nullptr) {
      for (int j = 1; j <= n_S; ++j) {
        const int id = (*own_nodes)(j);
        bool held = false;
        // Adds each node once: 1, 2, 3 joined with 3, 4 gives 1, 2, 3, 4. The search is linear, so
        // the time grows with the product of both list sizes.
        for (int m = 1; m <= merged->GetSize() && !held; ++m) held = (*merged)(m) == id;
        if (!held) merged->GetAtGrowF(merged->GetSize() + 1) = id;
      }
    }
  }
}

// Copies all the reference data out and returns which form applies: 1 for two nodes, 2 for a
// vector of three numbers, 3 for three expressions, 0 for none. When several are given, the lowest
// number wins.
int ZKElementBoundaryLoad::use_user_ref_v1(int& head, int& tail, AB_UM<double, double>& vector,
                                           CString expressions[3]) const {
  head = static_cast<int>(head_node);
  tail = static_cast<int>(tail_node);
  vector = ref_vector;
  expressions[0] = ref_v1_x_eqn;
  expressions[1] = ref_v1_y_eqn;
  expressions[2] = ref_v1_z_eqn;
  if (head >= 1 && tail >= 1) return 1;
  if (ref_vector.GetSize() == 3) return 2;
  if (!ref_v1_x_eqn.IsEmpty() && !ref_v1_y_eqn.IsEmpty() && !ref_v1_z_eqn.IsEmpty()) return 3;
  return 0;
}

// Leaves three components in v and returns 1, or empties v and returns 0 when no reference was
// given. The vector is not normalised here.
int ZKElementBoundaryLoad::calculate_tmp_ref_v1_vector(ZKElement* element, ZKFEModel* model,
                                                       AB_UM<double, double>& v) {
  int head = 0, tail = 0;
  AB_UM<double, double> vector;
  CString expressions[3];
  switch (use_user_ref_v1(head, tail, vector, expressions)) {
    case 1:
      v.SetSize(3, -1);
      // Points from the tail node to the head node, using the reference coordinates of the model.
      for (int c = 1; c <= 3; ++c) v(c) = model->get_node_ref_coords(head, c) - model->get_node_ref_coords(tail, c);
      return 1;
    case 2:
      v.SetSize(3, -1);
      for (int c = 1; c <= 3; ++c) v(c) = vector(c);
      return 1;
    case 3: {
      // The expressions are evaluated at the mean of the element's node coordinates, passed as x,
      // y and z, so the vector can vary from element to element.
      double centre[3] = {0.0, 0.0, 0.0};
      const int n = element->incidences.GetSize();
      for (int j = 1; j <= n; ++j)
        for (int c = 1; c <= 3; ++c)
          centre[c - 1] += model->get_node_coords(static_cast<int>(element->incidences(j)), c) / n;
      v.SetSize(3, -1);
      EvalParser& parser = *zkinp.eval_parser_ptr;
      for (int c = 1; c <= 3; ++c)
        v(c) = parser.evaluate(expressions[c - 1].GetString(), 3, "x", centre[0], "y", centre[1], "z", centre[2]);
      return 1;
    }
    default: v.SetSize(0, -1); return 0;
  }
}

// Items up to 16 belong to the base class, 17 to 35 are the fixed fields, then come the components
// and after them the projection. With three of each, items 36 to 38 are BLoad 1 to 3 and 39 to 41
// are BLDir 1 to 3. The type, units and pointer methods use the same numbering and must change
// together with this one.
CString ZKElementBoundaryLoad::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  static constexpr const char* kLabels[19] = {
      "Element load type", "Bound. nodes sel.", "Bound. type", "Dupls",    "Merge string",  "MFace",  "Mnode Ids selection",
      "MNode Load selection", "Mask",          "Max. dist.",  "MnodeCoeff", "RHead",       "RTail",  "REF_V1_X",
      "REF_V1_Y",          "REF_V1_Z",          "Ref V1_x Eqn", "Ref V1_y Eqn", "Ref V1_z Eqn"};
  if (item <= 35) return kLabels[item - 17];
  char text[32];
  const int n = components.GetSize();
  if (item - 35 <= n) {
    std::snprintf(text, sizeof text, "BLoad %i", item - 35);
    return text;
  }
  if (item - 35 - n <= projection.GetSize()) {
    std::snprintf(text, sizeof text, "BLDir %i", item - 35 - n);
    return text;
  }
  return "Unknown";
}

int ZKElementBoundaryLoad::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  // Each code has to match what item_ptr returns for that item: 1 a plain character string, 2 a
  // CString, 3 an integer and 5 a double.
  static constexpr int kTypes[19] = {1, 2, 1, 3, 2, 3, 2, 2, 3, 5, 5, 3, 3, 5, 5, 5, 2, 2, 2};
  if (item <= 35) return kTypes[item - 17];
  return item <= number_of_items() ? 5 : 0;
}

CString ZKElementBoundaryLoad::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  const CString L = unit_name(ZK_UNITS_LENGTH);
  // Item 26 is the search distance and 30 to 32 are the reference vector; the other fixed fields
  // have no unit.
  if (item == 26 || (item >= 30 && item <= 32)) return L;
  if (item <= 35) return "None";
  if (item - 35 <= components.GetSize()) return unit_name(ZK_UNITS_FORCE) + "/" + L;
  return item <= number_of_items() ? L : CString("Unknown");
}

void* ZKElementBoundaryLoad::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  auto* self = const_cast<ZKElementBoundaryLoad*>(this);
  switch (item) {
    case 17: return const_cast<char*>("Boundary");
    case 18: return &self->nodes_name;
    case 19:
      return const_cast<char*>(boundary_type == 1 ? (no_duplicates ? "EdgeNoDupl" : "Edge")
                               : boundary_type == 2 ? "Surface"
                                                    : "Unknown");
    case 20: return &self->no_duplicates;
    case 21: return &self->merge_string;
    case 22: return &self->multiple;
    case 23: return &self->mnode_ids;
    case 24: return &self->mnode_loads;
    case 25: return &self->mnode_dofs_mask;
    case 26: return &self->mnode_max_distance;
    case 27: return &self->mnode_coeff;
    // Both node ids are returned through the same scratch member, so the value must be used before
    // the other id is asked for.
    case 28: self->scratch = head_node.get_ref_id(); return &self->scratch;
    case 29: self->scratch = tail_node.get_ref_id(); return &self->scratch;
    case 30:
    case 31:
    // The reference vector may be shorter than three or empty, and the missing entries give null.
    case 32: return item - 29 <= ref_vector.GetSize() ? &self->ref_vector(item - 29) : nullptr;
    case 33: return &self->ref_v1_x_eqn;
    case 34: return &self->ref_v1_y_eqn;
    case 35: return &self->ref_v1_z_eqn;
    default: break;
  }
  const int n = components.GetSize();
  if (item - 35 <= n) return &self->components(item - 35);
  // What is left after the components indexes the projection; an item beyond its end gives null.
  const int p = item - 35 - n;
  return p <= projection.GetSize() ? &self->projection(p) : nullptr;
}
