// The building blocks of the smeared-crack responses, shared by the first and second
// materials: frame transformations, the local secant stiffness, the crack band, the
// cracking-moduli check and the crack record.
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"

namespace zk_fr_detail {

typedef double V6[6];
typedef double M6[6][6];

// Strain transformation of the frame M (rows: the local axes), and that of the stress.
void strain_transform(const RM& M, M6& T);
void stress_transform(const RM& M, M6& T);
void apply(const M6& T, const double* x, double* y);
void apply(const RM& D, const double* x, double* y);
void transpose(const RM& M, RM& Mt);
// C = D - D (D + dcr)^-1 D and the crack strain e_f = (D + dcr)^-1 D e.
void secant_local_stiff(const CrackParams& p, const RM& D, const double* dcr, const double* e, double* ef, M6& C);
// Crack band size in direction i (row of the frame M).
double band(const CrackParams& p, ZKMaterPoint& point, const RM& M, int i);
// New secant cracking moduli from the stresses before (sa) and after (sb); 1 when any
// changed noticeably.
int check_cracking_moduli(const CrackParams& p, const double* sa, const double* sb, const RCV& ft,
                          const RCV& efmax, const unsigned* s, bool fixed, double* dcr);
// The crack record of the point from the status, frame, local crack strain and stress.
void calculate_crack_attribs(const CrackParams& p, const unsigned* s, const RM& M, const double* ef,
                             const double* st, ZKMaterPoint& point, ZKCrackAttr& attr);

// Writes the worked-out stresses, crack strains, moduli, strengths, frame, largest crack
// strains and status words of an accepted increment de into the point's state.
template <class State, class Work>
void store_point(State& state, const Work& w, const RCV& de) {
  for (int i = 1; i <= 6; ++i) {
    state.sigma()(i) = w.sigma[i - 1];
    state.eps()(i) += de(i);
    state.fracture_strain()(i) = w.ef[i - 1];
    state.moduli()(i) = w.dcr[i - 1];
    state.strength()(i) = w.ft(i);
  }
  state.transformation() = w.T;
  for (int i = 1; i <= 3; ++i) {
    state.max_fract_strain()(i) = w.efmax(i);
    state.status()(i) = static_cast<int32_t>(w.s[i - 1]);
  }
}

}  // namespace zk_fr_detail
