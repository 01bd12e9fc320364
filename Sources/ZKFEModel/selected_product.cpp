// Selected dot products over per-node arrays and global vectors.
#include "ZKFEModel/ZKSelectedProduct.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKUtils/ZKTLSPointer.h"

// Sums products of matching entries for per-node component arrays, for global vectors, or for one
// of each. Indices start at 1. The mixed form turns node and component into a global number
// through ZKGlobalMatrix and leaves out entries that have none; the form with swapped arguments
// just forwards to it. The last form works on global numbers directly, with an optional selection,
// weights and a second sum.
double selected_product(AO_RM<RCV, RCV&>& x, AO_RM<RCV, RCV&>& y) {
  double sum = 0.0;
  for (int i = 1; i <= x.GetSize(); ++i)
    for (int j = 1; j <= x(i).rows(); ++j) sum += x(i)(j) * y(i)(j);
  return sum;
}

double selected_product(AO_RM<RCV, RCV&>& x, ZKGlobalVector& v) {
  ZKFEModel* model = FE_Model_Ptr.get();
  double sum = 0.0;
  for (int i = 1; i <= x.GetSize(); ++i) {
    const bool numbered = model != nullptr && i <= model->nodes.GetSize() && model->nodes(i).dofs.GetSize() > 0;
    if (!numbered) continue;
    for (int j = 1; j <= x(i).rows(); ++j) {
      const int g = ZKGlobalMatrix::get_global_dof(i, j, 0);
      if (g != 0) sum += x(i)(j) * v(g);
    }
  }
  return sum;
}

double selected_product(ZKGlobalVector& v, AO_RM<RCV, RCV&>& x) { return selected_product(x, v); }

double selected_product(ZKGlobalVector& u, ZKGlobalVector& v, AB_UM<int, int>& sel, AB_UM<double, double>& w,
                        AB_UM<int, int>* sel2, AB_UM<double, double>* w2, double a, AB_UM<double, double>* b,
                        double c) {
  // An empty sel means that every dof takes part, and w is then not read at all.
  const bool selected = sel.GetSize() > 0;
  double main = 0.0;
  if (selected) {
    for (int k = 1; k <= sel.GetSize(); ++k) main += w(k) * u(sel(k)) * v(sel(k));
  } else {
    for (int j = 1; j <= u.get_total_number_of_dofs(); ++j) main += u(j) * v(j);
  }
  double extra = 0.0;
  if (sel2 != nullptr) {
    for (int i = 1; i <= sel2->GetSize(); ++i) {
      // With a selection, sel2 holds positions in sel, not global numbers: for sel = {5, 9} and
      // sel2(1) = 2, g is 9; without a selection g would be 2.
      const int g = selected ? sel((*sel2)(i)) : (*sel2)(i);
      double t = 0.0;
      if (w2 != nullptr) {
        t = a * (*w2)(i) * v(g);
        if (b != nullptr) t += c * ((*b)(i) * a * (*w2)(i) + (*b)(i) * u(g));
      } else if (b != nullptr) {
        t = c * (*b)(i) * u(g);
      }
      extra += selected ? t * w(i) : t;
    }
  }
  return main + extra;
}
