// Cell maps of elements over an axis-aligned box: every element is entered in each cell
// of a uniform grid that its node range touches, so that a point search looks only at
// the elements of one cell.
#include <algorithm>
#include <climits>
#include <cmath>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Builds the cell maps from three sources: the whole mesh, the reinforcement elements, and
// imported arrays of coordinates and incidences. Each builder empties its maps with size_map,
// turns the nodes of an element into cells, collects these in a Range and lets enter write the
// element into the cells of that range. The group map and the element map are filled together, so
// entries at the same position of the same cell name one element. A search must use the same box
// and cell counts as the build, or it will look in the wrong cell.
typedef ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::CellMap ZKCellMap;

namespace {

// A box width or a margin that does not exceed this bound is treated as zero.
constexpr double kTiny = 2.2250738585072014e-303;

// The cell of one coordinate. A flat or reversed box (no positive width) has one cell
// in that direction: nothing to divide by and nothing to search beyond cell 1.
int cell_of(double x, double lo, double hi, int n) {
  const double width = hi - lo;
  // Written as a negated comparison so that a width that is not a number also ends in cell 1.
  if (!(width > kTiny) || n < 1) return 1;
  // In a box from 0 to 10 with 5 cells, x = 4 gives q = 2 and so cell 3, while x = 10 gives q = 5
  // and is held in cell 5.
  const double q = (x - lo) * n / width;
  // Points below the box and values that are not numbers go to cell 1, points above it to cell n.
  // Both tests come before the cast, because converting a double that does not fit an int is
  // undefined.
  if (!(q >= 0.0)) return 1;
  if (q >= static_cast<double>(n)) return n;
  return std::clamp(static_cast<int>(q) + 1, 1, n);
}

void size_map(ZKCellMap& map, int nx, int ny, int nz) {
  nx = std::max(nx, 1), ny = std::max(ny, 1), nz = std::max(nz, 1);
  // Shrinking to nothing first drops the cells of an earlier build, so that old entries do not
  // survive in a map that is used again.
  map.SetSize(0, -1);
  map.SetSize(nx, -1);
  for (int i = 1; i <= nx; ++i) {
    map(i).SetSize(ny, -1);
    for (int j = 1; j <= ny; ++j) {
      map(i)(j).SetSize(nz, -1);
      for (int k = 1; k <= nz; ++k) map(i)(j)(k).RemoveAll();
    }
  }
}

// Starts reversed, with each minimum above its maximum, so the first widen sets both ends. A range
// that was never widened makes the loops of enter run zero times.
struct Range {
  int imin = INT_MAX, imax = -INT_MAX, jmin = INT_MAX, jmax = -INT_MAX, kmin = INT_MAX, kmax = -INT_MAX;
  void widen(int i, int j, int k) {
    imin = std::min(imin, i), imax = std::max(imax, i);
    jmin = std::min(jmin, j), jmax = std::max(jmax, j);
    kmin = std::min(kmin, k), kmax = std::max(kmax, k);
  }
};

// Enters the element in the whole block of cells, including cells that its real shape may miss. A
// range of i 2 to 3, j 1 to 1 and k 1 to 1 fills two cells. The two Add calls belong together, as
// they keep the maps parallel.
void enter(const Range& r, int g, int e, int nx, int ny, int nz, ZKCellMap& group_map, ZKCellMap& element_map) {
  for (int i = std::max(r.imin, 1); i <= std::min(r.imax, nx); ++i)
    for (int j = std::max(r.jmin, 1); j <= std::min(r.jmax, ny); ++j)
      for (int k = std::max(r.kmin, 1); k <= std::min(r.kmax, nz); ++k) {
        group_map(i)(j)(k).Add(g);
        element_map(i)(j)(k).Add(e);
      }
}

// A coordinate that the node does not have counts as 0, so plane nodes can be asked for a third
// one.
double coordinate(const ZKNode& node, int c) { return c <= node.coords.rows() ? node.coords(c) : 0.0; }

}  // namespace

void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::global_nodes_octree_coords_3D(double x, double y, double z, double xmin,
                                                                         double xmax, double ymin, double ymax,
                                                                         double zmin, double zmax, int nx, int ny,
                                                                         int nz, int& i, int& j, int& k) {
  i = cell_of(x, xmin, xmax, nx);
  j = cell_of(y, ymin, ymax, ny);
  k = cell_of(z, zmin, zmax, nz);
}

// Has no k to set, so callers preset k to 1 for the plane case.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::global_nodes_octree_coords_2D(double x, double y, double xmin, double xmax,
                                                                         double ymin, double ymax, int nx, int ny,
                                                                         int& i, int& j) {
  i = cell_of(x, xmin, xmax, nx);
  j = cell_of(y, ymin, ymax, ny);
}

// Gives the block of cells that an element covers when each node is shifted by the margin both
// ways. A null element or one without usable nodes returns the reversed start range, with minima
// at INT_MAX, over which a loop runs zero times.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::find_element_octree_min_max_ids(
    ZKElement* element, ZKFEModel* model, double xmin, double xmax, double ymin, double ymax, double zmin,
    double zmax, int nx, int ny, int nz, int& imin, int& imax, int& jmin, int& jmax, int& kmin, int& kmax,
    double margin) {
  Range r;
  const bool three_d = model->get_dimension() >= 3;
  // The reference nodes are used only if there are at least as many as model nodes, so that a
  // valid node number is also valid there; otherwise the model nodes serve.
  const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= model->nodes.GetSize() && model->reference_nodes.GetSize() > 0
                                ? model->reference_nodes
                                : model->nodes;
  for (int a = 1; element != nullptr && a <= element->incidences.GetSize(); ++a) {
    const int n = static_cast<int>(element->incidences(a));
    if (n < 1 || n > nodes.GetSize()) continue;
    const double x = coordinate(nodes(n), 1), y = coordinate(nodes(n), 2), z = coordinate(nodes(n), 3);
    auto widen_at = [&](double m) {
      int i = 1, j = 1, k = 1;
      if (three_d)
        global_nodes_octree_coords_3D(x + m, y + m, z + m, xmin, xmax, ymin, ymax, zmin, zmax, nx, ny, nz, i, j, k);
      else
        global_nodes_octree_coords_2D(x + m, y + m, xmin, xmax, ymin, ymax, nx, ny, i, j);
      r.widen(i, j, k);
    };
    // The two shifted points are opposite corners of a box around the node, which is enough to
    // find its outermost cells. For x = 4 and a margin of 1.5 in a box from 0 to 10 with 5 cells,
    // 2.5 falls in cell 2 and 5.5 in cell 3. A zero margin needs one point only.
    widen_at(-margin);
    if (std::fabs(margin) > kTiny) widen_at(margin);
  }
  imin = r.imin, imax = r.imax, jmin = r.jmin, jmax = r.jmax, kmin = r.kmin, kmax = r.kmax;
}

// Whether the grid is spatial is decided by the three_d argument and not by the model's dimension.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::elements_vs_octree_map(ZKFEModel* model, double xmin, double xmax,
                                                                  double ymin, double ymax, double zmin, double zmax,
                                                                  int nx, int ny, int nz, int three_d,
                                                                  ZKCellMap& group_map, ZKCellMap& element_map) {
  size_map(group_map, nx, ny, nz);
  size_map(element_map, nx, ny, nz);
  const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= model->nodes.GetSize() && model->reference_nodes.GetSize() > 0
                                ? model->reference_nodes
                                : model->nodes;
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      const ZKElement& element = group.elements(e);
      Range r;
      for (int a = 1; a <= element.incidences.GetSize(); ++a) {
        const int n = static_cast<int>(element.incidences(a));
        // An invalid node number is passed over, and the remaining nodes still define the range.
        if (n < 1 || n > nodes.GetSize()) continue;
        int i = 1, j = 1, k = 1;
        if (three_d != 0)
          global_nodes_octree_coords_3D(coordinate(nodes(n), 1), coordinate(nodes(n), 2), coordinate(nodes(n), 3),
                                        xmin, xmax, ymin, ymax, zmin, zmax, nx, ny, nz, i, j, k);
        else
          global_nodes_octree_coords_2D(coordinate(nodes(n), 1), coordinate(nodes(n), 2), xmin, xmax, ymin, ymax,
                                        nx, ny, i, j);
        r.widen(i, j, k);
      }
      // The numbers entered are positions in the model's arrays, not reference ids. In the plane
      // case k is always 1, so only the first layer is filled.
      enter(r, g, e, nx, ny, three_d != 0 ? nz : 1, group_map, element_map);
    }
  }
}

ZKReinforcementGeneratorHooks& zk_reinforcement_generator_hooks() {
  // One instance serves the whole program. It is returned by reference so that a caller can set
  // the hook that the reinforcement map reads later.
  static ZKReinforcementGeneratorHooks hooks;
  return hooks;
}

// Returns 2 for a layered shell with reinforcement layers, 3 for a beam with bars and 0 for
// everything else, including an invalid group. The geometry belongs to the group, so the answer
// holds for all of its elements.
int ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::embedded_reinforcement_kind(ZKFEModel* model, int g) {
  if (g < 1 || g > model->element_groups.GetSize()) return 0;
  const int id = static_cast<int>(model->element_groups(g).geometry);
  // An unset geometry gives null, which fails each dynamic_cast below and ends in 0.
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  if (auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry))
    return shell->number_of_rfc_layers() > 0 ? 2 : 0;
  if (auto* beam = dynamic_cast<ZKBeam3DGeometry*>(geometry)) return beam->number_of_bars() > 0 ? 3 : 0;
  if (auto* beam = dynamic_cast<ZKBeam1DGeometry*>(geometry)) return beam->number_of_bars() > 0 ? 3 : 0;
  return 0;
}

// The maps argument holds six pointers, a group map and an element map for each kind: 0 and 1 for
// discrete bars and plates, 2 and 3 for shells, 4 and 5 for beams. A kind with either pointer null
// is skipped.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::reinf_elements_vs_octree_map(ZKFEModel* model, double xmin, double xmax,
                                                                        double ymin, double ymax, double zmin,
                                                                        double zmax, int nx, int ny, int nz,
                                                                        int three_d, CellMap* const* maps) {
  const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= model->nodes.GetSize() && model->reference_nodes.GetSize() > 0
                                ? model->reference_nodes
                                : model->nodes;
  // Checks both numbers itself, because the pairs for discrete reinforcement come from a hook; a
  // pair outside the model is dropped without a message.
  auto add = [&](int kind, int g, int e) {
    if (g < 1 || g > model->element_groups.GetSize()) return;
    ZKElementGroup& group = model->element_groups(g);
    if (e < 1 || e > group.elements.GetSize()) return;
    const ZKElement& element = group.elements(e);
    Range r;
    for (int a = 1; a <= element.incidences.GetSize(); ++a) {
      const int n = static_cast<int>(element.incidences(a));
      if (n < 1 || n > nodes.GetSize()) continue;
      int i = 1, j = 1, k = 1;
      if (three_d != 0)
        global_nodes_octree_coords_3D(coordinate(nodes(n), 1), coordinate(nodes(n), 2), coordinate(nodes(n), 3), xmin,
                                      xmax, ymin, ymax, zmin, zmax, nx, ny, nz, i, j, k);
      else
        global_nodes_octree_coords_2D(coordinate(nodes(n), 1), coordinate(nodes(n), 2), xmin, xmax, ymin, ymax, nx,
                                      ny, i, j);
      r.widen(i, j, k);
    }
    enter(r, g, e, nx, ny, three_d != 0 ? nz : 1, *maps[2 * kind], *maps[2 * kind + 1]);
  };
  static const char* const kKindTitles[3] = {"\nDiscrete reinforcement bars and plates - ",
                                             "\nEmbedded shell reinforcement - ", "\nEmbedded beam reinforcement - "};
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  bool header = false;
  for (int kind = 0; kind < 3; ++kind) {
    if (maps[2 * kind] == nullptr || maps[2 * kind + 1] == nullptr) continue;
    size_map(*maps[2 * kind], nx, ny, nz);
    size_map(*maps[2 * kind + 1], nx, ny, nz);
    // The grid and its filling are printed so that the user can judge the cell counts.
    if (!header && out != nullptr) {
      header = true;
      *out << "\n\nReinforcement elements' map grid statistics:"
            << "\nNx: " << nx << ", Ny: " << ny << ", Nz: " << nz << ", total N: " << nx * ny * nz
            << "\nXmin: " << xmin << ", Xmax: : " << xmax << ", Ymin: " << ymin << ", Ymax: :  " << ymax
            << ", Zmin: " << zmin << ", Zmax: : " << zmax;
    }
    if (kind == 0) {
      // Discrete reinforcement: the elements the generator's reinforcement macro-elements made.
      ZKObject* generator = model->generator;
      // Without a generator the discrete maps stay empty but are still sized and reported. With
      // one, the hook must have been set, or the build stops with an exception.
      if (generator != nullptr) {
        auto hook = zk_reinforcement_generator_hooks().discrete_reinforcement_elements;
        if (hook == nullptr)
          throw_zk(ZKException, 303, "discrete_reinforcement_elements hook of the model generator != NULL");
        AB_UM<int, int> groups, elements;
        hook(generator, groups, elements);
        // The two lists are read as pairs, up to the end of the shorter one.
        for (int i = 1; i <= groups.GetSize() && i <= elements.GetSize(); ++i) add(0, groups(i), elements(i));
      }
    } else {
      for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
        // The loop's kinds 1 and 2 correspond to the return values 2 and 3, hence the added one.
        if (embedded_reinforcement_kind(model, g) != kind + 1) continue;
        for (int e = 1; e <= model->element_groups(g).elements.GetSize(); ++e) add(kind, g, e);
      }
    }
    // Counts entries and not elements, so an element in three cells counts three times. Cells
    // holding 3, 0, 1 and 0 entries give a total of 4, an average of 1, two empty cells and a
    // largest count of 3.
    long total = 0, cells = 0, empty = 0, largest = 0;
    const ZKCellMap& element_map = *maps[2 * kind + 1];
    for (int i = 1; i <= element_map.GetSize(); ++i)
      for (int j = 1; j <= element_map(i).GetSize(); ++j)
        for (int k = 1; k <= element_map(i)(j).GetSize(); ++k) {
          const long n = element_map(i)(j)(k).GetSize();
          total += n, ++cells;
          if (n == 0) ++empty;
          largest = std::max(largest, n);
        }
    if (out != nullptr)
      *out << kKindTitles[kind] << "total in cells: " << total
          << ", average in cell: " << (cells > 0 ? static_cast<double>(total) / static_cast<double>(cells) : 0.0)
          << ", empty cells: " << empty << ", max. in cell: " << largest;
  }
  if (out != nullptr) out->flush();
}

// Does the same for a mesh that exists only as arrays: coords has one list for each node, and
// incidences holds node numbers by group and element. No model is consulted.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::import_elements_vs_octree_map(
    AO_UM<AB_UM<double, double>, AB_UM<double, double>&>& coords,
    AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>& incidences,
    double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, int nx, int ny, int nz,
    int three_d, ZKCellMap& group_map, ZKCellMap& element_map) {
  size_map(group_map, nx, ny, nz);
  size_map(element_map, nx, ny, nz);
  // Like coordinate, reads a missing component as 0.
  auto at = [&](int n, int c) { return c <= coords(n).GetSize() ? coords(n)(c) : 0.0; };
  for (int g = 1; g <= incidences.GetSize(); ++g) {
    for (int e = 1; e <= incidences(g).GetSize(); ++e) {
      const AB_UM<int, int>& list = incidences(g)(e);
      // The imported variant's running range starts at cells 1000 and -1000.
      Range r;
      r.imin = r.jmin = r.kmin = 1000;
      r.imax = r.jmax = r.kmax = -1000;
      bool any = false;
      for (int a = 1; a <= list.GetSize(); ++a) {
        const int n = list(a);
        if (n < 1 || n > coords.GetSize()) continue;
        int i = 1, j = 1, k = 1;
        if (three_d != 0)
          global_nodes_octree_coords_3D(at(n, 1), at(n, 2), at(n, 3), xmin, xmax, ymin, ymax, zmin, zmax, nx, ny, nz,
                                        i, j, k);
        else
          global_nodes_octree_coords_2D(at(n, 1), at(n, 2), xmin, xmax, ymin, ymax, nx, ny, i, j);
        r.widen(i, j, k);
        any = true;
      }
      // An element without a single valid node is entered nowhere.
      if (any) enter(r, g, e, nx, ny, three_d != 0 ? nz : 1, group_map, element_map);
    }
  }
}
