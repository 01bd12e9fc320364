// VMESH_FIT_NURBS: a curve or surface of the mesher's model fitted to sample points of
// the input.
#include <limits>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFitNURBS/ZKFitNURBS.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The one keyword table of the command, in index order.
constexpr const char* kFitKeywords[] = {"CURVE",      "SURFACE",     "POINTS",  "XYZ",
                                        "U",          "V",           "AGGRESSIVE", "RESET",
                                        "CTRL_POINTS", "WEIGHTS",    "KNOTS",   "OPTIMIZE"};
enum {
  KW_CURVE = 0, KW_SURFACE, KW_POINTS, KW_XYZ, KW_U, KW_V, KW_AGGRESSIVE, KW_RESET, KW_CTRL_POINTS, KW_WEIGHTS,
  KW_KNOTS, KW_OPTIMIZE
};
constexpr const char* kSampleKeywords[] = {"U", "V", "XYZ"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// One sample point: x, y and, in a 3D model, z. A missing or non-numeric coordinate is an
// input error at its line (never a value left over in the fit).
ZKFitPoint read_point(int dimension) {
  ZKFitPoint p;
  p.SetSize(3, -1);
  p(3) = 0.0;
  for (int k = 1; k <= (dimension == 3 ? 3 : 2); ++k) {
    double v = 0.0;
    if ((zkinp >> v).fail()) syntax_error();
    p(k) = v;
  }
  return p;
}

}  // namespace

int ZKFEModelGenerate::fit_NURBS() {
  using Flags = ZKFitNURBS::ExtraParams;
  const int kind = zkinp.read_keyword(12, kFitKeywords);
  if (kind != KW_CURVE && kind != KW_SURFACE) return 0;
  const bool curve = kind == KW_CURVE;
  int id = 0;
  if ((zkinp >> id).fail()) syntax_error();
  ZKFEModel* model = FE_Model_Ptr.get();
  const int D = model != nullptr ? model->get_dimension() : 3;
  const double free_value = std::numeric_limits<double>::quiet_NaN();

  int flags = 0, count = 0;
  bool points_given = false, coordinates_read = false;
  ZKFitPoints samples, params;
  for (;;) {
    const int k = zkinp.read_keyword(12, kFitKeywords);
    if (k < 0) break;
    if (k == KW_POINTS) {
      if ((zkinp >> count).fail() || count < 1) syntax_error();
      points_given = true;
      samples.RemoveAll();
      params.RemoveAll();
      if (curve) continue;
      double u = free_value, v = free_value;
      for (int i = 1; i <= count; ++i) {
        for (;;) {
          const int w = zkinp.read_keyword(3, kSampleKeywords);
          if (w < 0) break;
          if (w == 2) continue;
          double value = 0.0;
          if ((zkinp >> value).fail()) syntax_error();
          if (w == 0)
            u = value, v = free_value;
          else
            v = value, u = free_value;
        }
        ZKFitPoint point = read_point(D);
        samples.AddF(point);
        ZKFitPoint uv;
        uv.SetSize(2, -1);
        uv(1) = u, uv(2) = v;
        params.AddF(uv);
      }
      continue;
    }
    if (curve && k == KW_XYZ) {
      samples.RemoveAll();
      for (int i = 1; i <= count; ++i) {
        ZKFitPoint point = read_point(D);
        samples.AddF(point);
      }
      coordinates_read = true;
      continue;
    }
    if (k == KW_AGGRESSIVE) {
      flags |= Flags::FIT_AGGRESSIVE;
    } else if (k == KW_CTRL_POINTS) {
      flags |= Flags::FIT_CTRL_POINTS;
    } else if (k == KW_WEIGHTS) {
      flags |= Flags::FIT_WEIGHTS;
    } else if (k == KW_KNOTS) {
      flags |= Flags::FIT_KNOTS;
    } else if (k == KW_RESET) {
      flags = 0;
    } else if (curve && k == KW_OPTIMIZE) {
      // no effect on a curve
    } else if (points_given) {
      break;  // a table word without a clause of its own ends the clauses
    }
  }
  // Announced samples without their coordinates cannot be fitted.
  if (curve && points_given && !coordinates_read) syntax_error();
  if ((flags & (Flags::FIT_CTRL_POINTS | Flags::FIT_WEIGHTS | Flags::FIT_KNOTS)) == 0) flags |= Flags::FIT_CTRL_POINTS;
  if (curve) {
    AB_UM<double, double> u;
    return ZKFitCurveNURBS::fit_curve_NURBS(id, samples, u, flags);
  }
  return ZKFitSurfaceNURBS::fit_surface_NURBS(id, samples, params, flags);
}
