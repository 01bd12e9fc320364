// The LINEAR 1D beam between its computations: the strain-displacement matrices and the
// weights of its section points, kept while the inputs they are formed from stay the
// same (they take the input geometry and the committed directors, which a LINEAR beam
// never turns), so that a computation does not form the Jacobians and displacement
// gradients of every point again.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamLinearKeep.h"
#include "ZKBeamSectionCell.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"

namespace zk_beam_keep {

void Key::add(const RM& m) {
  add(m.rows());
  add(m.columns());
  if (m.rows() > 0 && m.columns() > 0)
    put(m.get_data(), sizeof(double) * static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.columns()));
}

std::shared_ptr<Record> Store::of(const ZKElement* element) {
  std::lock_guard<std::mutex> hold(lock_);
  // The next in order, or the first again: a new iteration.
  if (next_ < order_.size() && order_[next_].element == element) return order_[next_++].record;
  if (!order_.empty() && order_.front().element == element) {
    next_ = 1;
    return order_.front().record;
  }
  std::shared_ptr<Record> record = in_map(element);
  if (next_ < order_.size())
    order_[next_] = Asked{element, record};
  else if (order_.size() < kMost)
    order_.push_back(Asked{element, record});
  else
    return record;
  ++next_;
  return record;
}

std::shared_ptr<Record> Store::in_map(const ZKElement* element) {
  auto found = records_.find(element);
  if (found != records_.end()) return found->second;
  if (records_.size() >= kMost) {
    records_.clear();
    order_.clear();
    next_ = 0;
  }
  std::shared_ptr<Record> record = std::make_shared<Record>();
  records_.emplace(element, record);
  return record;
}

void Store::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  records_.clear();
  order_.clear();
  next_ = 0;
}

}  // namespace zk_beam_keep

void ZKBeamNL_1D::points_key_start(const ZKBeam1DGeometry& g, double tolerance, const RM& X, const RM& Vt,
                                   const RM& Vs, const RCV& a, const RCV& b, zk_beam_keep::Key& key) const {
  key.add(nodes_n);
  key.add(element_dofs);
  key.add(g.ips_in_r);
  key.add(tolerance);
  key.add(X);
  key.add(Vt);
  key.add(Vs);
  key.add(a);
  key.add(b);
}

bool ZKBeamNL_1D::keeps_points_of(const ZKElement* element) const { return !kept->of(element)->key.empty(); }

void ZKBeamNL_1D::points_key(ZKFEModel& model, ZKElement* element, ZKBeam1DGeometry& g, int group_material,
                             const RM& X, const RM& Vt, const RM& Vs, const RCV& a, const RCV& b, RCV& h, RM& dhdr,
                             zk_beam_keep::Key& key) {
  points_key_start(g, model.get_negligible_absolute_size_error(0.0), X, Vt, Vs, a, b, key);
  double r_k[7], w_k[7];
  gauss_rule(g.ips_in_r, r_k, w_k);
  int ip = 0;
  // The cells of the first station serve the others, as in the computation itself.
  ZKBeamSectionCells cells;
  // A cell is the same point at every station (only bars are rescaled there): the later
  // stations add the first one's cell values again, in the same order.
  struct CellValues {
    int is_void;
    double s, t, weight;
  };
  CellValues first[ZKBeamSectionCells::kMost];
  const int cell_count = g.solid_widths.GetSize() * g.solid_heights.GetSize();
  const bool repeat_cells = cell_count <= ZKBeamSectionCells::kMost;
  for (int k = 1; k <= g.ips_in_r; ++k) {
    shape_values(nodes_n, r_k[k], h, dhdr);
    int cursor = 0;
    if (k > 1 && repeat_cells) {
      for (int j = 0; j < cell_count; ++j) {
        const CellValues& c = first[j];
        key.add(c.is_void);
        if (c.is_void) continue;
        key.add(c.s);
        key.add(c.t);
        key.add(c.weight);
      }
      cursor = cell_count;
      ip += cell_count;
    }
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(g, group_material, cursor, ip, &h, &X, p, &cells) != 0) {
      const bool cell = p.bar == 0 && cursor <= cell_count;
      key.add(p.is_void);
      if (k == 1 && repeat_cells && cell) first[cursor - 1] = {p.is_void, p.s, p.t, p.weight};
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g.reduction_factor(p.bar, element, &h);
      key.add(p.s);
      key.add(p.t);
      key.add(weight);
    }
  }
}
