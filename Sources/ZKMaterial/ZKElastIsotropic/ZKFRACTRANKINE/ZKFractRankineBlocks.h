// The building blocks of the smeared-crack responses, shared by the first and second
// materials: frame transformations, the local secant stiffness, the crack band, the
// cracking-moduli check and the crack record.
#pragma once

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

}  // namespace zk_fr_detail
