// Print-track ordering: connection costs with the turn delays, nearest-neighbour tours and
// the k-opt exchanges; the cities come from and go back to the track list.
#include "ZKDigitalConcrete/ZKTravelingSalesman.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

using Point = ZKDigitalConcrete::Point;

// Orders the pieces of a printed track so that the moves between them cost little. assemble_cities
// turns the track list into cities, solve builds a nearest-neighbour tour from each start and
// improves it by exchanges, and disassemble_cities writes the best tour back into the same list.
// Connection costs depend on `costs`, so solve or print_track_order has to set that first, and the
// points given to them must outlive its use. A city's orientation is 0 while free, 1 when passed
// from start to end and 2 the other way.
ZKFEModelGenerate* generator_of(ZKFEModel* model) {
  return model != nullptr ? dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1)) : nullptr;
}

double distance(const Point& a, const Point& b, int dimension) {
  double s = 0.0;
  for (int i = 0; i < dimension; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

}  // namespace

// ---- track points ----

ZKTrackPoints::ZKTrackPoints(ZKFEModel* model, unsigned macro_nodes)
    : model(model), macro(macro_nodes), space(model != nullptr && model->get_dimension() == 3 ? 3 : 2) {}

bool ZKTrackPoints::valid(int index) const {
  if (model == nullptr || index < 1) return false;
  if (macro == 0) return index <= model->nodes.GetSize();
  const ZKFEModelGenerate* g = generator_of(model);
  return g != nullptr && index <= g->macro_nodes.GetSize();
}

Point ZKTrackPoints::coords(int index) const {
  Point x{0.0, 0.0, 0.0};
  if (!valid(index)) return x;
  const RCV& c = macro == 0 ? model->nodes(index).coords : generator_of(model)->macro_nodes(index).coords;
  for (int i = 0; i < 3 && i < c.rows(); ++i) x[static_cast<size_t>(i)] = c(i + 1);
  return x;
}

int ZKTrackPoints::user_id(int index) const {
  // The sign survives the translation: -5 gives minus the id of 5. An unknown index gives 0, which
  // is also the break mark in a track list.
  if (index < 0) return -user_id(-index);
  if (!valid(index)) return 0;
  return macro == 0 ? model->nodes_smart_ids_map.get_ref_id(index)
                    : generator_of(model)->macro_nodes_smart_ids_map.get_ref_id(index);
}

// Returns 0 for an id without a usable node, which assemble_cities skips.
int ZKTrackPoints::index_of(int id) const {
  if (model == nullptr) return 0;
  const int at = macro == 0 ? model->nodes_smart_ids_map.get_id(id, -1, 1)
                            : (generator_of(model) != nullptr
                                   ? generator_of(model)->macro_nodes_smart_ids_map.get_id(id, -1, 1)
                                   : 0);
  return valid(at) ? at : 0;
}

// ---- the solver ----

ZKTravelingSalesman::ZKTravelingSalesman(const Cities& cities, int reverse_printing, int verbose)
    : cities(cities), count(static_cast<int>(cities.size())), reverse_printing(reverse_printing), verbose(verbose) {}

double ZKTravelingSalesman::connection_cost(ZKCity& a, ZKCity& b, bool fix) const {
  int oa = 0, ob = 0;
  return connection_cost(a, b, fix, oa, ob);
}

double ZKTravelingSalesman::connection_cost(ZKCity& a, ZKCity& b, bool fix, int& oa, int& ob) const {
  static const int pairs[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  const ZKTrackPoints& p = *costs.points;
  double best_cost = 1e300;
  // Up to four ways of passing both cities are compared; an orientation already set rules out
  // those that disagree, so a direction settled with an earlier neighbour stays. On a tie the
  // first pair is kept.
  for (const auto& pair : pairs) {
    if ((a.orientation() != 0 && a.orientation() != pair[0]) || (b.orientation() != 0 && b.orientation() != pair[1]))
      continue;
    const int a_in = pair[0] == 1 ? a.start : a.end, a_out = pair[0] == 1 ? a.end : a.start;
    const int b_in = pair[1] == 1 ? b.start : b.end, b_out = pair[1] == 1 ? b.end : b.start;
    const Point ai = p.coords(a_in), ao = p.coords(a_out), bi = p.coords(b_in), bo = p.coords(b_out);
    double cost = a_out == b_in ? 0.0 : distance(ao, bi, p.dimension());
    // The delay is a time; times the velocity it becomes a length that can be added to the
    // distance.
    if (costs.delay != nullptr)
      cost += costs.velocity * ZKDigitalConcrete::calculate_deviation_time_delay(ai, ao, bi, bo, costs.delay);
    if (cost < best_cost) {
      best_cost = cost;
      oa = pair[0];
      ob = pair[1];
      if (fix) {
        a.orient(pair[0]);
        b.orient(pair[1]);
      }
    }
  }
  // Half of each length, so that a round trip counts each city once: lengths 4 and 6 with a gap of
  // 1 cost 1 + 5 = 6.
  return best_cost + 0.5 * (a.length + b.length);
}

double ZKTravelingSalesman::tour_length(bool fix) {
  const int n = static_cast<int>(tour.size());
  if (n == 0) return 0.0;
  double length = 0.0;
  for (int i = 0; i + 1 < n; ++i) length += connection_cost(tour[i], tour[i + 1], fix);
  // With reverse printing there is no way back to the first city, but the halves missing at both
  // ends are still added: lengths 2, 4 and 6 give 3 + 5 from the connections and 4 here, 12 in
  // all.
  return length + (reverse_printing != 0 ? 0.5 * (tour.back().length + tour.front().length)
                                         : connection_cost(tour.back(), tour.front(), fix));
}

double ZKTravelingSalesman::nearest_neighbour_tour(int start) {
  Cities remaining = cities;
  tour.clear();
  tour.push_back(remaining[static_cast<size_t>(start)]);
  remaining.erase(remaining.begin() + start);
  double length = 0.0;
  while (!remaining.empty()) {
    double best_cost = 1e300;
    size_t chosen = 0;
    int last_orientation = 0, chosen_orientation = 0;
    for (size_t r = 0; r < remaining.size(); ++r) {
      int oa = 0, ob = 0;
      const double cost = connection_cost(tour.back(), remaining[r], false, oa, ob);
      if (cost < best_cost) {
        best_cost = cost;
        chosen = r;
        last_orientation = oa;
        chosen_orientation = ob;
      }
    }
    // The start city's direction is settled only with its successor; from the second step on the
    // last city is already oriented and keeps its direction.
    tour.back().orient(last_orientation);
    remaining[chosen].orient(chosen_orientation);
    length += best_cost;
    tour.push_back(remaining[chosen]);
    remaining.erase(remaining.begin() + static_cast<long>(chosen));
  }
  ZKCity& last = tour.back();
  // A lone city is left at its other end: it is printed one way, not both.
  if (tour.size() == 1 && last.orientation() == 0) last.orient(1);
  return length + (reverse_printing != 0 ? 0.5 * (last.length + tour.front().length)
                                         : connection_cost(last, tour.front(), false));
}

// Both positions are included. Passing A, B, C backwards means C, B, A with each one turned round,
// hence the flips.
void ZKTravelingSalesman::reverse_segment(int first, int last) {
  std::reverse(tour.begin() + first, tour.begin() + last + 1);
  for (int i = first; i <= last; ++i) tour[i].flip();
}

double ZKTravelingSalesman::two_opt(double length) {
  const int n = static_cast<int>(tour.size());
  if (n < 3) return length;
  for (bool improved = true; improved;) {
    improved = false;
    // The first and last city never move, so the closing connection stays, and a tour needs 4
    // cities to have anything to exchange. Cutting at i = 0 and j = 2 turns 0 1 2 3 into 0 2 1 3,
    // with 2 and 1 flipped.
    for (int i = 0; i <= n - 4 && !improved; ++i)
      for (int j = i + 2; j <= n - 2 && !improved; ++j) {
        ZKCity inner = tour[i + 1], outer = tour[j];
        inner.flip();
        outer.flip();
        const double now = connection_cost(tour[i], outer, false) + connection_cost(inner, tour[j + 1], false);
        const double before = connection_cost(tour[i], tour[i + 1], false) + connection_cost(tour[j], tour[j + 1], false);
        if (now < before) {
          reverse_segment(i + 1, j);
          // Summed over the whole tour, because turn delays inside the reversed part may change
          // too; then the search starts over.
          length = tour_length(false);
          improved = true;
        }
      }
  }
  return length;
}

double ZKTravelingSalesman::k_opt(int k, double length) {
  const int n = static_cast<int>(tour.size());
  if (k <= 2) return two_opt(length);
  // k cuts need k + 1 cities, so a short tour falls back to a smaller k and in the end to two_opt.
  if (n < k + 1) return k_opt(k - 1, length);
  const int m = k - 1;  // inner segments
  struct Segment {
    int first, last;
  };
  // Entry and exit city of a segment, reversed ones flipped.
  const auto end_city = [&](const Segment& s, bool reversed, bool entry) {
    ZKCity c = tour[static_cast<size_t>(entry != reversed ? s.first : s.last)];
    if (reversed) c.flip();
    return c;
  };
  // Costs only the k connections that the cuts open: from p into the first segment, between
  // segments, and on to q + 1. What lies inside the segments is left out of old and new cost
  // alike.
  const auto variant_cost = [&](int p, int q, const std::vector<Segment>& seg, const std::vector<int>& order,
                                unsigned reversals) {
    ZKCity previous = tour[static_cast<size_t>(p)];
    double cost = 0.0;
    for (int i = 0; i < m; ++i) {
      // Bits go with the place in the new order, highest first: with m = 2, r = 2 reverses the
      // segment put first.
      const bool reversed = (reversals >> (m - 1 - i)) & 1u;
      const Segment& s = seg[static_cast<size_t>(order[static_cast<size_t>(i)])];
      ZKCity in = end_city(s, reversed, true);
      cost += connection_cost(previous, in, false);
      previous = end_city(s, reversed, false);
    }
    ZKCity after = tour[static_cast<size_t>(q + 1)];
    return cost + connection_cost(previous, after, false);
  };
  for (;;) {
    bool applied = false;
    // The first variant scanned is the unchanged tour, which lowers this to the present length;
    // from then on only a gain of more than 1e-10 is recorded.
    double best_recorded = 1e20;
    std::vector<int> ends(static_cast<size_t>(m));
    // Cuts: p, then the segments' last positions ascending, the last one innermost.
    const auto scan = [&](auto&& self, int p, int level) -> bool {
      const int from = level == 0 ? p + 1 : ends[static_cast<size_t>(level - 1)] + 1;
      // Leaves one city for each segment still to be cut and one after the last: with n = 6 and m
      // = 2 the first segment ends at 3 at most, the second at 4.
      for (int e = from; e <= n - 2 - (m - 1 - level); ++e) {
        ends[static_cast<size_t>(level)] = e;
        if (level + 1 < m) {
          if (self(self, p, level + 1)) return true;
          continue;
        }
        std::vector<Segment> seg;
        int first = p + 1;
        for (int i = 0; i < m; ++i) {
          seg.push_back({first, ends[static_cast<size_t>(i)]});
          first = ends[static_cast<size_t>(i)] + 1;
        }
        const int q = ends[static_cast<size_t>(m - 1)];
        std::vector<int> order(static_cast<size_t>(m));
        std::iota(order.begin(), order.end(), 0);
        const double old_cost = variant_cost(p, q, seg, order, 0u);
        std::vector<int> recorded_order;
        unsigned recorded_reversals = 0;
        double recorded_length = 0.0;
        do {
          bool recorded = false;
          // Each order is tried with all sets of reversals, 8 for m = 3, and the best of them is
          // kept.
          for (unsigned r = 0; r < (1u << m); ++r) {
            const double L = length - old_cost + variant_cost(p, q, seg, order, r);
            if (L + 1e-10 < best_recorded) {
              best_recorded = L;
              const bool unchanged = r == 0 && std::is_sorted(order.begin(), order.end());
              if (!unchanged) {
                recorded = true;
                recorded_order = order;
                recorded_reversals = r;
                recorded_length = L;
              }
            }
          }
          // Applied as soon as one order brings a gain, without trying the remaining orders;
          // returning true ends all levels of scan, and the outer loop searches the new tour from
          // p = 0.
          if (recorded) {
            Cities rebuilt(tour.begin(), tour.begin() + p + 1);
            for (int i = 0; i < m; ++i) {
              const Segment& s = seg[static_cast<size_t>(recorded_order[static_cast<size_t>(i)])];
              const bool reversed = (recorded_reversals >> (m - 1 - i)) & 1u;
              for (int c = 0; c <= s.last - s.first; ++c) {
                ZKCity city = tour[static_cast<size_t>(reversed ? s.last - c : s.first + c)];
                if (reversed) city.flip();
                rebuilt.push_back(city);
              }
            }
            rebuilt.insert(rebuilt.end(), tour.begin() + q + 1, tour.end());
            tour = rebuilt;
            length = recorded_length;
            return true;
          }
        } while (std::next_permutation(order.begin(), order.end()));
      }
      return false;
    };
    for (int p = 0; p <= n - 2 - m && !applied; ++p) applied = scan(scan, p, 0);
    if (!applied) return length;
  }
}

double ZKTravelingSalesman::solve(const ZKFunction* delay, double velocity, int k, const ZKTrackPoints& points) {
  costs = {delay, velocity, &points};
  tour.clear();
  best.clear();
  double best_length = 1e20;
  for (int s = 0; s < count; ++s) {
    double length = nearest_neighbour_tour(s);
    // A k outside 3 to 5 means two_opt.
    length = k >= 3 && k <= 5 ? k_opt(k, length) : two_opt(length);
    // On equal lengths the earlier start wins. With no cities the result stays 1e20 and the tour
    // empty.
    if (length < best_length) {
      best = tour;
      best_length = length;
      if (verbose != 0) print_best(best_length);
    }
  }
  tour = best;
  return best_length;
}

void ZKTravelingSalesman::print_track_order(const ZKFunction* delay, double velocity, const ZKTrackPoints& points) {
  if (verbose == 0) return;
  costs = {delay, velocity, &points};
  tour = cities;
  // Passing true orients the cities on the way: free ones take 1, the first pair tried, which then
  // rules out the other pairs, so this is the length of the track as listed.
  const double length = tour_length(true);
  for (ZKCity& c : tour) c.orient(0);
  zkout << "\nSolution - original path length " << length << " for sites order:\n";
  for (const ZKCity& c : tour)
    zkout << "Edge id: " << c.id << ", Node id in: " << points.user_id(c.start) << ", out: " << points.user_id(c.end)
          << "\n";
}

void ZKTravelingSalesman::print_best(double length) const {
  const ZKTrackPoints& points = *costs.points;
  zkout << "\nSolution - best path length " << length << " for sites order:\n";
  for (const ZKCity& c : best)
    zkout << "Edge id: " << c.id << ", Node id in: " << points.user_id(c.entry()) << ", out: "
          << points.user_id(c.exit()) << "\n";
}

// ---- cities from and to the track list ----

int ZKDigitalConcrete::assemble_cities(const CString& track_name, std::deque<ZKCity>& cities, int kind,
                                       unsigned macro_nodes) {
  cities.clear();
  ZKFEModel* model = FE_Model_Ptr.get();
  if (track_name.IsEmpty() || model == nullptr) return 0;
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  int index = 0;
  auto* track = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*heap, track_name.GetString(), index, -1, 0));
  if (track == nullptr || track->GetSize() == 0) return 0;
  const ZKTrackPoints points(model, macro_nodes);
  int previous = 0;
  for (int i = 1; i <= track->GetSize(); ++i) {
    const int id = (*track)(i);
    // disassemble_cities writes reversed cities as negative ids, and a list that holds such ids is
    // refused here.
    if (id < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
    if (id == 0) {
      previous = 0;
      continue;
    }
    const int at = points.index_of(id);
    // An unknown id does not break the track: 5, unknown, 7 gives one edge from 5 to 7.
    if (at == 0) continue;
    if (kind == ZKCity::POINT_CITY) {
      cities.push_back({at, at, 0.0, ZKCity::POINT_CITY, i});
    } else {
      // Nodes 3 4 5 0 8 9 give the edges 3-4, 4-5 and 8-9; no edge spans a 0.
      if (previous != 0)
        cities.push_back({previous, at, distance(points.coords(previous), points.coords(at), points.dimension()),
                          ZKCity::EDGE_CITY, i - 1});
      previous = at;
    }
  }
  // A list of breaks only has nothing to order.
  return cities.empty() ? 0 : 1;
}

int ZKDigitalConcrete::disassemble_cities(const std::deque<ZKCity>& tour, const CString& track_name, int kind,
                                          unsigned macro_nodes) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (track_name.IsEmpty() || model == nullptr) return 0;
  int index = 0;
  AB_UM<int, int>* track = nullptr;
  allocate_object_ptr(*zk_named_selections(model), track_name.GetString(), index, track, -1);
  track->SetSize(0, -1);
  const ZKTrackPoints points(model, macro_nodes);
  int last_exit = 0;
  bool first = true;
  for (const ZKCity& c : tour) {
    const int entry = c.entry(), exit = c.exit();
    // Edges that join share a node in the list, others are parted by 0: 3-4, 4-5, 8-9 come out as
    // 3 4 5 0 8 9. Points are written by their exit alone.
    if (kind != ZKCity::POINT_CITY) {
      if (first)
        track->Add(points.user_id(entry));
      else if (entry != last_exit) {
        track->Add(0);
        track->Add(points.user_id(entry));
      }
    }
    // The minus marks the city's direction: an edge from 4 to 5 that comes first and is printed
    // backwards is written 5 -4.
    track->Add(c.orientation() == 2 ? -points.user_id(exit) : points.user_id(exit));
    last_exit = exit;
    first = false;
  }
  return 1;
}

void ZKDigitalConcrete::optimize_track(const CString& track_name, int city_kind, int use_type, int reverse_printing,
                                       int verbose, const ZKFunction* delay, double velocity, int k) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  zkout << "\n\nTraveling salesman problem - nearest neighbor and " << k << "- opt algorithm\n";
  const unsigned macro_nodes = use_type != USE_TRACK_NODES_IDS ? 1u : 0u;
  std::deque<ZKCity> cities;
  // With nothing to order the list stays as it was.
  if (assemble_cities(track_name, cities, city_kind, macro_nodes) != 1) return;
  const ZKTrackPoints points(model, macro_nodes);
  ZKTravelingSalesman solver(cities, reverse_printing, verbose);
  solver.print_track_order(delay, velocity, points);
  const double length = solver.solve(delay, velocity, k, points);
  disassemble_cities(solver.best_tour(), track_name, city_kind, macro_nodes);
  // The length holds the delays times the velocity, so the division gives moving time and delays
  // together: 3 at 0.1 takes 30.
  zkout << "\nThe shortest path found has length: " << length << " " << model->units[ZK_UNITS_LENGTH].name
        << ", i.e. 1 layer is printed in " << length / velocity << " " << model->units[ZK_UNITS_TIME].name << ".\n";
}
