// The Q10 element types and their element data: construction, archive, the triangle
// tables, the node coordinates and the initial strains and stresses of element loads.
#include "ZKElements/ZKQ10Element.h"

#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Builds and stores a plane four-node element that a diagonal splits into two triangles sharing
// one internal node with two freedoms of its own. get_triangle_indices fixes the numbering of the
// triangles, triangle_tables turns corner coordinates into derivative tables in that order, and
// checked_volume rejects a bad shape. The chosen diagonal and the internal node's terms live in
// the ZKQ10_Data object that element_data attaches to the element, while the type object remembers
// heap handles. add_initial_strains and add_initial_stresses add to what the caller's vectors
// already hold.
ZK_IMPLEMENT_OBJECT(ZKQ10_Data, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(ZKQ104_2D, ZKElementType, 1)
ZK_IMPLEMENT_OBJECT(ZKQ10Tarno4_2D, ZKQ104_2D, 1)

// ---- element data ----

ZKQ10_Data::ZKQ10_Data()
    : internal_load(2), internal_force(2), internal_displacement(2), k_ei(8, 2), k_ii_inverse(2, 2) {
  internal_load.zero();
  internal_force.zero();
  internal_displacement.zero();
  k_ei.zero();
  k_ii_inverse.zero();
}

ZKQ10_Data::ZKQ10_Data(const ZKQ10_Data& src)
    : ZKObject(src),
      internal_load(src.internal_load),
      internal_force(src.internal_force),
      internal_displacement(src.internal_displacement),
      k_ei(src.k_ei),
      k_ii_inverse(src.k_ii_inverse),
      diagonal_flag(src.diagonal_flag) {}

ZKQ10_Data& ZKQ10_Data::operator=(const ZKQ10_Data& src) {
  if (this == &src) return *this;
  internal_load = src.internal_load;
  internal_force = src.internal_force;
  internal_displacement = src.internal_displacement;
  k_ei = src.k_ei;
  k_ii_inverse = src.k_ii_inverse;
  diagonal_flag = src.diagonal_flag;
  return *this;
}

// The members carry no tags here, so reading has to follow the writing order exactly.
void ZKQ10_Data::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  internal_load.Serialize(ar);
  internal_force.Serialize(ar);
  internal_displacement.Serialize(ar);
  k_ei.Serialize(ar);
  k_ii_inverse.Serialize(ar);
  if (ar.IsStoring())
    ar << diagonal_flag;
  else
    ar >> diagonal_flag;
}

// ---- the element type ----

ZKQ104_2D::ZKQ104_2D() {
  // Dof key 3 has bits 1 and 2 set, the two displacements in the plane. The 7 points are one at
  // the centre and three at the corners of each triangle, a numbering that add_initial_strains and
  // calculate_elem_ip_coords depend on. A handle of -1 means that no heap position is remembered
  // yet.
  number_of_nodes = 4;
  node_dofs.SetSize(4, -1);
  node_local_dofs.SetSize(4, -1);
  for (int k = 1; k <= 4; ++k) node_dofs(k) = node_local_dofs(k) = 3u;
  element_shape = 3;
  number_of_integ_points = 7;
  gamma_coeff = 1.5;
  element_flags |= 0x80;
  for (int32_t& h : handles) h = -1;
}

ZKQ104_2D::ZKQ104_2D(const ZKQ104_2D& src) : ZKElementType(src) {
  for (int i = 0; i < ZK_Q10_HANDLE_COUNT; ++i) handles[i] = src.handles[i];
}

ZKQ104_2D& ZKQ104_2D::operator=(const ZKQ104_2D& src) {
  if (this == &src) return *this;
  ZKElementType::operator=(src);
  for (int i = 0; i < ZK_Q10_HANDLE_COUNT; ++i) handles[i] = src.handles[i];
  return *this;
}

void ZKQ104_2D::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  for (int32_t& h : handles) {
    if (ar.IsStoring()) {
      ar << static_cast<uint32_t>(h);
    } else {
      uint32_t v = 0;
      ar >> v;
      h = static_cast<int32_t>(v);
    }
  }
}

// ---- shared operations ----

int ZKQ104_2D::get_diagonal_flag(ZKQ10_Data* data) {
  // The result is 1 for the diagonal between nodes 1 and 3 and 0 for the one between nodes 2 and
  // 4. An undecided flag of 0 is changed to 1 and stored, so merely asking settles the diagonal.
  // Without data the first diagonal is assumed.
  if (data == nullptr) return 1;
  if (data->diagonal_flag == 0) data->diagonal_flag = 1;
  return data->diagonal_flag == 1 ? 1 : 0;
}

void zk_q10::get_triangle_indices(int diagonal, int triangle, int nodes[4], int dofs[8]) {
  // Each entry lists three corners, counter-clockwise if the element is, with the ends of the
  // diagonal first and internal node 5 last. triangle_tables needs this order because its fourth
  // column belongs to the midpoint between the first two nodes. Node n owns freedoms 2n-1 and 2n,
  // so node 3 gives 5 and 6, and node 5 gives 9 and 10.
  static constexpr int kTable[2][2][4] = {{{1, 3, 4, 5}, {3, 1, 2, 5}}, {{4, 2, 3, 5}, {2, 4, 1, 5}}};
  const int row = diagonal != 0 ? 0 : 1, t = triangle == 2 ? 1 : 0;
  for (int k = 0; k < 4; ++k) {
    nodes[k] = kTable[row][t][k];
    dofs[2 * k] = 2 * nodes[k] - 1;
    dofs[2 * k + 1] = 2 * nodes[k];
  }
}

ZKQ10_Data& ZKQ104_2D::element_data(ZKElement* element) {
  if (element == nullptr) throw_zk(ZKException, 303, "zk_q10_data_ptr");
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(240);
  int position = 0;
  ZKQ10_Data* data = nullptr;
  allocate_object_ptr(element->internal_data_list(), "ZKQ10_Data", position, data, hint);
  hint = position;
  if (data == nullptr) throw_zk(ZKException, 303, "zk_q10_data_ptr");
  return *data;
}

void ZKQ104_2D::get_elem_node_coords(ZKElement* element, int count, RM& coords) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  for (int i = 1; i <= count && i <= coords.columns(); ++i) {
    const int node = i <= element->incidences.GetSize() ? static_cast<int>(element->incidences(i)) : 0;
    const bool there = node >= 1 && node <= model->nodes.GetSize();
    for (int c = 1; c <= 2 && c <= coords.rows(); ++c) {
      const RCV* x = there ? &model->nodes(node).coords : nullptr;
      coords(c, i) = x != nullptr && c <= x->rows() ? (*x)(c) : 0.0;
    }
  }
}

namespace {

// Components 1, 2 and 4 (x, y, xy) of a load's six into a plane vector.
constexpr int kPlaneComponents[3] = {1, 2, 4};

// Gives the first load of the class in the element's list, or null; later loads of the same class
// are not looked at.
template <class Load>
Load* first_load(ZKElement* element) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  const int found = list.FindClassF(Load::GetThisClass(), 0, 0, 0);
  return found >= 1 ? static_cast<Load*>(static_cast<ZKObject*>(list.GetAtF(found))) : nullptr;
}

}  // namespace

// Adds the prescribed strains and the thermal strain of point ip, scaled by coefficient, and
// returns 1 if a load was found. The nodes must be those of the triangle that holds the point,
// because points 2 to 4 and 5 to 7 both index the list from its start.
int ZKQ104_2D::add_initial_strains(ZKElement* element, const int nodes[4], double expansion, double coefficient,
                                   int ip, RCV& strain) {
  if (!(std::fabs(coefficient) > 1e-10)) return 0;
  int added = 0;
  // The point of a prescribed initial strain; the temperature takes it too.
  int p = ip;
  if (auto* load = first_load<ZKElementInitialStrainLoad>(element)) {
    // Points past the regular ones take the prescribed strain of point 1: with 7 regular points,
    // ip 9 reads point 1.
    p = ip > number_of_integ_points ? 1 : ip;
    thread_local AB_UM<double, double> work;
    work.SetSize(6, -1);
    load->assem_init_strain(work, p);
    // The shear is fourth of the six components but third in the plane vector, so work(4) goes to
    // strain(3).
    for (int i = 0; i < 3 && i < strain.rows(); ++i) strain(i + 1) += coefficient * work(kPlaneComponents[i]);
    added = 1;
  }
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  const int found = list.FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0);
  if (found < 1) return added;
  auto* load = static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
  // The element's temperature, plus the node temperatures where the point lies: the mean
  // of the four corners at the internal point, else the triangle corner of the point.
  double T = load->value;
  const AB_UM<double, double>& values = load->node_values;
  if (values.GetSize() > 0) {
    auto at = [&](int node) { return node >= 1 && node <= values.GetSize() ? values(node) : 0.0; };
    // With nodes {3, 1, 2, 5}, point 6 takes nodes[1], which is node 1.
    if (p == 1)
      T += (at(1) + at(2) + at(3) + at(4)) / 4.0;
    else if (p >= 2 && p <= 4)
      T += at(nodes[p - 2]);
    else if (p >= 5 && p <= 7)
      T += at(nodes[p - 5]);
  }
  const double e = T * expansion * coefficient;
  if (strain.rows() >= 1) strain(1) += e;
  if (strain.rows() >= 2) strain(2) += e;
  load->record_eps_T_ini(p, e, 2, list, element->total_data_list(), found);
  return 1;
}

int ZKQ104_2D::add_initial_stresses(ZKElement* element, double coefficient, int ip, RCV& stress) {
  if (!(std::fabs(coefficient) > 1e-10)) return 0;
  auto* load = first_load<ZKElementInitialStressLoad>(element);
  if (load == nullptr) return 0;
  const int p = ip > number_of_integ_points ? 1 : ip;
  thread_local AB_UM<double, double> work;
  work.SetSize(6, -1);
  load->assem_init_stress(work, p);
  for (int i = 0; i < 3 && i < stress.rows(); ++i) stress(i + 1) += coefficient * work(kPlaneComponents[i]);
  return 1;
}

int ZKQ104_2D::add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKElementState& state,
                                                                      int point, ZKElement* element,
                                                                      const int nodes[4], double expansion, RM& D,
                                                                      RCV& strain, double coefficient, int ip,
                                                                      RCV& stress) {
  if (!(std::fabs(coefficient) > 1e-10)) return 0;
  // add_initial_strains only adds, so the work vector has to be cleared for every point.
  strain.zero();
  if (add_initial_strains(element, nodes, expansion, coefficient, ip, strain) == 0) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  state.predictor_stiff(point, material, D, static_cast<unsigned>(model->arc_length.options) & 0xC000u);
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    for (int j = 1; j <= 3; ++j) s += D(i, j) * strain(j);
    stress(i) += s;
  }
  return 1;
}

double ZKQ104_2D::checked_volume(ZKElement* element, ZKElementGroup* group, const RM& X, double thickness) {
  // The loop sums to twice the signed area, hence the half of the thickness. A unit square
  // numbered counter-clockwise with thickness 2 gives S = 2 and V = 2; numbered clockwise it gives
  // -2 and is rejected. The absolute value keeps a negative thickness from hiding that sign.
  double S = 0.0;
  for (int a = 1; a <= 4; ++a) {
    const int b = a % 4 + 1;
    S += X(1, a) * X(2, b) - X(2, a) * X(1, b);
  }
  const double V = std::fabs(thickness / 2.0) * S;
  element->set_volume(V);
  if (V < 1e-10) {
    ZKFEModel* model = FE_Model_Ptr.get();
    throw_zk(ZKFEModelExc, 312, zkreal_to_zkstring(V, 0, 0), element->label(model, group));
  }
  return V;
}

// Fills X and Y with the x and y derivatives of the shape functions and returns the area. Rows are
// the three corners where they are taken; columns are the three corners and the internal node. The
// functions are those of a six-node triangle whose diagonal midpoint is the internal node and
// whose other two midpoints take the mean of their ends. Since a and b each sum to zero, so does
// every row, and a rigid translation gives no strain.
double ZKQ104_2D::triangle_tables(ZKElement* element, ZKElementGroup* group, const int nodes[4], const RM& coords,
                                  RCV& a, RCV& b, RM& X, RM& Y) {
  const double x1 = coords(1, nodes[0]), y1 = coords(2, nodes[0]);
  const double x2 = coords(1, nodes[1]), y2 = coords(2, nodes[1]);
  const double x3 = coords(1, nodes[2]), y3 = coords(2, nodes[2]);
  b(1) = y2 - y3, b(2) = y3 - y1, b(3) = y1 - y2;
  a(1) = x3 - x2, a(2) = x1 - x3, a(3) = x2 - x1;
  const double A = (b(2) * a(3) - b(3) * a(2)) / 2.0;
  // A clockwise or degenerate triangle would flip the sign of the stiffness or divide by zero.
  const double size = std::fabs(a(1) * b(2)) + std::fabs(a(2) * b(3)) + std::fabs(a(3) * b(1));
  // Comparing with the coordinate products makes the test independent of the element's size, and
  // the negated form also catches coordinates that are not numbers.
  if (!(A > 1e-12 * size) || !(A > 0.0)) {
    ZKFEModel* model = FE_Model_Ptr.get();
    throw_zk(ZKFEModelExc, 312, zkreal_to_zkstring(A, 0, 0), element->label(model, group));
  }
  auto fill = [A](const RCV& v, RM& T) {
    // The function of the diagonal midpoint is 4 L1 L2. At corner 1 its derivative is 4 v(2) /
    // (2A) = 2 v(2) / A, and at corner 3 it vanishes because L1 and L2 are both zero there.
    T(1, 1) = (1.5 * v(1) + v(3)) / A, T(1, 2) = -0.5 * v(2) / A, T(1, 3) = 0.5 * v(3) / A, T(1, 4) = 2.0 * v(2) / A;
    T(2, 1) = -0.5 * v(1) / A, T(2, 2) = (1.5 * v(2) + v(3)) / A, T(2, 3) = 0.5 * v(3) / A, T(2, 4) = 2.0 * v(1) / A;
    T(3, 1) = 0.5 * v(1) / A, T(3, 2) = 0.5 * v(2) / A, T(3, 3) = 0.5 * v(3) / A, T(3, 4) = 0.0;
  };
  fill(b, X);
  fill(a, Y);
  return A;
}

ZKMaterial& ZKQ104_2D::point_material(ZKElementGroup* group, ZKElement* element, int p) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  int id = 0;
  get_mater_ip_prop_id(p, group, element, id);
  // A material set for the point wins; an id of 0, or one that names no material, falls back to
  // the group's.
  ZKMaterial* material = id > 0 ? model->get_material_ptr(id) : nullptr;
  if (material == nullptr) material = model->get_material_ptr(static_cast<int>(group->material));
  if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
  return *material;
}

double ZKQ104_2D::expansion_coeff(ZKMaterial& material, ZKElementState& state, int p) {
  thread_local ZKMaterPoint no_point;
  ZKMaterPoint* point = state.get_mater_point(p);
  return material.get_expansion_coeff(point != nullptr ? *point : no_point);
}

// ---- the variant's element state ----

void ZKQ10Tarno4_2D::create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) {
  if (group == nullptr || element == nullptr) throw_zk(ZKException, 303, "group != NULL && element != NULL");
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int n = get_total_number_of_integ_points(group, element);
  // An existing state is kept, so a repeated call does not replace it; the cast below rejects one
  // of another class.
  if (element->element_state() == nullptr) {
    auto* fresh = new (std::nothrow) ZKElementStateWithVirtualPoints;
    if (fresh == nullptr) throw_zk(ZKAllocExc, 401);
    element->set_element_state(fresh);
  }
  auto* state = dynamic_cast<ZKElementStateWithVirtualPoints*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state is ZKElementStateWithVirtualPoints");
  // The six virtual points are numbered after the n regular ones, so with n = 1 the range below
  // runs from 1 to 7.
  state->set(6);
  ZKInterval<int> points;
  points.from = 1;
  points.to = n + 6;
  points.by = 1;
  ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
  if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
  state->create_mater_points(points, group, element, *material, flag);
}
