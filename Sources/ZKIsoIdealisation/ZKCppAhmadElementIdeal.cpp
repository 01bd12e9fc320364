// Vector, matrix and frame routines of the degenerated shell.
#include "ZKIsoIdealisation/ZKCppAhmadElementIdeal.h"

#include <cmath>
#include <string>

#include "ZKUtils/ZKConvert.h"

namespace {

// Does small vector and 3 by 3 matrix algebra on a work array V of 3-component columns, named by
// 1-based column numbers and with the operation chosen by IOP. VECT handles single columns, MATM
// handles matrices of three successive columns, SINGOP covers operations with one operand, and
// FRAME chains these into orthogonal frames. WORKS applies them node by node to fill VN and T. S
// is shared by all of them: some operations read it as a factor and others overwrite it with a
// result, so its value must be set or saved around each call.
constexpr double kZero = 1e-30;

double* column(double* V, int c) { return V + 3 * (c - 1); }

// Aborts through the kernel message routine: general exception 304 with text and name.
void abort_report(const char* text, const char* name, uint64_t length) {
  int count = 0, severity = 3;
  // The name comes with a length and need not be null-terminated, so it is copied into a string
  // that is. A null name is passed on as null.
  const std::string routine = name != nullptr ? std::string(name, static_cast<size_t>(length)) : std::string();
  const std::string body(text);
  FTNPRT1(body.c_str(), static_cast<int>(body.size()), &count, &severity, name != nullptr ? routine.c_str() : nullptr);
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The column after and before m within the frame at l, cyclic.
int next_in(int l, int m) { return m == l + 2 ? l : m + 1; }
// In the frame of columns 3 to 5, column 3 is preceded by 5 and column 5 is followed by 3.
int previous_in(int l, int m) { return m == l ? l + 2 : m - 1; }

}  // namespace

// L and M name the operands. Codes 2 and 3 write to M, codes 4 and 5 to N, and code 1 only sets S.
// An unknown code changes nothing.
void ZKCppAhmadElementIdeal::VECT(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S,
                                  double& W, const char* name, uint64_t length) {
  double* a = column(V, L);
  switch (IOP) {
    case 1:
      S = dot(a, column(V, M));
      break;
    case 2: {
      // S is first the squared length, so the 1e-30 limit corresponds to a length of 1e-15. It
      // ends as the reciprocal length: (3, 0, 4) gives 25, then 0.2, and the result (0.6, 0, 0.8).
      // M may equal L, which normalises in place.
      S = dot(a, a);
      // "at least 1e-30" also fails for a NaN.
      if (!(std::fabs(S) >= kZero)) abort_report("NULL VECTOR; PROBABLY BAD SHELL SHAPE", name, length);
      S = 1.0 / std::sqrt(S);
      double* b = column(V, M);
      for (int i = 0; i < 3; ++i) b[i] = S * a[i];
      break;
    }
    case 3: {
      double* b = column(V, M);
      for (int i = 0; i < 3; ++i) b[i] = S * a[i];
      break;
    }
    case 4: {
      const double* b = column(V, M);
      // The product is complete before column N is written, so N may be L or M.
      const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      double* n = column(V, N);
      for (int i = 0; i < 3; ++i) n[i] = c[i];
      break;
    }
    case 5: {
      const double* b = column(V, M);
      double* n = column(V, N);
      // With S set to -1 beforehand this is the difference a - b, which is how WORKS uses it.
      for (int i = 0; i < 3; ++i) n[i] = a[i] + S * b[i];
      break;
    }
    default:
      break;
  }
  (void)W;
}

void ZKCppAhmadElementIdeal::SINGOP(const int& L, const int& IOP, double* V, double& S, double& W, const char* name,
                                    uint64_t length) {
  static const int two = 2, three = 3, one = 1, five = 5;
  switch (IOP) {
    case 2:
      VECT(L, L, L, two, V, S, W, name, length);
      break;
    case 3:
      MATM(L, L, L, five, V, S, W, name, length);
      break;
    case 4:
      // A dot product of the column with itself: S receives the squared length, and the caller
      // takes the root.
      VECT(L, L, L, one, V, S, W, name, length);
      break;
    case 5:
      for (int c = 0; c < 3; ++c) {
        double* v = column(V, L + c);
        for (int i = 0; i < 3; ++i) v[i] = i == c ? 1.0 : 0.0;
      }
      break;
    default:
      // Any other code scales column L in place by the S passed in.
      VECT(L, L, L, three, V, S, W, name, length);
      break;
  }
}

void ZKCppAhmadElementIdeal::MATM(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S,
                                  double& W, const char* name, uint64_t length) {
  static const int two = 2;
  auto A = [&](int i, int k) -> double& { return column(V, L + k)[i]; };  // 0-based entry (i, k)
  auto B = [&](int i, int k) -> double& { return column(V, M + k)[i]; };
  auto C = [&](int i, int k) -> double& { return column(V, N + k)[i]; };
  switch (IOP) {
    case 2: {
      // The transpose of the matrix at L times the one at M. The result is gathered in r first
      // because the target columns may be those of an operand, and a direct write would spoil
      // later products.
      double r[3][3];
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[j][k] = dot(column(V, L + j), column(V, M + k));
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) C(j, k) = r[j][k];
      break;
    }
    case 3: {
      double r[3][3];
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i][k] = A(i, 0) * B(0, k) + A(i, 1) * B(1, k) + A(i, 2) * B(2, k);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) C(i, k) = r[i][k];
      break;
    }
    case 4: {
      const double* m = column(V, M);
      const double r[3] = {dot(column(V, L), m), dot(column(V, L + 1), m), dot(column(V, L + 2), m)};
      double* n = column(V, N);
      for (int i = 0; i < 3; ++i) n[i] = r[i];
      break;
    }
    case 5: {
      // Transposes through r, so M may equal L, as SINGOP and FRAME use it.
      double r[3][3];
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i][k] = A(k, i);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) B(i, k) = r[i][k];
      break;
    }
    case 6:
      // Each column is normalised on its own, and S keeps the reciprocal length of the last one.
      for (int k = 0; k < 3; ++k) VECT(L + k, M + k, M + k, two, V, S, W, name, length);
      break;
    case 7: {
      VECT(L, L, L, two, V, S, W, name, length);
      VECT(M, M, M, two, V, S, W, name, length);
      double* a = column(V, L);
      double* b = column(V, M);
      const double c = dot(a, b);
      // Turns both unit vectors by equal amounts until they are perpendicular, favouring neither.
      // For c = 0.6 the root is 0.8 and f = -0.6 / 1.8 = -1/3, so the new dot product is c * (1 +
      // f * f) + 2 * f = 0. The results are shorter than 1, here with squared length 0.711, so a
      // caller needing unit vectors must normalise again.
      const double f = -c / (1.0 + std::sqrt(1.0 - c * c));
      // b must be corrected with the old a, which the next line overwrites.
      const double a0[3] = {a[0], a[1], a[2]};
      for (int i = 0; i < 3; ++i) a[i] += f * b[i];
      for (int i = 0; i < 3; ++i) b[i] += f * a0[i];
      S = c;
      break;
    }
    case 8:
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) B(i, k) = A(i, k);
      break;
    case 9: {
      const double* m = column(V, M);
      double r[3];
      for (int i = 0; i < 3; ++i) r[i] = A(i, 0) * m[0] + A(i, 1) * m[1] + A(i, 2) * m[2];
      double* n = column(V, N);
      for (int i = 0; i < 3; ++i) n[i] = r[i];
      break;
    }
    default: {
      // The inverse transpose, column by column from the cross products of the others.
      double a[3][3], r[3][3];
      // The source is copied first, so M may equal L.
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) a[k][i] = A(i, k);
      for (int k = 0; k < 3; ++k) {
        const double* p = a[(k + 1) % 3];
        const double* q = a[(k + 2) % 3];
        const double x[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        // d is the determinant, the same for each k up to rounding. For a diagonal matrix 2, 4, 5
        // the first pass has x = (20, 0, 0) and d = 40, giving the column (0.5, 0, 0). S is left
        // as the reciprocal of d.
        const double d = dot(a[k], x);
        if (!(std::fabs(d) >= kZero)) abort_report("ZERO DETERMINANT, PROBABLY BAD SHELL SHAPE", name, length);
        S = 1.0 / d;
        for (int i = 0; i < 3; ++i) r[k][i] = S * x[i];
      }
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) B(i, k) = r[k][i];
      break;
    }
  }
}

void ZKCppAhmadElementIdeal::FRAME(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S,
                                   double& W, const char* name, uint64_t length) {
  static const int two = 2, three = 3, four = 4, five = 5, six = 6, seven = 7;
  const int I = next_in(L, M), J = previous_in(L, M);
  switch (IOP) {
    case 2:
      MATM(I, J, J, seven, V, S, W, name, length);
      VECT(I, J, M, four, V, S, W, name, length);
      MATM(L, L, L, six, V, S, W, name, length);
      break;
    case 3:
      // Making one pair perpendicular disturbs the pairs treated before it, so the three pairs are
      // swept repeatedly. The number of sweeps is fixed, with no convergence test.
      for (int sweep = 0; sweep < 50; ++sweep) {
        MATM(L + 1, L + 2, L + 2, seven, V, S, W, name, length);
        MATM(L + 2, L, L, seven, V, S, W, name, length);
        MATM(L, L + 1, L + 1, seven, V, S, W, name, length);
      }
      break;
    case 4:
      // Leaves transpose(L) * M * L in M, with N as scratch space.
      MATM(L, M, N, two, V, S, W, name, length);
      MATM(N, L, M, three, V, S, W, name, length);
      break;
    case 5:
      // Leaves L * transpose(M) * transpose(L) in M, which for a symmetric M is the reverse of
      // code 4. N is scratch space here too.
      MATM(L, M, N, three, V, S, W, name, length);
      MATM(N, N, N, five, V, S, W, name, length);
      MATM(L, N, M, three, V, S, W, name, length);
      break;
    case 6:
      VECT(M, I, J, four, V, S, W, name, length);
      VECT(J, M, I, four, V, S, W, name, length);
      MATM(L, L, L, six, V, S, W, name, length);
      break;
    default: {
      const double* m = column(V, M);
      double* i = column(V, I);
      i[0] = m[2], i[1] = 0.0, i[2] = -m[0];
      // M lies almost along the second axis, so the vector just built is nearly zero. For M = (0,
      // 1, 0) this gives I = (-1, 0, 0) and then J = (0, 0, 1).
      if (std::fabs(i[0]) <= 1e-6 && std::fabs(i[2]) <= 1e-6) i[0] = -m[1];
      VECT(M, I, J, four, V, S, W, name, length);
      MATM(L, L, L, six, V, S, W, name, length);
      break;
    }
  }
  (void)three;
}

void ZKCppAhmadElementIdeal::WORKS(double* X, double* R, int IFLAG, double* VN, double* T, int LDX, int NNODE, int LDV,
                                   double* WK, double& S1, double& S2, const char* name, uint64_t length) {
  static const int one = 1, two = 2, three = 3, four = 4, five = 5, six = 6;
  (void)LDV, (void)one, (void)two;
  // Picks three successive components of one node from an array in which the node index runs
  // fastest, LDX entries per component.
  auto point = [&](double* array, int node, int first, double* out) {
    for (int c = 0; c < 3; ++c) out[c] = array[static_cast<size_t>(first - 1 + c) * LDX + (node - 1)];
  };
  for (int i = 1; i <= NNODE; ++i) {
    // Column 3 of WK must hold a reference direction before the final FRAME call. It is the
    // difference of the two R triples if IFLAG is positive, otherwise the first axis of a frame
    // built on that difference. WK needs room for five columns.
    if (IFLAG > 0) {
      double a[3], b[3];
      point(R, i, 1, a);
      point(R, i, 5, b);
      for (int c = 0; c < 3; ++c) column(WK, 3)[c] = a[c] - b[c];
    } else {
      point(R, i, 1, column(WK, 1));
      point(R, i, 5, column(WK, 2));
      S2 = -1.0;
      VECT(1, 2, 5, five, WK, S2, S1, name, length);
      FRAME(3, 5, 5, one, WK, S2, S1, name, length);
    }
    point(X, i, 1, column(WK, 1));
    point(X, i, 5, column(WK, 2));
    S1 = -1.0;
    VECT(1, 2, 5, five, WK, S1, S2, name, length);
    SINGOP(5, four, WK, S1, S2, name, length);
    // Taken before FRAME normalises column 5, which would lose the length. Points (0, 0, 1) and
    // (0, 0, -1) give S1 = 4 and T = 2.
    T[i - 1] = std::sqrt(S1);
    FRAME(3, 5, 5, six, WK, S1, S2, name, length);
    for (int c = 0; c < 3; ++c) {
      // Nine values per node: columns 3 and 4 of WK, then column 5, the unit direction of the X
      // difference.
      VN[9 * (i - 1) + c] = column(WK, 3)[c];
      VN[9 * (i - 1) + 3 + c] = column(WK, 4)[c];
      VN[9 * (i - 1) + 6 + c] = column(WK, 5)[c];
    }
  }
  (void)three, (void)six;
}
