// Bernstein polynomials of one degree at one parameter: closed forms up to the cubic,
// above it the recursion from the degree below, in place.
#include "Vmesh/zelto_interface.h"

void vmesh_get_bernstein_basis(int n, double t, double* out) {
  const double s = 1.0 - t;
  switch (n) {
    case 1: out[0] = 1.0; return;
    case 2: out[0] = s, out[1] = t; return;
    case 3: out[0] = s * s, out[1] = 2.0 * s * t, out[2] = t * t; return;
    case 4: out[0] = s * s * s, out[1] = 3.0 * s * s * t, out[2] = 3.0 * s * t * t, out[3] = t * t * t; return;
    default: break;
  }
  // The degree below sits in out[1 ..]; each value still needed is read before it is overwritten.
  vmesh_get_bernstein_basis(n - 1, t, out + 1);
  out[0] = s * out[1];
  for (int i = 1; i <= n - 2; ++i) out[i] = s * out[i + 1] + t * out[i];
  out[n - 1] = t * out[n - 1];
}
