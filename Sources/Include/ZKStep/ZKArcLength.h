// ZKArcLength: the settings and running state of the arc-length method, and the
// load-multiplier correction of one iteration under four constraint variants. Every
// model holds one; a value of -1 means "not set".
//
// options bits: 0xe constraint variant (0 CRISFIELD, 2 NORMAL_UPDATE,
// 4 CONSISTENTLY_LINEARISED, 6 EXPLICIT_ORTHOGONAL); 0x70 load-displacement ratio
// policy; 0x380 step-length variation (0x80 CONSERVATIVE_1/2, 0x100 CONSERVATIVE_1/4,
// 0x180 PROGRESSIVE); 0xc00 line search; 0x1000 reset step length; 0x10000 reset once.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKObject.h"

enum ZKArcLengthVariant {
  ZK_ARC_LENGTH_CRISFIELD = 0,
  ZK_ARC_LENGTH_NORMAL_UPDATE = 2,
  ZK_ARC_LENGTH_CONSISTENTLY_LINEARISED = 4,
  ZK_ARC_LENGTH_EXPLICIT_ORTHOGONAL = 6,
  ZK_ARC_LENGTH_VARIANT_BITS = 0xe,
  ZK_ARC_LENGTH_VARIABLE_CONSERVATIVE_1_2 = 0x80,
  ZK_ARC_LENGTH_VARIABLE_CONSERVATIVE_1_4 = 0x100,
  ZK_ARC_LENGTH_VARIABLE_PROGRESSIVE = 0x180,
  ZK_ARC_LENGTH_VARIATION_BITS = 0x380,
};

class ZKArcLength : public ZKObject {
  ZK_DECLARE_OBJECT(ZKArcLength, ZKObject)

 public:
  int32_t options = 0;
  double rel_step_length_once = -1.0;
  double rel_step_length = -1.0;
  double rel_ref_step_length_once = -1.0;
  double rel_ref_step_length = -1.0;
  double displacement_factor = 1.0;
  double load_displacement_ratio = 0.2;
  int32_t reference_number_of_iterations = 5;
  double line_search_tolerance = 0.8;
  double minimum_eta = 0.1, maximum_eta = 10.0;
  ZKArraySmartIdIntervalHeap<int> processed_dof_intervals;  // (node interval, dof interval) records; empty: all
  AB_UM<double, double> processed_dof_coeffs;               // one per record, a missing one counts 1
  AB_UM<int, int> processed_dof_equations;                  // not archived
  AB_UM<double, double> processed_dof_weights;              // not archived
  double dlambda_max = -1.0, dlambda_min = -1.0;
  double min_step_length = -1.0, max_step_length = -1.0;
  double min_rel_step_length = -1.0, max_rel_step_length = -1.0;
  double min_rel_ref_step_length = -1.0, max_rel_ref_step_length = -1.0;
  double step_length = -1.0;
  double step_length_once = -1.0;
  CString processed_nodes_selection, processed_dofs_selection, processed_coeffs_selection;
  int32_t last_iteration_count = 5;
  double load_scale = -1.0;
  double reference_tangent_norm = -1.0;
  double current_step_length = -1.0;
  double reference_step_length = -1.0;
  double step_lambda_incr = 0.0;
  double iter_lambda_incr = 1.0;
  int32_t line_search_iteration_limit = 3;

  ZKArcLength() = default;
  ZKArcLength(const ZKArcLength& src);
  ~ZKArcLength() override = default;
  ZKArcLength& operator=(const ZKArcLength& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // The correction of one iteration under the variant in options. c load term, s factor
  // of the iterative corrections, uu = dU.dU, uq = dU.dq, ur = dU.dr, qq = dq.dq,
  // rq = dr.dq, rr = dr.dr, g step increment of the load multiplier, g0 its reference,
  // L step length. A degenerate constraint warns (707, 708, 709) and gives -eps.
  double delta_lambda(double c, double s, double uu, double uq, double ur, double qq, double rq, double rr, double g,
                      double g0, double L);
  double crisfield(double c, double s, double uu, double uq, double ur, double qq, double rq, double rr, double g,
                   double g0, double L);
  double normal_update(double c, double s, double uq, double ur, double g, double g0);
  double consistently_linearised(double c, double s, double uu, double uq, double ur, double g, double g0, double L);
  double explicit_orthogonal(double c, double s, double uu, double uq, double ur, double qq, double rq, double rr,
                             double g, double g0, double L);
  // SET LOCATION: NODE/DOF FROM|AT interval, COEFF value, SELECTION "name", REMOVE, until
  // another word, which stays in the input. Every call fills the entries from the first.
  void read_processed_dofs();

  // The step-length factor at the start of a step.
  double initiate_delta_lambda();
  // a d + c - b e - a b f - b g - a b h.
  double g_displ(double a, double b, double c, double d, double e, double f, double g, double h) const {
    return a * d + c - b * e - a * b * f - b * g - a * b * h;
  }

  // The value a variant gives when it cannot compute a correction.
  static constexpr double failed_value = -2.220446049250313e-16;
};
