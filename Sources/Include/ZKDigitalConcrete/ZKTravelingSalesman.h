// The order of a print track's segments that makes one layer quickest: the track cut into
// cities (printed segments or points), a nearest-neighbour tour from every start city,
// each improved by a 2- to 5-opt exchange, the shortest kept.
#pragma once

#include <deque>
#include <ostream>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

class ZKFunction;
class ZKFEModel;

struct ZKCity {
  enum CityFlag { EDGE_CITY = 4, POINT_CITY = 8 };
  int start = 0, end = 0;  // internal indices of the track points
  double length = 0.0;
  int flags = 0;           // kind bits and the orientation (0 free, 1 forward, 2 reversed)
  int id = 0;              // position in the track list

  int orientation() const { return flags & 3; }
  void orient(int o) { flags = (flags & ~3) | o; }
  void flip() {
    if (orientation() != 0) orient(3 - orientation());
  }
  int entry() const { return orientation() == 2 ? end : start; }
  int exit() const { return orientation() == 2 ? start : end; }
};

// Where the track points lie: the model's nodes or the generator's macro nodes.
class ZKTrackPoints {
 public:
  ZKTrackPoints(ZKFEModel* model, unsigned macro_nodes);
  ZKDigitalConcrete::Point coords(int index) const;
  int user_id(int index) const;
  // The internal index of a user id, 0 when it has none.
  int index_of(int id) const;
  bool valid(int index) const;
  int dimension() const { return space; }

 private:
  ZKFEModel* model;
  unsigned macro;
  int space;
};

class ZKTravelingSalesman {
 public:
  typedef std::deque<ZKCity> Cities;

  ZKTravelingSalesman(const Cities& cities, int reverse_printing, int verbose);
  void print_track_order(const ZKFunction* delay, double velocity, const ZKTrackPoints& points);
  double solve(const ZKFunction* delay, double velocity, int k, const ZKTrackPoints& points);
  const Cities& best_tour() const { return best; }

 private:
  struct Costs {
    const ZKFunction* delay;
    double velocity;
    const ZKTrackPoints* points;
  };
  // The cost of going from a to b with their best orientations (oa, ob); with fix each new
  // minimum fixes them at once.
  double connection_cost(ZKCity& a, ZKCity& b, bool fix) const;
  double connection_cost(ZKCity& a, ZKCity& b, bool fix, int& oa, int& ob) const;
  double tour_length(bool fix);
  double nearest_neighbour_tour(int start);
  double two_opt(double length);
  double k_opt(int k, double length);
  void reverse_segment(int first, int last);
  void print_best(double length) const;

  Cities cities, tour, best;
  int count = 0;
  int reverse_printing = 0, verbose = 0;
  Costs costs{nullptr, 0.0, nullptr};
};
