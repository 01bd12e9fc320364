// ZKData_PROBLEM_SUMMARY: ranges of the nodal coordinates and displacements, sums of
// the loads, reactions and internal forces and their moments about the origin, in one
// pass over the nodes per model state.
#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Rows stand in fixed blocks: 1-18 min/max pairs of coordinates, displacements and rotations,
// 19-36 sums of L, R and F in sixes, 37-45 their moments in threes. kEntities, units_of_row and
// the index arithmetic in access_data all depend on this order, so they have to change together.
constexpr int kRows = 45;

const char* const kEntities[kRows] = {
    "Min X",         "Max X",         "Min Y",         "Max Y",         "Min Z",         "Max Z",
    "Min Ux",        "Max Ux",        "Min Uy",        "Max Uy",        "Min Uz",        "Max Uz",
    "Min Uxx",       "Max Uxx",       "Min Uyy",       "Max Uyy",       "Min Uzz",       "Max Uzz",
    "Sum Lx",        "Sum Ly",        "Sum Lz",        "Sum Lxx",       "Sum Lyy",       "Sum Lzz",
    "Sum Rx",        "Sum Ry",        "Sum Rz",        "Sum Rxx",       "Sum Ryy",       "Sum Rzz",
    "Sum Fx",        "Sum Fy",        "Sum Fz",        "Sum Fxx",       "Sum Fyy",       "Sum Fzz",
    "Sum Lz.Y-Ly.Z", "Sum Lx.Z-Lz.X", "Sum Ly.X-Lx.Y", "Sum Rz.Y-Ry.Z", "Sum Rx.Z-Rz.X", "Sum Ry.X-Rx.Y",
    "Sum Fz.Y-Fy.Z", "Sum Fx.Z-Fz.X", "Sum Fy.X-Fx.Y"};

CString units_of_row(int r) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || r < 1 || r > kRows) return CString();
  const CString length = model->units[ZK_UNITS_LENGTH].name, force = model->units[ZK_UNITS_FORCE].name;
  if (r <= 12) return length;
  if (r <= 18) return CString();
  // From row 19 the sums run in sixes, three forces and then three moments: row 22 gives k = 3 and
  // so force(length). Row 37 gives k = 0 again, but beyond row 36 there are only moments, hence
  // the extra test.
  const int k = (r - 19) % 6;
  if (r <= 36 && k < 3) return force;
  return force + "(" + length + ")";
}

double entry(const RCV& v, int k) { return k <= v.rows() ? v(k) : 0.0; }

// Rows m, m+1, m+2 += the moment of the force S at the point x (c coordinates, n force entries).
void add_moment(RCV& t, int m, const RCV& x, int c, const double S[6], int n) {
  // This is the cross product of x and S, with S indexed from 0 and the vectors from 1. A term is
  // added only if its coordinate and its force both exist: with c = 2 and n = 2 only row m+2
  // changes, by X*S[1] - Y*S[0]. S[3] to S[5] are not used.
  const double X = entry(x, 1), Y = entry(x, 2), Z = entry(x, 3);
  if (c >= 2 && n >= 3) t(m) += Y * S[2];
  if (c >= 3 && n >= 2) t(m) -= Z * S[1];
  if (c >= 3 && n >= 1) t(m + 1) += Z * S[0];
  if (c >= 1 && n >= 3) t(m + 1) -= X * S[2];
  if (c >= 1 && n >= 2) t(m + 2) += X * S[1];
  if (c >= 2 && n >= 1) t(m + 2) -= Y * S[0];
}

}  // namespace

CString ZKData_PROBLEM_SUMMARY::item_label(int item) const {
  if (item == 1) return CString("Entity           ");
  if (item == 2) return CString("Units       ");
  if (item == 3) return CString("Value");
  return CString("Unknown");
}

// The codes go with what item_ptr returns: 1 for a plain char text, 2 for a CString, 5 for a table
// value.
int ZKData_PROBLEM_SUMMARY::item_type(int item) const {
  if (item == 1) return 1;
  if (item == 2) return 2;
  if (item == 3) return 5;
  return 0;
}

void* ZKData_PROBLEM_SUMMARY::item_ptr(int item) const {
  // The row is taken from location_id; data_ptr only shows that access_data succeeded, since it
  // points at row 1 whichever row was requested.
  const int r = location_id.GetSize() >= 1 ? location_id(1) : 0;
  if (data_ptr == nullptr || r < 1 || r > kRows) return nullptr;
  auto& self = const_cast<ZKData_PROBLEM_SUMMARY&>(*this);
  switch (item) {
    case 1: return const_cast<char*>(kEntities[r - 1]);
    case 2:
      // The text is kept in a member so that its address outlives the call; the next request for
      // item 2 overwrites it.
      self.item_text_scratch = units_of_row(r);
      return &self.item_text_scratch;
    case 3: return r <= table.rows() ? &self.table(r) : nullptr;
    default: return nullptr;
  }
}

ZKObject* ZKData_PROBLEM_SUMMARY::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  node_location.SetSize(1, -1);
  const int r = ids.GetSize() >= 1 ? ids(1) : 0;
  if (r < 1 || r > kRows) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  ZKFEModel* model = zk_current_fe_model();
  const uint64_t h = model->calculate_hash_model_state();
  // One pass fills the whole table, so further rows of an unchanged model state cost only the
  // hash. The size test forces a pass while the table is still unfilled.
  if (h == state_hash && table.rows() == kRows) return reinterpret_cast<ZKObject*>(&table(1));
  state_hash = h;
  table.resize(kRows);
  for (int i = 1; i <= kRows; ++i) table(i) = 0.0;
  // Odd rows hold minima and even rows maxima, so the first real value replaces either start
  // value. A component that no node has keeps them.
  for (int i = 1; i <= 17; i += 2) {
    table(i) = 1e20;
    table(i + 1) = -1e20;
  }
  node_reactions.SetSize(6, -1);
  for (int i = 1; i <= model->nodes.GetSize(); ++i) {
    const RCV& x = model->nodes(i).coords;
    const int c = x.rows();
    const RCV* F = i <= model->global_forces.GetSize() ? &model->global_forces(i) : nullptr;
    const RCV* L = i <= model->global_external_loads.GetSize() ? &model->global_external_loads(i) : nullptr;
    const int n = F != nullptr ? F->rows() : 0;
    for (int k = 1; k <= 3 && k <= c; ++k) {
      table(2 * k - 1) = std::min(table(2 * k - 1), x(k));
      table(2 * k) = std::max(table(2 * k), x(k));
    }
    const RCV* ref = i <= model->reference_nodes.GetSize() ? &model->reference_nodes(i).coords : nullptr;
    for (int k = 1; k <= 6 && k <= c; ++k) {
      // Displacement is the current coordinate minus the reference one; a node without a reference
      // node counts as undisplaced. For k = 4 the rows are 13 and 14.
      const double d = x(k) - (ref != nullptr ? entry(*ref, k) : x(k));
      table(5 + 2 * k) = std::min(table(5 + 2 * k), d);
      table(6 + 2 * k) = std::max(table(6 + 2 * k), d);
    }
    double loads[6] = {0, 0, 0, 0, 0, 0}, forces[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 1; k <= 6 && k <= n; ++k) {
      loads[k - 1] = L != nullptr ? entry(*L, k) : 0.0;
      forces[k - 1] = entry(*F, k);
      table(18 + k) += loads[k - 1];
    }
    node_location(1) = i;
    // Cleared for each node, so that a node without reactions does not inherit those of the node
    // before it.
    for (int j = 1; j <= 6; ++j) node_reactions(j) = 0.0;
    unsigned level = 0;
    if (reactions_item.set_location(node_location, level) == ZK_DATA_FOUND)
      for (int j = 1; j <= std::min(n, 6); ++j)
        if (const void* p = reactions_item.item_ptr(j)) node_reactions(j) = *static_cast<const double*>(p);
    double reactions[6];
    for (int k = 1; k <= 6; ++k) {
      reactions[k - 1] = node_reactions(k);
      table(24 + k) += reactions[k - 1];
    }
    for (int k = 1; k <= 6 && k <= n; ++k) table(30 + k) += forces[k - 1];
    add_moment(table, 37, x, c, loads, n);
    add_moment(table, 40, x, c, reactions, n);
    add_moment(table, 43, x, c, forces, n);
  }
  return reinterpret_cast<ZKObject*>(&table(1));
}
