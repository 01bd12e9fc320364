// Buckling of a freshly printed wall under its own weight. The wall is clamped at its
// bottom and free at its top; its vertical edges are free, simply supported or clamped.
// Lengths are made dimensionless with (D0 / w)^(1/3) (D0 the bending stiffness of fresh
// material, w the weight per unit face area), so that at depth s below the top the axial
// force is s and the stiffness is 1 + ksi s (linear curing) or
// gamma - (gamma - 1) exp(-ksi s) (exponential curing). The critical height is the
// smallest height at which the plate's stiffness minus its geometric stiffness is no
// longer positive definite (Hermite cubic elements, tensor products for clamped edges).
#pragma once

namespace wall_buckling {

enum class Edges { free = 0, simply_supported = 1, clamped = 2 };

struct WallCase {
  Edges edges = Edges::free;
  double width = 1e20;      // dimensionless; 1e20 or more is the unbounded wall
  double ksi = 0.0;         // dimensionless curing rate of the stiffness
  bool exponential = false;
  double gamma = 1.0;       // final to initial stiffness (exponential curing)
  double nu = 0.3;          // Poisson's ratio, enters through the free top only
  int elements_height = 0;  // 0: chosen from the width
  int elements_width = 8;   // clamped edges only
};

// Relative stiffness at depth s below the top.
double stiffness(const WallCase& c, double s);
// True when the wall of dimensionless height l carries its weight.
bool is_stable(const WallCase& c, double l);
// Dimensionless critical height, to a relative tolerance of about 1e-7; a value above
// l_max is returned as l_max.
double critical_length(const WallCase& c, double l_max = 200.0);

}  // namespace wall_buckling
