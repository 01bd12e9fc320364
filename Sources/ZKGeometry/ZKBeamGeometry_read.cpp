// ZKBeamGeometry::read: the beam section's keywords, the bars, and the tests that the
// section has a size and a local z direction.
#include <iterator>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Smallest amount that counts as given. read() applies it to the area, to width times height and
// to the squared length of the local z direction; for the last it means a length of 1e-5, since
// 1e-5 squared is 1e-10.
constexpr double kNotGiven = 1e-10;

// The values are positions in ZK_BEAM_GEOMETRY_KEYWORDS, because read() compares them with the
// index read_keyword returns. Adding or moving a word in one list needs the same change in the
// other, and the X, Y, Z triples must stay consecutive since read() subtracts their first member.
enum Keyword {
  AREA, INERTIA_Y, INERTIA_Z, POLAR, TORGUE, SHEAR_Y, SHEAR_Z, C_1_X, C_1_Y, C_1_Z, C_2_X, C_2_Y, C_2_Z,
  DIR_X, DIR_Y, DIR_Z, SIZE_LOCAL_Y, WIDTH, SIZE_LOCAL_Z, HEIGHT, WINKLER, PASTERNAK, MOMENT, COEFFICIENT,
  LOCAL, Z, AXIS, BARS, WORD_KIRCHHOFF, WORD_MINDLIN, WORD_TIMOSHENKO, WORD_TIMOSHENKO_CSF, REDUCE_TM_STIFF, REDUCE_MT_STIFF,
  REDUCE_TM_COEFF, REDUCE_MT_COEFF, RO_N, UPDATE_BEAM_DIR, MAX_ITERATIONS, MAX_ERROR, Y_MIN, Y_MAX, Z_MIN, Z_MAX,
  EFF_WIDTH_FACTOR, EFF_HEIGHT_FACTOR
};
// Positions in ZK_BEAM_GEOMETRY_BAR_KEYWORDS, a separate table, so the numbering starts at 0
// again.
enum BarKeyword { NUMBER, MATERIAL, BAR_AREA, BAR_LOCAL_Y, BAR_LOCAL_Z };

// A value without the end-of-file test: 501 when it cannot be read.
template <class T>
T read_value() {
  T value{};
  if ((zkinp >> value).fail()) throw_zk(ZKInpFExc, 501);
  return value;
}

// Bar input has a fixed word order, unlike the main keyword loop: if another word comes next,
// reading stops with 501.
void expect_bar_keyword(BarKeyword expected) {
  constexpr int n = static_cast<int>(std::size(ZK_BEAM_GEOMETRY_BAR_KEYWORDS));
  if (zkinp.read_keyword(n, ZK_BEAM_GEOMETRY_BAR_KEYWORDS) != expected) throw_zk(ZKInpFExc, 501);
}

void read_bars(ZKBeamGeometry& g) {
  expect_bar_keyword(NUMBER);
  const int n = read_value<int>();
  if (n < 0) throw_zk(ZKInpFExc, 501);
  // The arrays get their size before the loop stores by index, so a second BARS block replaces the
  // first instead of adding to it. A count of 0 is accepted and leaves no bars.
  g.bar_materials.SetSize(n, -1);
  g.bar_areas.SetSize(n, -1);
  // Row 1 holds local y and row 2 local z, each as long as the bar list: bar 3 lies at
  // bar_coords(1)(3), bar_coords(2)(3).
  g.bar_coords.SetSize(2, -1);
  g.bar_coords(1).SetSize(n, -1);
  g.bar_coords(2).SetSize(n, -1);
  for (int k = 1; k <= n; ++k) {
    expect_bar_keyword(MATERIAL);
    const int material = read_value<int>();
    if (material < 1) throw_zk(ZKInpFExc, 501);
    g.bar_materials(k).set_ref_id(material, -1);
    expect_bar_keyword(BAR_AREA);
    const double a = read_value<double>();
    // The negated comparison refuses NaN along with zero and negative areas.
    if (!(a > 0.0)) throw_zk(ZKInpFExc, 501);
    g.bar_areas(k) = a;
    expect_bar_keyword(BAR_LOCAL_Y);
    g.bar_coords(1)(k) = read_value<double>();
    expect_bar_keyword(BAR_LOCAL_Z);
    g.bar_coords(2)(k) = read_value<double>();
  }
}

}  // namespace

// A field changes only when its keyword occurs, so an omitted one keeps its value from before the
// call and a repeated one takes the last value. The size and direction tests wait until the loop
// ends because keywords may come in any order; when they throw, the values read so far are already
// in the object.
void ZKBeamGeometry::read() {
  const ZKGeometryReadSource source("Sources/ZKGeometry/ZKBeamGeometry_read");
  constexpr int n = static_cast<int>(std::size(ZK_BEAM_GEOMETRY_KEYWORDS));
  for (bool more = true; more;) {
    const int keyword = zkinp.read_keyword(n, ZK_BEAM_GEOMETRY_KEYWORDS);
    switch (keyword) {
      case AREA: area = zk_geometry_read_real(); break;
      case INERTIA_Y: inertia_y = zk_geometry_read_real(); break;
      case INERTIA_Z: inertia_z = zk_geometry_read_real(); break;
      case POLAR: polar_moment = zk_geometry_read_real(); break;
      case TORGUE: torsion_moment = zk_geometry_read_real(); break;
      case SHEAR_Y: shear_coeff_y = zk_geometry_read_real(); break;
      case SHEAR_Z: shear_coeff_z = zk_geometry_read_real(); break;
      case C_1_X:
      case C_1_Y:
      // The keyword's distance from the first of its triple gives the 1-based component: C_1_Y -
      // C_1_X + 1 = 2. The next two triples work the same way.
      case C_1_Z: winkler_coeffs(keyword - C_1_X + 1) = zk_geometry_read_real(); break;
      case C_2_X:
      case C_2_Y:
      case C_2_Z: pasternak_coeffs(keyword - C_2_X + 1) = zk_geometry_read_real(); break;
      case DIR_X:
      case DIR_Y:
      case DIR_Z: local_z_dir(keyword - DIR_X + 1) = zk_geometry_read_real(); break;
      case SIZE_LOCAL_Y:
      case WIDTH: width = zk_geometry_read_real(); break;
      case SIZE_LOCAL_Z:
      case HEIGHT: height = zk_geometry_read_real(); break;
      case WINKLER:
      case PASTERNAK:
      case MOMENT:
      case COEFFICIENT:
      case LOCAL:
      case Z:
      // These words carry no value here; they are accepted so that they do not end the loop.
      case AXIS: break;
      case BARS: read_bars(*this); break;
      case WORD_KIRCHHOFF: beam_theory = ZKBeamGeometry::KIRCHHOFF; break;
      case WORD_MINDLIN: beam_theory = ZKBeamGeometry::MINDLIN; break;
      case WORD_TIMOSHENKO: beam_theory = ZKBeamGeometry::TIMOSHENKO; break;
      case WORD_TIMOSHENKO_CSF: beam_theory = ZKBeamGeometry::TIMOSHENKO_CSF; break;
      case REDUCE_TM_STIFF:
      case REDUCE_MT_STIFF: reduce_stiffness = 1; break;
      case REDUCE_TM_COEFF:
      case REDUCE_MT_COEFF: reduce_coeff = read_value<double>(); break;
      case RO_N: ro_n = read_value<double>(); break;
      case UPDATE_BEAM_DIR: update_beam_dir = 1; break;
      case MAX_ITERATIONS: miter = zk_geometry_read_int(); break;
      case MAX_ERROR: iter_tol = zk_geometry_read_real(); break;
      case Y_MIN: y_min = zk_geometry_read_real(); break;
      case Y_MAX: y_max = zk_geometry_read_real(); break;
      case Z_MIN: z_min = zk_geometry_read_real(); break;
      case Z_MAX: z_max = zk_geometry_read_real(); break;
      case EFF_WIDTH_FACTOR: eff_b_cf = zk_geometry_read_real(); break;
      case EFF_HEIGHT_FACTOR: eff_h_cf = zk_geometry_read_real(); break;
      // An index without a case ends the section, so a new table word needs a case even if it does
      // nothing.
      default: more = false; break;
    }
  }
  // Either form of size is enough: with an area of 0, WIDTH 0.3 and HEIGHT 0.5 give 0.15 and pass.
  if (area < kNotGiven && width * height < kNotGiven)
    throw_zk(ZKInpFExc, 503, zkreal_to_zkstring(area, 0, 0).GetString());
  // Only the length is tested and the vector is stored as read, not normalised. The test is
  // negated so that a NaN component also fails.
  const double length2 =
      local_z_dir(1) * local_z_dir(1) + local_z_dir(2) * local_z_dir(2) + local_z_dir(3) * local_z_dir(3);
  // The squared length, with the geometry it belongs to: nothing else in the text names it.
  if (!(length2 >= kNotGiven))
    throw_zk(ZKInpFExc, 503,
             (zkreal_to_zkstring(length2, 0, 0) + " (squared length of DIR_X, DIR_Y, DIR_Z of the " +
              label(zk_current_fe_model()) + ")")
                 .GetString());
}
