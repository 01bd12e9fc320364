// Principal-value ordering and polar decompositions shared by the tensor classes and the
// material models.
//
// Principal values stand in descending order (a NaN value is ordered after every
// number, so the sort always ends); for three values the directions form a right-handed
// unit triple. The decompositions split a square F into a symmetric stretch and a
// rotation, F = V R (left) and F = R U (right), with scratch objects of the per-thread
// object heap (left: slots 327-330, right: slots 335-338).
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

// Sorts values descending, exchanging the marks with them; marks is first sized to the
// number of values (its entries kept, new ones 0).
void order_princ_values(RCV& values, AB_UM<unsigned int, unsigned int>& marks);
// Sorts values descending, exchanging the columns of vectors with them; for three values
// makes the triple right-handed (column 2 negated); divides every column by its length.
void order_princ_values(RM& vectors, RCV& values);

// F = V R with V = (F F^T)^(1/2) and R = V^-1 F (a pseudo-inverse on the range of a
// singular F). V and R are n x n, sized by the caller; thread selects whose scratch
// storage is used (0 or less: the calling thread). A non-square F raises error 303.
void left_polar_decomposition(const RM& F, RM& V, RM& R, int thread);
// F = R U with U = (F^T F)^(1/2) and R = F U^-1, with the calling thread's storage.
void right_polar_decomposition(const RM& F, RM& R, RM& U);
