// Generation of an embedded bar: principal nodes, cuts at the host faces, bar elements
// and the load case of the master/slave ties.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr unsigned kTied = 1u;

struct Box {
  double lo[3] = {1e20, 1e20, 1e20};
  double hi[3] = {-1e20, -1e20, -1e20};
  void add(const double* p, int d) {
    for (int i = 0; i < d; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  bool meets(const Box& o, double h, int d) const {
    for (int i = 0; i < d; ++i)
      if (lo[i] - h > o.hi[i] || hi[i] + h < o.lo[i]) return false;
    return true;
  }
  bool holds(const double* p, double h, int d) const {
    for (int i = 0; i < d; ++i)
      if (p[i] < lo[i] - h || p[i] > hi[i] + h) return false;
    return true;
  }
};

// Faces of the linear solids (1-based element node numbers; 0 ends a triangle).
constexpr int kHexFaces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2}, {4, 8, 7, 3}, {1, 4, 8, 5}, {2, 3, 7, 6}};
constexpr int kTetFaces[4][4] = {{1, 2, 3, 0}, {2, 3, 4, 0}, {1, 2, 4, 0}, {3, 1, 4, 0}};
constexpr int kWedgeFaces[5][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {1, 3, 6, 4}, {2, 3, 6, 5}, {1, 2, 5, 4}};

// Solid shape of a host group's elements: 4 hexahedron, 5 tetrahedron, 6 wedge with the
// linear node count; 0 for a group that cannot host a bar here.
int linear_solid_shape(int shape, int nodes) {
  if ((shape == 4 || shape == 8) && nodes == 8) return 4;
  if (shape == 5 && nodes == 4) return 5;
  if ((shape == 6 || shape == 9) && nodes == 6) return 6;
  return 0;
}

bool solve3(double a[3][3], double b[3], double x[3]) {
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (std::fabs(det) < 1e-300) return false;
  for (int c = 0; c < 3; ++c) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : a[r][k];
    x[c] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
           det;
  }
  return true;
}

double coordinate(const ZKNode& node, int i) { return i <= node.coords.size() ? node.coords(i) : 0.0; }

}  // namespace

int ZKDiscreteReinforcementME::segment_face_intersection(const double (*face)[3], int corners, const double* a,
                                                         const double* b, double tol, double* point, double& t,
                                                         double* coefficients) {
  double d[3], length2 = 0.0;
  for (int i = 0; i < 3; ++i) d[i] = b[i] - a[i], length2 += d[i] * d[i];
  if (length2 <= 0.0) return 0;
  const double length = std::sqrt(length2);
  double r = corners == 4 ? 0.0 : 1.0 / 3.0, s = r;
  t = 0.5;
  for (int iteration = 0; iteration < 30; ++iteration) {
    double n[4], nr[4], ns[4];
    if (corners == 4) {
      constexpr double R[4] = {-1, 1, 1, -1}, S[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        n[k] = 0.25 * (1 + R[k] * r) * (1 + S[k] * s);
        nr[k] = 0.25 * R[k] * (1 + S[k] * s);
        ns[k] = 0.25 * S[k] * (1 + R[k] * r);
      }
    } else {
      n[0] = 1 - r - s, n[1] = r, n[2] = s;
      nr[0] = -1, nr[1] = 1, nr[2] = 0;
      ns[0] = -1, ns[1] = 0, ns[2] = 1;
    }
    double f[3], jac[3][3];
    for (int i = 0; i < 3; ++i) {
      double x = 0.0, xr = 0.0, xs = 0.0;
      for (int k = 0; k < corners; ++k) x += n[k] * face[k][i], xr += nr[k] * face[k][i], xs += ns[k] * face[k][i];
      f[i] = a[i] + t * d[i] - x;
      jac[i][0] = xr, jac[i][1] = xs, jac[i][2] = -d[i];
    }
    double step[3];
    if (!solve3(jac, f, step)) return 0;
    r += step[0], s += step[1], t += step[2];
    if (std::fabs(r) > 1000 || std::fabs(s) > 1000) return 0;
    if (std::fabs(step[0]) + std::fabs(step[1]) < 1e-14 && std::fabs(step[2]) * length < 1e-14 * (1 + length)) break;
  }
  const double e = 1e-9;
  const bool inside = corners == 4 ? std::fabs(r) <= 1 + e && std::fabs(s) <= 1 + e
                                   : r >= -e && s >= -e && r + s <= 1 + e;
  const double te = tol / length;
  if (!inside || t < -te || t > 1 + te) return 0;
  if (corners == 4) {
    constexpr double R[4] = {-1, 1, 1, -1}, S[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) coefficients[k] = 0.25 * (1 + R[k] * r) * (1 + S[k] * s);
  } else {
    coefficients[0] = 1 - r - s, coefficients[1] = r, coefficients[2] = s;
  }
  for (int i = 0; i < 3; ++i) point[i] = a[i] + t * d[i];
  return 1;
}

int ZKDiscreteReinforcementME::generate_elements(ZKFEModel* model) {
  if (reading != 0) {
    generation_requested = 1;
    return 0;
  }
  if (model == nullptr || bar_nodes.GetSize() > 0) return 0;
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 0;
  ZKReinforcementCriticalSection section;
  const int dim = model->get_dimension();
  const int d = std::min(std::max(dim, 1), 3);
  AO<ZKNode>& nodes = use_current_coords() != 0 ? model->nodes : model->reference_nodes;
  ZKNodeId::set_nodes_ptr_and_coords_dim(use_current_coords());
  const double tol = get_ext_abs_err(get_abs_err(model));
  std::vector<std::unique_ptr<ZKMasterSlaveNodes>> ties;
  auto new_tie = [&]() {
    ties.push_back(std::make_unique<ZKMasterSlaveNodes>(skip_dofs_mask, allow_ldofs_mask, reject_outside_element,
                                                        outside_tolerance, accept_outside_first_element,
                                                        accept_outside_and_smooth));
    return ties.back().get();
  };
  const int saved_mode = gen->prop_generation;
  if (saved_mode == 2) gen->prop_generation = 0;

  // Refinement: segments longer than max_segment_size get evenly spaced principal nodes
  // on their chord.
  if (max_segment_size > 0.0) {
    if (node_flags.GetSize() < principal_nodes.GetSize()) {
      const int old = node_flags.GetSize();
      node_flags.SetSize(principal_nodes.GetSize(), -1);
      for (int k = old + 1; k <= node_flags.GetSize(); ++k) node_flags(k) = 0;
    }
    for (int k = principal_nodes.GetSize(); k >= 2; --k) {
      const RCV from = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(k - 1)))).coords;
      const RCV to = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(k)))).coords;
      double length2 = 0.0;
      for (int i = 1; i <= std::min(from.size(), to.size()); ++i) length2 += (to(i) - from(i)) * (to(i) - from(i));
      const double length = std::sqrt(length2);
      if (length <= max_segment_size) continue;
      const int j = static_cast<int>(std::ceil(length / max_segment_size)) - 1;
      for (int i = j; i >= 1; --i) {
        const double f = static_cast<double>(i) / (j + 1);
        const int ref = gen->macro_nodes_smart_ids_map.generate_next_ref_id(0, 1);
        ZKMacroNodeSmartId nid;
        nid.set_ref_id(ref, -1);
        const int at = std::abs(static_cast<int>(nid));
        ZKMacroNode node;
        node.coords.resize(from.size());
        for (int c = 1; c <= from.size(); ++c) node.coords(c) = from(c) + f * (to(c) - from(c));
        node.id = nid;
        if (at > gen->macro_nodes.GetSize()) gen->macro_nodes.SetSize(at, -1);
        gen->macro_nodes(at) = node;
        gen->macro_nodes(at).id.data_available();
        principal_nodes.InsertAtF(k, gen->macro_nodes(at).id);
        node_flags.InsertAt(k - 1, 0u);
      }
    }
  }
  const int m = principal_nodes.GetSize();

  // Principal nodes and their model nodes.
  std::vector<std::array<double, 3>> P(m + 1, std::array<double, 3>{0.0, 0.0, 0.0});
  if (node_flags.GetSize() < m) node_flags.SetSize(m, -1);
  node_counts.SetSize(m, -1);
  bar_nodes.SetSize(m, -1);
  Box bar_box;
  for (int k = 1; k <= m; ++k) {
    const int q = std::abs(static_cast<int>(principal_nodes(k)));
    const RCV& c = gen->macro_nodes(q).coords;
    for (int i = 1; i <= std::min(c.size(), 3); ++i) P[k][i - 1] = c(i);
    if (gen->macro_nodes_model_nodes.GetSize() < q) gen->macro_nodes_model_nodes.SetSize(q, -1);
    SId<int, int, ZKNode>& mapped = gen->macro_nodes_model_nodes(q);
    int at = static_cast<int>(mapped);
    if (at > 0 && at <= model->nodes.GetSize() && static_cast<int>(model->nodes(at).node_id) > 0) {
      node_flags(k) |= kTied;
    } else {
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      at = zk_macro_output_node(*model, ref, P[k][0], P[k][1], P[k][2]);
      mapped.attach_id(at);
      node_flags(k) &= ~kTied;
    }
    node_counts(k) = 1;
    bar_nodes(k).node_id.attach_id(at);
    bar_box.add(P[k].data(), d);
  }

  // Host groups, as internal indices.
  std::vector<int> hosts;
  const int groups = model->element_groups.GetSize();
  if (!embedding_selection.IsEmpty()) {
    if (AB_UM<int, int>* list = zk_selection_named_list(*model, embedding_selection))
      for (int i = 1; i <= list->GetSize(); ++i) {
        SId<int, int, ZKElementGroup> g;
        const int p = g.get_id((*list)(i), 0);
        if (p > 0 && p <= groups) hosts.push_back(p);
      }
  } else if (embedding_intervals.GetSize() >= 3) {
    for (int i = 1; i + 2 <= embedding_intervals.GetSize(); i += 3)
      for (int ref = embedding_intervals(i); ref <= embedding_intervals(i + 1); ref += std::max(1, embedding_intervals(i + 2))) {
        SId<int, int, ZKElementGroup> g;
        const int p = g.get_id(ref, 0);
        if (p > groups) break;
        if (p > 0) hosts.push_back(p);
      }
  } else {
    for (int g = 1; g <= groups; ++g) hosts.push_back(g);
  }

  const double abs_err = get_abs_err(model);
  bool found_anywhere = false;
  ZKNodeId work;
  for (int g : hosts) {
    if (d < 3 || g == std::abs(static_cast<int>(group_id))) continue;
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    if (type == nullptr || type->is_gap() != 0) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (static_cast<int>(element.element_id) < 1) continue;
      const int n = element.incidences.GetSize();
      const int solid = linear_solid_shape(type->element_shape, n);
      if (solid == 0) continue;
      std::vector<std::array<double, 3>> X(n + 1);
      std::vector<int> at(n + 1);
      Box box;
      for (int j = 1; j <= n; ++j) {
        at[j] = static_cast<int>(element.incidences(j));
        for (int i = 1; i <= 3; ++i) X[j][i - 1] = coordinate(nodes(at[j]), i);
        box.add(X[j].data(), d);
      }
      if (!box.meets(bar_box, tol, d)) continue;
      bool found = false;
      const int faces = solid == 4 ? 6 : solid == 5 ? 4 : 5;
      for (int f = 0; f < faces; ++f) {
        const int* fn = solid == 4 ? kHexFaces[f] : solid == 5 ? kTetFaces[f] : kWedgeFaces[f];
        const int corners = fn[3] == 0 ? 3 : 4;
        double face[4][3];
        for (int c = 0; c < corners; ++c)
          for (int i = 0; i < 3; ++i) face[c][i] = X[fn[c]][i];
        for (int i = 1; i < m; ++i) {
          Box segment;
          segment.add(P[i].data(), d);
          segment.add(P[i + 1].data(), d);
          if (!segment.meets(box, tol, d)) continue;
          double point[3], coefficients[4], t = 0.0;
          if (segment_face_intersection(face, corners, P[i].data(), P[i + 1].data(), tol, point, t,
                                        coefficients) == 0)
            continue;
          found = true;
          int first = 0, last = 0;
          calculate_limit_segment_ids(i, first, last);
          ZKNodeId::princ_dir.SetSize(d, -1);
          for (int k = 1; k <= d; ++k) ZKNodeId::princ_dir(k) = P[i + 1][k - 1] - P[i][k - 1];
          for (int k = 1; k <= d; ++k) ZKNodeId::coords(k) = point[k - 1];
          work.node_id.attach_id(0);
          bool known = false;
          int p = last + 1;
          for (int q = first; q <= last; ++q) {
            if (bar_nodes(q) == work) {
              known = true;
              break;
            }
            if (q > first && p > last && work < bar_nodes(q)) p = q;
          }
          if (known || p <= first || p > last) continue;
          if (std::fabs(minimum_node_distance) > 1e-10) {
            bool close = false;
            for (int q = 1; q <= bar_nodes.GetSize() && !close; ++q) {
              const ZKNode& other = nodes(static_cast<int>(bar_nodes(q).node_id));
              close = true;
              for (int k = 1; k <= d; ++k)
                if (std::fabs(coordinate(other, k) - point[k - 1]) >= minimum_node_distance) close = false;
            }
            if (close) continue;
          }
          node_counts(i + 1) += 1;
          const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
          const int made = zk_macro_output_node(*model, ref, point[0], point[1], point[2]);
          ZKNodeId entry;
          entry.node_id.attach_id(made);
          bar_nodes.InsertAtF(p, entry);
          ZKMasterSlaveNodes* tie = new_tie();
          tie->slave_node.attach_id(made);
          tie->shape = static_cast<unsigned>(solid);
          tie->master_nodes.SetSize(n, -1);
          for (int j = 1; j <= n; ++j) tie->master_nodes(j).attach_id(at[j]);
          tie->cached_master_nodes.SetSize(corners, -1);
          tie->cached_coeffs.resize(corners);
          for (int c = 0; c < corners; ++c) {
            tie->cached_master_nodes(c + 1).attach_id(at[fn[c]]);
            tie->cached_coeffs(c + 1) = coefficients[c];
          }
        }
      }
      if (found || tiny != 0) {
        // Principal nodes inside the element.
        double accuracy = 1e20;
        RCV xs(n), ys(n), zs(n);
        for (int j = 1; j <= n; ++j) xs(j) = X[j][0], ys(j) = X[j][1], zs(j) = X[j][2];
        for (int k = 1; k <= m; ++k) {
          if ((node_flags(k) & kTied) != 0u || !box.holds(P[k].data(), tol, d)) continue;
          auto tie = std::make_unique<ZKMasterSlaveNodes>(skip_dofs_mask, allow_ldofs_mask, reject_outside_element,
                                                          outside_tolerance, accept_outside_first_element,
                                                          accept_outside_and_smooth);
          RCV coefficients(n);
          int count = n;
          if (ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
                  &element, &tie->dofs_map, static_cast<unsigned>(solid), xs, ys, zs, count, P[k][0], P[k][1],
                  P[k][2], coefficients, reject_outside_element, tol - abs_err, abs_err, accuracy, nullptr) == 0)
            continue;
          node_flags(k) |= kTied;
          tie->slave_node.attach_id(static_cast<int>(gen->macro_nodes_model_nodes(std::abs(static_cast<int>(principal_nodes(k))))));
          tie->shape = static_cast<unsigned>(solid);
          tie->master_nodes.SetSize(n, -1);
          for (int j = 1; j <= n; ++j) tie->master_nodes(j).attach_id(at[j]);
          tie->cached_master_nodes = tie->master_nodes;
          tie->cached_coeffs = coefficients;
          ties.push_back(std::move(tie));
          found = true;
        }
      }
      if (found) found_anywhere = true;
    }
  }

  const int bar_group = std::abs(static_cast<int>(group_id));
  if (found_anywhere && bar_group >= 1 && bar_group <= groups) {
    const int nb = bar_nodes.GetSize();
    const int e_count = std::max(nb - 1, 1);
    ZKElementGroup& group = model->element_groups(bar_group);
    for (int e = 1; e <= e_count; ++e) {
      const int ref = group.elements_map.generate_next_ref_id(0, 1);
      int ids[2] = {bar_nodes(e).node_id.get_ref_id(), nb > 1 ? bar_nodes(e + 1).node_id.get_ref_id() : 0};
      const int p = zk_macro_output_element(*model, bar_group, ref, ids, nb > 1 ? 2 : 1);
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(bar_group);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) output_elemprop(ref, elem_prop.GetString());
    }
    // The bar's own load case.
    const int ref = model->load_cases_smart_ids_map.generate_next_ref_id(0, 1);
    SId<int, int, ZKLoadCase> lid;
    const int found = lid.get_id(ref, 0);
    if (found > 0)
      lid.attach_id(found);
    else
      lid.set_ref_id(ref, -found);
    const int p = std::abs(static_cast<int>(lid));
    if (p > model->load_cases.GetSize()) model->load_cases.SetSize(p, -1);
    ZKLoadCase& load_case = model->load_cases(p);
    load_case.load_case_id = lid;
    load_case.name = name;
    for (auto& tie : ties) load_case.append_support(tie.release());
    ties.clear();
    copy_process_flag_to_load_case(load_case);
    load_case_id = lid;
  } else {
    found_anywhere = false;
  }

  zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
  generated_nodes.SetSize(bar_nodes.GetSize(), -1);
  for (int i = 1; i <= bar_nodes.GetSize(); ++i) generated_nodes(i) = bar_nodes(i).node_id;
  gen->prop_generation = saved_mode;
  ZKMacroElement::generate_elements(model);

  const CString me = label(gen);
  for (int k = 1; k <= m; ++k)
    if ((node_flags(k) & kTied) == 0u)
      zk_issue_message("ZKStructuresGenerate", 802, zkint_to_zkstring(principal_nodes(k).get_ref_id(), 0), me);
  if (generated_elements.GetSize() == 0)
    zk_issue_message("ZKFEModelGenerate", 304, " Non-embedded macro_element_id", zkint_to_zkstring(user_id(), 0), me);
  return found_anywhere && generated_elements.GetSize() > 0 ? 1 : 0;
}

int ZKDiscreteReinforcementME::reconnect_nodes(ZKFEModel* /*model*/) {
  // Rebuilding the ties of a generated bar is not available yet.
  return 0;
}
