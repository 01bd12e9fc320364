// The members shared by the idealisations, and the frames of the 3D truss.
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

#include <omp.h>

#include <bit>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

namespace zk_ideal {

// Throws in every case, so code after a call can rely on the condition it tested. The line and
// source name come from the caller, but the time stamp is that of this source file.
void raise_assertion(int line, const char* source, const char* expression) {
  throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 303, expression);
}

// Raises an exception when there is no model, so callers use the result without testing it.
ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr)
    throw zk_make_exception<ZKAllocExc>(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 401);
  return model;
}

// Gives the current coordinate comp of the element's j-th node. An unknown node or a component the
// node doesn't have yields 0, so the z of a node with two coordinates reads as 0.
double node_coord(ZKFEModel* model, ZKElement* element, int j, int comp) {
  const int k = static_cast<int>(element->incidences(j));
  if (k < 1 || k > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(k).coords;
  return comp >= 1 && comp <= x.rows() ? x(comp) : 0.0;
}

// The change NODAL_IMPERFECTIONS made to the nodes' coordinates: part of the shape to
// analyse, though not of the reference configuration.
const ZKRealColumnVectorArray* nodal_imperfections(ZKFEModel* model) {
  AOp_UM<Op_UM<ZKObject*>>* lists = zk_named_selections(model);
  if (lists == nullptr) return nullptr;
  const int at = lists->FindNoteF("NODAL_IMPERFECTIONS", 0, 0, -1, 0);
  if (at < 1) return nullptr;
  // The list stores plain objects, so an entry of that name with another type gives null, just
  // like no entry at all.
  return dynamic_cast<const ZKRealColumnVectorArray*>(static_cast<ZKObject*>(lists->GetAtF(at)));
}

namespace {

// The imperfection of reference node k; null for none.
const RCV* imperfection_of(const ZKRealColumnVectorArray* imperfections, int k) {
  // Tests the upper bound alone: k must be at least 1, which both callers check before they come
  // here.
  return imperfections != nullptr && k <= imperfections->GetSize() ? &(*imperfections)(k) : nullptr;
}

// Reference coordinate comp of x moved by the node's imperfection v.
double imperfect_coord(const RCV& x, const RCV* v, int comp) {
  // An imperfection vector shorter than the node's coordinates leaves the remaining ones unmoved.
  return v == nullptr ? x(comp) : x(comp) + (comp <= v->GetSize() ? (*v)(comp) : 0.0);
}

}  // namespace

// Reads the reference position without imperfections, then falls back to the current node, then to
// 0. Unlike node_coord it doesn't test the lower bound, so c must be at least 1.
double reference_coord(ZKFEModel* model, int node, int c) {
  if (node >= 1 && node <= model->reference_nodes.GetSize() && c <= model->reference_nodes(node).coords.rows())
    return model->reference_nodes(node).coords(c);
  if (node < 1 || node > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(node).coords;
  return c <= x.rows() ? x(c) : 0.0;
}

// Falls back to the current coordinate when the node or the component has no reference record.
// Imperfections are added to reference values alone; the fallback value is returned as it is.
double node_ref_coord(ZKFEModel* model, ZKElement* element, int j, int comp,
                      const ZKRealColumnVectorArray* imperfections) {
  const int k = static_cast<int>(element->incidences(j));
  if (k < 1 || k > model->reference_nodes.GetSize()) return node_coord(model, element, j, comp);
  const RCV& x = model->reference_nodes(k).coords;
  if (comp < 1 || comp > x.rows()) return node_coord(model, element, j, comp);
  return imperfect_coord(x, imperfection_of(imperfections, k), comp);
}

// Searches the named lists on each call. In a loop over nodes, fetch the imperfections once and
// pass them to the other overload, as element_coords does.
double node_ref_coord(ZKFEModel* model, ZKElement* element, int j, int comp) {
  return node_ref_coord(model, element, j, comp, nodal_imperfections(model));
}

namespace {

// The rows coordinates of element node j as node_ref_coord gives them one by one, with
// the node's records found once.
void node_ref_coords(ZKFEModel* model, ZKElement* element, int j, int rows,
                     const ZKRealColumnVectorArray* imperfections, RM& X) {
  const int k = static_cast<int>(element->incidences(j));
  if (k < 1 || k > model->reference_nodes.GetSize()) {
    for (int c = 1; c <= rows; ++c) X(c, j) = node_coord(model, element, j, c);
    return;
  }
  const RCV& x = model->reference_nodes(k).coords;
  const RCV* v = imperfection_of(imperfections, k);
  // The fallback is decided per component, so a reference record with two coordinates still gets
  // its third from the current node.
  for (int c = 1; c <= rows; ++c) X(c, j) = c > x.rows() ? node_coord(model, element, j, c) : imperfect_coord(x, v, c);
}

}  // namespace

// Fills column j of X with the coordinates of element node j, from the reference shape with
// imperfections or from the current one. X must already have at least the given rows and columns,
// as nothing is resized here.
void element_coords(ZKFEModel* model, ZKElement* element, int nodes, int rows, bool reference, RM& X) {
  if (reference) {
    const ZKRealColumnVectorArray* imperfections = nodal_imperfections(model);
    for (int j = 1; j <= nodes; ++j) node_ref_coords(model, element, j, rows, imperfections, X);
    return;
  }
  for (int j = 1; j <= nodes; ++j)
    for (int c = 1; c <= rows; ++c) X(c, j) = node_coord(model, element, j, c);
}

// A missing type counts as not linear.
bool linear_geometry(const ZKElementType* type) {
  return type != nullptr && type->linearity == ZK_ELTYPE_LINEAR;
}

namespace {

// Returns null when the element's group number lies outside the model's groups, so callers must be
// ready to work without a type.
ZKElementType* type_of(ZKFEModel* model, ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  return model->element_groups(g).get_element_type(model);
}

// A node outside the model has the key 0, meaning no variables, so the gathering loops take
// nothing from it.
unsigned node_key(ZKFEModel* model, int node) {
  return node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).active_dofs : 0u;
}

unsigned node_local_flags(ZKFEModel* model, int node) {
  return node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).local_dofs : 0u;
}

}  // namespace

namespace {

// What a look-up of the node with packed 0, resize 1 and the mask of the rotations
// gives at entries 4 to 6, read from the node's packed values of all its variables
// (key: the node's variables): the same entries of the vector, 0 for one not in the key.
void rotations_of_packed(unsigned key, const RCV& packed, double theta[3]) {
  // Bits from 24 up are dropped, so that the rows are counted over the 24 bits used for variables.
  key &= 0xffffffu;
  for (int c = 0; c < 3; ++c) {
    const unsigned bit = 1u << (3 + c);
    // The packed row of a variable is the number of key bits up to and including its own. For key
    // 0x2B (bits 0, 1, 3 and 5) the first rotation is row 3, the second is absent and gives 0, and
    // the third is row 4.
    const int row = number_of_set_bits(key & ((bit << 1) - 1u));
    theta[c] = (key & bit) != 0u && row <= packed.rows() ? packed(row) : 0.0;
  }
}

}  // namespace

// Packs the variables that the element shares with its nodes into out, node after node and in bit
// order within a node. With masked set, just the variables in mask are taken. If rotations is
// given, it needs room for three values per element node and is filled whether or not the element
// has those variables.
void gather_elem_variables(ZKGlobalVector& gv, ZKElement* element, ZKElementType* type, RCV& node_work, RCV& out,
                           int masked, unsigned mask, unsigned local_flags_mask, double (*rotations)[3]) {
  ZKFEModel* model = current_model();
  // In the masked form, entries that are not reached keep the caller's values.
  if (!masked) out.zero();
  if (type == nullptr) type = type_of(model, element);
  const ZKElementDofsMapCache* kept = zk_element_dofs_maps(model, false);
  int n = 0;
  for (int j = 1; j <= element->incidences.GetSize(); ++j) {
    const int node = static_cast<int>(element->incidences(j));
    // Fills node_work with the node's values in packed form: those in the mask, or all of them.
    // The code below relies on this packing when it counts rows.
    gv.get_values_at_node(*model, kept, node, node_work, 1, masked ? 0 : 1, masked ? mask : 0xFFFFFFFFu);
    if (rotations != nullptr) {
      // A node outside the model's list is read through the general look-up.
      if (!masked && node >= 1 && node <= model->nodes.GetSize()) {
        // The unmasked values already contain the rotations, so a second look-up is saved. Masked
        // values may lack them, which is why that case takes the other branch.
        rotations_of_packed(model->nodes(node).active_dofs, node_work, rotations[j - 1]);
      } else {
        // Kept per thread, so parallel callers don't share the buffer and its storage can be used
        // again by later calls.
        thread_local RCV values;
        gv.get_values_at_node(node, values, 0, 1, 0x38u);
        for (int c = 0; c < 3; ++c) rotations[j - 1][c] = 4 + c <= values.size() ? values(4 + c) : 0.0;
      }
    }
    // b holds what was read from the node and c what the element uses. The mask has to be applied
    // to b as well, or its bits would no longer match the rows of node_work.
    unsigned b = node_key(model, node);
    if (masked) b &= mask;
    const unsigned c =
        type != nullptr ? ZKElementGroup::element_dofs_key(type, j, node_local_flags(model, node) & local_flags_mask) : 0u;
    // A node whose variables are all the element's (the usual one) gives them all, in
    // their order.
    if ((b & ~c) == 0u) {
      const int count = number_of_set_bits(b);
      // Without this exit, node_work(1) below would be addressed for a node that has no values.
      if (count == 0) continue;
      if (n + count > out.rows() || count > node_work.rows())
        raise_assertion(__LINE__, "Sources/ZKIsoIdealisation/gather_elem_variables", "n < out.rows()");
      const double* from = &node_work(1);  // the values lie in a row
      double* to = &out(n + 1);
      for (int i = 0; i < count; ++i) to[i] = from[i];
      n += count;
      continue;
    }
    // The node's variables in the order of their bits, lowest first; the element keeps
    // those of its own key.
    int k = 0;
    // Clears the lowest set bit on each pass. The expression rest & (0u - rest) isolates that bit
    // to test it against the element's key.
    for (unsigned rest = b; rest != 0u; rest &= rest - 1u) {
      // Counts variables the element skips too, because node_work is packed by the node's key.
      // With b = 0b111 and c = 0b101, rows 1 and 3 are copied to two consecutive entries of out.
      ++k;
      if ((c & rest & (0u - rest)) == 0u) continue;
      // The keys of a damaged archive may name more variables than the element has.
      if (n >= out.rows() || k > node_work.rows())
        raise_assertion(__LINE__, "Sources/ZKIsoIdealisation/gather_elem_variables", "n < out.rows()");
      out(++n) = node_work(k);
    }
  }
}

// Lists the global numbers of the variables that gather_elem_variables picks without a mask, in
// the same order, so that values can be fetched directly. A false result means the list can't be
// built; numbers may then be filled in part and must be ignored.
bool gather_numbers(ZKElement* element, ZKElementType* type, int* numbers, int m) {
  ZKFEModel* model = current_model();
  if (type == nullptr) type = type_of(model, element);
  const ZKElementDofsMapCache* kept = zk_element_dofs_maps(model, false);
  // The numbers come from the kept maps and the selection needs the type's keys, so neither can be
  // missing.
  if (type == nullptr || kept == nullptr) return false;
  int n = 0;
  for (int j = 1; j <= element->incidences.GetSize(); ++j) {
    const int node = static_cast<int>(element->incidences(j));
    if (node < 1 || node > model->nodes.GetSize()) return false;
    int count = 0;
    const int* own = kept->node_numbers(node, count);
    // The node's values are read for the bits of its key below 24: a key above them
    // would be taken apart otherwise.
    const unsigned b = node_key(model, node);
    if (own == nullptr || (b & ~0xFFFFFFu) != 0u) return false;
    const unsigned c = ZKElementGroup::element_dofs_key(type, j, node_local_flags(model, node) & 0xFFFFFFu);
    for (unsigned rest = b; rest != 0u; rest &= rest - 1u) {
      // Applies the same choice as gather_elem_variables; a change to one must be made in the
      // other, or numbers and values no longer match.
      if ((b & ~c) != 0u && (c & rest & (0u - rest)) == 0u) continue;
      // The node's own numbers are indexed by bit position, not packed: the variable with bit 0x10
      // is entry 5.
      const int i = std::countr_zero(rest) + 1;
      const int g = i <= count ? own[i - 1] : 0;
      // A variable without a positive number, or more variables than m, makes the whole list
      // unusable rather than shorter.
      if (g <= 0 || n >= m) return false;
      numbers[n++] = g;
    }
  }
  // The unused tail is set to 0, which can't be mistaken for a variable, as accepted numbers are
  // positive.
  for (; n < m; ++n) numbers[n] = 0;
  return true;
}

// Adds the body loads found in the list to the nodal vectors, with h as the weights of the nodes
// and volume as the share of the volume they stand for. Contributions are added, so the caller
// must clear the vectors. Returns 1 if a load was found, and 0 if there was none or the multiplier
// is negligible.
int add_body_loads(ZKElement* element, int nodes, const RCV& h, double volume, ZKElementObjectList& list,
                   double multiplier, RCV& global, RCV& local, int& local_flag, ZKElementType* type,
                   unsigned default_local, unsigned default_global) {
  if (std::fabs(multiplier) <= kNegligibleFactor) return 0;
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(kBodyLoadCell);
  AB_UM<double, double>& coeffs = *ZKTLSGlobalObjectPtr<AB_UM<double, double>>::get(kBodyLoadCoeffSlot);
  int added = 0;
  int position = 0;
  while (position < list.GetSize()) {
    // A remembered position past the next load would skip it: search in list order.
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    hint = found;
    position = found;
    ZKElementBodyLoad* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    // With several loads in the list, the caller ends up with the flag of the last one.
    local_flag = load->local;
    // Every load has its own spatial distribution.
    load->get_spatial_coeff(FE_Model_Ptr.get(), element, &element->incidences, &coeffs, 0);
    double c = 0.0;
    // The load's nodal coefficients are interpolated with the same weights h, giving its intensity
    // c at this point.
    for (int i = 1; i <= nodes && i <= coeffs.GetSize(); ++i) c += h(i) * coeffs(i);
    const int components = load->components.GetSize();
    int local_offset = 0, global_offset = 0;
    for (int j = 1; j <= nodes; ++j) {
      // The defaults serve when there is no type or when its lists are too short for node j.
      unsigned g = default_global, f = default_local;
      if (type != nullptr && j <= type->node_dofs.GetSize() && j <= type->node_local_dofs.GetSize()) {
        g = type->node_dofs(j) & 0xFFFFFFu;
        f = type->node_local_dofs(j) & 0xFFFFFFu;
      }
      const unsigned key = load->local ? f : g;
      const int m = std::min(key_length(key), components);
      int n = 0;
      for (int k = 1; k <= m; ++k) {
        if (!is_set_bit(key, k)) continue;
        // Components are addressed by bit position k, the target by the packed count n. With key
        // 0b101, component 3 goes to the second entry of the node's block.
        ++n;
        const double value = h(j) * load->components(k) * volume * multiplier * c;
        if (load->local && k <= 6)
          local(local_offset + n) += value;
        else
          global(global_offset + n) += value;
      }
      // Both offsets move on by their own keys, whichever vector was written, since nodes may
      // differ in their number of variables. After a first node with 3 variables, the second
      // begins at offset 3, that is at entry 4.
      local_offset += number_of_set_bits(f);
      global_offset += number_of_set_bits(g);
    }
    added = 1;
  }
  return added;
}

// Adds f times the initial strains (kind 0) or initial stresses (any other kind) of integration
// point ip to v. Just the first load of that class in the list is used. Returns 0 and leaves v
// alone if there is none or f is negligible.
int add_initial_values(ZKElementObjectList& list, int kind, double f, int ip, AB_UM<double, double>& scratch, RCV& v,
                       const int* map, int n) {
  if (std::fabs(f) <= kNegligibleFactor) return 0;
  CRuntimeClass* record =
      kind == 0 ? ZKElementInitialStrainLoad::GetThisClass() : ZKElementInitialStressLoad::GetThisClass();
  const int found = list.FindClassF(record, 0, 0, 0);
  if (found < 1) return 0;
  auto* load = static_cast<ZKElementInitialValuesLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
  scratch.SetSize(6, -1);
  load->assem_values(scratch, ip);
  // map names, for each entry of v, which of the six stored components it takes, so its values
  // must lie between 1 and 6. map counts from 0 and v from 1, hence i + 1.
  for (int i = 0; i < n && i < v.rows(); ++i) v(i + 1) += f * scratch(map[i]);
  return 1;
}

// Adds the same thermal strain to the first n entries of v, so the caller must pass n such that no
// entry beyond those that expand is reached. An alpha of 1e-5, a temperature of 20 and f = 0.5 add
// 1e-4 to each. Returns 0 without a temperature load or with a negligible f.
int add_temperature_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                            double f, int ip, RCV& v, int n) {
  if (std::fabs(f) <= kNegligibleFactor) return 0;
  const int found = current.FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0);
  if (found < 1) return 0;
  auto* load = static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(current.GetAtF(found)));
  const double x = alpha * load->temperature_at(h) * f;
  const int m = n < v.rows() ? n : v.rows();
  for (int i = 1; i <= m; ++i) v(i) += x;
  // Hands on m, the number of entries really changed, and the load's place in the current list, so
  // that the record agrees with what was added to v.
  load->record_eps_T_ini(ip, x, m, current, total, found);
  return 1;
}

// Fetches the element's record of that name, creating it when absent, and sizes it. The reference
// points into the element's own data, so what callers write there stays with the element.
RM& aver_g2l_record(ZKElement* element, int32_t& hint, int rows, int columns) {
  RMO* record = nullptr;
  int index = 0;
  allocate_object_ptr(element->internal_data_list(), "AVER_G2L_TRANSF_MATRIX", index, record, hint);
  hint = index;
  record->SetSize(rows, columns);
  return *record;
}

// Lets several threads share one remembered position. Each works on its own copy, and relaxed
// order is enough because no other data is passed on through this number.
RM& aver_g2l_record(ZKElement* element, std::atomic<int32_t>& hint, int rows, int columns) {
  int32_t position = hint.load(std::memory_order_relaxed);
  RM& record = aver_g2l_record(element, position, rows, columns);
  // Stores when the position changed and not otherwise, which spares the threads needless writes
  // to a shared variable.
  if (hint.load(std::memory_order_relaxed) != position) hint.store(position, std::memory_order_relaxed);
  return record;
}

// Turns initial strains into stresses with the predictor stiffness of the element's state and adds
// them to stress. For a cable, the prestress is taken off the first component as well. Returns 1
// if either part applied, else 0.
int add_stresses_of_initial_strains(ZKMaterial& material, ZKMaterPoint& point, ZKElementObjectList& list, RM& D,
                                    const RCV& initial, RCV& stress, int n, int contributed, bool cable) {
  if (contributed != 0) {
    ZKFEModel* model = current_model();
    const int g = static_cast<int>(point.group_id), e = static_cast<int>(point.element_id);
    // The point carries just the group and element numbers, so both are checked before the element
    // is looked up; a bad number raises instead of reading outside the lists.
    if (g < 1 || g > model->element_groups.GetSize() || e < 1 || e > model->element_groups(g).elements.GetSize())
      raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/add_stresses_from_initial_strains_and_temperature_load",
                      "element != NULL");
    ZKElement& element = model->element_groups(g).elements(e);
    auto* state = dynamic_cast<ZKElementState*>(element.element_state());
    if (state == nullptr)
      raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/add_stresses_from_initial_strains_and_temperature_load",
                      "element_state != NULL");
    // Must run before the product below, which reads the stiffness from D. The caller's D is
    // overwritten.
    state->predictor_stiff(point.integ_point, material, D, static_cast<unsigned>(model->arc_length.options) & 0xC000u);
    for (int i = 1; i <= n && i <= stress.rows() && i <= D.rows(); ++i) {
      double s = 0.0;
      for (int j = 1; j <= n && j <= initial.rows() && j <= D.columns(); ++j) s += D(i, j) * initial(j);
      stress(i) += s;
    }
  }
  // Doesn't depend on contributed: a cable without initial strains still gets its prestress.
  if (cable) {
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(213);
    const int found = list.FindClassF(ZKExternalCablePrestress::GetThisClass(), 0, 0, 0);
    if (found >= 1) {
      hint = found;
      stress(1) -= static_cast<ZKExternalCablePrestress*>(static_cast<ZKObject*>(list.GetAtF(found)))->prestress;
      return 1;
    }
  }
  return contributed != 0 ? 1 : 0;
}

// Returns the same object on each call within a thread, so user_reference overwrites its state
// when it copies the input's evaluator into it.
EvalParser& thread_axis_parser() {
  // An evaluation changes the evaluator's state: each thread has its own.
  static thread_local EvalParser parser;
  return parser;
}

// Puts the user's reference direction for the element's geometry into r and returns its kind. The
// direction is not normalised. Without a geometry the result is 0 and r stays zero, so callers
// must cope with a zero vector.
int user_reference(ZKFEModel* model, ZKElement* element, const double at[3], double r[3]) {
  r[0] = r[1] = r[2] = 0.0;
  const int g = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group = g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
  const int gi = group != nullptr ? static_cast<int>(group->geometry) : 0;
  ZKGeometry* geometry = gi > 0 ? model->get_geometry_ptr(gi) : nullptr;
  if (geometry == nullptr) return 0;
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *x_eqn = nullptr, *y_eqn = nullptr, *z_eqn = nullptr;
  const int kind = geometry->use_user_ref_v1(head, tail, vector, x_eqn, y_eqn, z_eqn);
  switch (kind) {
    case ZKGeometry::USER_REF_V1_NODES:
      // The reference nodes' input positions: the direction must not turn as the steps
      // move the nodes.
      for (int k = 0; k < 3; ++k) r[k] = reference_coord(model, head, k + 1) - reference_coord(model, tail, k + 1);
      break;
    case ZKGeometry::USER_REF_V1_VECTOR:
      for (int k = 0; k < 3; ++k) r[k] = (*vector)(k + 1);
      break;
    case ZKGeometry::USER_REF_V1_EQNS: {
      // A copy of the input's evaluator, so that the variables defined in the input are known.
      EvalParser& parser = thread_axis_parser();
      const int level = ZKZeltoStreams::use_zkinp_id;
      // The copy is made when an input stream is open and has an evaluator. Otherwise the thread's
      // parser is used in the state it already has.
      if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() && ZKZeltoStreams::zkinp_ptr() != nullptr &&
          zkinp.eval_parser_ptr != nullptr)
        parser = *zkinp.eval_parser_ptr;
      const CString* eqns[3] = {x_eqn, y_eqn, z_eqn};
      // The equations are evaluated at the given point, so the direction may vary from element to
      // element.
      for (int k = 0; k < 3; ++k) r[k] = parser.evaluate(eqns[k]->GetString(), 3, "x", at[0], "y", at[1], "z", at[2]);
      break;
    }
    default:
      break;
  }
  return kind;
}

}  // namespace zk_ideal

// Builds the frame of a 3D truss from its two end points, the columns of X: row 1 of T is the
// axis, row 3 the normalised reference and row 2 their cross product. An axis along x without a
// given reference yields the rows x, y, z. The other idealisations compile to an empty body.
template <int N>
void ZKIsoIdealisation<N>::truss_3d_frame(ZKFEModel* model, RM& X, RM& T, RM& dof_T) {
  if constexpr (N == TRUSS_3D) {
    // A smaller T can't hold the frame; both matrices are then left as they are.
    if (T.rows() < 3) return;
    double e1[3], e2[3], e3[3] = {0.0, 0.0, 1.0};
    for (int k = 0; k < 3; ++k) e1[k] = X(k + 1, 2) - X(k + 1, 1);
    const double l = zk_ideal::norm3(e1);
    for (double& v : e1) v /= l;
    ZKElementType* type = dynamic_cast<ZKElementType*>(this);
    // A reference set on the element type takes precedence over the global axes.
    if (type != nullptr && type->tmp_ref_v1_vector.GetSize() == 3) {
      for (int k = 0; k < 3; ++k) e3[k] = type->tmp_ref_v1_vector(k + 1);
    } else if (!(std::fabs(std::fabs(e1[2]) - 1.0) > model->get_negligible_absolute_size_error(0.0))) {
      // For an axis along global z, the default reference z would be parallel to it and the cross
      // product would vanish. Taking y instead gives e1 = z, e2 = y x z = x and e3 = y.
      e3[0] = 0.0, e3[1] = 1.0, e3[2] = 0.0;
    }
    const double l3 = zk_ideal::norm3(e3);
    for (double& v : e3) v /= l3;
    zk_ideal::cross3(e3, e1, e2);
    const double l2 = zk_ideal::norm3(e2);
    for (double& v : e2) v /= l2;
    for (int k = 0; k < 3; ++k) T(1, k + 1) = e1[k], T(2, k + 1) = e2[k], T(3, k + 1) = e3[k];
    // The caller may pass one matrix for both purposes, in which case there is nothing to copy.
    if (dof_T.rows() >= 3 && &dof_T != &T)
      for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k) dof_T(i, k) = T(i, k);
  } else {
    (void)model, (void)X, (void)T, (void)dof_T;
  }
}

// Writes the truss frame into the element's averaged transformation record, with the axis in row 2
// and not in row 1 as in truss_3d_frame. Returns 1 for the 3D truss, even when just the axis could
// be stored, and 0 for the other idealisations.
template <int N>
int ZKIsoIdealisation<N>::truss_3d_aver_record(ZKElement* element, int) {
  if constexpr (N == TRUSS_3D) {
    ZKFEModel* model = zk_ideal::current_model();
    RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 3, 3);
    record.zero();
    const int g = static_cast<int>(element->element_id.group_id);
    ZKElementGroup* group = g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
    const int gi = group != nullptr ? static_cast<int>(group->geometry) : 0;
    ZKGeometry* geometry = gi > 0 ? model->get_geometry_ptr(gi) : nullptr;
    double axis[3] = {1.0, 0.0, 0.0};
    // The axis runs between the current positions of the two nodes. An element with fewer nodes
    // takes it from its spring geometry, and x remains if that has no direction.
    if (element->incidences.GetSize() >= 2) {
      for (int k = 0; k < 3; ++k)
        axis[k] = zk_ideal::node_coord(model, element, 2, k + 1) - zk_ideal::node_coord(model, element, 1, k + 1);
    } else if (auto* spring = dynamic_cast<ZKSpringGeometry*>(geometry); spring != nullptr && spring->direction.size() >= 3) {
      for (int k = 0; k < 3; ++k) axis[k] = spring->direction(k + 1);
    }
    // Stored before the geometry is tested, so the early return still leaves the axis in the
    // record, without normalisation and with rows 1 and 3 at zero.
    for (int k = 0; k < 3; ++k) record(2, k + 1) = axis[k];
    if (geometry == nullptr) return 1;
    ZKElementType* type = dynamic_cast<ZKElementType*>(this);
    AB_UM<double, double> scratch;
    // With an element type, the reference is computed into the type's own vector, the one
    // truss_3d_frame reads. The scratch vector serves when there is no type.
    AB_UM<double, double>& ref = type != nullptr ? type->tmp_ref_v1_vector : scratch;
    double r[3] = {0.0, 0.0, 0.0};
    if (geometry->calculate_tmp_ref_vn_vector(element, model, ref) != 0 && ref.GetSize() >= 3) {
      for (int k = 0; k < 3; ++k) r[k] = ref(k + 1);
    } else {
      int smallest = 0;
      // Without a reference, the global direction least aligned with the axis is chosen, which
      // keeps the cross product well away from zero. Ties go to the later one: for axis (1, 0, 0)
      // it is z, and the rows become z, x and y.
      for (int k = 1; k < 3; ++k)
        if (std::fabs(axis[k]) <= std::fabs(axis[smallest])) smallest = k;
      r[smallest] = 1.0;
    }
    // Rows 1 and 3 start as the reference, row 2 as the axis: row 3 := row 1 x row 2,
    // row 1 := the reference projected onto the plane normal to row 3 (the reference
    // itself), row 2 := row 3 x row 1.
    double e3[3], e1[3], e2[3];
    zk_ideal::cross3(r, axis, e3);
    for (int k = 0; k < 3; ++k) e1[k] = r[k];
    zk_ideal::cross3(e3, e1, e2);
    const double n1 = zk_ideal::norm3(e1), n2 = zk_ideal::norm3(e2), n3 = zk_ideal::norm3(e3);
    for (int k = 0; k < 3; ++k) {
      record(1, k + 1) = e1[k] / n1;
      record(2, k + 1) = e2[k] / n2;
      record(3, k + 1) = e3[k] / n3;
    }
    return 1;
  } else {
    (void)element;
    return 0;
  }
}

// Builds the local frame of a flat element in space and the nodes' coordinates in it. Rough
// in-plane directions and the reference go into T, calculate_coords_transf_matrix replaces them by
// the frame, and X and dof_T are filled from that. A negative nodes means the same number of nodes
// without the flatness check.
template <int N>
void ZKIsoIdealisation<N>::plane_in_space_frame(ZKFEModel* model, ZKElement* element, int nodes, RM& X, RM& T,
                                                RM& dof_T) {
  if constexpr (in_space) {
    const int n = nodes < 0 ? -nodes : nodes;
    const int available = element->incidences.GetSize();
    auto P = [&](int j, double p[3]) {
      for (int k = 0; k < 3; ++k) p[k] = zk_ideal::node_coord(model, element, j, k + 1);
    };
    // The centre of the first three or four nodes (four also for the longer triangles).
    const int m = std::min(n < 4 ? 3 : 4, available);
    double c[3] = {0.0, 0.0, 0.0}, p1[3], p2[3], p3[3];
    for (int j = 1; j <= m; ++j) {
      double p[3];
      P(j, p);
      for (int k = 0; k < 3; ++k) c[k] += p[k] / m;
    }
    // Nodes 2 and 3 are read whatever m is, so the element needs at least three nodes.
    P(1, p1), P(2, p2), P(3, p3);
    T.zero();
    for (int k = 0; k < 3; ++k) {
      // Two in-plane directions through the centre. For the square (1, 1), (-1, 1), (-1, -1), (1,
      // -1) they are (1, 0) and (0, 1).
      T(1, k + 1) = c[k] - 0.5 * (p2[k] + p3[k]);
      T(2, k + 1) = 0.5 * (p1[k] + p2[k]) - c[k];
    }
    // The reference for the x axis: a temporary one of the element type (3D plane only;
    // an idealisation standing alone asks the type of the element's group), else the
    // user's of the group's geometry.
    double r[3] = {0.0, 0.0, 0.0};
    ZKElementType* type = dynamic_cast<ZKElementType*>(this);
    if (N == PLANE_3D && type == nullptr) type = zk_ideal::type_of(model, element);
    if (N == PLANE_3D && type != nullptr && type->tmp_ref_v1_vector.GetSize() == 3) {
      for (int k = 0; k < 3; ++k) r[k] = type->tmp_ref_v1_vector(k + 1);
    } else {
      zk_ideal::user_reference(model, element, c, r);
    }
    // The third row carries the reference into the call below; it is zero if the user gave none.
    for (int k = 0; k < 3; ++k) T(3, k + 1) = r[k];
    // From here on the rows of T are the frame's axes, with the normal in row 3, and size is the
    // length against which the flatness limits are measured.
    const double size = ZKElementTransform<3, 3, 3, 3>::calculate_coords_transf_matrix(T);
    X.zero();
    for (int j = 1; j <= n && j <= X.columns() && j <= available; ++j) {
      double p[3];
      P(j, p);
      // The coordinates are turned but not moved: their origin stays the global one, not the
      // element's centre.
      for (int i = 1; i <= 2 && i <= X.rows(); ++i) X(i, j) = T(i, 1) * p[0] + T(i, 2) * p[1] + T(i, 3) * p[2];
    }
    if (nodes >= 0) {
      const double centre = T(3, 1) * c[0] + T(3, 2) * c[1] + T(3, 3) * c[2];
      for (int j = 1; j <= n && j <= available; ++j) {
        double p[3];
        P(j, p);
        // The node's distance from the plane through the centre, measured along the normal.
        const double d = std::fabs(T(3, 1) * p[0] + T(3, 2) * p[1] + T(3, 3) * p[2] - centre);
        if constexpr (N == PLANE_2_5D) {
          // The limit is a third of the size here and a tenth for the other plane elements: with
          // size 3, that is 1 and 0.3. Passing this one stops the calculation by an exception.
          if (d >= size / 3.0)
            zk_ideal::raise_assertion(
                __LINE__, "Sources/Include/ZKIsoIdealisation/calculate_elem_local_coords_and_transf_matrices(PLANE_2_5D)",
                "fabs(elem_centre_x-elem_centre_z)<(element_size/3.)");
        } else if (d >= 0.1 * size) {
          const int g = static_cast<int>(element->element_id.group_id);
          ZKElementGroup* group =
              g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
          // This is reported and not thrown, so the calculation goes on with the warped element.
          // The object must be deleted here because no handler will receive it.
          ZKFEModelExc* e = new_zk(ZKFEModelExc, 730, element->label(model, group),
                                   zkreal_to_zkstring(std::fabs(0.1 * size), 0, 0), zkreal_to_zkstring(d, 0, 0));
          e->ReportError();
          e->Delete();
          // One message per element is enough, so the remaining nodes are not tested.
          break;
        }
      }
    }
    // The 2.5D plane gets the two in-plane axes alone, the others the normal as well. dof_T may be
    // smaller, and then receives the part that fits.
    constexpr int rows = N == PLANE_2_5D ? 2 : 3;
    for (int i = 1; i <= rows && i <= dof_T.rows(); ++i)
      for (int k = 1; k <= 3 && k <= dof_T.columns(); ++k) dof_T(i, k) = T(i, k);
  } else {
    (void)model, (void)element, (void)nodes, (void)X, (void)T, (void)dof_T;
  }
}

// Collects the nodal displacements into u, turned into the element's frame by dof_T, which
// plane_in_space_frame must have filled before. Nothing happens for idealisations that don't lie
// in space.
template <int N>
void ZKIsoIdealisation<N>::gather_in_frame(ZKGlobalVector& gv, ZKElement* element, RM& dof_T, RCV& node_work, RCV& u) {
  if constexpr (in_space) {
    u.zero();
    // Stops before a node whose block would not fit into u completely, so no node is stored in
    // part.
    for (int j = 1; j <= element->incidences.GetSize() && dofs * j <= u.rows(); ++j) {
      const int node = static_cast<int>(element->incidences(j));
      gv.get_values_at_node(node, node_work, 1, 1, 0xFFFFFFFFu);
      double v[3];
      // A node with fewer than three values counts as having zeros for the rest.
      for (int k = 0; k < 3; ++k) v[k] = k < node_work.rows() ? node_work(k + 1) : 0.0;
      for (int i = 1; i <= dofs; ++i) {
        double s = v[i - 1];
        // A node with local variables already has its values in its own directions, so they are
        // taken over unturned. For the other nodes s becomes the row of dof_T times the global
        // vector.
        if (element->get_local_dofs(j) == 0) {
          s = 0.0;
          for (int k = 1; k <= 3 && k <= dof_T.columns(); ++k) s += dof_T(i, k) * v[k - 1];
        }
        // With three variables per node, the first one of node 2 goes to entry 4.
        u(dofs * (j - 1) + i) = s;
      }
    }
  } else {
    (void)gv, (void)element, (void)dof_T, (void)node_work, (void)u;
  }
}

// The member templates are defined in this source file, so other files can link just the
// idealisations listed here. A new one that uses these members has to be added to the list.
template class ZKIsoIdealisation<PLANE_2D>;
template class ZKIsoIdealisation<PLANE_2_5D>;
template class ZKIsoIdealisation<PLANE_3D>;
template class ZKIsoIdealisation<AXISYMMETRIC>;
template class ZKIsoIdealisation<BRICK>;
template class ZKIsoIdealisation<LAYERED_SHELL_3D>;
template class ZKIsoIdealisation<TRUSS_2D>;
template class ZKIsoIdealisation<TRUSS_3D>;
template class ZKIsoIdealisation<BEAM_3D>;
template class ZKIsoIdealisation<TRUSS_ASYM>;
