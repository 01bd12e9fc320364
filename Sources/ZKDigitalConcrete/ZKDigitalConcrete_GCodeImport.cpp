// G-code import of print tracks: every accepted tool position becomes a macro node of the
// generator and an entry of the track list; comments give times, thicknesses and widths.
// A vertical simplification keeps a fraction of the layers at even heights, a horizontal
// one every n-th printed point and the corners.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

namespace {

using Point = ZKDigitalConcrete::Point;
// Turns a G-code program into macro nodes and parallel lists of ids, times, thicknesses and widths
// stored under the track's name. GCodeReader keeps the tool state while words stream in and stores
// a position once the next command shows that it is complete. Vertical simplification needs two
// passes: the first collects heights, prepare_levels picks those to keep, and the second stores
// nodes. clean_up then drops redundant moves and separates lines with zeros. If asked, thicknesses
// and widths are computed from the geometry, using SegmentGrid to find the segments laid earlier
// near each point.
typedef AB_UM<int, int> IntList;
typedef AB_UM<double, double> RealList;

// Values persist from one position to the next, as G-code words only state what changes. pending
// marks a change not yet flushed; unstored marks a point that horizontal simplification has passed
// over so far.
struct Position {
  double x = 0.0, y = 0.0, z = 0.0;
  int printing = 0;
  double time = 0.0, width = 0.0, thickness = 0.0;
  int pending = 0, unstored = 0;
};

// Heights of the layers, ascending, one entry per distinct height.
struct Levels {
  std::vector<double> z;
  int find(double v) const {
    for (size_t i = 0; i < z.size(); ++i)
      if (is_equal(z[i], v, 1e-11, 1e-5)) return static_cast<int>(i);
    return -1;
  }
  // Keeping the order lets prepare_levels read the lowest and highest level from the ends.
  void insert(double v) {
    if (find(v) >= 0) return;
    z.insert(std::upper_bound(z.begin(), z.end(), v), v);
  }
};

// The list of that name in the general-object heap, created when missing.
template <class List>
List* list_named(ZKFEModel* model, const CString& name) {
  int index = 0;
  List* list = nullptr;
  allocate_object_ptr(*zk_named_selections(model), name.GetString(), index, list, -1);
  return list;
}

void remove_list(ZKFEModel* model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>& heap = *zk_named_selections(model);
  // The search gives a 1-based position, with 0 or less for no match, while the removal counts
  // from 0.
  const int at = heap.FindNoteF(name.GetString(), 0, 0, -1, 0);
  if (at > 0) heap.RemoveAtC(at - 1, 1);
}

template <class List, class T>
void assign(List& list, const std::vector<T>& values) {
  list.SetSize(static_cast<int>(values.size()), -1);
  for (size_t i = 0; i < values.size(); ++i) list(static_cast<int>(i) + 1) = values[i];
}

// Distances between track points from larger coordinates overflow.
constexpr double kLargestCoordinate = 1e15;

class GCodeReader {
 public:
  // spacing is a reference to the caller's variable: prepare_levels and finish_levels change it,
  // and the import then uses the new value for the thickness search.
  GCodeReader(ZKFEModel& model, ZKFEModelGenerate& generator, const Point& direction, int passes,
              double simplify_vert, double simplify_horiz, double simplify_angle, double& spacing)
      : model(model), generator(generator), direction(direction), passes(passes), simplify_vert(simplify_vert),
        spacing(spacing) {
    length_factor = model.convert_length_from_units(1.0, 1, 1);
    if (simplify_horiz > 0.0) {
      // The fraction becomes a stride: 0.25 keeps every fourth point. A step of 0 means that each
      // position is stored.
      step = static_cast<int>(std::lround(1.0 / simplify_horiz));
      // Cosines below this count as corners; an angle of 30 degrees gives about 0.866.
      corner = std::fabs(std::cos(simplify_angle));
    }
  }

  // Call it once per pass, with prepare_levels between two passes and finish_levels after the
  // last. Only the last pass creates nodes.
  void read_pass(std::istream& in, int pass) {
    last_pass = pass == passes;
    std::string word;
    bool comment = false;
    while (in >> word) {
      if (word.size() >= 50) word.resize(49);  // the format's words are shorter
      if (comment || word[0] == '(') {
        const bool opens = !comment;
        // A comment lasts until a word ends in a parenthesis. The value must stand apart from it:
        // "T:5 )" is read, but "T:5)" is passed over by value_of.
        comment = word.back() != ')';
        comment_word(opens ? word.substr(1) : word);
        continue;
      }
      command_word(word);
      if (!refused.empty()) return;
    }
    if (current.pending != 0) {
      // No command follows the last position, so it is flushed here. Resetting the counter makes
      // flush count it as 1 and store it whatever the step.
      counter = 0;
      flush();
    }
  }

  // Merges the levels of a first pass and chooses the target heights of the second.
  void prepare_levels() {
    std::vector<double>& z = levels.z;
    // With fewer than two levels no targets arise, and flush then keeps the heights as they are.
    if (z.size() < 2) return;
    const double z_min = z.front(), z_max = z.back();
    const double close = (z_max - z_min) * model.negligible_size_rel;
    // Going from the top down lets the erase leave the indices still to be visited unchanged. The
    // lowest level is never merged.
    for (size_t i = z.size() - 1; i >= 2; --i)
      if (z[i] - z[i - 1] < close) {
        z[i - 1] = 0.5 * (z[i] + z[i - 1]);
        z.erase(z.begin() + static_cast<long>(i));
      }
    const int n = static_cast<int>(z.size());
    // Only a missing spacing is derived, as the mean gap: n levels have n - 1 gaps.
    if (std::fabs(spacing) <= 1e-10) spacing = (z_max - z_min) / (n - 1);
    const int m = static_cast<int>(std::lround(n * simplify_vert));
    if (m <= 0) return;
    // The targets divide the height from one spacing below the lowest level, so that the bottom
    // layer counts with its full thickness. Levels 1 to 10 with spacing 1 and a fraction of 0.5
    // give m = 5 and targets 2, 4, 6, 8 and 10.
    const double low = z_min - spacing;
    level_target.assign(z.size(), 0);
    for (int j = 1; j <= m; ++j) {
      const double t = low + j * (z_max - low) / m;
      targets.push_back(t);
      size_t nearest = 0;
      // On a tie the lower level wins, since only a strictly smaller distance replaces the choice.
      for (size_t i = 1; i < z.size(); ++i)
        if (std::fabs(z[i] - t) < std::fabs(z[nearest] - t)) nearest = i;
      level_target[nearest] = j;
    }
  }

  void finish_levels() {
    const int m = static_cast<int>(targets.size());
    // The kept layers are thicker, so the spacing grows with them: targets 2 to 10 with m = 5 give
    // 8 / 4 = 2.
    if (passes == 2 && m >= 2) spacing = (targets.back() - targets.front()) / (m - 1);
  }

  // Reference ids of the stored nodes, positive if printed to and negative if merely moved to;
  // clean_up needs the signs and then removes them. The three lists below run parallel to it.
  std::vector<int> track;
  std::vector<double> times, widths, thicknesses;
  std::string refused;  // a coordinate word the import refuses
  bool stored_any = false;
  // Record which values occurred in comments; the import removes the lists that neither the file
  // nor the calculation filled.
  bool file_times = false, file_widths = false, file_thicknesses = false;

 private:
  static bool value_of(const std::string& word, const char* key, double& value) {
    if (word.compare(0, 2, key) != 0 || word.size() == 2) return false;
    // Only digits and points are accepted, so a signed or exponential number such as "T:1e3" is
    // ignored.
    for (size_t i = 2; i < word.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(word[i])) && word[i] != '.') return false;
    value = std::strtod(word.c_str() + 2, nullptr);
    return true;
  }

  void comment_word(const std::string& word) {
    double v = 0.0;
    if (value_of(word, "T:", v)) {
      current.time = model.convert_time_from_units(v, 0, 1);
      file_times = true;
    } else if (value_of(word, "H:", v)) {
      current.thickness = v * length_factor;
      file_thicknesses = true;
    } else if (value_of(word, "W:", v)) {
      current.width = v * length_factor;
      file_widths = true;
    } else {
      return;
    }
    // A comment value also makes the position due, so comments behind the coordinates still belong
    // to the same point.
    current.pending = 1;
  }

  void command_word(const std::string& word) {
    if (!std::isupper(static_cast<unsigned char>(word[0]))) return;
    const auto is = [&](const char* w) { return CString(word.c_str()).CompareNoCase(w) == 0; };
    if (is("G00") || is("G01")) {
      // A position is complete only when the next command begins. G00 and G01 are treated alike:
      // whether a point is printed is decided by M40 and M41.
      if (current.pending != 0) flush();
    } else if (is("G90")) {
      relative = false;
    } else if (is("G91")) {
      relative = true;
    } else if (is("G20")) {
      length_factor = model.convert_length_from_units(1.0, 2, 1);
    } else if (is("G21")) {
      length_factor = model.convert_length_from_units(1.0, 1, 1);
    } else if (is("M40") || is("M41")) {
      // Flushed before the state changes, so the waiting point keeps the state in which it was
      // reached.
      if (current.pending != 0) flush();
      current.printing = is("M40") ? 1 : 0;
    } else if (word[0] == 'X' || word[0] == 'Y' || word[0] == 'Z') {
      char* end = nullptr;
      const double v = std::strtod(word.c_str() + 1, &end);
      if (end == word.c_str() + 1) return;
      // nan, inf and coordinates whose distances are no longer finite end the import.
      if (!std::isfinite(v) || std::fabs(v) > kLargestCoordinate) {
        refused = word;
        return;
      }
      double& c = word[0] == 'X' ? current.x : word[0] == 'Y' ? current.y : current.z;
      // In relative mode the value is added: a height of 0.010 m and Z5 in mm give 0.015 m.
      c = relative ? c + v * length_factor : v * length_factor;
      current.pending = 1;
    }
  }

  // The first pass only collects heights. Later, a position on a dropped level is discarded, one
  // on a kept level moves to its target height, and horizontal simplification decides about the
  // rest.
  void flush() {
    if (!last_pass) {
      levels.insert(current.z);
      current.pending = 0;
      return;
    }
    stored_any = true;
    Position p = current;
    if (model.get_dimension() == 3 && !targets.empty()) {
      const int level = levels.find(p.z);
      if (level < 0 || level_target[static_cast<size_t>(level)] == 0) {
        current.pending = 0;
        return;
      }
      p.z = targets[static_cast<size_t>(level_target[static_cast<size_t>(level)] - 1)];
    }
    if (step == 0) {
      store(p);
    } else {
      // The counter runs from 1 to step and a point is stored at 1: a step of 4 keeps the points
      // 1, 5, 9 and so on.
      if (++counter > step) counter = 1;
      ++total;
      p.unstored = 1;
      if (previous.printing != 0 && total > 1) {
        if (p.printing == 0) {
          // The last printed point before a move is stored even if skipped so far, or the line
          // would end short. Setting the counter to 1 stores the move as well.
          if (previous.unstored != 0) store(previous);
          counter = 1;
        } else if (total > 2 && previous.unstored != 0 && is_corner(p)) {
          // The corner is the previous point, recognised only once its successor is known. It must
          // be stored before p to keep the track in order.
          store(previous);
        }
      }
      if (counter == 1) store(p);
      // Copied after the storing above, so that the copies carry the right unstored marks.
      before_previous = previous;
      previous = p;
    }
    current.pending = 0;
  }

  bool is_corner(const Position& p) const {
    const bool space = model.get_dimension() == 3;
    const double d1[3] = {previous.x - before_previous.x, previous.y - before_previous.y,
                          space ? previous.z - before_previous.z : 0.0};
    const double d2[3] = {p.x - previous.x, p.y - previous.y, space ? p.z - previous.z : 0.0};
    const double l = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) *
                     std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    // Compares the cosine of the turn: a right angle gives 0 and is a corner, a straight line
    // gives 1 and is not. Repeated points have no direction and never count.
    return l > 1e-10 && (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]) / l < corner;
  }

  // The generator's arrays grow by at most 1024 elements a time: one node after another,
  // a long program would move them all again and again. Room is doubled ahead instead.
  void make_room() {
    const int n = generator.macro_nodes.GetSize();
    if (n < generator.macro_nodes.GetMaxSize() && n < generator.macro_nodes_smart_ids_map.GetMaxSize() &&
        n < generator.macro_nodes_model_nodes.GetMaxSize())
      return;
    // The bound keeps 2 * n + 64 from overflowing an int.
    const int room = n > INT_MAX / 2 - 64 ? INT_MAX : 2 * n + 64;
    generator.macro_nodes.reserve(room);
    generator.macro_nodes_smart_ids_map.reserve(room);
    generator.macro_nodes_model_nodes.reserve(room);
  }

  void store(Position& p) {
    make_room();
    const int ref = generator.macro_nodes_smart_ids_map.generate_next_ref_id(0, 1);
    ZKMacroNode node;
    node.id.attach_id(0);
    node.id.set_ref_id(ref, -1);
    const int dimension = model.get_dimension() == 3 ? 3 : 2;
    node.coords.resize(dimension);
    node.coords(1) = p.x;
    node.coords(2) = p.y;
    if (dimension == 3) node.coords(3) = p.z;
    const int at = std::abs(static_cast<int>(node.id));
    generator.macro_nodes(at) = node;
    generator.macro_nodes(at).id.data_available();
    // The sign carries the printing state to clean_up.
    track.push_back(p.printing != 0 ? ref : -ref);
    times.push_back(p.time);
    widths.push_back(p.width);
    thicknesses.push_back(p.thickness);
    // p is a reference, so storing the previous point marks it and it is not stored twice.
    p.unstored = 0;
  }

  ZKFEModel& model;
  ZKFEModelGenerate& generator;
  Point direction;
  int passes;
  double simplify_vert;
  double& spacing;
  double length_factor = 1.0;
  bool relative = false, last_pass = true;
  int step = 0, counter = 0, total = 0;
  double corner = 0.0;
  Position current, previous, before_previous;
  Levels levels;
  std::vector<double> targets;
  std::vector<int> level_target;  // per level, the target (1-based) that keeps it; 0 dropped
};

// Two moves in a row keep the second; a move after printing starts a new line after a 0;
// the first time belongs to no segment.
void clean_up(std::vector<int>& track, std::vector<double>& times, std::vector<double>& widths,
              std::vector<double>& thicknesses) {
  const std::vector<int> ids = std::move(track);
  const std::vector<double> t = std::move(times), w = std::move(widths), h = std::move(thicknesses);
  track.clear();
  times.clear();
  widths.clear();
  thicknesses.clear();
  const auto keep = [&](int id, size_t i) {
    track.push_back(id);
    times.push_back(t[i]);
    widths.push_back(w[i]);
    thicknesses.push_back(h[i]);
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] < 0 && i + 1 < ids.size() && ids[i + 1] < 0) continue;
    // The ids 1, 2, -3, -4, 5 become 1, 2, 0, 4, 5: -3 is dropped for the move after it, and a 0
    // ends the line behind 2. The 0 goes into all four lists so that they stay parallel.
    if (ids[i] < 0 && !track.empty() && track.back() > 0) {
      track.push_back(0);
      times.push_back(0.0);
      widths.push_back(0.0);
      thicknesses.push_back(0.0);
    }
    keep(ids[i], i);
  }
  // The signs go last, because the loop above tells printing from moving by them.
  for (int& id : track) id = std::abs(id);
  if (!times.empty()) times.erase(times.begin());
}

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Point& a) { return std::sqrt(dot(a, a)); }

bool within_range(double h, double low, double high) {
  return h >= low - 2.22e-13 * std::fabs(low) && h <= high + 2.22e-13 * std::fabs(high);
}

// The track's segments laid so far, by the cells of a uniform grid their boxes touch: the
// layer beneath a point is looked for near the point instead of along the whole track.
// Segments whose boxes span too many cells are kept aside and always offered.
class SegmentGrid {
 public:
  SegmentGrid(double cell, double pad) : cell_(cell), pad_(pad) {}

  void add(int j, const Point& a, const Point& b) {
    Point low, high;
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(a[i], b[i]) - pad_;
      high[i] = std::max(a[i], b[i]) + pad_;
    }
    Cells c;
    // A long segment would otherwise be entered in a great many cells.
    if (!cells_of(low, high, c) || c.count() > kMostCellsPerSegment) {
      wide_.push_back(j);
      return;
    }
    c.visit([&](std::uint64_t key) { cells_[key].push_back(j); });
  }

  // The segments whose boxes come within `reach` of p, the last laid first; false when the
  // reach covers more cells than there are segments (then every segment is a candidate).
  bool near(const Point& p, double reach, std::size_t segments, std::vector<int>& out) const {
    out.assign(wide_.begin(), wide_.end());
    Cells c;
    if (!cells_of(Point{p[0] - reach, p[1] - reach, p[2] - reach}, Point{p[0] + reach, p[1] + reach, p[2] + reach}, c) ||
        c.count() > segments)
      return false;
    c.visit([&](std::uint64_t key) {
      const auto found = cells_.find(key);
      if (found != cells_.end()) out.insert(out.end(), found->second.begin(), found->second.end());
    });
    // A segment lies in several cells, so duplicates are removed. Descending order matches the
    // full search, which decides ties between equally distant segments.
    std::sort(out.begin(), out.end(), std::greater<int>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
  }

 private:
  static constexpr double kMostCellsPerSegment = 512.0;
  struct Cells {
    long long low[3], high[3];
    // Counted in double, since the product of three ranges could overflow an integer.
    double count() const {
      return double(high[0] - low[0] + 1) * double(high[1] - low[1] + 1) * double(high[2] - low[2] + 1);
    }
    template <class F>
    void visit(F f) const {
      // Different cells may share a key. That merely offers extra candidates, as the caller tests
      // each one exactly.
      for (long long i = low[0]; i <= high[0]; ++i)
        for (long long j = low[1]; j <= high[1]; ++j)
          for (long long k = low[2]; k <= high[2]; ++k)
            f((static_cast<std::uint64_t>(i) * 73856093u) ^ (static_cast<std::uint64_t>(j) * 19349663u) ^
              (static_cast<std::uint64_t>(k) * 83492791u));
    }
  };
  bool cells_of(const Point& low, const Point& high, Cells& c) const {
    for (int i = 0; i < 3; ++i) {
      const double l = std::floor(low[i] / cell_), h = std::floor(high[i] / cell_);
      // The negated test also refuses NaN, and the bound keeps the casts to long long within
      // range.
      if (!(std::fabs(l) < 1e15 && std::fabs(h) < 1e15)) return false;
      c.low[i] = static_cast<long long>(l);
      c.high[i] = static_cast<long long>(h);
    }
    return true;
  }
  double cell_, pad_;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
  std::vector<int> wide_;
};

}  // namespace

// For each track point, finds the nearest segment laid earlier that passes beneath it and takes
// the distance along d as the layer thickness. The width follows from a constant cross-section.
// Points with nothing beneath get 0 in both lists; the result is 1 if at least one height was
// found.
int ZKDigitalConcrete::calculate_thick_and_height_at_track_mnodes(const AB_UM<int, int>* track, double spacing,
                                                                  double layer_width, const Point& d, int,
                                                                  double min_cos, double min_coeff,
                                                                  double max_coeff, AB_UM<double, double>& thick,
                                                                  AB_UM<double, double>& widths) {
  if (track == nullptr || norm(d) < 1e-10) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  auto* generator = model != nullptr ? dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0)) : nullptr;
  if (generator == nullptr) return 0;
  const int n = track->GetSize();
  // Index 0 is unused to match the 1-based track. A node of 0 marks a separator or an unknown id,
  // and no segment is formed across it.
  std::vector<int> node(static_cast<size_t>(n) + 1, 0);
  std::vector<Point> x(static_cast<size_t>(n) + 1, Point{0, 0, 0});
  for (int h = 1; h <= n; ++h) {
    const int id = (*track)(h);
    const int at = id != 0 ? generator->macro_nodes_smart_ids_map.get_id(std::abs(id), -1, 1) : 0;
    if (at < 1 || at > generator->macro_nodes.GetSize()) continue;
    node[static_cast<size_t>(h)] = at;
    const RCV& c = generator->macro_nodes(at).coords;
    for (int i = 0; i < 3 && i < c.rows(); ++i) x[static_cast<size_t>(h)][static_cast<size_t>(i)] = c(i + 1);
  }
  thick.SetSize(n, -1);
  widths.SetSize(n, -1);
  const double dn = norm(d);
  // The accepted range follows the last height found and falls back to the spacing after a miss,
  // so it adapts to slowly varying layers.
  double reference = spacing;
  int result = 0;
  // A segment can give a height within the range only within reference * max / min_cos of
  // the point (the height is cos times the distance): the grid offers those, in the order
  // of the whole search, so that the heights are the same.
  const double reach_per_reference = min_cos > 0.0 ? max_coeff * (1.0 + 1e-12) / min_cos : 0.0;
  const double cell = spacing * reach_per_reference;
  const bool gridded = reach_per_reference > 0.0 && cell > 0.0 && std::isfinite(cell);
  // The intersection may lie the model's tolerance outside a segment's box.
  const double tol = model->get_negligible_absolute_size_error(0.0) + 1e-12 * (gridded ? cell : 0.0);
  SegmentGrid grid(gridded ? cell : 1.0, tol);
  std::vector<int> candidates;
  std::size_t laid = 0;
  for (int h = 1; h <= n; ++h) {
    thick(h) = 0.0;
    widths(h) = 0.0;
    const size_t hh = static_cast<size_t>(h);
    if (gridded && h >= 3 && node[hh - 2] != 0 && node[hh - 1] != 0) {
      // Only segments ending at or before point h - 1 are in the grid, so the segment leading to
      // the point itself is never taken as the layer beneath.
      grid.add(h - 2, x[hh - 2], x[hh - 1]);
      ++laid;
    }
    if (node[hh] == 0) continue;
    const bool before = h > 1 && node[hh - 1] != 0, after = h < n && node[hh + 1] != 0;
    if (!before && !after) continue;
    // The path direction: one-sided at the ends of a line, the mean of both neighbouring segments
    // in between.
    Point t = !before ? sub(x[hh + 1], x[hh]) : !after ? sub(x[hh], x[hh - 1]) : Point{};
    if (before && after)
      for (int i = 0; i < 3; ++i) t[i] = 0.5 * ((x[hh + 1][i] - x[hh][i]) + (x[hh][i] - x[hh - 1][i]));
    // With the cosine bound at 0 or above every height is positive: a range that ends at 0 or
    // below (a spacing of 0, as on a single layer) takes none, and the search would be all waste.
    if (min_cos >= 0.0 && !(reference * max_coeff > 0.0)) {
      reference = spacing;
      continue;
    }
    // The part of t perpendicular to d: for d = (0, 0, 1) and t = (1, 0, 1) it is (1, 0, 0). It is
    // the normal of the plane through the point in which the layer beneath is sought.
    const Point e = cross(cross(d, t), d);
    double best = 1e20, height = 0.0;
    bool found = false;
    const bool near = gridded && grid.near(x[hh], reference * reach_per_reference + tol, laid, candidates);
    if (!near) {
      candidates.clear();
      for (int j = h - 2; h >= 3 && j >= 1; --j) candidates.push_back(j);
    }
    for (const int j : candidates) {
      const size_t a = static_cast<size_t>(j), b = a + 1;
      if (node[a] == 0 || node[b] == 0) continue;
      double X[3];
      if (line_2_nodes_plane_node_and_normal_intersection(x[a][0], x[a][1], x[a][2], x[b][0], x[b][1], x[b][2],
                                                          x[hh][0], x[hh][1], x[hh][2], e[0], e[1], e[2], X[0],
                                                          X[1], X[2]) == 0)
        continue;
      const Point r = sub(x[hh], Point{X[0], X[1], X[2]});
      const double I = norm(r);
      if (!(I > 1e-10)) continue;
      // q is the cosine between the connection and d, H its height along d: r = (0, 0.006, 0.008)
      // with d along z gives I = 0.01, q = 0.8 and H = 0.008.
      const double q = dot(r, d) / (I * dn), H = q * I;
      if (q > min_cos && I < best && within_range(H, reference * min_coeff, reference * max_coeff)) {
        best = I;
        height = H;
        found = true;
      }
    }
    if (found) {
      thick(h) = height;
      // Keeps the area spacing * layer_width: 0.01 * 0.04 at a height of 0.008 gives a width of
      // 0.05.
      widths(h) = spacing * layer_width / height;
      result = 1;
      reference = height;
    } else {
      reference = spacing;
    }
  }
  return result;
}

int ZKDigitalConcrete::import_gcode_track_points(const CString& file, const CString& track_name, double& spacing,
                                                 double layer_width, double simplify_vert, double simplify_horiz,
                                                 double simplify_angle, const Point& direction, int thickness_mode,
                                                 double min_cos_angle, double thick_min_coeff,
                                                 double thick_max_coeff) {
  if (file.IsEmpty()) throw_zk(ZKFEModelGenerateExc, 322);
  std::ifstream in(file.GetString());
  if (!in) throw_zk(ZKFEModelExc, 341, file.GetString());
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
  if (generator == nullptr) throw_zk(ZKFEModelGenerateExc, 303, "generator");
  const int nodes_before = generator->macro_nodes.GetSize();
  const int passes = simplify_vert > 0.0 ? 2 : 1;
  GCodeReader reader(*model, *generator, direction, passes, simplify_vert, simplify_horiz, simplify_angle, spacing);
  for (int pass = 1; pass <= passes; ++pass) {
    if (pass == 2) {
      reader.prepare_levels();
      // The first pass ends with a failed read; without clearing that state, the seek would fail
      // and the second pass read nothing.
      in.clear();
      in.seekg(0);
    }
    reader.read_pass(in, pass);
    // Nodes stored before the refused word stay in the generator; the named lists are not yet
    // touched.
    if (!reader.refused.empty()) throw_zk(ZKFEModelExc, 301, "coordinate", reader.refused.c_str(), file.GetString());
  }
  reader.finish_levels();
  if (!reader.stored_any) return 1;

  clean_up(reader.track, reader.times, reader.widths, reader.thicknesses);
  IntList* track = list_named<IntList>(model, track_name);
  RealList* times = list_named<RealList>(model, track_name + "_time");
  RealList* thick = list_named<RealList>(model, track_name + "_thick");
  RealList* widths = list_named<RealList>(model, track_name + "_width");
  assign(*track, reader.track);
  assign(*times, reader.times);
  assign(*thick, reader.thicknesses);
  assign(*widths, reader.widths);
  int computed = 0;
  if (thickness_mode != 0)
    computed = calculate_thick_and_height_at_track_mnodes(track, spacing, layer_width, direction, thickness_mode,
                                                          min_cos_angle, thick_min_coeff, thick_max_coeff, *thick,
                                                          *widths);
  // The thickness list stays if the file gave values or the calculation found some; the width list
  // needs mode 2 for the latter.
  if (!(reader.file_thicknesses || (computed != 0 && thickness_mode >= 1))) remove_list(model, track_name + "_thick");
  if (!(reader.file_widths || (computed != 0 && thickness_mode == 2))) remove_list(model, track_name + "_width");
  if (!reader.file_times) remove_list(model, track_name + "_time");
  if (generator->macro_nodes.GetSize() > nodes_before) generator->register_macro_data_attrs();
  return 1;
}
