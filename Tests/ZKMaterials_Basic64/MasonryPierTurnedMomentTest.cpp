// The moment resistance that the masonry section check gives a pier of the equivalent
// frame, by hand: a compressed pier carries the accidental eccentricity e = 0.05 t out
// of its plane (t the thickness), so its design moment (M_in, M_out + e N) points a
// little out of the plane and the check reads the diagram of that direction: the
// diagrams of the two 3-degree grid angles around it, each on the straight chords
// between its six strain states. The ultimate moments are that resistance resolved on
// the two axes, less the eccentricity moment out of the plane; a section within its
// limits keeps its forces, and its acting over ultimate moment is the share of the
// resistance in the direction of its moment at its own axial force.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../ZKFEModel64/GeometryKindsTestFixture.h"
#include "MasonryPierHand.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

// A ground-storey pier 2.0 m long (HEIGHT, in its plane) and 0.3 m thick (WIDTH), 3 m
// high, of the bundled house's masonry: f_m 6428.57 kPa with the stress block 0.8 f_m
// over 0.8 x, eps_mu -0.002, eps_m -0.001, no flexural tensile strength.
class MasonryPierTurnedMoment : public GeometryKindsTest {
 protected:
  void SetUp() override {
    GeometryKindsTest::SetUp();
    const Outcome r = run(
        "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 3\n"
        "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 0.3 HEIGHT 2.0 DIR_Z 1\nELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n");
    ASSERT_EQ(r.number, -1) << r.text;
    g = geometry<ZKBeamGeometry>(1);
    ASSERT_NE(g, nullptr);
    g->complete_section_properties(nullptr);
    element = &model->element_groups(1).elements(1);
    // Made here, once the fixture's model is the current one.
    material = std::make_unique<ZKBeamMasonryMaterial>();
    ZKBeamMasonryMaterial& m = *material;
    m.F_D = -hand.f_m;
    m.ETA = hand.eta;
    m.LAMBDA = hand.lambda;
    m.EPS_MU = hand.eps_mu;
    m.EPS_M = -0.001;
    for (RCV* v : {&ultimate.end_1, &ultimate.end_2, &ultimate.mid_section}) {
      v->resize(6);
      v->zero();
    }
    d1.resize(12);
    d2.resize(12);
    d1.zero();
    d2.zero();
  }
  std::unique_ptr<ZKBeamMasonryMaterial> material;
  zk_masonry_hand::Masonry hand{6428.57, 428.571, 0.571429, 1428.57, 0.3};
  ZKBeamGeometry* g = nullptr;
  ZKElement* element = nullptr;
  RCVO d1, d2;
  RCV midpoint;
  ZKBeam_3DElemNLParams nl;
  ZKBeam_3DElementData ultimate;
};

TEST_F(MasonryPierTurnedMoment, ResistanceInTheDirectionOfTheDesignMoment) {
  const double D = 2.0;
  struct Case {
    const char* what;
    double N;               // compression positive
    double M_in, M_out;     // acting section moments at the second end (My, Mz)
    bool limited;           // the in-plane moment exceeds the resistance
  } cases[] = {
      // b61's corner pier 33 at its rocking limit: turned by 1.3 degrees, 354 kNm where
      // the in-plane diagram alone gives 382.6.
      {"corner pier at its rocking moment", 534.868, 400.0, 0.0, true},
      // b61's pier 43 bent out of its plane: 26 degrees, and 69 kNm in the plane.
      {"pier bent out of its plane", 292.398, 12.779, -1.957, false},
      {"pier within its limits in the plane", 300.0, 150.0, 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RCVO f;
    f.resize(12);
    f.zero();
    f(1) = c.N, f(7) = -c.N;  // compressed at both ends
    f(11) = c.M_in, f(12) = c.M_out;
    f(5) = c.M_in / 4.0, f(6) = c.M_out / 4.0;  // a smaller moment of the other sign at the first end
    const unsigned int status = material->check_beam_M_N_T(element, 3.0, g, &f, d1, d2, &nl, &ultimate, midpoint);

    // By hand: the eccentricity moment out of the plane, signed by the acting one.
    const double dM_out = std::copysign(0.05 * hand.t * c.N, c.M_out < 0.0 ? -1.0 : 1.0);
    const double Md_out = c.M_out + dM_out;
    const double phi = std::atan2(std::fabs(Md_out), c.M_in);
    const double M = zk_masonry_hand::turned_moment(hand, D, c.N, phi);
    const double Mu_in = M * std::cos(phi), Mu_out = M * std::sin(phi);
    // The engine's direction search stops within b^3 h |f| 1e-3 = 0.35 kNm of its moment
    // across the direction: its diagram points, and so the reading, lie that near.
    const double tol = 0.35 + 1e-3 * M;
    EXPECT_NEAR(ultimate.end_2(5), Mu_in, tol);
    // Out of the plane the ultimate is the resistance less the eccentricity moment, at
    // least nought.
    EXPECT_NEAR(std::fabs(ultimate.end_2(6)), std::max(Mu_out - std::fabs(dM_out), 0.0), tol);
    EXPECT_EQ((status & (1u << 10)) != 0, c.limited) << status;
    if (c.limited) {
      // The moment comes back as the resistance: below the in-plane diagram alone by
      // the turn.
      EXPECT_NEAR(f(11), Mu_in, tol);
      const double in_plane = zk_masonry_hand::on_chords(hand, D, c.N).M;
      EXPECT_NEAR(in_plane, 382.63, 0.01);
      EXPECT_LT(f(11), 0.95 * in_plane);
    } else {
      EXPECT_EQ(f(11), c.M_in);
      // Acting over ultimate in the plane is the share of the resistance in the
      // direction of the design moment.
      EXPECT_NEAR(c.M_in / ultimate.end_2(5), std::hypot(c.M_in, Md_out) / M, tol / M);
    }
  }
}

}  // namespace
