// The knot-span bookkeeping of the projection iterations: per parameter direction the
// current span, its step fraction and the backward and forward step limits.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Vmesh/vmesh_bspline.h"

// A parameter direction: degree, full knots with their distinct multiplicities, spans
// and the subdivision level that gives the step fraction 1 / (level + 2).
struct vmesh_knot_axis_rec {
  int degree = 1, knot_count = 0, ctrl_count = 0, spans = 1;
  const double* knots = nullptr;
  const int16_t* multiplicity = nullptr;
  int level = 0;
};

class vmesh_span_walk {
 public:
  void start(const vmesh_knot_axis_rec& axis, double t) {
    a_ = axis;
    f_ = 1.0 / (axis.level + 2);
    multi_ = axis.spans > 1;
    if (!multi_) {
      back_ = fore_ = f_;
      return;
    }
    k_ = vmesh_find_knot_span(a_.degree, a_.knot_count, a_.knots, t);
    j_ = vmesh_get_distinct_knot_index(k_, a_.multiplicity);
    limits(t, true);
  }

  double limit(double step) const { return step > 0.0 ? fore_ : back_; }
  double fraction() const { return multi_ ? span_fraction(k_) : f_; }
  int distinct() const { return j_; }

  // After a move with the sign of step; true when the span changed. exact_ends: a
  // parameter of exactly 0 or 1 puts the walk into the first or last span.
  bool update(double t, double step, bool exact_ends) {
    if (!multi_) return false;
    const int k0 = k_;
    const int16_t* mu = a_.multiplicity;
    const double* U = a_.knots;
    if (exact_ends && t == 0.0) {
      k_ = a_.degree, j_ = 0;
    } else if (exact_ends && t == 1.0) {
      k_ = a_.ctrl_count - 1, j_ = a_.spans - 1;
    } else if (step >= 0.0) {
      while (t > U[k_ + 1] && j_ < a_.spans - 1) k_ += mu[j_ + 1], ++j_;
    } else {
      while (t < U[k_] && j_ > 0) k_ -= mu[j_], --j_;
    }
    const bool changed = k_ != k0;
    if (changed) back_ = fore_ = span_fraction(k_);
    limits(t, false);
    return changed;
  }

 private:
  double span_fraction(int k) const { return (a_.knots[k + 1] - a_.knots[k]) * f_; }

  // Near the ends of its span a step may reach into the neighbour by that one's fraction.
  void limits(double t, bool full) {
    const double* U = a_.knots;
    const double d = span_fraction(k_);
    if (d < 1e-9) {
      back_ = fore_ = 1e-9;
      return;
    }
    if (full) back_ = fore_ = d;
    if (t < U[k_] + d && j_ > 0) back_ = std::min(d, (t - U[k_]) + span_fraction(k_ - a_.multiplicity[j_]));
    if (t > U[k_ + 1] - d && j_ < a_.spans - 1)
      fore_ = std::min(d, (U[k_ + 1] - t) + span_fraction(k_ + a_.multiplicity[j_ + 1]));
  }

  vmesh_knot_axis_rec a_;
  double f_ = 0.5;
  bool multi_ = false;
  int k_ = 0, j_ = 0;
  double back_ = 0.0, fore_ = 0.0;
};
