// The nonlinear 3D beam made from bricks: the load case of the ties, the bricks turned
// along the beam axis and reduced to the corners of three sections, the beam nodes at the
// sections' centroids and the corner (circumferential) nodes tied to them.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKElements/ZKIsoShell_3D.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr const char* kConstraintCaseName =
    "ZKBeamNL_3D nodal complex constraints: Circumferential nodes (u,v,w) fixed by beam nodes "
    "(u,v,w,thetax,thetay,thetaz)";
constexpr const char* kForcedDofs = "FORCED_ALLOC_NODAL_DOFS";
constexpr const char* kFixedCorners = "FIXED_BEAM_NL_3D_DOF_NODE_MAP";
constexpr const char* kPreparedGroups = "BEAM_NL_PREV_GROUP_IDS";
constexpr double kEps = 1e-10;

typedef ZKMasterSlavePair<int, unsigned> NodeDofsMask;
typedef AB_UM<NodeDofsMask, NodeDofsMask> NodeDofsMasks;
typedef AB_UM<unsigned, unsigned> NodeBits;
typedef AB_UM<int, int> IntList;

// Row r makes brick direction r the beam axis (3-5: the same reversed): the solid shells'
// orientation rows.
constexpr const auto& kAxisRows = zk_iso_shell_3d::kOrientations;

// The section's turns that put the two edge selections at the top front and bottom front.
constexpr int kOrientRows[8][27] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
    {5, 8, 7, 6, 1, 4, 3, 2, 16, 15, 14, 13, 12, 11, 10, 9, 17, 20, 19, 18, 21, 22, 23, 24, 25, 26, 27},
    {2, 3, 4, 1, 6, 7, 8, 5, 10, 11, 12, 9, 14, 15, 16, 13, 18, 19, 20, 17, 21, 22, 23, 24, 25, 26, 27},
    {6, 5, 8, 7, 2, 1, 4, 3, 13, 16, 15, 14, 9, 12, 11, 10, 18, 17, 20, 19, 21, 22, 23, 24, 25, 26, 27},
    {3, 4, 1, 2, 7, 8, 5, 6, 11, 12, 9, 10, 15, 16, 13, 14, 19, 20, 17, 18, 21, 22, 23, 24, 25, 26, 27},
    {7, 6, 5, 8, 3, 2, 1, 4, 14, 13, 16, 15, 10, 9, 12, 11, 19, 18, 17, 20, 21, 22, 23, 24, 25, 26, 27},
    {4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15, 20, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27},
    {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17, 21, 22, 23, 24, 25, 26, 27}};

bool brick(const ZKElement& e) {
  const int n = e.incidences.GetSize();
  return n == 20 || n == 27;
}

// Position k takes the node that the element held at position T[k].
void apply_row(ZKElement& e, const int* T) {
  const int n = e.incidences.GetSize();
  std::vector<SId<int, int, ZKNode>> old;
  old.reserve(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) old.push_back(e.incidences(k));
  for (int k = 1; k <= n; ++k)
    if (T[k - 1] <= n) e.incidences(k) = old[static_cast<size_t>(T[k - 1] - 1)];
}

void quarter_turns(ZKElement& e, int q) {
  if (q % 4 == 0) return;
  int T[27];
  for (int k = 1; k <= 27; ++k) T[k - 1] = k;
  for (int k = 1; k <= 20; ++k) T[k - 1] = 4 * ((k - 1) / 4) + ((k - 1) % 4 + q) % 4 + 1;
  apply_row(e, T);
}

double coord(ZKFEModel* model, const ZKElement& e, int k, int c) {
  const int n = static_cast<int>(e.incidences(k));
  if (n < 1 || n > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(n).coords;
  return c <= x.rows() ? x(c) : 0.0;
}

double dot(const double a[3], const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const double a[3]) { return std::sqrt(dot(a, a)); }

// A named node-id list of the model, sorted for the membership tests.
IntList* sorted_list(ZKFEModel* model, const CString& name, ZKBeam3DGeometry& g) {
  if (name.IsEmpty()) return nullptr;
  AOp_UM<Op_UM<ZKObject*>>* lists = zk_named_selections(model);
  if (lists == nullptr) return nullptr;
  int at = 0;
  auto* ids = dynamic_cast<IntList*>(get_object_ptr(*lists, name.GetString(), at, -1, 0));
  if (ids == nullptr) return nullptr;
  if (g.edge_selection_index != model->current_step_id && ids->GetSize() > 1)
    std::sort(&(*ids)(1), &(*ids)(1) + ids->GetSize());
  return ids;
}

bool contains(const IntList* ids, int ref) {
  if (ids == nullptr || ids->GetSize() < 1) return false;
  const int* first = &(*ids)(1);
  return std::binary_search(first, first + ids->GetSize(), ref);
}

int ref_at(const ZKElement& e, int k) { return e.incidences(k).get_ref_id(); }

// Both selections: the first names the nodes of the top front edge, the second those of the
// bottom front edge. Returns true when the element was oriented.
bool orient_by_selections(ZKElement& e, const IntList* top, const IntList* bottom) {
  for (int a = 0; a < 3; ++a)
    for (int j = 1; j <= 4; ++j) {
      if (!contains(top, ref_at(e, kAxisRows[a][j - 1])) || !contains(top, ref_at(e, kAxisRows[a][j + 3])))
        continue;
      apply_row(e, kAxisRows[a]);
      int Y = 0, X = 0;
      for (int k = 1; k <= 4; ++k) {
        if (contains(top, ref_at(e, k)) && contains(top, ref_at(e, k + 4))) Y = k;
        if (contains(bottom, ref_at(e, k)) && contains(bottom, ref_at(e, k + 4))) X = k;
      }
      static const int pairs[8][2] = {{1, 4}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 3}, {4, 1}};
      for (int r = 0; r < 8; ++r)
        if (pairs[r][0] == Y && pairs[r][1] == X) {
          apply_row(e, kOrientRows[r]);
          return true;
        }
    }
  return false;
}

void orient_axis(ZKFEModel* model, ZKElement& e, ZKBeam3DGeometry& g, const IntList* first) {
  if (g.axis_detection < 0) {
    const int row = -g.axis_detection - 1;
    if (row >= 0 && row < 6) apply_row(e, kAxisRows[row]);
    return;
  }
  double v[3] = {0.0, 0.0, 0.0};
  bool given = false;
  int hint = 0;
  if (first != nullptr) {
    for (int r = 0; r < 6 && !given; ++r) {
      int found[2] = {0, 0}, count = 0;
      for (int j = 1; j <= 4 && count < 2; ++j)
        if (contains(first, ref_at(e, kAxisRows[r][j - 1]))) found[count++] = kAxisRows[r][j - 1];
      if (count < 2) continue;
      for (int c = 1; c <= 3; ++c) v[c - 1] = coord(model, e, found[1], c) - coord(model, e, found[0], c);
      given = true;
      hint = r < 3 ? 2 : 1;
    }
  }
  if (!given && g.axis_vector.GetSize() >= 3) {
    for (int c = 1; c <= 3; ++c) v[c - 1] = g.axis_vector(c);
    given = true;
  }
  double d[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int c = 1; c <= 3; ++c)
        d[i][c - 1] +=
            0.25 * (coord(model, e, kAxisRows[i][j + 3], c) - coord(model, e, kAxisRows[i][j - 1], c));
  if (!given) {
    const double l1 = dot(d[0], d[0]), l2 = dot(d[1], d[1]), l3 = dot(d[2], d[2]);
    if (l1 >= l2 && l1 >= l3) return;
    apply_row(e, kAxisRows[l2 >= l3 ? 1 : 2]);
    return;
  }
  double p[3];
  for (int i = 0; i < 3; ++i) {
    const double l = length(d[i]);
    p[i] = l > 0.0 ? dot(d[i], v) / l : 0.0;
  }
  int dominant = 0;
  bool by_sign = hint == 0;
  if (std::fabs(p[0]) >= std::fabs(p[1])) {
    dominant = std::fabs(p[0]) >= std::fabs(p[2]) ? 1 : 3;
    if (dominant == 3) by_sign = true;
  } else {
    dominant = std::fabs(p[1]) >= std::fabs(p[2]) ? 2 : 3;
  }
  int row = 0;
  if (by_sign)
    row = p[dominant - 1] > -kEps ? dominant - 1 : dominant + 2;
  else if (hint == 2)
    row = dominant == 1 ? 3 : dominant - 1;
  else
    row = dominant == 1 ? 0 : dominant + 2;
  if (row != 0) apply_row(e, kAxisRows[row]);
}

void rotate_section(ZKFEModel* model, ZKElement& e, ZKBeam3DGeometry& g) {
  if (g.height_detection < 0) {
    quarter_turns(e, -g.height_detection - 1);
    return;
  }
  double et[3] = {}, es[3] = {};
  for (int c = 1; c <= 3; ++c) {
    auto x = [&](int k) { return coord(model, e, k, c); };
    et[c - 1] = 0.25 * ((x(1) + x(2) - x(3) - x(4)) + (x(5) + x(6) - x(7) - x(8)));
    es[c - 1] = 0.25 * ((x(2) + x(3) - x(1) - x(4)) + (x(6) + x(7) - x(5) - x(8)));
  }
  if (g.height_vector.GetSize() >= 3) {
    const double v[3] = {g.height_vector(1), g.height_vector(2), g.height_vector(3)};
    const double lt = length(et), ls = length(es);
    const double qt = lt > 0.0 ? dot(et, v) / lt : 0.0, qs = ls > 0.0 ? dot(es, v) / ls : 0.0;
    if (std::fabs(qt) >= std::fabs(qs))
      quarter_turns(e, qt > -kEps ? 0 : 2);
    else
      quarter_turns(e, qs > -kEps ? 1 : 3);
    return;
  }
  if (length(es) > length(et)) quarter_turns(e, 1);
}

// The candidate's section (1 or 2) whose corners are this section's, in the same or the
// reversed cyclic order; 0 when none.
int shared_section(const ZKElement& e, int l, const ZKElement& candidate) {
  if (candidate.incidences.GetSize() < 15) return 0;
  for (int m = 1; m <= 4; ++m) {
    const int mine = 4 * (l - 1) + m;
    const int node = static_cast<int>(e.incidences(mine));
    for (int cs = 1; cs <= 2; ++cs)
      for (int cm = 1; cm <= 4; ++cm) {
        const int theirs = 4 * (cs - 1) + cm;
        if (static_cast<int>(candidate.incidences(theirs)) != node) continue;
        for (int sense : {1, -1}) {
          int a = mine, b = theirs;
          bool all = true;
          for (int q = 0; q < 3 && all; ++q) {
            a = ZKBeamNL_3D::step_section_corner(a, 1);
            b = ZKBeamNL_3D::step_section_corner(b, sense);
            all = static_cast<int>(e.incidences(a)) == static_cast<int>(candidate.incidences(b));
          }
          if (all) return cs;
        }
      }
  }
  return 0;
}

// A new node with the next free user id at x; hint is the previous new node's index.
int new_beam_node(ZKFEModel* model, const double x[3], int& hint) {
  const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
  ZKNode work;
  const int found = work.node_id.get_id(ref, -1);
  work.node_id.set_ref_id(ref, found < 1 ? -found : found);
  work.coords.SetSize(3, 1);
  work.coords.zero();
  for (int c = 1; c <= 3; ++c) work.coords(c) = x[c - 1];
  work.node_id.data_available();
  const int p = std::abs(static_cast<int>(work.node_id));
  if (p > model->nodes.GetSize()) model->nodes.SetSize(p, -1);
  model->nodes(p) = work;
  if (p > model->reference_nodes.GetSize()) model->reference_nodes.SetSize(p, -1);
  model->reference_nodes(p) = work;
  hint = p;
  return p;
}

void resize_keep(RCV& x, int rows) {
  if (x.rows() < rows) x.resize_copy(rows, 1);
}

// A nonlinear beam's section stays the one of its first tie. Linear ties move a corner by
// theta x p, which stretches its offset by the square of the step's rotation; tied anew
// every step from the moved corners, the sections would grow step by step. So the element
// keeps the corners' offsets from their beam nodes and the section directions of its first
// tie ("SECTION_AT_FIRST_TIE", 3 x 18: the twelve offsets, then s and t of the three
// sections), and every later tie uses the sizes of then and draws a corner back to the
// first offset turned into the section's present frame.
class KeptSection {
 public:
  KeptSection(ZKFEModel* model, ZKElement& element, const RM& Vt, const RM& Vs) : model_(model), element_(element) {
    int at = -1;
    get_object_ptr(element.internal_data_list(), kKeptSection, at, kept_, -1, 0);
    if (kept_ != nullptr && kept_->rows() == 3 && kept_->columns() == 18) return;
    if (kept_ == nullptr) allocate_object_ptr(element.internal_data_list(), kKeptSection, at, kept_, -1);
    kept_->SetSize(3, 18);
    for (int l = 1; l <= 3; ++l) {
      for (int m = 1; m <= 4; ++m) {
        double o[3];
        offset(l, m, o);
        for (int c = 1; c <= 3; ++c) (*kept_)(c, 4 * (l - 1) + m) = o[c - 1];
      }
      for (int c = 1; c <= 3; ++c) (*kept_)(c, 11 + 2 * l) = Vs(l, c), (*kept_)(c, 12 + 2 * l) = Vt(l, c);
    }
  }

  // The section sizes of the first tie: width b along s and height a along t.
  void sizes(int l, double& a, double& b) const {
    double vt[3], vs[3];
    for (int c = 1; c <= 3; ++c) {
      const double o1 = first(c, l, 1), o2 = first(c, l, 2), o3 = first(c, l, 3), o4 = first(c, l, 4);
      vt[c - 1] = o1 + o2 - o3 - o4;
      vs[c - 1] = o1 + o4 - o2 - o3;
    }
    a = 0.5 * length(vt);
    b = 0.5 * length(vs);
  }

  // What corner m of section l lacks of its first offset turned from the section's frame of
  // the first tie into the present one (directions Vs, Vt).
  void shortfall(int l, int m, const RM& Vt, const RM& Vs, double d[3]) const {
    double E0[3][3], E[3][3], s0[3], t0[3], s[3], t[3];
    for (int c = 0; c < 3; ++c)
      s0[c] = (*kept_)(c + 1, 11 + 2 * l), t0[c] = (*kept_)(c + 1, 12 + 2 * l), s[c] = Vs(l, c + 1), t[c] = Vt(l, c + 1);
    triad(s0, t0, E0);
    triad(s, t, E);
    double o[3];
    offset(l, m, o);
    for (int i = 0; i < 3; ++i) {
      double turned = 0.0;
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) turned += E[i][k] * E0[j][k] * first(j + 1, l, m);
      d[i] = turned - o[i];
    }
  }

 private:
  static constexpr const char* kKeptSection = "SECTION_AT_FIRST_TIE";

  double first(int c, int l, int m) const { return (*kept_)(c, 4 * (l - 1) + m); }

  // The present offset of corner m of section l from its beam node.
  void offset(int l, int m, double o[3]) const {
    for (int c = 1; c <= 3; ++c) o[c - 1] = coord(model_, element_, 4 * (l - 1) + m, c) - coord(model_, element_, 12 + l, c);
  }

  // The orthonormal triad (columns) of a section's directions s and t.
  static void triad(const double s[3], const double t[3], double E[3][3]) {
    double n[3] = {s[1] * t[2] - s[2] * t[1], s[2] * t[0] - s[0] * t[2], s[0] * t[1] - s[1] * t[0]};
    const double ls = length(s), ln = length(n);
    double e1[3], e3[3];
    for (int c = 0; c < 3; ++c) e1[c] = s[c] / ls, e3[c] = n[c] / ln;
    const double e2[3] = {e3[1] * e1[2] - e3[2] * e1[1], e3[2] * e1[0] - e3[0] * e1[2], e3[0] * e1[1] - e3[1] * e1[0]};
    for (int c = 0; c < 3; ++c) E[c][0] = e1[c], E[c][1] = e2[c], E[c][2] = e3[c];
  }

  ZKFEModel* model_;
  ZKElement& element_;
  RMO* kept_ = nullptr;
};

}  // namespace

int ZKBeamNL_3D::step_section_corner(int corner, int step) {
  if (corner < 1 || corner > 8) throw_zk(ZKException, 303, "0");
  const int base = corner <= 4 ? 0 : 4;
  return base + ((corner - base - 1 + (step >= 0 ? 1 : 3)) % 4) + 1;
}

void ZKBeamNL_3D::preset_finite_element(unsigned) {
  // The beam axis is the three-node line: its rule follows from the line's nodes.
  constexpr unsigned kAxisNodes = 0x7u;
  int32_t orders[1] = {0};
  ZKSpaceInterpolation<7>::preset_finite_element(kAxisNodes, orders);
  int counts[1] = {orders[0]};
  ZKElementType::number_of_integ_points = preset_ZKSpaceIntegration(counts);
  preset_ZKSpaceInterpolation(kAxisNodes);
  if (static_cast<int>(constraints_load_case) != 0) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int next = constraints_load_case.generate_next_ref_id();
  constraints_load_case.set_ref_id(next, -1);
  const int p = std::abs(static_cast<int>(constraints_load_case));
  if (p < 1 || p > model->load_cases.GetSize()) return;
  ZKLoadCase& load_case = model->load_cases(p);
  load_case.delete_contents();
  load_case.load_case_id = constraints_load_case;
  load_case.load_case_id.data_available();
  load_case.name = kConstraintCaseName;
}

int ZKBeamNL_3D::prepare_calculation(ZKFEModel* model, int id) {
  AOp_UM<Op_UM<ZKObject*>>* first = zk_named_selections(model);
  if (first == nullptr) throw_zk(ZKAllocExc, 401);
  // The second store lives for one step: every step ties the corners anew.
  AOp_UM<Op_UM<ZKObject*>>& second = model->step_heap;
  int at = 0;
  NodeDofsMasks* forced = nullptr;
  allocate_object_ptr(*first, kForcedDofs, at, forced, -1);
  const int lc = std::abs(static_cast<int>(constraints_load_case));
  ZKLoadCase* load_case = lc >= 1 && lc <= model->load_cases.GetSize() ? &model->load_cases(lc) : nullptr;
  if (load_case != nullptr) {
    load_case->supports.RemoveAll();
    load_case->loads.RemoveAll();
  }
  if (get_object_ptr(second, kFixedCorners, at, -1, 0) == nullptr) forced->RemoveAll();
  IntList* prepared = nullptr;
  allocate_object_ptr(second, kPreparedGroups, at, prepared, -1);

  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    ZKBeam3DGeometry* g = beam_geometry(model, &group, group.label(model));

    bool by_selections = false;
    if (g->axis_detection != 0) {
      IntList* top = sorted_list(model, g->r_edge_top_front_selection, *g);
      IntList* bottom = sorted_list(model, g->r_edge_bot_front_selection, *g);
      g->edge_selection_index = model->current_step_id;
      by_selections = top != nullptr && bottom != nullptr;
      for (int e = 1; e <= group.elements.GetSize(); ++e) {
        ZKElement& element = group.elements(e);
        if (!brick(element)) continue;
        if (by_selections) {
          if (element.is_unprepared() != 0) orient_by_selections(element, top, bottom);
        } else {
          orient_axis(model, element, *g, top);
        }
      }
    }
    if (g->height_detection != 0 && !by_selections)
      for (int e = 1; e <= group.elements.GetSize(); ++e)
        if (brick(group.elements(e))) rotate_section(model, group.elements(e), *g);

    // Twelve corners of three sections: the end faces and the middle of the long edges.
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (!brick(element)) continue;
      const int n = element.incidences.GetSize();
      for (int k = 9; k <= n; ++k) {
        if (k >= 17 && k <= 20) continue;
        const int node = static_cast<int>(element.incidences(k));
        if (node >= 1 && node <= model->nodes.GetSize()) model->nodes(node).status |= 2;
      }
      AO<SId<int, int, ZKNode>> kept;
      kept.SetSize(12, -1);
      for (int k = 1; k <= 8; ++k) kept(k) = element.incidences(k);
      for (int k = 17; k <= 20; ++k) kept(k - 8) = element.incidences(k);
      element.incidences = kept;
      element.set_is_prepared();
    }

    // Beam nodes, shared with the neighbour whose end section has the same corners.
    int hint = 0;
    const ZKElement* previous = nullptr;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      const int n = element.incidences.GetSize();
      if (n != 12 && n != 15) throw_zk(ZKException, 303, "0");
      // Elements input with their beam nodes need the fifteen nodes of the type as well.
      number_of_nodes = 15;
      if (n == 15) {
        previous = &element;
        continue;
      }
      if (node_dofs.GetSize() < 15) node_dofs.SetSize(15, -1);
      if (node_local_dofs.GetSize() < 15) node_local_dofs.SetSize(15, -1);
      for (int k = 13; k <= 15; ++k) node_dofs(k) = node_local_dofs(k) = 63u;
      element.incidences.SetSize(15, -1);
      if (element.local_dofs().GetSize() > 0) element.local_dofs().SetSizeAndZero(15, -1);
      for (int l = 1; l <= 3; ++l) {
        int beam = 0;
        if (l <= 2) {
          std::vector<const ZKElement*> candidates;
          if (previous != nullptr) candidates.push_back(previous);
          for (int i = 1; i <= prepared->GetSize(); ++i) {
            const int pg = (*prepared)(i);
            if (pg < 1 || pg > model->element_groups.GetSize() || pg == gi) continue;
            ZKElementGroup& other = model->element_groups(pg);
            const int count = other.elements.GetSize();
            if (count < 1) continue;
            candidates.push_back(&other.elements(count));
            candidates.push_back(&other.elements(1));
          }
          for (const ZKElement* c : candidates) {
            const int s = shared_section(element, l, *c);
            if (s == 0) continue;
            beam = static_cast<int>(c->incidences(12 + s));
            break;
          }
        }
        if (beam == 0) {
          double x[3] = {0.0, 0.0, 0.0};
          for (int m = 1; m <= 4; ++m)
            for (int c = 1; c <= 3; ++c) x[c - 1] += 0.25 * coord(model, element, 4 * (l - 1) + m, c);
          beam = new_beam_node(model, x, hint);
        }
        element.incidences(12 + l).attach_id(beam);
      }
      previous = &element;
    }

    // Ties: u(c) = u(b) + theta(b) x p for every corner c not tied yet.
    NodeBits* fixed = nullptr;
    const int made = allocate_object_ptr(second, kFixedCorners, at, fixed, -1);
    const int words = (model->nodes.GetSize() >> 5) + 1;
    if (made != 0) {
      fixed->SetSize(words, -1);
      fixed->Zero();
    } else if (fixed->GetSize() < words) {
      const int old = fixed->GetSize();
      fixed->SetSize(words, -1);
      for (int w = old + 1; w <= words; ++w) (*fixed)(w) = 0u;
    }
    static const double kS[4] = {1.0, -1.0, -1.0, 1.0}, kU[4] = {1.0, 1.0, -1.0, -1.0};
    RMO Vt(3, 3), Vs(3, 3);
    RCVO a(3), b(3);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (element.incidences.GetSize() != 15) continue;
      calculate_vs_vt(15, &element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
      std::optional<KeptSection> kept;
      if (linearity != ZK_ELTYPE_LINEAR) kept.emplace(model, element, Vt, Vs);
      for (int l = 1; l <= 3; ++l) {
        const int beam = static_cast<int>(element.incidences(12 + l));
        if (kept) kept->sizes(l, a(l), b(l));
        for (int m = 1; m <= 4; ++m) {
          const int c = static_cast<int>(element.incidences(4 * (l - 1) + m));
          if (c < 1 || c > model->nodes.GetSize()) continue;
          unsigned& word = (*fixed)((c >> 5) + 1);
          const unsigned bit = 1u << (c & 31);
          if ((word & bit) != 0) continue;
          double p[3];
          for (int j = 1; j <= 3; ++j) p[j - 1] = 0.5 * (kS[m - 1] * b(l) * Vs(l, j) + kU[m - 1] * a(l) * Vt(l, j));
          const int dofs[3][3] = {{1, 5, 6}, {2, 4, 6}, {3, 4, 5}};
          const double coeffs[3][3] = {{1.0, p[2], -p[1]}, {1.0, -p[2], p[0]}, {1.0, p[1], -p[0]}};
          double back[3] = {0.0, 0.0, 0.0};
          if (kept) kept->shortfall(l, m, Vt, Vs, back);
          if (load_case != nullptr)
            for (int Z = 1; Z <= 3; ++Z) {
              auto* support = new ZKComplexNodeSupport();
              ZKLhsBC& bc = support->constraint;
              bc.load_case = lc;
              bc.value = back[Z - 1];
              bc.slave_nodes.SetSize(1, -1);
              bc.slave_nodes(1).attach_id(c);
              bc.slave_dofs.SetSize(1, -1);
              bc.slave_dofs(1) = Z;
              bc.master_nodes.SetSize(3, -1);
              bc.master_dofs.SetSize(3, -1);
              bc.master_coefficients.SetSize(3, -1);
              for (int q = 1; q <= 3; ++q) {
                bc.master_nodes(q).attach_id(beam);
                bc.master_dofs(q) = dofs[Z - 1][q - 1];
                bc.master_coefficients(q) = coeffs[Z - 1][q - 1];
              }
              load_case->append_support(support);
              // Named by its element, so that a message on a tie points to the beam.
              support->id = element.element_id.get_ref_id();
              bc.id = support->id;
            }
          word |= bit;
          forced->Add(NodeDofsMask{c, 7u});
        }
      }
    }
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (element.incidences.GetSize() != 15) continue;
      for (int l = 13; l <= 15; ++l) {
        const int node = static_cast<int>(element.incidences(l));
        if (node >= 1 && node <= model->nodes.GetSize()) resize_keep(model->nodes(node).coords, 6);
        if (node >= 1 && node <= model->reference_nodes.GetSize()) resize_keep(model->reference_nodes(node).coords, 6);
      }
    }
    bool listed = false;
    for (int i = 1; i <= prepared->GetSize(); ++i) listed = listed || (*prepared)(i) == gi;
    if (!listed) prepared->Add(gi);
  }
  return lc;
}
