// The reinforcement corrosion of the durability loads, their per-node results and their
// step in the structural model.
#include <algorithm>
#include <cmath>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Advances the corrosion of reinforcement bars under carbonation and chloride loads and serves the
// per-node results. For a load case, zk_update_durability_loads runs each load's assemble_rhs_bc.
// That finds the exposed elements through prepare_step, updates six values per exposed node, and
// lets nearby bar points corrode through zk_update_reinf_point_corrosion. Remaining area fractions
// collect in a map per load kind and reach the element arrays through zk_write_corrosion_map. The
// attribute classes later read the same named arrays, so writers and readers share state only
// through each element's total_data_list.
ZK_IMPLEMENT_OBJECT(ZKDurabilityNodeAttr, ZKElemNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CARBONATION, ZKDurabilityNodeAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CHLORIDES, ZKDurabilityNodeAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_REINF_CORROSION, ZKElemNodalDataAttr, 1)

namespace {

typedef AB_UM<double, double> Reals;
constexpr double kPi = 3.14159265358979323846;
// Lengths, areas and normals at or below this count as zero, which guards the divisions that
// follow.
constexpr double kTiny = 2.2250738585072014e-303;

ZKFEModel* model_or_401() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 vec(const double* a) { return {a[0], a[1], a[2]}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(V3 a) { return std::sqrt(dot(a, a)); }
// Half the length of the cross product, so the area is never negative and does not depend on the
// node order. inside_test relies on that.
double tri_area(V3 a, V3 b, V3 c) { return 0.5 * norm(cross(b - a, c - a)); }

// Distance of the point to one triangle or edge and whether its projection lies inside.
bool inside_part(const V3& P, const V3* N, int count, double, double& l) {
  if (count == 2) {
    const V3 d = N[1] - N[0];
    const double len = norm(d);
    if (!(len > kTiny)) return false;
    const V3 e = (1.0 / len) * d;
    l = norm(cross(e, P - N[0])) * 0.7071067811865475;
    return true;
  }
  // The normal's direction depends on the node order, but l is taken as an absolute value, so
  // faces may be listed in either sense.
  V3 nu = cross(N[0] - N[2], N[1] - N[0]);
  const double n = norm(nu);
  if (!(n > kTiny)) return false;  // a degenerate face has no normal
  nu = (1.0 / n) * nu;
  // Signed distance to the plane through the centroid, measured along the unit normal.
  const double s = dot(nu, P) - dot(nu, (1.0 / 3.0) * (N[0] + N[1] + N[2]));
  l = std::fabs(s);
  return true;
}

// lambda receives the weights of the part's nodes at the point's projection.
bool inside_test(const V3& P, const V3* N, int count, double tol, double* lambda) {
  // This test divides by the edge length or the normal's length, so the part must have passed
  // inside_part first, which rejects degenerate parts.
  if (count == 2) {
    const V3 d = N[1] - N[0];
    const double len = norm(d);
    const V3 e = (1.0 / len) * d;
    // Position of the projection along the edge as a fraction of its length: 0 at N[0], 1 at N[1].
    // On an edge of length 4, a point projecting 1 from N[0] gives s = 0.25 and weights 0.75 and
    // 0.25.
    const double s = dot(P - N[0], e) / len;
    lambda[0] = 1.0 - s, lambda[1] = s;
    // Projections just beyond an end still count, so a weight can be slightly negative or above 1.
    // The tol argument plays no part for an edge.
    return is_equal(s, 0.0, 1e-05, 1e-4) || is_equal(s, 1.0, 1e-05, 1e-4) || (s > 0.0 && s < 1.0);
  }
  V3 nu = cross(N[0] - N[2], N[1] - N[0]);
  nu = (1.0 / norm(nu)) * nu;
  const double s = dot(nu, P) - dot(nu, (1.0 / 3.0) * (N[0] + N[1] + N[2]));
  // The point is moved along the normal into the plane, so that the three areas below are measured
  // in the plane of the triangle.
  const V3 I = P - s * nu;
  const double At =
      (tri_area(N[0], N[1], N[2]) + tri_area(N[1], N[2], N[0]) + tri_area(N[2], N[0], N[1])) / 3.0;
  if (!(At > kTiny)) return false;
  // Each weight is the area of the triangle formed by the projection and the side opposite the
  // node, over the whole area. For corners (0,0), (1,0), (0,1) and the point (0.25,0.25) this
  // gives 0.5, 0.25 and 0.25.
  const double l3 = tri_area(N[0], N[1], I) / At, l1 = tri_area(N[1], N[2], I) / At, l2 = tri_area(N[2], N[0], I) / At;
  lambda[0] = l1, lambda[1] = l2, lambda[2] = l3;
  // The areas are unsigned, so they add up to 1 inside and to more outside. The point (1,1) over
  // the same unit triangle gives 1 + 1 + 1 = 3 and is rejected.
  return l1 + l2 + l3 <= 1.0 + tol;
}

// The element of a (group, element, element node) request and the node index, with the
// status and depth the element-node attributes answer; null unless the element is
// defined and active at the current time.
ZKElement* located_active_element(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth, int& node) {
  ZKFEModel* model = model_or_401();
  // depth tells the caller which index of the request was being resolved when the function
  // returned: 1 for the group, 2 for the element, 3 for the element node.
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (group.elements.GetSize() < 1) {
    // A group without elements answers "no data" rather than "no location", whatever element
    // number was asked for.
    status = ZK_NO_DATA;
    return nullptr;
  }
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  ZKElement& element = group.elements(e);
  depth = 3;
  node = ids.GetSize() >= 3 ? ids(3) : 0;
  if (node < 1 || node > element.incidences.GetSize()) return nullptr;
  // From here on the location exists, so a null answer means there is no data for it. The callers
  // raise the status to ZK_DATA_FOUND themselves once they have values.
  status = ZK_NO_DATA;
  if (static_cast<int>(element.element_id) < 1 ||
      element.is_active_element(model->current_time, group.construction_time, 0) == 0)
    return nullptr;
  return &element;
}

}  // namespace

void zk_register_list_result(ZKFEModel* model, const char* name) {
  const std::string label = "SELECTION_IDS_" + upper(name);
  // A result of this label that is already registered is kept, so repeated calls do not add it
  // twice.
  if (model->output_register.find_data_attr(label.c_str(), "OUTPUT_DATA", -1, 0) >= 1) return;
  int id = -1;
  model->output_register.register_data(new ZKData_LIST_IDS(name), id, nullptr, nullptr, 1);
}

// Finds or creates the element's named array set with one entry per node. Entries of a new set are
// not filled here; node_array gives them their starting values on first use.
ZKDurabilityArraySet* zk_element_array_set(ZKElement& element, const char* name, int n) {
  ZKDurabilityArraySet* set = nullptr;
  int index = 0;
  allocate_object_ptr(element.total_data_list(), name, index, set, -1);
  if (set->GetSize() != n) set->SetSize(n, -1);
  return set;
}

// Finds or creates the element's set of remaining area fractions. A new set gets n entries of 1.0,
// the full bar area; an existing one is returned unchanged, because it carries the loss of earlier
// steps.
ZKDurabilityArraySet* zk_corrosion_array_set(ZKElement& element, const char* name, int n) {
  int index = 0;
  ZKDurabilityArraySet* set = nullptr;
  if (allocate_object_ptr(element.total_data_list(), name, index, set, -1) != 0) {
    set->SetSize(n, -1);
    for (int i = 1; i <= n; ++i) {
      (*set)(i).SetSize(1, -1);
      (*set)(i)(1) = 1.0;
    }
  }
  return set;
}

// Projects one bar point onto each exposed face and, where it lies over the face within the depth
// limit, integrates the corrosion from t_prev to t. The result goes into map only, so every face
// of this call starts from the same stored fraction. Returns the number of faces that hit,
// including those whose induction time has not yet passed.
int zk_update_reinf_point_corrosion(ZKCorrosionModel& model, const char* array_name,
                                    const std::vector<ZKExposedFace>& faces, const ZKReinfPoint& pt, double F_L,
                                    double w, double t, double t_prev, double face_tol, ZKCorrosionMap& map,
                                    AB_UM<int, int>* nodes) {
  const ZKCorrosionParams& p = model.corrosion_params();
  // A bar without area has nothing to lose.
  if (!(pt.A0 > kTiny) || pt.element == nullptr || pt.index < 1) return 0;
  // Squared radius of the round bar that has the area A0.
  const double r2 = pt.A0 / kPi;
  const V3 P = vec(pt.x);
  int hits = 0;
  for (const ZKExposedFace& face : faces) {
    V3 N[4];
    for (int k = 0; k < face.count && k < 4; ++k) N[k] = vec(face.x[k]);
    V3 parts[2][3];
    int counts[2] = {0, 0}, n_parts = 0;
    // The face positions of each part's nodes.
    static const int kAt[2][3] = {{0, 1, 2}, {0, 2, 3}};
    if (face.count == 2) {
      parts[0][0] = N[0], parts[0][1] = N[1], counts[0] = 2, n_parts = 1;
    } else if (face.count == 3) {
      parts[0][0] = N[0], parts[0][1] = N[1], parts[0][2] = N[2], counts[0] = 3, n_parts = 1;
    } else if (face.count == 4) {
      // A quadrilateral is split along the diagonal from its first to its third node into two
      // triangles, since the projection test works on triangles.
      parts[0][0] = N[0], parts[0][1] = N[1], parts[0][2] = N[2], counts[0] = 3;
      parts[1][0] = N[0], parts[1][1] = N[2], parts[1][2] = N[3], counts[1] = 3, n_parts = 2;
    }
    for (int q = 0; q < n_parts; ++q) {
      double l = 0.0;
      if (!inside_part(P, parts[q], counts[q], face_tol, l)) continue;
      // For a nonzero h_s, a distance within it is replaced by its complement: h_s = 0.2 and l =
      // 0.05 give l = 0.15. This has to come before the depth check and before l is used as the
      // cover.
      if (std::fabs(pt.h_s) > 1e-5 && l <= pt.h_s + 1e-5) l = pt.h_s - l;
      // Compared in model length, before F_L is applied to l.
      if (l > p.MAX_REINF_DEPTH) continue;
      double lambda[3] = {0.0, 0.0, 0.0}, weights[4] = {0.0, 0.0, 0.0, 0.0};
      if (!inside_test(P, parts[q], counts[q], face_tol, lambda)) continue;
      // Carries the triangle's weights over to the positions of the whole face. A corner that is
      // not in this triangle keeps weight 0, for instance position 1 when the second triangle is
      // hit.
      for (int k = 0; k < counts[q]; ++k) weights[kAt[q][k]] = lambda[k];
      ++hits;
      // The array set is created even while the induction time is still running, so the point then
      // reads as an uncorroded bar instead of having no data.
      ZKDurabilityArraySet* set = zk_corrosion_array_set(*pt.element, array_name, pt.points);
      // A node can be added several times, by several faces or elements. finish_step sorts the
      // list and removes the repeats.
      if (nodes != nullptr) nodes->GetAtGrowF(nodes->GetSize() + 1) = pt.node_id;
      // Must come before the current density is evaluated: the chloride load stores the content
      // and temperature of this point here and uses them in current_density.
      model.point_in_face(face, weights, F_L * l);
      const double T_ind = model.induction_time(F_L * w, F_L * l);
      // Nothing corrodes before the induction time has passed. Leaving the loop also skips the
      // second triangle, so a point over the shared diagonal counts once per face.
      if (T_ind >= t) break;
      double N_frac = 1.0;
      if (set != nullptr && pt.index <= set->GetSize() && (*set)(pt.index).GetSize() > 0) N_frac = (*set)(pt.index)(1);
      const double d0 = 2.0 * F_L * std::sqrt(r2);
      const double x_cr = model.cracking_penetration(d0, F_L * l);
      const double x_sp = model.spalling_penetration(F_L * w, x_cr);
      // Recovers the penetration reached so far from the stored area fraction. With d0 = 16 and
      // N_frac = 0.81 the present diameter is 16 * 0.9 = 14.4, so x = 0.8 / PSI.
      double x = (d0 - 2.0 * F_L * std::sqrt(r2 * std::max(N_frac, 0.0))) / 2.0 / p.PSI;
      // Time is counted from the end of induction. If induction ends within this step, tau0 is 0
      // and only the part of the step after it is integrated: t_prev = 9, T_ind = 10 and t = 12
      // give delta = 2.
      const double tau0 = std::max(t_prev - T_ind, 0.0);
      // A time that runs backwards corrodes nothing (and never restores area).
      const double delta = std::max(std::max(t - T_ind, 0.0) - tau0, 0.0);
      // The number of substeps is rounded to the nearest integer and is at least 1. With delta = 1
      // and MAX_CORR_DT = 0.3, floor(3.33 + 0.5) gives 3 steps of 0.333, so a substep can be a
      // little longer than MAX_CORR_DT.
      int n = static_cast<int>(std::floor(delta / p.MAX_CORR_DT + 0.5));
      if (n < 2) n = 1;
      const double dt = delta / n;
      // The current density is sampled in the middle of each substep.
      double tau = tau0 + dt / 2.0;
      for (int s = 0; s < n; ++s) {
        // x grows inside the loop, so the change to the spalled state can fall in any substep.
        // Once x has reached x_sp, a current of 0 is passed, and the flag becomes 1 when x exceeds
        // x_sp.
        const double i = x_sp <= x ? 0.0 : model.current_density(tau, T_ind);
        x += model.penetration_rate(i, x_sp < x ? 1 : 0) * dt;
        tau += dt;
      }
      const double d = d0 - 2.0 * x * p.PSI;
      // Converts the new diameter back to model length and to a fraction of A0, the inverse of the
      // step that recovered x: d = 14.4 for d0 = 16 gives 0.81. The lower bound on d keeps a fully
      // consumed bar at a tiny positive area instead of letting the square of a negative diameter
      // grow again.
      const double f = std::max(std::pow(std::max(d, 1e-10) / F_L, 2.0) * kPi / 4.0 / pt.A0, 0.0);
      const auto key = std::make_tuple(pt.group, pt.element_index, pt.index);
      auto it = map.find(key);
      if (it == map.end())
        map.emplace(key, f);
      else
        it->second = std::min(it->second, f);
      // A face contributes once, even when both of its triangles contain the projection.
      break;
    }
  }
  return hits;
}

std::vector<ZKExposedFace> zk_exposed_faces(ZKFEModel* model, ZKElement& element, int shape, unsigned mask) {
  // The tables hold element node numbers counted from 1, corner nodes only, so midside nodes do
  // not decide whether a face is exposed.
  static const std::vector<std::vector<int>> kEdge = {{1, 2}}, kTri = {{1, 2, 3}}, kQuad = {{1, 2, 3, 4}};
  static const std::vector<std::vector<int>> kHexa = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 4, 8, 5},
                                                      {2, 6, 7, 3}, {1, 5, 6, 2}, {4, 3, 7, 8}};
  static const std::vector<std::vector<int>> kTetra = {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
  static const std::vector<std::vector<int>> kWedge = {{1, 2, 3}, {4, 6, 5}, {1, 4, 5, 2}, {6, 3, 2, 5}, {4, 1, 3, 6}};
  const std::vector<std::vector<int>>* table = nullptr;
  switch (shape) {
    case 1: table = &kEdge; break;
    case 2:
    case 10: table = &kTri; break;
    case 3:
    case 11: table = &kQuad; break;
    case 4:
    case 8: table = &kHexa; break;
    case 5: table = &kTetra; break;
    case 6:
    case 9: table = &kWedge; break;
    default: return {};
  }
  const int n = element.incidences.GetSize();
  const int D = std::min(model->get_dimension(), 3);
  std::vector<ZKExposedFace> faces;
  for (const std::vector<int>& nodes : *table) {
    bool on = true;
    // A face is exposed only if all its corners are marked in the mask. On a hexahedron with nodes
    // 1, 2, 3, 4, 5 and 8 marked, the faces 1-2-3-4 and 1-4-8-5 are returned and the others are
    // not. The mask has 32 bits, so higher node numbers cannot be exposed.
    for (int j : nodes) on = on && j <= n && j <= 32 && is_set_bit(mask, j) != 0;
    if (!on) continue;
    ZKExposedFace face;
    face.count = static_cast<int>(nodes.size());
    for (int k = 0; k < face.count; ++k) face.nodes[k] = nodes[k];
    for (int k = 0; k < face.count; ++k)
      for (int c = 1; c <= D; ++c)
        face.x[k][c - 1] = model->get_node_coords(element.incidences(nodes[k]).get_ref_id(), c);
    faces.push_back(face);
  }
  return faces;
}

// Stores the collected area fractions in the element arrays, replacing the old value instead of
// multiplying it, since each fraction already includes the earlier loss. Running it twice with the
// same map changes nothing. Keys whose group, element, array set or point does not exist are
// skipped.
void zk_write_corrosion_map(ZKFEModel* model, const ZKCorrosionMap& map, const char* array_name) {
  for (const auto& [key, f] : map) {
    const auto [g, e, p] = key;
    if (g < 1 || g > model->element_groups.GetSize()) continue;
    ZKElementGroup& group = model->element_groups(g);
    if (e < 1 || e > group.elements.GetSize()) continue;
    int index = 0;
    auto* set = dynamic_cast<ZKDurabilityArraySet*>(get_object_ptr(group.elements(e).total_data_list(), array_name, index, -1, 0));
    if (set == nullptr || p < 1 || p > set->GetSize()) continue;
    Reals& entry = (*set)(p);
    if (entry.GetSize() < 1) entry.SetSize(1, -1);
    entry(1) = f;
  }
}

// ======================= result attributes =======================

void* ZKDurabilityNodeAttr::item_ptr(int item) const {
  // The returned pointer refers to values, which access_data sizes and fills. It is null for other
  // item numbers and as long as values is empty.
  auto* self = const_cast<ZKDurabilityNodeAttr*>(this);
  return item >= 1 && item <= 2 && item <= values.GetSize() ? &self->values(item) : nullptr;
}

void ZKDurabilityNodeAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  uint64_t sum = 0;
  const char* name = label_text.GetString();
  const int n = label_text.GetLength();
  // Adds up the bytes of the label from key_offset() on. The cast keeps characters above 127 from
  // being added as negative numbers.
  for (int i = key_offset(); i < n; ++i) sum += static_cast<unsigned char>(name[i]);
  keys.count_key = sum;
  keys.extra_key = 0;
}

ZKObject* ZKDurabilityNodeAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  int n = 0;
  ZKElement* located = located_active_element(ids, status, depth, n);
  if (located == nullptr) return nullptr;
  ZKElement& element = *located;
  int index = 0;
  auto* set = dynamic_cast<ZKDurabilityArraySet*>(get_object_ptr(element.total_data_list(), label_text.GetString(), index, -1, 0));
  // The node must have the full six values. The first four are the history of the load's formulas,
  // the last two the results shown here: depth or content, and induction time.
  if (set == nullptr || n > set->GetSize() || (*set)(n).GetSize() < 6) return nullptr;
  values.SetSize(2, -1);
  values(1) = (*set)(n)(5);
  values(2) = (*set)(n)(6);
  status = ZK_DATA_FOUND;
  // The object returns itself, so the next request overwrites the values of this one.
  return this;
}

ZKData_CARBONATION::ZKData_CARBONATION(const char* name) : ZKDurabilityNodeAttr(upper(name).c_str()) {}

CString ZKData_CARBONATION::item_label(int item) const {
  return item == 1 ? CString("CarbDepth") : item == 2 ? CString("InductTime") : CString("Unknown");
}

CString ZKData_CARBONATION::item_units(int item) const {
  return item == 1 ? CString("mm") : item == 2 ? CString("year") : CString("Unknown");
}

ZKData_CHLORIDES::ZKData_CHLORIDES(const char* name) : ZKDurabilityNodeAttr(upper(name).c_str()) {}

CString ZKData_CHLORIDES::item_label(int item) const {
  return item == 1 ? CString("ConcentrRf") : item == 2 ? CString("InductTime") : CString("Unknown");
}

CString ZKData_CHLORIDES::item_units(int item) const {
  return item == 1 ? CString("-") : item == 2 ? CString("year") : CString("Unknown");
}

ZKData_REINF_CORROSION::ZKData_REINF_CORROSION(const char* name)
    : ZKElemNodalDataAttr(upper(name).c_str(), 6, 2, 1, 3) {}

CString ZKData_REINF_CORROSION::item_label(int item) const {
  switch (item) {
    case 1: return "Total";
    case 2: return "Chlorides";
    case 3: return "Carbonat.";
    default: return "Unknown";
  }
}

void* ZKData_REINF_CORROSION::item_ptr(int item) const {
  auto* self = const_cast<ZKData_REINF_CORROSION*>(this);
  // The remaining fractions of the two causes, where a missing array counts as an intact bar. The
  // total multiplies them: 0.9 for chlorides and 0.8 for carbonation give a total loss of 1 - 0.72
  // = 0.28, beside single losses of 0.1 and 0.2.
  const double f_cl = chlorides != nullptr && chlorides->GetSize() > 0 ? (*chlorides)(1) : 1.0;
  const double f_c = carbonation != nullptr && carbonation->GetSize() > 0 ? (*carbonation)(1) : 1.0;
  switch (item) {
    case 1: self->value = 1.0 - f_cl * f_c; break;
    case 2: self->value = 1.0 - f_cl; break;
    case 3: self->value = 1.0 - f_c; break;
    default: return nullptr;
  }
  // All three items share this one member, so a caller must read the value before it asks for the
  // next item.
  return &self->value;
}

void ZKData_REINF_CORROSION::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = 3;
  keys.extra_key = extra;
}

namespace {

// The corrosion point that element node c of a reinforcement element shows: by the
// element's geometry (layered shells: the layer nearest to the node's face; beams: the
// bar nearest to the section corner or centre); other geometries show point c. 0 when
// the node shows none.
int point_of_element_node(ZKFEModel* model, ZKElementGroup& group, int c) {
  const int id = static_cast<int>(group.geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  if (auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry)) {
    ZKElementType* type = group.get_element_type(model);
    const int shape = type != nullptr ? type->element_shape : 0;
    int node = 0;
    double face = 0.0;
    if (shape == 4 || shape == 8) {
      // The nodes of a solid-shaped shell are mapped to a node of its surface and a side: +1 for
      // the first set of corners and midsides, -1 for the second. Node 14, for example, becomes
      // surface node 6 on side -1.
      if (c >= 1 && c <= 4) node = c, face = 1.0;
      else if (c >= 5 && c <= 8) node = c - 4, face = -1.0;
      else if (c >= 9 && c <= 12) node = c - 4, face = 1.0;
      else if (c >= 13 && c <= 16) node = c - 8, face = -1.0;
      else if (c == 17) node = 9, face = 1.0;
      else if (c == 18) node = 9, face = -1.0;
      else throw_zk(ZKException, 303, "0");
    } else if (shape == 6 || shape == 9) {
      if (c >= 1 && c <= 3) node = c, face = 1.0;
      else if (c >= 4 && c <= 6) node = c - 3, face = -1.0;
      else if (c >= 7 && c <= 9) node = c - 3, face = 1.0;
      else if (c >= 10 && c <= 12) node = c - 6, face = -1.0;
      else throw_zk(ZKException, 303, "0");
    } else if (shape == 10 || shape == 11) {
      // Flat shell shapes have no two sides, so face stays 0 and the layer nearest to position 0
      // is shown.
      node = c;
    }
    const int layers = shell->number_of_rfc_layers();
    int layer = 0;
    double best = 0.0;
    for (int j = 1; j <= layers && j <= shell->rfc_positions.GetSize(); ++j) {
      // Of two layers equally near, the one with the lower number is kept.
      const double d = std::fabs(shell->rfc_positions(j) - face);
      if (layer == 0 || d < best) layer = j, best = d;
    }
    // Points are numbered layer by layer within each node. With 3 layers, node 6 and layer 1 give
    // 3 * 5 + 1 = 16. A shape that set no node gives a value of 0 or less, which is returned as 0.
    const int index = layers * (node - 1) + layer;
    return index > 0 ? index : 0;
  }
  const ZKBeamCellSection* section = nullptr;
  const bool three_d = dynamic_cast<ZKBeam3DGeometry*>(geometry) != nullptr;
  if (three_d)
    section = static_cast<ZKBeam3DGeometry*>(geometry);
  else if (auto* beam = dynamic_cast<ZKBeam1DGeometry*>(geometry))
    section = beam;
  if (section == nullptr) return c;
  // Beams show results at 12 element nodes in the 3D geometry, four section corners at each of
  // three stations, and at 3 nodes in the 1D geometry. Further nodes have none.
  if (c > (three_d ? 12 : 3)) return 0;
  double u0 = 0.0, s0 = 0.0;
  if (three_d) {
    // Section corners in the order of the element nodes, in the same coordinates as the bars. For
    // a 1D beam the target stays at the centre, 0 and 0.
    static const double kCorner[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    u0 = kCorner[(c - 1) % 4][0], s0 = kCorner[(c - 1) % 4][1];
  }
  const int bars = section->number_of_bars();
  int bar = 0;
  double best = 0.0;
  for (int i = 1; i <= bars; ++i) {
    const double du = section->bar_coords(1)(i) - u0, ds = section->bar_coords(2)(i) - s0;
    // The squared distance is enough to find the nearest bar.
    const double d = du * du + ds * ds;
    if (bar == 0 || d < best) bar = i, best = d;
  }
  if (bar == 0) return 0;
  // The bars of one station are numbered together, then those of the next. In a 3D beam with 5
  // bars, node 6 belongs to the second station and corner (1, -1); if bar 2 is nearest, the point
  // is 1 * 5 + 2 = 7.
  return three_d ? ((c - 1) / 4) * bars + bar : (c - 1) * bars + bar;
}

}  // namespace

ZKObject* ZKData_REINF_CORROSION::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // Cleared first, so that a failed request does not leave pointers into the arrays of an earlier
  // element.
  chlorides = carbonation = nullptr;
  int node = 0;
  ZKElement* located = located_active_element(ids, status, depth, node);
  if (located == nullptr) return nullptr;
  ZKElement& element = *located;
  ZKFEModel* model = model_or_401();
  const int c = point_of_element_node(model, model->element_groups(ids(1)), node);
  if (c < 1) return nullptr;
  // Returns a pointer into the element's own array, not a copy. It holds only as long as that
  // array set is neither resized nor removed.
  auto entry = [&](const char* name) -> const Reals* {
    int index = 0;
    auto* set = dynamic_cast<ZKDurabilityArraySet*>(get_object_ptr(element.total_data_list(), name, index, -1, 0));
    return set != nullptr && c <= set->GetSize() ? &(*set)(c) : nullptr;
  };
  chlorides = entry(ZK_CHLORIDE_CORROSION_NAME);
  carbonation = entry(ZK_CARBONATION_CORROSION_NAME);
  // One of the two causes is enough for a result; item_ptr treats the other as no loss.
  if (chlorides == nullptr && carbonation == nullptr) return nullptr;
  status = ZK_DATA_FOUND;
  return this;
}

// ======================= step =======================

namespace {

AB_UM<int, int>* named_int_list(ZKFEModel* model, const CString& name) {
  if (name.IsEmpty()) return nullptr;
  int index = 0;
  return dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*zk_named_selections(model), name.GetString(), index, -1, 0));
}

// The model's node list of the name, emptied (created with its result attribute).
AB_UM<int, int>* prepare_node_list(ZKFEModel* model, const char* name) {
  AB_UM<int, int>* list = nullptr;
  int index = 0;
  // The result attribute is registered only when the list is newly created; afterwards the same
  // list is emptied and reused.
  if (allocate_object_ptr(*zk_named_selections(model), name, index, list, -1) != 0) zk_register_list_result(model, name);
  list->SetSize(0, -1);
  return list;
}

// Afterwards the list is ascending and each number occurs once. An empty list stays empty.
void sort_unique(AB_UM<int, int>& list) {
  std::vector<int> v;
  for (int i = 1; i <= list.GetSize(); ++i) v.push_back(list(i));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  list.SetSize(static_cast<int>(v.size()), -1);
  for (int i = 1; i <= static_cast<int>(v.size()); ++i) list(i) = v[i - 1];
}

double evaluate(ZKFEModel* model, const SId<int, int, ZKFunction>& f, double x) {
  // A function number out of range, or an empty slot, leaves x unchanged, so the time then passes
  // through as it is.
  const int i = static_cast<int>(f);
  if (i < 1 || i > model->functions.GetSize()) return x;
  const ZKFunction* function = static_cast<ZKFunction*>(model->functions(i));
  return function != nullptr ? (*function)(x) : x;
}

// The widest crack of the element from "CRACK_ATTRIBUTES" at "ELEMENTS", model length.
double element_crack_width(ZKFEModel* model, int g, int e) {
  const int at = model->output_register.find_data_attr("CRACK_ATTRIBUTES", "ELEMENTS", -1, 0);
  ZKDataAttr* attr = at >= 1 ? model->output_register.data_attr(at) : nullptr;
  // Without the crack attribute, or without data for this element, the width is 0 and the element
  // is treated as uncracked.
  if (attr == nullptr) return 0.0;
  AB_UM<int, int> ids;
  ids.SetSize(2, -1);
  ids(1) = g;
  ids(2) = e;
  unsigned status = 0, depth = 0;
  auto* data = dynamic_cast<ZKData*>(attr->access_data(ids, status, depth));
  if (status != ZK_DATA_FOUND || data == nullptr) return 0.0;
  auto number = [&](int item) -> double {
    void* p = data->item_ptr(item);
    if (p == nullptr) return 0.0;
    // An item of type 3 is stored as an int and is read as one; the others are read as double.
    return data->item_type(item) == 3 ? static_cast<double>(*static_cast<int*>(p)) : *static_cast<double*>(p);
  };
  const int n = static_cast<int>(number(1)), per = static_cast<int>(number(3));
  double w = 0.0;
  // The width of crack j stands at item 8 + (j - 1) * (per + 3). With per = 3 the items 8, 14 and
  // 20 are read for three cracks.
  for (int j = 1; j <= n; ++j) w = std::max(w, number(8 + (j - 1) * (per + 3)));
  return std::max(w, 0.0);
}

// The exposed elements of a load with their masks (bits of element nodes on the list).
struct Exposed {
  int g, e;
  unsigned mask;
};

template <class Load>
bool prepare_step(Load& load, ZKFEModel* model, ZKBoundaryDecorationMap& map, const char* list_name,
                  AB_UM<int, int>*& reinf_nodes, std::vector<Exposed>& exposed, double& t, double& t_prev) {
  // The node list is emptied before any check, so a load without nodes leaves an empty list and no
  // numbers from an earlier step.
  reinf_nodes = prepare_node_list(model, list_name);
  AB_UM<int, int>* selection = named_int_list(model, load.nodes_name);
  AB_UM<int, int> ids;
  if (selection != nullptr) {
    // Works on a copy, so that sorting does not change the order of the model's own selection.
    ids = *selection;
    sort_unique(ids);
  }
  if (ids.GetSize() < 1) {
    const ZKLoadCase* lc = static_cast<int>(load.load_case) >= 1 &&
                                   static_cast<int>(load.load_case) <= model->load_cases.GetSize()
                               ? &model->load_cases(static_cast<int>(load.load_case))
                               : nullptr;
    const int case_id = lc != nullptr ? lc->load_case_id.get_ref_id() : 0;
    zk_issue_message("ZKStructures", 707, CString(std::to_string(case_id).c_str()),
                     CString(std::to_string(load.id).c_str()), load.nodes_name);
    return false;
  }
  // These loads work with total time and do not accept an increment function.
  if (static_cast<int>(load.increment_function) > 0) throw_zk(ZKStructuresExc, 310, load.label(model, nullptr));
  const double F_t = model->convert_to_units(1.0, 4, ZK_UNITS_TIME, 1);
  const double now = model->current_time, before = model->current_time - model->time_increment;
  const auto& f = load.corrosion.time_function;
  // Both ends of the step go through the load's time function, if it has one, and then through the
  // unit factor, so that t and t_prev stay comparable. Without a function the model time itself is
  // used.
  t = (static_cast<int>(f) > 0 ? evaluate(model, f, now) : now) * F_t;
  t_prev = (static_cast<int>(f) > 0 ? evaluate(model, f, before) : before) * F_t;
  AB_UM<int, int>*groups = nullptr, *elements = nullptr;
  load.get_ref_group_element_list_ptrs(groups, elements, 0);
  load.optimize_boundary_list(groups, elements, &ids, map);
  const int D = model->get_dimension();
  for (auto& [g, words] : map) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    std::map<int, unsigned> masks;
    // One element can appear with several words; their bits are merged before the nodes are
    // counted.
    for (auto& [e, word] : words) masks[e] |= word;
    for (auto& [e, mask] : masks) {
      const int corners = type != nullptr ? type->get_number_of_points_linear_element() : 0;
      int on = 0;
      for (int j = 1; j <= corners && j <= 32; ++j)
        if (is_set_bit(mask, j)) ++on;
      const int shape = type != nullptr ? type->element_shape : 0;
      // An element is exposed when at least as many of its corners are on the list as the model
      // has dimensions: three in 3D, two in 2D. A line element needs both ends. A hexahedron with
      // only two marked corners is left out.
      if (on >= D || (shape == 1 && on > 1)) exposed.push_back({g, e, mask});
    }
  }
  return true;
}

void finish_step(ZKFEModel* model, AB_UM<int, int>* nodes, const ZKCorrosionParams& p, ZKCorrosionMap& map,
                 const char* array_name) {
  if (nodes != nullptr) sort_unique(*nodes);
  // With immediate_update the fractions are written after each load, so a later load of the same
  // kind starts from the reduced area. Otherwise they wait until zk_update_durability_loads has
  // run all loads of the kind.
  if (p.immediate_update != 0) zk_write_corrosion_map(model, map, array_name);
}

Reals& node_array(ZKDurabilityArraySet& set, int j, bool chlorides) {
  Reals& a = set(j);
  if (a.GetSize() < 6) {
    a.SetSize(6, -1);
    for (int k = 1; k <= 6; ++k) a(k) = 0.0;
    // Entries 3 and 4 hold factors for chlorides, which start at 1. For carbonation they hold a
    // crack value and an induction value, which start at 0.
    if (chlorides) a(3) = a(4) = 1.0;
  }
  return a;
}

// The mean of the node values of the element's humidity copy, or the fallback.
double element_humidity(ZKElement& element, double fallback) {
  for (int i = 1; i <= element.data_list().GetSize(); ++i) {
    auto* h = dynamic_cast<ZKElementHumidityLoad*>(static_cast<ZKObject*>(element.data_list()(i)));
    // The first humidity load with node values decides; later ones in the list are not considered.
    if (h == nullptr || h->node_values.GetSize() < 1) continue;
    double sum = 0.0;
    for (int k = 1; k <= h->node_values.GetSize(); ++k) sum += h->node_values(k);
    return sum / h->node_values.GetSize();
  }
  return fallback;
}

// The time-temperature-humidity history of the element's creep material, or none.
ZKTimeTempHumidHistory* element_creep_history(ZKFEModel* model, ZKElementGroup& group, ZKElement& element) {
  ZKElementType* type = group.get_element_type(model);
  if (type == nullptr) return nullptr;
  int id = 0;
  type->get_mater_ip_prop_id(1, &group, &element, id);
  auto* material = dynamic_cast<ZKCreepMaterial*>(id >= 1 ? model->get_material_ptr(id) : nullptr);
  return material != nullptr ? material->time_temp_humid_history() : nullptr;
}

// The exposed faces of an element of the load.
std::vector<ZKExposedFace> element_faces(ZKFEModel* model, ZKElementGroup& group, ZKElement& element, unsigned mask) {
  ZKElementType* type = group.get_element_type(model);
  return zk_exposed_faces(model, element, type != nullptr ? type->element_shape : 0, mask);
}

}  // namespace

double ZKElementCarbonationLoad::current_density(double tau, double T_ind) const {
  // Without a creep history the humidity is constant, so the density does not depend on time.
  if (creep_history == nullptr) return i_corr_fnc_(rh_aver);
  ZKTimeTempHumid at;
  at.humidity = rh_aver;
  // tau counts from the end of induction, whereas the history runs in model time. T_ind is
  // therefore added and the unit factor divided out: with years_per_time = 0.5, tau = 2 and T_ind
  // = 8 give model time 20.
  at.interpolate_heap((tau + T_ind) / years_per_time, *creep_history, -1);
  return i_corr_fnc_(at.humidity);
}

double ZKElementChloridesLoad::kelvin(double T) const {
  ZKFEModel* model = model_or_401();
  return model->convert_to_units(T, 1, ZK_UNITS_TEMPERATURE, 0);
}

// Prepares the point for the current_density calls that follow. It reads face_arrays and the
// exposed element numbers, so assemble_rhs_bc has to set them first.
void ZKElementChloridesLoad::point_in_face(const ZKExposedFace& face, const double* weights, double cover_mm) {
  // The content at the nominal cover interpolated at the point's projection, carried to its cover.
  double content = 0.0, temperature = 0.0;
  for (int k = 0; k < face.count && k < 4; ++k) {
    // The face holds element node numbers counted from 1, which index both the node arrays and the
    // temperature attribute, while the weights follow the positions in the face.
    const int j = face.nodes[k];
    if (face_arrays != nullptr && j >= 1 && j <= face_arrays->GetSize() && (*face_arrays)(j).GetSize() >= 6)
      content += weights[k] * (*face_arrays)(j)(5);
    if (temperature_attr != nullptr)
      temperature += weights[k] * temperature_attr->get_tot_temp_at_node(exposed_group, exposed_element, j);
  }
  // Weights 0.25, 0.25 and 0.5 with node contents 0.4, 0.8 and 0.6 give 0.1 + 0.2 + 0.3 = 0.6
  // before the change to the actual cover.
  point_content = recalcConcentrationAtReinforcement(multiplier, content, cover_mm, -1.0);
  point_temperature = kelvin(T_offset + (temperature_attr != nullptr ? temperature : base_temperature));
}

// Uses the content that point_in_face stored for the current point. The temperature comes from the
// creep history at that time if there is one, otherwise it is the stored point temperature for the
// whole step.
double ZKElementChloridesLoad::current_density(double tau, double T_ind) const {
  double T = point_temperature;
  if (creep_history != nullptr) {
    ZKTimeTempHumid at;
    at.temperature = base_temperature;
    at.interpolate_heap((tau + T_ind) / years_per_time, *creep_history, -1);
    T = kelvin(T_offset + at.temperature);
  }
  return i_corr_fnc_(point_content, T, tau);
}

void ZKElementCarbonationLoad::assemble_rhs_bc(double lc_coeff, int, ZKBoundaryDecorationMap& map,
                                               ZKCorrosionMap& corrosion_map) {
  ZKFEModel* model = model_or_401();
  const std::string name = attribute_name();
  // Factor from model length to the unit of the durability formulas. Crack widths and covers are
  // multiplied by it, while the grid search and MAX_REINF_DEPTH stay in model length.
  const double F_L = model->convert_to_units(1.0, 1, ZK_UNITS_LENGTH, 1);
  AB_UM<int, int>* reinf_nodes = nullptr;
  std::vector<Exposed> exposed;
  double t = 0.0, t_prev = 0.0;
  if (prepare_step(*this, model, map, ZK_CARBON_REINF_NODES, reinf_nodes, exposed, t, t_prev)) {
    ZKReinfSearchGrid grid;
    // With a depth limit of zero the node results are still computed, but no bars are searched or
    // corroded.
    const bool corrode = corrosion.MAX_REINF_DEPTH > 0.0;
    if (corrode) zk_setup_reinf_search_grid(model, corrosion.MAX_REINF_DEPTH, grid);
    years_per_time = model->convert_to_units(1.0, 4, ZK_UNITS_TIME, 1);
    for (const Exposed& x : exposed) {
      ZKElementGroup& group = model->element_groups(x.g);
      ZKElement& element = group.elements(x.e);
      const double c = load_lc_func_coeff(lc_coeff, 0, consider_construction_time, x.g, x.e);
      setup(get_spatial_coeff(model, &element, nullptr, nullptr, 0) * c);
      // The element's own humidity replaces the load's average while this element is handled,
      // because current_density reads rh_aver. The saved value is put back at the end, so the next
      // element does not inherit it as its fallback.
      const double saved_rh = rh_aver;
      rh_aver = element_humidity(element, rh_aver);
      const double w = element_crack_width(model, x.g, x.e);
      const int n = element.incidences.GetSize();
      ZKDurabilityArraySet* set = zk_element_array_set(element, name.c_str(), n);
      for (int j = 1; j <= n && j <= 32; ++j) {
        if (!is_set_bit(x.mask, j)) continue;
        Reals& a = node_array(*set, j, false);
        // The formulas keep their history in members of the load, while each node needs its own.
        // The four values are loaded before the two calls and stored back after both; without
        // this, one node would continue the history of another.
        depth_h = a(1), time_h = a(2), crack_h = a(3), induction_h = a(4);
        const double depth = giveCarbonationDepth(t, w * F_L);
        const double induction = giveInductionTime_(w * F_L, -1.0);
        a(1) = depth_h, a(2) = time_h, a(3) = crack_h, a(4) = induction_h;
        a(5) = depth;
        a(6) = induction;
      }
      if (corrode) {
        creep_history = element_creep_history(model, group, element);
        zk_corrode_reinf_near_element(model, grid, element, element_faces(model, group, element, x.mask), *this,
                                      ZK_CARBONATION_CORROSION_NAME, F_L, w, t, t_prev, face_tol, corrosion_map,
                                      reinf_nodes);
        // The history belongs to this element's material and must not be used for the next one.
        creep_history = nullptr;
      }
      rh_aver = saved_rh;
    }
  }
  finish_step(model, reinf_nodes, corrosion, corrosion_map, ZK_CARBONATION_CORROSION_NAME);
}

void ZKElementChloridesLoad::assemble_rhs_bc(double lc_coeff, int, ZKBoundaryDecorationMap& map,
                                             ZKCorrosionMap& corrosion_map) {
  ZKFEModel* model = model_or_401();
  const std::string name = attribute_name();
  const double F_L = model->convert_to_units(1.0, 1, ZK_UNITS_LENGTH, 1);
  AB_UM<int, int>* reinf_nodes = nullptr;
  std::vector<Exposed> exposed;
  double t = 0.0, t_prev = 0.0;
  if (prepare_step(*this, model, map, ZK_CHLOR_REINF_NODES, reinf_nodes, exposed, t, t_prev)) {
    ZKReinfSearchGrid grid;
    const bool corrode = corrosion.MAX_REINF_DEPTH > 0.0;
    if (corrode) zk_setup_reinf_search_grid(model, corrosion.MAX_REINF_DEPTH, grid);
    years_per_time = model->convert_to_units(1.0, 4, ZK_UNITS_TIME, 1);
    double base_humidity = 0.0;
    model->base_temperature_humidity(base_temperature, base_humidity);
    temperature_attr = zk_element_climate_attribute(model, "ELEM_TOTAL_TEMPERATURE");
    for (const Exposed& x : exposed) {
      ZKElementGroup& group = model->element_groups(x.g);
      ZKElement& element = group.elements(x.e);
      const double c = load_lc_func_coeff(lc_coeff, 0, consider_construction_time, x.g, x.e);
      // Kept as a member because point_in_face also needs it, to carry the content to the cover of
      // each bar point.
      multiplier = get_spatial_coeff(model, &element, nullptr, nullptr, 0) * c;
      const double w = element_crack_width(model, x.g, x.e);
      const int n = element.incidences.GetSize();
      ZKDurabilityArraySet* set = zk_element_array_set(element, name.c_str(), n);
      for (int j = 1; j <= n && j <= 32; ++j) {
        if (!is_set_bit(x.mask, j)) continue;
        Reals& a = node_array(*set, j, true);
        conc_crack_h = a(1), ind_crack_h = a(2), conc_factor_h = a(3), ind_factor_h = a(4);
        // The results of the nodes must be complete before bars are corroded: point_in_face
        // interpolates entry 5 of the face nodes.
        a(5) = giveConcentrationAtReinforcement(multiplier, t, w * F_L, -1.0);
        a(6) = giveInductionTime_(multiplier, w * F_L, -1.0);
        a(1) = conc_crack_h, a(2) = ind_crack_h, a(3) = conc_factor_h, a(4) = ind_factor_h;
      }
      if (corrode) {
        face_arrays = set;
        exposed_group = x.g, exposed_element = x.e;
        creep_history = element_creep_history(model, group, element);
        // A creep history gives the temperature; the temperature attribute is read without one.
        ZKData_CURRENT_ELEM_TEMPERATURE_INCR$* attr = temperature_attr;
        if (creep_history != nullptr) temperature_attr = nullptr;
        zk_corrode_reinf_near_element(model, grid, element, element_faces(model, group, element, x.mask), *this,
                                      ZK_CHLORIDE_CORROSION_NAME, F_L, w, t, t_prev, face_tol, corrosion_map,
                                      reinf_nodes);
        // Restored for the next element, which may have no creep history and then needs the
        // attribute again.
        temperature_attr = attr;
        creep_history = nullptr;
        face_arrays = nullptr;
      }
    }
    // The attribute is looked up anew in each step, so the pointer is not kept beyond this one.
    temperature_attr = nullptr;
  }
  finish_step(model, reinf_nodes, corrosion, corrosion_map, ZK_CHLORIDE_CORROSION_NAME);
}

// Advances the durability loads of one load case by a step, first the carbonation loads, then the
// chloride loads. Each kind has its own map and arrays, so neither changes the fractions the other
// starts from; they are combined only in the displayed total.
void zk_update_durability_loads(ZKFEModel* model, ZKLoadCase& load_case, double lc_coeff, int fixed) {
  struct Entry {
    ZKElementLoad* load;
    double a;
    int fixed;
  };
  std::vector<Entry> carbonation, chlorides;
  // The largest depth limit among the loads of both kinds is given to every one of them,
  // overwriting its own value. Limits of 0.05 and 0.1 both become 0.1, and a load with 0 then
  // corrodes bars as well.
  double depth = -1e20;
  for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
    ZKObject* object = static_cast<ZKLoad*>(load_case.loads(k));
    if (object == nullptr) continue;
    // Compares the exact class, so objects of derived classes are not picked up here.
    if (object->GetRuntimeClass() == ZKElementCarbonationLoad::GetThisClass()) {
      auto* c = static_cast<ZKElementCarbonationLoad*>(object);
      carbonation.push_back({c, lc_coeff, fixed});
      depth = std::max(depth, c->corrosion.MAX_REINF_DEPTH);
    } else if (object->GetRuntimeClass() == ZKElementChloridesLoad::GetThisClass()) {
      auto* l = static_cast<ZKElementChloridesLoad*>(object);
      chlorides.push_back({l, lc_coeff, fixed});
      depth = std::max(depth, l->corrosion.MAX_REINF_DEPTH);
    }
  }
  if (carbonation.empty() && chlorides.empty()) return;
  // Shared by all loads of a kind. Where several reach the same bar point, the smallest remaining
  // fraction is kept and the losses are not added.
  ZKCorrosionMap carbon_map, chloride_map;
  for (Entry& x : carbonation) {
    auto* load = static_cast<ZKElementCarbonationLoad*>(x.load);
    load->corrosion.MAX_REINF_DEPTH = depth;
    ZKBoundaryDecorationMap map;
    load->assemble_rhs_bc(x.a, x.fixed, map, carbon_map);
  }
  // Written after the last load of the kind, so that without immediate_update each of them starts
  // from the state at the beginning of the step.
  zk_write_corrosion_map(model, carbon_map, ZK_CARBONATION_CORROSION_NAME);
  for (Entry& x : chlorides) {
    auto* load = static_cast<ZKElementChloridesLoad*>(x.load);
    load->corrosion.MAX_REINF_DEPTH = depth;
    ZKBoundaryDecorationMap map;
    load->assemble_rhs_bc(x.a, x.fixed, map, chloride_map);
  }
  zk_write_corrosion_map(model, chloride_map, ZK_CHLORIDE_CORROSION_NAME);
}
