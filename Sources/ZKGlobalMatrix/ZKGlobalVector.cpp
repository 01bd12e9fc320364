// The global vector: data, archive form, norms and the element-free arithmetic.
#include "ZKGlobalMatrix/ZKGlobalVector.h"

#include <cmath>

#include "ZKUtils/utility.h"

// Keeps one value per equation, indexed from 1, together with two dof counts that are copied and
// archived with the values. The norms read the first n entries the caller asks for, while scaling
// runs over the total count. The free functions combine two vectors entry by entry into a third,
// whose total count sets the range when no n is given.
ZK_IMPLEMENT_OBJECT(ZKGlobalVector, ZKObject, 1)

ZKGlobalVector::ZKGlobalVector(const ZKGlobalVector& src)
    : ZKObject(src),
      number_of_dofs(src.number_of_dofs),
      total_number_of_dofs(src.total_number_of_dofs),
      values(src.values) {}

ZKGlobalVector& ZKGlobalVector::operator=(const ZKGlobalVector& src) {
  if (this == &src) return *this;
  number_of_dofs = src.number_of_dofs;
  total_number_of_dofs = src.total_number_of_dofs;
  values = src.values;
  return *this;
}

// Loading must read the two counts and then the values in the order storing wrote them.
void ZKGlobalVector::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << number_of_dofs << total_number_of_dofs;
  else
    ar >> number_of_dofs >> total_number_of_dofs;
  values.Serialize(ar);
}

// Entries 3 and 4 with n = 2 give 5; n of zero or less gives 0.
double ZKGlobalVector::norm(int n) const {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += values(i) * values(i);
  return n > 0 ? std::sqrt(s) : 0.0;
}

// std::fmax passes over a NaN operand, so a NaN entry does not show in the result.
double ZKGlobalVector::max_abs(int n) const {
  double m = 0.0;
  for (int i = 1; i <= n; ++i) m = std::fmax(m, std::fabs(values(i)));
  return m;
}

ZKGlobalVector& ZKGlobalVector::multiply_by(const double& x) {
  // A factor within the tolerance of 1 leaves the values exactly as they were.
  if (is_equal(x, 1.0, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR)) return *this;
  for (int i = 1; i <= total_number_of_dofs; ++i) values(i) *= x;
  return *this;
}

void addition_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  for (int i = 1; i <= n; ++i) c(i) = a(i) + b(i);
}
void addition_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  // Both a and b need at least as many entries as c's total count.
  addition_gv(c.get_total_number_of_dofs(), a, b, c);
}
void add_addition_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  for (int i = 1; i <= n; ++i) c(i) += a(i) + b(i);
}
void add_addition_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  add_addition_gv(c.get_total_number_of_dofs(), a, b, c);
}
void subtraction_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  for (int i = 1; i <= n; ++i) c(i) = a(i) - b(i);
}
void subtraction_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  subtraction_gv(c.get_total_number_of_dofs(), a, b, c);
}
void add_subtraction_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  // Accumulates: c = 10, a = 5, b = 2 leaves 13.
  for (int i = 1; i <= n; ++i) c(i) += a(i) - b(i);
}
void add_subtraction_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c) {
  add_subtraction_gv(c.get_total_number_of_dofs(), a, b, c);
}
