// The isoparametric macro-element: its keywords, its check and the structured mesh it
// generates.
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKIsoMacroSupport.h"
#include "Vmesh/zelto_interface.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKIsoMacroElement, ZKMacroElement, 2)

namespace {

// The position in this table is the k that read() switches on, and read() also passes the count 9.
// A keyword added or moved has to change there too; the three default sizes rely on k - 5 being
// their direction.
constexpr const char* kKeywords[] = {"DIVISION", "DIR", "DR", "LINEAR", "QUADRATIC", "BAR",
                                     "DEFAULT_DX", "DEFAULT_DY", "DEFAULT_DZ"};

using zk_iso_macro::current_model;
using zk_iso_macro::model_dimension;
using zk_iso_macro::syntax_error;
using zk_iso_macro::type_nodes;

// Grid end of an index: 0 first, 1 last, -1 interior.
int end_of(int index, int points) { return index == 1 ? 0 : index == points ? 1 : -1; }

}  // namespace

// The output call takes no model, so any model other than the current one is refused here instead
// of sending the node elsewhere.
int zk_macro_output_node(ZKFEModel& model, int ref, double x, double y, double z) {
  if (FE_Model_Ptr.get() != &model) throw_zk(ZKException, 303, "model == FE_Model_Ptr");
  return zelto_output_node(ref, x, y, z);
}

// The generators bind their elements through the output hooks' binding (and its lookup
// hints); their groups are checked by their own readers.
int zk_macro_output_element(ZKFEModel& model, int group, int ref, const int* nodes, int n) {
  return zelto_bind_fe_element(model, group, ref, nodes, n);
}

// The lists get one entry per dimension of the model that is current at construction. A default
// size of -1 means not given, since apply_size accepts only values from 1e-10 up.
ZKIsoMacroElement::ZKIsoMacroElement() {
  const int d = model_dimension();
  divisions.SetSize(d, -1);
  default_sizes.SetSize(d, -1);
  division_ratios.SetSize(d, -1);
  for (int i = 1; i <= d; ++i) divisions(i) = 1, default_sizes(i) = -1.0;
}

// The members are listed by hand here, in operator= and in Serialize, so a new one has to be added
// to all three.
ZKIsoMacroElement::ZKIsoMacroElement(const ZKIsoMacroElement& src) : ZKMacroElement(src) {
  divisions = src.divisions;
  division_ratios = src.division_ratios;
  quadratic = src.quadratic;
  default_sizes = src.default_sizes;
}

ZKIsoMacroElement& ZKIsoMacroElement::operator=(const ZKIsoMacroElement& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  divisions = src.divisions;
  division_ratios = src.division_ratios;
  quadratic = src.quadratic;
  default_sizes = src.default_sizes;
  return *this;
}

// Loading reads the members in the order they were stored, so that order is part of the archive
// format. Storing keeps version at 2 and thus writes the default sizes too.
void ZKIsoMacroElement::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  int version = 2;
  if (!ar.IsStoring()) {
    version = get_archive_version_id(GetThisClass());
    if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  if (ar.IsStoring())
    ar << quadratic;
  else
    ar >> quadratic;
  divisions.Serialize(ar);
  division_ratios.Serialize(ar);
  if (version >= 2) {
    default_sizes.Serialize(ar);
  } else {
    // Version 1 archives hold no default sizes; marking them as not given leaves the loaded
    // divisions in force.
    for (int i = 1; i <= default_sizes.GetSize(); ++i) default_sizes(i) = -1.0;
  }
}

namespace {

// Which block an item falls in: 0 base, 1 order flag, 2 divisions, 3 default sizes, 4
// ratios (direction d, entry k), -1 beyond.
int item_block(const ZKIsoMacroElement& me, int item, int& d, int& k) {
  // For D = 3, items 6 to 8 are divisions, 9 to 11 default sizes and the ratios start at 12, one
  // direction after another. With ratio lists of 2 and 3 entries, item 14 is the third ratio
  // overall, hence d = 2 and k = 1. The returns use the comma operator: d and k are set first and
  // the last value is the block.
  const int D = me.divisions.GetSize();
  d = k = 0;
  if (item >= 1 && item <= 4) return 0;
  if (item == 5) return 1;
  if (item > 5 && item <= 5 + D) return d = item - 5, 2;
  if (item > 5 + D && item <= 5 + 2 * D) return d = item - 5 - D, 3;
  int at = item - 5 - 2 * D;
  for (int dir = 1; dir <= me.division_ratios.GetSize() && at >= 1; ++dir) {
    const int n = const_cast<ZKIsoMacroElement&>(me).division_ratios(dir).GetSize();
    if (at <= n) return d = dir, k = at, 4;
    at -= n;
  }
  return -1;
}

}  // namespace

// Has to agree with the layout in item_block. The count changes with the ratio lists, so it should
// be asked for again after they change.
int ZKIsoMacroElement::number_of_items() const {
  int n = 5 + 2 * divisions.GetSize();
  for (int d = 1; d <= division_ratios.GetSize(); ++d) n += const_cast<ZKIsoMacroElement*>(this)->division_ratios(d).GetSize();
  return n;
}

CString ZKIsoMacroElement::item_label(int item) const {
  int d = 0, k = 0;
  static const char* const div[] = {"", "NDivR", "NDivS", "NDivT"};
  static const char* const def[] = {"", "DefDX", "DefDY", "DefDZ"};
  static const char* const ratio[] = {"", "DivR(%i)", "DivS(%i)", "DivT(%i)"};
  switch (item_block(*this, item, d, k)) {
    case 0: return ZKMacroElement::item_label(item);
    case 1: return CString("2nd \xB0");
    case 2: return CString(div[d]);
    case 3: return CString(def[d]);
    case 4: {
      char text[32];
      std::snprintf(text, sizeof text, ratio[d], k);
      return CString(text);
    }
    default: return CString("Unknown");
  }
}

// Type 3 goes with the order flag and the divisions, 5 with the sizes and ratios. The codes must
// match what item_ptr points to, because the caller gets only an untyped pointer.
int ZKIsoMacroElement::item_type(int item) const {
  int d = 0, k = 0;
  switch (item_block(*this, item, d, k)) {
    case 0: return ZKMacroElement::item_type(item);
    case 1: case 2: return 3;
    default: return 5;
  }
}

// The pointers lead into the element's own members, so writing through them changes it. One to a
// ratio is good only until its list is cleared or extended.
void* ZKIsoMacroElement::item_ptr(int item) const {
  int d = 0, k = 0;
  auto& me = const_cast<ZKIsoMacroElement&>(*this);
  switch (item_block(*this, item, d, k)) {
    case 0: return ZKMacroElement::item_ptr(item);
    case 1: return &me.quadratic;
    case 2: return &me.divisions(d);
    case 3: return &me.default_sizes(d);
    case 4: return &me.division_ratios(d)(k);
    default: return nullptr;
  }
}

// DIR selects the direction for the DIVISION that follows, and DIVISION empties that direction's
// ratios before DR fills them. For example, DIR 2, DIVISION 3, DR 1 2 1 gives divisions(2) = 3
// with ratios 1, 2, 1. Without DIR the direction is 1.
int ZKIsoMacroElement::read() {
  const int d = model_dimension();
  int direction = 1;
  AB_UM<double, double>* ratios = nullptr;
  auto own = [&](int k) {
    switch (k) {
      case 0: {
        int n = 0;
        if ((zkinp >> n).fail() || n < 1) syntax_error();
        divisions(direction) = n;
        ratios = &division_ratios(direction);
        ratios->RemoveAll();
        break;
      }
      case 1: {
        int dir = 0;
        if ((zkinp >> dir).fail() || dir < 1 || dir > 3 || dir > d) syntax_error();
        direction = dir;
        break;
      }
      case 2: {
        // Before any DIVISION the ratios go to the current direction's list.
        if (ratios == nullptr) ratios = &division_ratios(direction);
        double x = 0.0;
        // The list has no count, so numbers are read until one fails, normally at the next
        // keyword. The failure is then cleared, or the keyword could not be read; at the end of
        // the input the state is kept.
        while (!(zkinp >> x).fail()) {
          if (x < 0.0) syntax_error();
          ratios->AddF(x);
        }
        if (!zkinp.eof()) zkinp.clear(0);
        break;
      }
      case 3: quadratic = 0; break;
      case 4: quadratic = 1; break;
      case 5: shape = 1; break;
      case 6: case 7: case 8: {
        const int e = k - 5;
        if (e > d) syntax_error();
        double x = 0.0;
        if ((zkinp >> x).fail()) syntax_error();
        default_sizes(e) = x;
        break;
      }
    }
  };
  return zk_iso_macro::read_passes(*this, 9, kKeywords, own, [this] { return ZKMacroElement::read(); });
}

// Checks that the shape, the number of principal nodes and the element type of the group fit
// together before anything is generated. The decoration must have as many bits set as there are
// principal nodes.
void ZKIsoMacroElement::check() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model.get_generator_ptr(0));
  const int n = principal_nodes.GetSize();
  if (count_bits(decoration) != n)
    throw_zk(ZKFEModelGenerateExc, 310, zkint_to_zkstring(n, 0), decoration_string(decoration), label(gen));
  CString type_label;
  const int g = type_nodes(model, std::abs(static_cast<int>(group_id)), &type_label);
  int lo = 0, hi = 0;
  bool type_ok = false;
  if (shape == 1) {
    lo = 2, hi = 3;
    // The group's elements must have the node count that the order asks for, for example 2 for a
    // linear bar and 3 for a quadratic one.
    type_ok = quadratic ? g == 3 : g == 2;
  } else if (shape == 3 || shape == 11) {
    lo = 4, hi = 9;
    type_ok = quadratic ? (g == 8 || g == 9) : g == 4;
  } else if (shape == 4) {
    lo = 8, hi = 20;
    type_ok = quadratic ? (g == 12 || g == 15 || g == 16 || g == 18 || g == 20) : g == 8;
  } else {
    throw_zk(ZKFEModelGenerateExc, 312, zkint_to_zkstring(shape, 0), label(gen));
  }
  if (n < lo || n > hi) throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(n, 0), label(gen));
  if (!type_ok) throw_zk(ZKFEModelGenerateExc, 313, type_label, label(gen));
  // A shape needs as many local directions as it has; the ratios must give sizes.
  const int dirs = shape == 1 ? 1 : shape == 4 ? 3 : 2;
  // Guards the loop below and generate_grid, which index divisions by local direction: a HEXA in a
  // two-dimensional model would otherwise read a third entry that does not exist.
  if (dirs > divisions.GetSize()) throw_zk(ZKFEModelGenerateExc, 312, zkint_to_zkstring(shape, 0), label(gen));
  // A trial run of the divisions. The list comes back empty when the weights sum to zero, as with
  // DR 0, which read() accepts because it rejects only negative ratios.
  for (int d = 1; d <= dirs; ++d) {
    AB_UM<double, double> c;
    division_coordinates(d, c);
    if (c.GetSize() == 0) syntax_error();
  }
}

// Turns the ratios into grid coordinates from +1 down to -1, with midpoints added for quadratic
// elements. A list that is too short repeats its last ratio and surplus entries are ignored. Three
// divisions with ratios 1, 2 get weights 1, 2, 2, scaled by 2/5 to steps 0.4, 0.8, 0.8, so the
// coordinates are 1, 0.6, -0.2, -1. Without ratios the steps are equal. The number of divisions
// must be at least 1.
void ZKIsoMacroElement::division_coordinates(int d, AB_UM<double, double>& c) {
  c.RemoveAll();
  const int n = divisions(d);
  AB_UM<double, double>& list = division_ratios(d);
  std::vector<double> w(static_cast<size_t>(n));
  double s = 2.0 / n, sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (i <= list.GetSize()) s = list(i);
    w[static_cast<size_t>(i - 1)] = s;
    sum += s;
  }
  if (!(sum > 0.0)) return;
  c.AddF(1.0);
  double x = 1.0;
  for (int i = 1; i <= n; ++i) {
    const double step = w[static_cast<size_t>(i - 1)] * 2.0 / sum;
    // The last coordinate is set rather than summed, so rounding cannot move the end off -1, where
    // neighbouring elements have to meet.
    const double next = i == n ? -1.0 : x - step;
    if (quadratic) c.AddF(0.5 * (x + next));
    c.AddF(next);
    x = next;
  }
}

// Maps 1-based grid indices to a node number starting at 1, without gaps. It reads the current
// divisions, so they must not change between numbering the nodes and connecting the elements. An
// order outside the range gives 0.
int ZKIsoMacroElement::get_elem_node_id(int i, int j, int k, int order, int serendipity) {
  if (order < 1 || order > 9) return 0;
  if (order == ORDER_R) {
    if (serendipity) throw_zk(ZKException, 303, "0");
    return i;
  }
  const int nr = divisions.GetSize() >= 1 ? divisions(1) : 1;
  const int ns = divisions.GetSize() >= 2 ? divisions(2) : 1;
  const int nt = divisions.GetSize() >= 3 ? divisions(3) : 1;
  const int idx[3] = {i, j, k};
  const int nd[3] = {nr, ns, nt};
  // fastest a, next b, slowest c (0 r, 1 s, 2 t)
  static const int dirs[9][3] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 2}, {0, 1, 2}, {0, 2, 1},
                                 {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  // The row is picked by the value of the order constant, so the table and those constants have to
  // stay in step. Row {1, 2, 0} counts s fastest, then t, then r.
  const int a = dirs[order][0], b = dirs[order][1], c = dirs[order][2];
  const bool three = order >= ORDER_RST;
  const int ia = idx[a], ib = idx[b], ic = three ? idx[c] : 1;
  const int na = nd[a], nb = nd[b];
  if (!serendipity) {
    auto points = [&](int n) { return quadratic ? 2 * n + 1 : n + 1; };
    // Plain grid: with two linear divisions in the fastest direction a line has 3 points, so point
    // (2, 2) is 2 + 1 * 3 = 5.
    return ia + ((ic - 1) * points(nb) + ib - 1) * points(na);
  }
  auto two = [&](int x, int y) {
    return ((y % 2) ? x : x - x / 2) + (y / 2) * (2 * na + 1) + ((y - 1) / 2) * (na + 1);
  };
  if (!three) return two(ia, ib);
  // A full layer lacks one centre per element face, and a layer between two full ones holds only
  // the corner points. For a single element that is 9 - 1 = 8, then 4, then 8 again: the 20 nodes
  // of the quadratic brick.
  const int layer = (2 * na + 1) * (2 * nb + 1) - na * nb;
  const int in_layer = (ic % 2) ? two(ia, ib) : (ia - ia / 2) + (ib / 2) * (na + 1);
  return in_layer + (ic / 2) * layer + ((ic - 1) / 2) * (na + 1) * (nb + 1);
}

int ZKIsoMacroElement::try_apply_dxyz(ZKFEModel* model) {
  switch (shape) {
    case 1: return try_apply_dxyz_bar(model);
    case 3: return try_apply_dxyz_quad(model);
    case 4: return try_apply_dxyz_brick(model);
    default: throw_zk(ZKException, 303, "0");
  }
}

namespace {

// The mean distance between the principal nodes of each pair (1-based positions).
double mean_distance(ZKFEModelGenerate& gen, ZKMacroElement& me, std::initializer_list<std::pair<int, int>> pairs,
                     int components) {
  // The sign of a principal node number is dropped before the lookup. Coordinates that one of the
  // two nodes lacks are left out of the distance.
  double sum = 0.0;
  int count = 0;
  for (const auto& [p, q] : pairs) {
    const int a = std::abs(static_cast<int>(me.principal_nodes(p)));
    const int b = std::abs(static_cast<int>(me.principal_nodes(q)));
    const RCV& x = gen.macro_nodes(a).coords;
    const RCV& y = gen.macro_nodes(b).coords;
    double s = 0.0;
    for (int c = 1; c <= components && c <= x.rows() && c <= y.rows(); ++c) s += (y(c) - x(c)) * (y(c) - x(c));
    sum += std::sqrt(s);
    ++count;
  }
  return count > 0 ? sum / count : 0.0;
}

// Returns 1 if the divisions of direction d were replaced. The negated comparison also turns away
// a size that is not a number. A mean of 6 and a size of 2 give 3 divisions, and a size larger
// than the mean gives 1; the old ratios go because they belonged to another count.
int apply_size(ZKIsoMacroElement& me, int d, double mean) {
  if (d > me.default_sizes.GetSize() || !(me.default_sizes(d) >= 1e-10)) return 0;
  me.division_ratios(d).RemoveAll();
  const int n = zkreal_to_zkint(mean / me.default_sizes(d));
  me.divisions(d) = n > 0 ? n : 1;
  return 1;
}

}  // namespace

int ZKIsoMacroElement::try_apply_dxyz_bar(ZKFEModel* model) {
  auto& gen = *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  return apply_size(*this, 1, mean_distance(gen, *this, {{1, 2}}, model_dimension()));
}

// The principal nodes run round the QUAD, so 1-2 and 3-4 are the sides along r, 1-4 and 2-3 those
// along s. The results are joined with |= so that the second direction is applied even when the
// first already returned 1.
int ZKIsoMacroElement::try_apply_dxyz_quad(ZKFEModel* model) {
  auto& gen = *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  const int D = model_dimension();
  int r = apply_size(*this, 1, mean_distance(gen, *this, {{1, 2}, {3, 4}}, D));
  r |= apply_size(*this, 2, mean_distance(gen, *this, {{1, 4}, {2, 3}}, D));
  return r;
}

int ZKIsoMacroElement::try_apply_dxyz_brick(ZKFEModel* model) {
  auto& gen = *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  int r = apply_size(*this, 1, mean_distance(gen, *this, {{1, 2}, {3, 4}, {7, 8}, {5, 6}}, 3));
  r |= apply_size(*this, 2, mean_distance(gen, *this, {{1, 4}, {2, 3}, {6, 7}, {5, 8}}, 3));
  r |= apply_size(*this, 3, mean_distance(gen, *this, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}, 3));
  return r;
}

namespace {

// Corner ends (0 first, 1 last) of the grid per corner position.
constexpr int kQuadCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// End 0 is the first grid index, which is local coordinate +1. Principal node 1 therefore sits at
// +1 in every direction.
constexpr int kHexaCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

template <class Interp>
void evaluate(ZKObjectHeap& heap, Interp& f, const double* local, int dims, ZKFEModelGenerate& gen,
              ZKMacroElement& me, int D, double* xyz) {
  // The shape functions at the local point come back through the heap as one weight per principal
  // node, and the point is the weighted sum of their coordinates. Components beyond the model's
  // dimension stay 0.
  RM rcoord(1, dims);
  for (int k = 1; k <= dims; ++k) rcoord(1, k) = local[k - 1];
  f.calculate_h(heap, rcoord, 1);
  RCVO* h = nullptr;
  get_object_ptr(heap, f.h_value_index, h);
  xyz[0] = xyz[1] = xyz[2] = 0.0;
  for (int p = 1; p <= me.principal_nodes.GetSize() && p <= h->rows(); ++p) {
    const RCV& x = gen.macro_nodes(std::abs(static_cast<int>(me.principal_nodes(p)))).coords;
    for (int c = 1; c <= D && c <= x.rows(); ++c) xyz[c - 1] += (*h)(p) * x(c);
  }
}

}  // namespace

// Without a placer the nodes are placed by the shape functions of the principal nodes, and the
// corners are the first list positions.
int ZKIsoMacroElement::generate_elements(ZKFEModel* model) { return generate_grid(model, nullptr); }

// Fixes the divisions, then outputs the nodes, then the elements that refer to them by number, and
// last advances the generator's counters. place, if given, replaces the shape functions;
// corners_at gives the list position of each grid corner, needed when the corners are not the
// first principal nodes. An element that already has nodes returns 0, so a second call adds
// nothing.
int ZKIsoMacroElement::generate_grid(ZKFEModel* model, const NodePlacer* place, const int* corners_at) {
  if (model == nullptr) return 0;
  const int D = model_dimension();
  if (generated_nodes.GetSize() > 0) return 0;
  auto& gen = *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  const int g = std::abs(static_cast<int>(group_id));
  const int group_ref = g >= 1 ? group_id.get_ref_id(g) : 0;
  const int saved_mode = gen.prop_generation;
  // Mode 2 is replaced by 0 for this run only; the value saved above is put back at the end.
  if (saved_mode == 2) gen.prop_generation = 0;
  const int e0 = gen.element_counters[group_ref];
  const int w = gen.node_counter;

  // Corner names by position (empty: not named).
  auto corner_name = [&](int q) -> CString {
    const int p = corners_at != nullptr ? corners_at[q - 1] : q;
    if (p < 1 || p > node_props.GetSize() || node_props(p) < 1 || node_props(p) > node_prop_names.GetSize()) return CString();
    return node_prop_names(node_props(p));
  };

  // try_apply_dxyz may overwrite both lists, so the values as entered are kept to be put back
  // after the run. The copies have to be taken before the call.
  const AB_UM<int, int> saved_divisions = divisions;
  const AO_UM<AB_UM<double, double>, AB_UM<double, double>&> saved_ratios = division_ratios;
  const int applied = try_apply_dxyz(model);

  const int dims = shape == 1 ? 1 : shape == 4 ? 3 : 2;
  AB_UM<double, double> c[3];
  int P[3] = {1, 1, 1};
  for (int d = 1; d <= dims; ++d) {
    division_coordinates(d, c[d - 1]);
    P[d - 1] = c[d - 1].GetSize();
  }
  int lin[3] = {1, 1, 1};
  for (int d = 1; d <= dims; ++d) lin[d - 1] = divisions(d) + 1;

  int order = ORDER_R, ser = 0;
  if (shape == 3 || shape == 11) {
    // The direction with the fewest points is numbered fastest, which keeps the node numbers
    // within one element close together. For a brick with 11, 5 and 3 corner points in r, s and t,
    // t runs fastest, then s, then r.
    order = lin[0] > lin[1] ? ORDER_SR : ORDER_RS;
    // A quadratic QUAD keeps its centre node only for nine-node types, while the quadratic HEXA
    // below has no face or body centres at all.
    ser = quadratic && type_nodes(*model, g, nullptr) != 9 ? 1 : 0;
  } else if (shape == 4) {
    const int n1 = lin[0], n2 = lin[1], n3 = lin[2];
    if (n1 > n2)
      order = n2 > n3 ? ORDER_TSR : (n1 > n3 ? ORDER_STR : ORDER_SRT);
    else
      order = n2 > n3 ? (n1 > n3 ? ORDER_TRS : ORDER_RTS) : ORDER_RST;
    ser = quadratic;
  }

  ZKObjectHeap heap;
  ZKSpaceInterpolation<1> bar;
  ZKSpaceInterpolation<3> quad;
  ZKSpaceInterpolation<4> hexa;
  bar.preset_ZKSpaceInterpolation(decoration);
  quad.preset_ZKSpaceInterpolation(decoration);
  hexa.preset_ZKSpaceInterpolation(decoration);
  if (place == nullptr) {
    if (shape == 1) bar.set_ZKSpaceInterpolation(heap);
    if (shape == 3 || shape == 11) quad.set_ZKSpaceInterpolation(heap);
    if (shape == 4) hexa.set_ZKSpaceInterpolation(heap);
  }

  auto node_no = [&](int i, int j, int k) { return w + get_elem_node_id(i, j, k, order, ser); };
  // An even index lies midway between two element corners. Two even indices make a face centre and
  // three a body centre, which these elements lack, so (2, 1, 1) is kept and (2, 2, 1) dropped.
  // The test must drop just the points that get_elem_node_id does not count.
  auto keep = [&](int i, int j, int k) {
    if (!ser) return true;
    const int even = (i % 2 == 0) + (dims >= 2 && j % 2 == 0) + (dims >= 3 && k % 2 == 0);
    return dims == 2 ? even < 2 : even <= 1;
  };

  int created_nodes = 0, created_elements = 0;
  if (shape == 1 || shape == 3 || shape == 11 || shape == 4) {
    for (int i = 1; i <= P[0]; ++i)
      for (int j = 1; j <= P[1]; ++j)
        for (int k = 1; k <= P[2]; ++k) {
          if (!keep(i, j, k)) continue;
          const double local[3] = {c[0](i), dims >= 2 ? c[1](j) : 0.0, dims >= 3 ? c[2](k) : 0.0};
          double xyz[3];
          if (place != nullptr)
            (*place)(local, xyz);
          else if (shape == 1)
            evaluate(heap, bar, local, 1, gen, *this, D, xyz);
          else if (shape == 4)
            evaluate(heap, hexa, local, 3, gen, *this, D, xyz);
          else
            evaluate(heap, quad, local, 2, gen, *this, D, xyz);
          // The loops run over i, j, k in a fixed order while the number follows the chosen
          // ordering, so generated_nodes need not be in ascending number.
          const int number = node_no(i, j, k);
          const int p = zk_macro_output_node(*model, number, xyz[0], xyz[1], xyz[2]);
          SId<int, int, ZKNode> sid;
          sid.attach_id(p);
          generated_nodes.AddF(sid);
          ++created_nodes;
          // Named lists of the corners, edges and faces the point lies on.
          if (shape == 1) {
            // An end node goes to the list named after its corner and each node between to the
            // list whose name joins both, so corners A and B give A, AB and B.
            const CString a = corner_name(1), b = corner_name(2);
            if (i == 1) {
              if (a.GetLength()) output_nodeprop(number, a.GetString());
            } else if (i == P[0]) {
              if (b.GetLength()) output_nodeprop(number, b.GetString());
            } else if (a.GetLength() && b.GetLength()) {
              output_nodeprop(number, (a + b).GetString());
            }
            continue;
          }
          const int ends[3] = {end_of(i, P[0]), end_of(j, P[1]), dims >= 3 ? end_of(k, P[2]) : -1};
          const int corners = dims == 2 ? 4 : 8;
          // Each bit of mask fixes one direction at a grid end. In a HEXA three bits are a corner,
          // two an edge and one a face, taken in that order. A HEXA corner node can thus enter
          // seven lists: its corner, three edges and three faces.
          for (int size = dims; size >= 1; --size)
            for (int mask = 1; mask < (1 << dims); ++mask) {
              if (__builtin_popcount(static_cast<unsigned>(mask)) != size) continue;
              bool on = true;
              for (int d = 0; d < dims; ++d)
                if ((mask >> d & 1) && ends[d] < 0) on = false;
              // A point that is interior in one of the fixed directions does not lie on this
              // corner, edge or face.
              if (!on) continue;
              // The corners of the edge or face, named in increasing list position.
              int on_corners[8], m = 0;
              for (int q = 0; q < corners; ++q) {
                const int* ce = dims == 2 ? kQuadCorners[q] : kHexaCorners[q];
                bool match = true;
                for (int d = 0; d < dims; ++d)
                  if ((mask >> d & 1) && ce[d] != ends[d]) match = false;
                if (match) on_corners[m++] = q + 1;
              }
              auto position = [&](int q) { return corners_at != nullptr ? corners_at[q - 1] : q; };
              // The list's name joins the corner names in this order, so every node of one edge or
              // face has to arrive at the same sequence. On a QUAD the side at the first r index
              // has corners 1 and 4, which gives the name of 1 followed by that of 4.
              std::stable_sort(on_corners, on_corners + m, [&](int a, int b) { return position(a) < position(b); });
              CString list;
              bool named = true;
              for (int i = 0; i < m && named; ++i) {
                const CString nm = corner_name(on_corners[i]);
                // One unnamed corner is enough to leave the whole edge or face without a list.
                if (nm.GetLength() == 0) named = false;
                list += nm;
              }
              if (named && list.GetLength()) output_nodeprop(number, list.GetString());
            }
        }
    const int step = quadratic ? 2 : 1;
    auto add_element = [&](std::vector<int> nodes) {
      // Element numbers go on from the count already used in this group, while node numbers share
      // one counter across groups.
      const int number = e0 + (++created_elements);
      const int p = zk_macro_output_element(*model, g, number, nodes.data(), static_cast<int>(nodes.size()));
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(g);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) output_elemprop(number, elem_prop.GetString());
    };
    // A quadratic element spans three grid points, so i takes 1, 3, 5 and so on; with P = 2n + 1
    // points this gives n elements, as P = n + 1 with step 1 does for linear ones.
    for (int i = 1; i + step <= P[0]; i += step) {
      if (shape == 1) {
        if (quadratic)
          add_element({node_no(i, 1, 1), node_no(i + 2, 1, 1), node_no(i + 1, 1, 1)});
        else
          add_element({node_no(i, 1, 1), node_no(i + 1, 1, 1)});
        continue;
      }
      for (int j = 1; j + step <= P[1]; j += step) {
        if (dims == 2) {
          auto n = [&](int a, int b) { return node_no(a, b, 1); };
          if (!quadratic) {
            add_element({n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)});
          } else {
            // Corners first, then the middles of sides 1-2, 2-3, 3-4 and 4-1; the centre comes
            // ninth and only if it was numbered.
            std::vector<int> v = {n(i, j),     n(i + 2, j),     n(i + 2, j + 2), n(i, j + 2),
                                  n(i + 1, j), n(i + 2, j + 1), n(i + 1, j + 2), n(i, j + 1)};
            if (!ser) v.push_back(n(i + 1, j + 1));
            add_element(v);
          }
          continue;
        }
        for (int k = 1; k + step <= P[2]; k += step) {
          auto n = [&](int a, int b, int cc) { return node_no(a, b, cc); };
          if (!quadratic) {
            // Stored from the corner at the lowest grid indices.
            add_element({n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k), n(i, j, k + 1),
                         n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1), n(i, j + 1, k + 1)});
          } else {
            // The eight corners, the four side middles at k, the four at k + 2, then the four
            // between the layers. No entry has more than one even index, so each refers to a node
            // that keep let through.
            add_element({n(i, j, k),         n(i + 2, j, k),         n(i + 2, j + 2, k),     n(i, j + 2, k),
                         n(i, j, k + 2),     n(i + 2, j, k + 2),     n(i + 2, j + 2, k + 2), n(i, j + 2, k + 2),
                         n(i + 1, j, k),     n(i + 2, j + 1, k),     n(i + 1, j + 2, k),     n(i, j + 1, k),
                         n(i + 1, j, k + 2), n(i + 2, j + 1, k + 2), n(i + 1, j + 2, k + 2), n(i, j + 1, k + 2),
                         n(i, j, k + 1),     n(i + 2, j, k + 1),     n(i + 2, j + 2, k + 1), n(i, j + 2, k + 1)});
          }
        }
      }
    }
  }
  // Put back only now, because node_no reads the divisions until the last element is connected.
  // The element thus keeps its input, and another generation starts from the same values.
  if (applied) {
    divisions = saved_divisions;
    division_ratios = saved_ratios;
  }
  gen.element_counters[group_ref] = e0 + created_elements;
  // Adding the number of created nodes is enough because the numbering has no gaps; a mismatch
  // between keep and get_elem_node_id would make the next macro-element reuse or skip numbers.
  gen.node_counter = w + created_nodes;
  gen.prop_generation = saved_mode;
  zk_register_nodal_coordinate_items(model->output_register);
  zk_register_element_description_items(model->output_register);
  // The base class runs last, when the lists of generated nodes and elements are complete. The
  // result is 1 only if the element lists at least one generated element.
  ZKMacroElement::generate_elements(model);
  return generated_elements.GetSize() > 0 ? 1 : 0;
}
