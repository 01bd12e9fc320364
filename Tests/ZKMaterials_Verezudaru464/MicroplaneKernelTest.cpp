// The kernels of the microplane materials: the M4 boundary curves at the kernel's
// defaults, its creep-adjusted modulus and the per-call parameters of its loads; the M7
// plane system with its shear directions, the array operations on its planes, and the
// work record of each thread that every transfer starts afresh and rebuilds for another
// plane count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/M7Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace {

mp4::Params defaults() {
  ZKVerezudaru4 keeps_the_kernel;
  return mp4::kernel_defaults();
}

TEST(Mp4BoundaryTest, CurvesAtTheKernelDefaults) {
  const mp4::Params p = defaults();
  EXPECT_EQ(p.n_hist, 112);
  EXPECT_EQ(p.k1, 0.000165);
  EXPECT_EQ(p.e_mod, 32173.0);
  EXPECT_EQ(p.rate_switch, 0);
  // Below the tensile peak strain the normal boundary is E k1 c1, whatever sigV.
  mp4::Plane enf = {}, snb = {}, snb_compressed = {};
  for (int i = 1; i <= mp4::kPlaneSlots; ++i) enf[i] = i <= 30 ? 0.0 : 0.01;
  c_norm(p, enf, 0.0, 0.0, snb);
  c_norm(p, enf, -10.0, 0.0, snb_compressed);
  EXPECT_NEAR(snb[1], 3.2912979, 1e-7);
  EXPECT_NEAR(snb_compressed[1], 3.2912979, 1e-7);
  // Past it a compressive sigV makes the decay slower.
  EXPECT_LT(snb[40], snb[1]);
  EXPECT_GT(snb_compressed[40], snb[40]);
  // The volumetric law: no increment keeps sigV0 above the boundary, and the boundary
  // at zero strain is -k3 k1 E.
  double s = 0.0;
  c_vol(p, 0.0, 0.0, -1.0, s);
  EXPECT_EQ(s, -1.0);
  c_vol(p, 0.0, 0.0, -1e6, s);
  EXPECT_NEAR(s, -p.k3 * p.k1 * p.e_mod, 1e-12);
  // The deviatoric law with no increment clamps the start stress into its bounds.
  mp4::Plane ded = {}, ed0 = {}, sd0 = {}, sdf = {}, C_d = {};
  sd0[1] = 1.0;
  sd0[2] = 100.0;
  c_dev(p, ded, ed0, sd0, sdf, C_d, 0.0);
  EXPECT_EQ(sdf[1], 1.0);
  EXPECT_NEAR(sdf[2], p.e_mod * p.c[5] * p.k1, 1e-9);
  EXPECT_EQ(C_d[1], p.e_mod / (1.0 + p.nu));
  // A shear plane whose normal stress reaches the shear cut-off carries no shear.
  mp4::Plane sigN = {}, dT = {}, sT0 = {}, sT = {};
  for (int i = 1; i <= mp4::kPlaneSlots; ++i) {
    sigN[i] = 100.0;
    dT[i] = 1e-3;
  }
  c_shear(p, C_d, sigN, 0.0, dT, sT0, sT, 0.0);
  EXPECT_EQ(sT[1], 0.0);
  EXPECT_EQ(rate_asinh(0.0), 0.0);
}

TEST(Mp4CreepTest, ModulusAndItsRecomputation) {
  mp4::Params p = defaults();
  p.creep_switch = 1;
  p.creep_recompute = -1;
  p.dt_last = 0.0;
  // A zero step recomputes nothing.
  p.dt = 0.0;
  mp4_creep_update(p);
  EXPECT_EQ(p.e_mod, 32173.0);
  EXPECT_EQ(p.creep_recompute, 0);
  // A day: the modulus is replaced, w_c estimated from fc, and the next update keeps it.
  p.creep_recompute = -1;
  p.dt = 86400.0;
  mp4_creep_update(p);
  const double adjusted = p.e_mod;
  EXPECT_NE(adjusted, 32173.0);
  EXPECT_GT(adjusted, 0.0);
  EXPECT_NEAR(p.w_c, 1.0 / (23.24 / 22.8 + 0.535), 1e-15);
  EXPECT_NEAR(p.e28, 4734.0 * std::sqrt(23.24), 1e-9);
  mp4_creep_update(p);
  EXPECT_EQ(p.e_mod, adjusted);
}

// Each load starts from the defaults: a RATE 0 material after a RATE 1 one has its
// switches off, and a material of another plane set gets its own tables.
TEST(Mp4KernelTest, LoadsCarryNothingOver) {
  ZKVerezudaru4 keeps_the_kernel;
  std::vector<double> hist(184, 0.0), c(21, 0.5);
  mp4_kernel_load(1, 37, 30000.0, 0.2, 1e-4, 100.0, 10.0, 100.0, 30.0, 1, 1e-3, 1e-3, 10.0, hist.data(), c.data());
  mp4::Column* col = mp4::thread_column();
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->par.rate_switch, 1);
  EXPECT_EQ(col->par.creep_switch, 1);
  EXPECT_EQ(col->par.dt, 10.0);
  mp4_kernel_load(1, 21, 30000.0, 0.2, 1e-4, 100.0, 10.0, 100.0, 30.0, 0, 0.0, 0.0, 0.0, hist.data(), c.data());
  EXPECT_EQ(col->par.rate_switch, 0);
  EXPECT_EQ(col->par.creep_switch, 0);
  EXPECT_EQ(col->par.rate_coef, 0.0085);
  EXPECT_EQ(col->par.stress_retention, 1.0);
  EXPECT_EQ(col->par.n_hist, 64);
  EXPECT_EQ(col->table_np, 21);
  double sum = 0.0;
  for (int mu = 1; mu <= mp4::kPlaneSlots; ++mu) sum += col->w[mu];
  EXPECT_NEAR(sum, 3.0, 1e-6);
  EXPECT_EQ(col->w[22], 0.0);
  // A uniform stretch stays elastic on the 21 planes and fills 64 history entries.
  const double eps0[6] = {0, 0, 0, 0, 0, 0}, deps[6] = {1e-6, 1e-6, 1e-6, 0, 0, 0};
  double sig[6];
  int flag = 0;
  mp4_kernel_entry(flag, eps0, deps, sig);
  const double K = 30000.0 / (1.0 - 2.0 * 0.2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sig[i], K * 1e-6, 1e-9);
  std::vector<double> out(184, -1.0);
  mp4_kernel_store(out.data());
  EXPECT_NEAR(out[0], K * 1e-6, 1e-9);
  EXPECT_EQ(out[64], -1.0);
}

TEST(M7SystemTest, PlaneSystemsAndShearDirections) {
  for (int np : {21, 28, 37}) {
    m7::CommonBlocksCppMicroplane7 a{}, b{};
    m7::setsystem(a, np);
    m7::setsystem(b, np);
    double sum = 0.0;
    for (int mu = 1; mu <= np; ++mu) {
      sum += a.W[mu];
      // N has a trace of 1, M and L of 0 (m and l lie in the plane) to the digits of the
      // table; the same on a rebuild.
      EXPECT_NEAR(a.N[mu][1] + a.N[mu][2] + a.N[mu][3], 1.0, 1e-7);
      EXPECT_NEAR(a.M[mu][1] + a.M[mu][2] + a.M[mu][3], 0.0, 1e-6);
      EXPECT_NEAR(a.L[mu][1] + a.L[mu][2] + a.L[mu][3], 0.0, 1e-6);
      for (int k = 1; k <= 6; ++k) EXPECT_EQ(a.M[mu][k], b.M[mu][k]);
    }
    EXPECT_NEAR(sum, 3.0, 1e-7) << np;
  }
  // The generator is the C runtime's: its first draw after the seed 1 is 41.
  m7::CRand r(1);
  EXPECT_EQ(r.next(), 41);
}

TEST(M7WorkRecordTest, TransfersStartAfreshAndRebuildForAnotherPlaneCount) {
  std::vector<double> hist(189, 0.0), c(21, 0.5);
  const double k[5] = {1e-4, 110, 30, 100, 1e-4};
  m7::CommonBlocksCppMicroplane7* b = nullptr;
  M7FMATERIAL_INITIALIZE(b, 0, 1, 37, 25000.0, 0.18, k, 30.0, 1, 0.0, 0.0, 3600.0, hist.data(), c.data());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->creep_switch, 1);
  EXPECT_EQ(b->dt, 3600.0);
  EXPECT_EQ(b->system_np, 37);
  int flag = 0;
  const double eps0[6] = {}, deps[6] = {1e-6, 0, 0, 0, 0, 0};
  double sig[6];
  M7FMATERIAL_INTERFACE(b, flag, eps0, deps, sig, sig);
  EXPECT_NE(b->e_mod, 25000.0);
  EXPECT_LT(b->creep_decay, 1.0);
  m7::CommonBlocksCppMicroplane7* again = nullptr;
  M7FMATERIAL_INITIALIZE(again, 0, 1, 21, 25000.0, 0.18, k, 30.0, 0, 0.0, 0.0, 3600.0, hist.data(), c.data());
  EXPECT_EQ(again, b);
  EXPECT_EQ(b->creep_switch, 0);
  EXPECT_EQ(b->dt, 0.0);
  EXPECT_EQ(b->creep_decay, 1.0);
  EXPECT_EQ(b->w_c, 0.0);
  EXPECT_EQ(b->system_np, 21);
  double sum = 0.0;
  for (int mu = 1; mu <= 21; ++mu) sum += b->W[mu];
  EXPECT_NEAR(sum, 3.0, 1e-7);
  M7FMATERIAL_INTERFACE(b, flag, eps0, deps, sig, sig);
  EXPECT_EQ(b->e_mod, 25000.0);
  std::vector<double> out(189, -1.0);
  M7FMATERIAL_RECOVER(b, out.data());
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[5 * 21 + 4], -1.0);
}

// Each thread's transfer hands back that thread's own record, and the same one on every
// call: two threads evaluating points of one material never write one record.
TEST(M7WorkRecordTest, EachThreadHasItsOwnWorkBlock) {
  std::vector<double> hist(189, 0.0), c(21, 0.5);
  const double k[5] = {1e-4, 110, 30, 100, 1e-4};
  auto& heap = get_TLS_Global_ObjectPtrHeap();
  if (heap.GetSize() < 2) heap.set_containers(2, 340);
  m7::CommonBlocksCppMicroplane7* blocks[3] = {};
  for (int thread = 1; thread <= 2; ++thread)
    M7FMATERIAL_INITIALIZE(blocks[thread], thread, 2, 37, 25000.0, 0.18, k, 30.0, 0, 0.0, 0.0, 0.0, hist.data(),
                           c.data());
  ASSERT_NE(blocks[1], nullptr);
  ASSERT_NE(blocks[2], nullptr);
  EXPECT_NE(blocks[1], blocks[2]);
  // The second thread's transfer of other moduli leaves the first thread's record alone.
  M7FMATERIAL_INITIALIZE(blocks[2], 2, 2, 37, 30000.0, 0.2, k, 40.0, 0, 0.0, 0.0, 0.0, hist.data(), c.data());
  EXPECT_EQ(blocks[1]->e_mod, 25000.0);
  EXPECT_EQ(blocks[2]->e_mod, 30000.0);
  m7::CommonBlocksCppMicroplane7* again = nullptr;
  M7FMATERIAL_INITIALIZE(again, 1, 2, 37, 25000.0, 0.18, k, 30.0, 0, 0.0, 0.0, 0.0, hist.data(), c.data());
  EXPECT_EQ(again, blocks[1]);
}

TEST(M7ArraysTest, SectionCopiesDotProductsAndProjections) {
  struct Case {
    const char* what;
    int a, b, s, c, d, t;
    std::vector<double> expected;  // the target of 6 after copying 1..8 into zeros
  };
  const Case cases[] = {
      {"whole, zeros for the bounds and steps", 0, 0, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}},
      {"every second value", 1, 0, 2, 0, 0, 0, {1, 3, 5, 7, 0, 0}},
      {"into every second slot", 0, 0, 0, 2, 6, 2, {0, 1, 0, 2, 0, 3}},
      {"a section that ends first", 3, 4, 1, 1, 0, 1, {3, 4, 0, 0, 0, 0}},
      {"a target section that ends first", 2, 0, 1, 5, 0, 0, {0, 0, 0, 0, 2, 3}},
      {"backwards is empty", 5, 2, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
  };
  const double source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> target(6, 0.0);
    ZKArraySimple<const double>(source, 8).copy_section(c.a, c.b, c.s, ZKArraySimple<double>(target.data(), 6), c.c,
                                                        c.d, c.t);
    EXPECT_EQ(target, c.expected);
  }
  // The dot product runs over the shorter vector.
  double x[3] = {1, 2, 3}, y[5] = {4, 5, 6, 100, 100};
  EXPECT_EQ(ZKArraySimple<double>(x, 3).dot(ZKArraySimple<double>(y, 5)), 32.0);
  EXPECT_EQ(ZKArraySimple<double>(y, 5).dot(ZKArraySimple<double>(x, 3)), 32.0);
  EXPECT_EQ(ZKArraySimple<double>(y + 1, 2)(2), 6.0);
  // Projections of a strain onto the 21 planes: the normal strain n.eps.n of a uniaxial
  // strain e along x is n1^2 e; a pure shear gamma_12 = 2 e12 gives n1 n2 gamma_12; the
  // weights of a hydrostatic strain's projections sum to 3 e (they sum to 3).
  m7::CommonBlocksCppMicroplane7 b{};
  m7::setsystem(b, 21);
  double out[m7::kMaxPlanes + 1] = {};
  const double uniaxial[6] = {1e-3, 0, 0, 0, 0, 0}, shear[6] = {0, 0, 0, 2e-3, 0, 0},
               hydrostatic[6] = {1e-3, 1e-3, 1e-3, 0, 0, 0};
  m7::planes(b.N, 21).project(uniaxial, m7::planes(out, 21));
  for (int mu = 1; mu <= 21; ++mu) {
    double n1, n2, n3, w;
    ASSERT_TRUE(m7::plane_direction(21, mu, n1, n2, n3, w));
    EXPECT_NEAR(out[mu], n1 * n1 * 1e-3, 1e-15) << mu;
  }
  m7::planes(b.N, 21).project(shear, m7::planes(out, 21));
  double n1, n2, n3, w;
  m7::plane_direction(21, 4, n1, n2, n3, w);
  EXPECT_NEAR(out[4], n1 * n2 * 2e-3, 1e-15);
  m7::planes(b.N, 21).project(hydrostatic, m7::planes(out, 21));
  EXPECT_NEAR(m7::planes(b.W, 21).dot(m7::planes(out, 21)), 3e-3, 1e-10);
  // The shear projections of a hydrostatic strain vanish: m and l lie in the plane.
  m7::planes(b.M, 21).project(hydrostatic, m7::planes(out, 21));
  for (int mu = 1; mu <= 21; ++mu) EXPECT_NEAR(out[mu], 0.0, 1e-9) << mu;
}

TEST(M7StateTest, ResetSizesTheHistory) {
  ZKMicroplane7 m;
  ZKMaterState* s = m.create_state();
  auto& state = dynamic_cast<ZKVerezudaru4State&>(*s);
  EXPECT_EQ(state.microplane_state().rows(), 189);
  EXPECT_EQ(state.microplane_state()(2), 1.0);
  EXPECT_EQ(state.crack_attr().number_of_cracks, 0);
  delete s;
  ZKVerezudaru4 m4;
  s = m4.create_state();
  EXPECT_EQ(dynamic_cast<ZKVerezudaru4State&>(*s).microplane_state().rows(), 112);
  delete s;
  EXPECT_STREQ(ZKVerezudaru4State::GetThisClass()->m_lpszClassName, "class ZKVerezudaru4State");
}

}  // namespace
