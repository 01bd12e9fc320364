// Imported geometry coefficients: for every node of the model, the points of another
// analysis's mesh (read from its binary geometry file) from which a nodal value is
// interpolated, with their weights. A node inside an imported element takes the
// element's shape values there; any other node takes its nearest imported point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKStream.h"

namespace {

struct ImportedElement {
  int shape = 0;
  std::vector<std::vector<int>> cells;  // point positions, 0-based
};

// The search grid over the model's nodes: bounds, cell counts and the cell of a position.
struct Grid {
  int c = 2;
  double lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0};
  int n[3] = {1, 1, 1};
  int index(int j, double x) const {
    int i = static_cast<int>((x - lower[j]) * n[j] / (upper[j] - lower[j])) + 1;
    return std::clamp(i, 1, n[j]);
  }
  int cell(int a, int b, int g) const { return ((a - 1) * n[1] + (b - 1)) * n[2] + (g - 1); }
  int cells() const { return n[0] * n[1] * n[2]; }
};

template <class T>
void read_value(std::ifstream& in, T& v, const CString& file) {
  in.read(reinterpret_cast<char*>(&v), sizeof v);
  if (in.gcount() != static_cast<std::streamsize>(sizeof v))
    throw_zk(ZKException, 303, (CString("complete geometry file ") + file).GetString());
}

double distance2(const std::vector<double>& p, const double x[3], int c) {
  double s = 0.0;
  for (int j = 0; j < c; ++j) s += (p[j] - x[j]) * (p[j] - x[j]);
  return s;
}

}  // namespace

void ZKStructures::calculate_imported_geometry_coeffs(CString& file,
                                                      std::vector<std::vector<std::pair<int, double>>>& coeffs) {
  const double d = get_negligible_absolute_size_error(0.0);
  const int c = get_dimension() >= 3 ? 3 : 2;
  const int N = nodes.GetSize();
  AO<ZKNode>& ref = reference_nodes.GetSize() >= N ? reference_nodes : nodes;
  auto coord = [&](int u, int j) {
    const RCV& x = ref(u).coords;
    return j < x.rows() ? x(j + 1) : 0.0;
  };

  // The grid: cells of about one element each, centred on the node box.
  Grid grid;
  grid.c = c;
  for (int j = 0; j < c; ++j) grid.lower[j] = 1e20, grid.upper[j] = -1e20;
  for (int u = 1; u <= N; ++u)
    for (int j = 0; j < c; ++j) {
      grid.lower[j] = std::min(grid.lower[j], coord(u, j));
      grid.upper[j] = std::max(grid.upper[j], coord(u, j));
    }
  if (N < 1)
    for (int j = 0; j < c; ++j) grid.lower[j] = grid.upper[j] = 0.0;
  long S = 0, R = 0;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    ZKElementType* type = static_cast<int>(element_groups(g).group_id) >= 1 ? element_groups(g).get_element_type(this)
                                                                           : nullptr;
    const int shape = type != nullptr ? type->element_shape : 0;
    const bool filling = c == 2 ? (shape == 2 || shape == 3 || shape == 10 || shape == 11)
                                : (shape == 4 || shape == 5 || shape == 6 || shape == 8 || shape == 9);
    (filling ? S : R) += element_groups(g).elements.GetSize();
  }
  const double n_el = S != 0 ? S : R != 0 ? R : 1;
  double V = 1.0, longest = 0.0;
  for (int j = 0; j < c; ++j) {
    V *= grid.upper[j] - grid.lower[j];
    longest = std::max(longest, grid.upper[j] - grid.lower[j]);
  }
  double h = std::pow(V / n_el, 1.0 / c);
  // A box flat along an axis has no volume: the cells then follow its longest extent, and
  // never fall below the negligible size.
  if (!(h > d)) h = std::max(longest / n_el, std::max(d, 1e-10));
  for (int j = 0; j < c; ++j) {
    grid.lower[j] -= 0.1 * h;
    grid.upper[j] += 0.1 * h;
    int n = static_cast<int>((grid.upper[j] - grid.lower[j]) / h);
    if (grid.upper[j] > grid.lower[j] + n * h) ++n;
    n = std::max(n, 1);
    const double e = (grid.lower[j] + n * h - grid.upper[j]) * 0.5;
    grid.lower[j] -= e;
    grid.upper[j] += e;
    grid.n[j] = n;
  }

  get_full_path(file, work_directory, current_step_id);
  std::ifstream in(file.GetString(), std::ios::binary);
  if (!in) throw_zk(ZKFEModelExc, 341, file.GetString());
  char header[8];
  in.read(header, 8);
  if (in.gcount() != 8) throw_zk(ZKException, 303, (CString("complete geometry file ") + file).GetString());
  int32_t P = 0, dim = 0;
  read_value(in, P, file);
  read_value(in, dim, file);
  if (dim != c) throw_zk(ZKException, 303, "import_dim==problem_dim");
  if (P < 1) throw_zk(ZKException, 303, "closest_import_node_id>0");
  std::vector<std::vector<double>> points(static_cast<size_t>(P), std::vector<double>(static_cast<size_t>(c)));
  std::vector<int> ids(static_cast<size_t>(P));
  for (int k = 0; k < P; ++k) {
    int32_t id = 0;
    read_value(in, id, file);
    ids[k] = id;
    for (int j = 0; j < c; ++j) read_value(in, points[k][j], file);
  }
  std::vector<ImportedElement> elements;
  std::vector<char> marked(static_cast<size_t>(P), 0);
  int32_t M = 0;
  in.read(reinterpret_cast<char*>(&M), 4);
  if (in.gcount() != 4) M = 0;
  for (int e = 0; e < M; ++e) {
    ImportedElement element;
    int32_t count = 0, shape = 0;
    read_value(in, count, file);
    read_value(in, shape, file);
    element.shape = shape;
    for (int l = 0; l < count; ++l) {
      int32_t n = 0;
      read_value(in, n, file);
      std::vector<int> cell;
      for (int i = 0; i < n; ++i) {
        int32_t k = 0;
        read_value(in, k, file);
        if (k < 1 || k > P) throw_zk(ZKException, 303, (CString("point positions in ") + file).GetString());
        cell.push_back(k - 1);
        marked[k - 1] = 1;
      }
      element.cells.push_back(cell);
    }
    elements.push_back(element);
  }
  in.close();

  double box_lo[3] = {1e20, 1e20, 1e20}, box_hi[3] = {-1e20, -1e20, -1e20};
  for (const auto& p : points)
    for (int j = 0; j < c; ++j) box_lo[j] = std::min(box_lo[j], p[j]), box_hi[j] = std::max(box_hi[j], p[j]);
  for (int j = 0; j < c; ++j) box_lo[j] -= d, box_hi[j] += d;

  auto cell_of = [&](const double* x, int idx[3]) {
    for (int j = 0; j < 3; ++j) idx[j] = j < c ? grid.index(j, x[j]) : 1;
  };
  std::vector<std::vector<int>> cell_points(static_cast<size_t>(grid.cells()));
  for (int k = 0; k < P; ++k) {
    int idx[3];
    cell_of(points[k].data(), idx);
    cell_points[grid.cell(idx[0], idx[1], idx[2])].push_back(k);
  }
  std::vector<std::vector<std::pair<int, int>>> cell_elements(static_cast<size_t>(grid.cells()));
  for (int e = 0; e < M; ++e)
    for (int l = 0; l < static_cast<int>(elements[e].cells.size()); ++l) {
      int lo[3] = {1 << 30, 1 << 30, 1}, hi[3] = {0, 0, 1};
      for (int k : elements[e].cells[l]) {
        int idx[3];
        cell_of(points[k].data(), idx);
        for (int j = 0; j < c; ++j) lo[j] = std::min(lo[j], idx[j]), hi[j] = std::max(hi[j], idx[j]);
      }
      for (int a = lo[0]; a <= hi[0]; ++a)
        for (int b = lo[1]; b <= hi[1]; ++b)
          for (int g = lo[2]; g <= hi[2]; ++g) cell_elements[grid.cell(a, b, g)].push_back({e, l});
    }

  coeffs.assign(static_cast<size_t>(N), {});
  const bool use_marks = M > 0;
  const int rings = std::max({grid.n[0], grid.n[1], grid.n[2]});
  int failed = 0;
  for (int u = 1; u <= N; ++u) {
    double x[3] = {coord(u, 0), coord(u, 1), c == 3 ? coord(u, 2) : 0.0};
    int at[3];
    cell_of(x, at);
    // The nearest point, ring by ring around the node's cell.
    int q = -1;
    double best = 1e300;
    for (int r = 0; r <= rings && q < 0; ++r) {
      for (int a = std::max(1, at[0] - r); a <= std::min(grid.n[0], at[0] + r); ++a)
        for (int b = std::max(1, at[1] - r); b <= std::min(grid.n[1], at[1] + r); ++b)
          for (int g = std::max(1, at[2] - r); g <= std::min(grid.n[2], at[2] + r); ++g)
            for (int k : cell_points[grid.cell(a, b, g)]) {
              if (use_marks && !marked[k]) continue;
              const double s = distance2(points[k], x, c);
              if (s < best) best = s, q = k;
            }
    }
    if (q < 0) throw_zk(ZKException, 303, "closest_import_node_id>0");
    auto& list = coeffs[u - 1];
    const double delta = std::sqrt(best);
    if (delta <= d || !use_marks) {
      list.push_back({ids[q], 1.0});
      continue;
    }
    double outside = -1e300;
    for (int j = 0; j < c; ++j) outside = std::max({outside, box_lo[j] - x[j], x[j] - box_hi[j]});
    if (outside > 0.0) {
      list.push_back({ids[q], 1.0});
      zk_issue_message("ZKFEModel", 724, zkint_to_zkstring(ref(u).node_id.get_ref_id(), 0),
                       zkreal_to_zkstring(outside, 0, 6));
      ++failed;
      continue;
    }
    double smallest = 1e20;
    bool placed = false;
    for (const auto& pair : cell_elements[grid.cell(at[0], at[1], at[2])]) {
      const ImportedElement& element = elements[pair.first];
      const std::vector<int>& cell = element.cells[pair.second];
      int n = static_cast<int>(cell.size());
      RCV xs(n), ys(n), zs(n), w(n);
      for (int i = 0; i < n; ++i) {
        xs(i + 1) = points[cell[i]][0];
        ys(i + 1) = points[cell[i]][1];
        zs(i + 1) = c == 3 ? points[cell[i]][2] : 0.0;
      }
      double accuracy = 1e20;
      const int inside =
          c == 2 ? ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(element.shape, xs, ys, n, x[0], x[1], w, 1,
                                                                             0.0, d, accuracy)
                 : ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(nullptr, nullptr, element.shape, xs, ys,
                                                                             zs, n, x[0], x[1], x[2], w, 1, 0.0, d,
                                                                             accuracy, nullptr);
      if (inside != 0) {
        for (int i = 0; i < n && i < static_cast<int>(cell.size()); ++i) list.push_back({ids[cell[i]], w(i + 1)});
        placed = true;
        break;
      }
      smallest = std::min(smallest, accuracy);
    }
    if (!placed) {
      list.push_back({ids[q], 1.0});
      zk_issue_message("ZKFEModel", 724, zkint_to_zkstring(ref(u).node_id.get_ref_id(), 0),
                       zkreal_to_zkstring(smallest, 0, 6));
      ++failed;
    }
  }
  if (failed > 0) zk_issue_message("ZKFEModel", 823, zkint_to_zkstring(failed, 0), zkint_to_zkstring(N, 0));

  // A list that lands farther from its node than its first point keeps that point alone.
  for (int u = 1; u <= N; ++u) {
    auto& list = coeffs[u - 1];
    if (list.size() < 2) continue;
    double x[3] = {coord(u, 0), coord(u, 1), c == 3 ? coord(u, 2) : 0.0};
    auto point_of = [&](int id) -> const std::vector<double>& {
      for (int k = 0; k < P; ++k)
        if (ids[k] == id) return points[k];
      return points[0];
    };
    double y[3] = {0, 0, 0};
    for (const auto& pair : list) {
      const auto& p = point_of(pair.first);
      for (int j = 0; j < c; ++j) y[j] += pair.second * p[j];
    }
    std::vector<double> yv(y, y + c);
    if (distance2(yv, x, c) > distance2(point_of(list[0].first), x, c)) {
      list.resize(1);
      list[0].second = 1.0;
    }
  }
}
