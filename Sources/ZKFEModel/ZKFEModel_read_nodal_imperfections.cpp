// NODAL_IMPERFECTIONS: nodes moved from their input position, node by node or for a
// named node list by a linear function of the coordinates, with the applied
// displacement recorded per node for the output.
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKOutputRegister/ZKImperfectionsItem.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The order must match ImperfectionWord, and the 14 passed to read_keyword is the length of this
// table.
constexpr const char* ZK_IMPERFECTION_KEYWORDS[] = {"VALUE",   "VALUES", "SETTING",   "SETTINGS", "TOTAL",
                                                    "INCREMENT", "INCREMENTAL", "CONST", "COEFF_X", "COEFF_Y",
                                                    "COEFF_Z",   "SELECTION", "GENERATE", "NODE"};
// The values run from 0 to 13 in the order of the table.
enum ImperfectionWord {
  IMP_VALUE = 0, IMP_VALUES, IMP_SETTING, IMP_SETTINGS, IMP_TOTAL, IMP_INCREMENT, IMP_INCREMENTAL,
  IMP_CONST, IMP_COEFF_X, IMP_COEFF_Y, IMP_COEFF_Z, IMP_SELECTION, IMP_GENERATE, IMP_NODE
};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Every component is tried before the error is raised: a failed read is cleared and the loop goes
// on, then one 501 reports the vector. The vector's size, set by the caller, decides how many
// numbers are read.
void read_vector(std::vector<double>& v) {
  bool bad = false;
  for (double& x : v) {
    if ((zkinp >> x).fail()) {
      bad = true;
      zkinp.clear(0);
    }
  }
  if (bad) syntax_error();
}

}  // namespace

// Settings persist through the loop: TOTAL or INCREMENT, the coefficients and the selection hold
// for each later VALUE or GENERATE until changed, so they must be given before the word that uses
// them.
void ZKFEModel::read_nodal_imperfections() {
  FE_Model_Ptr.set(this);
  const int n = get_dimension();
  // All four start as zeros of the model's dimension, so a coefficient vector that is not given
  // adds nothing.
  std::vector<double> constant(static_cast<size_t>(n), 0.0), cx(constant), cy(constant), cz(constant);
  bool increment = false;
  AOp_UM<Op_UM<ZKObject*>>& heap = *zk_named_selections(this);
  int index = 0;
  // The displacement array lives among the named selections under a fixed name, so a second
  // command goes on with the array of the first.
  auto* vectors =
      dynamic_cast<ZKRealColumnVectorArray*>(get_object_ptr(heap, "NODAL_IMPERFECTIONS", index, -1, 0));
  if (vectors == nullptr) {
    if (index >= 1) syntax_error();  // the name stands for another kind of object
    allocate_object_ptr(heap, "NODAL_IMPERFECTIONS", index, vectors, -1);
  }
  zk_register_imperfections_item(output_register);
  int current = 0;  // internal number of the current node, 0 before NODE
  const AB_UM<int, int>* list = nullptr;
  // Finds the record of node p, extending the array and giving the vector n components where
  // needed. p must be at least 1.
  auto imperfection = [&](int p) -> RCV& {
    if (p > vectors->GetSize()) vectors->SetSize(p, -1);
    RCV& v = (*vectors)(p);
    if (v.GetSize() != n) v.resize(n);
    return v;
  };
  // TOTAL takes value as the new coordinate, INCREMENT as a shift; both record the shift. From
  // coordinate 10, TOTAL 12 and INCREMENT 2 each leave 12 in the node and 2 in the record. In
  // TOTAL the difference has to be taken before the coordinate is overwritten.
  auto apply = [&](ZKNode& node, RCV& v, int j, double value) {
    if (increment) {
      v(j) = value;
      node.coords(j) += value;
    } else {
      v(j) = value - node.coords(j);
      node.coords(j) = value;
    }
  };
  for (;;) {
    const int word = zkinp.read_keyword(14, ZK_IMPERFECTION_KEYWORDS);
    if (word < 0 || word == IMP_INCREMENTAL) break;
    switch (word) {
      case IMP_NODE: {
        int id = 0;
        if ((zkinp >> id).fail()) syntax_error();
        if (id < 1) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(id, 0));
        // A lookup only: an id without coordinates must not be entered in the node map.
        const int p = nodes_smart_ids_map.get_id(id, -1, 1);
        // The number found must lie within nodes, its node must carry the same input id, and it
        // must have at least n coordinates, or the loops over 1 to n would read past them.
        if (p < 1 || p > nodes.GetSize() || nodes(p).node_id.get_ref_id() != id || nodes(p).coords.GetSize() < n)
          throw_zk_in(zkinp, ZKInpFExc, 519, zkint_to_zkstring(id, 0));
        current = p;
        break;
      }
      case IMP_VALUE:
      case IMP_VALUES: {
        // Values with no node to act on would be lost or land on a wrong node.
        if (current < 1) syntax_error();
        ZKNode& node = nodes(current);
        RCV& v = imperfection(current);
        for (int j = 1; j <= n; ++j) {
          double value = 0.0;
          if ((zkinp >> value).fail()) syntax_error();
          apply(node, v, j, value);
        }
        break;
      }
      case IMP_TOTAL: increment = false; break;
      case IMP_INCREMENT: increment = true; break;
      case IMP_CONST: read_vector(constant); break;
      case IMP_COEFF_X: read_vector(cx); break;
      case IMP_COEFF_Y: read_vector(cy); break;
      case IMP_COEFF_Z: read_vector(cz); break;
      case IMP_SELECTION: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        int at = 0;
        // The list is kept for every later GENERATE. A name that belongs to another kind of object
        // gives null here, like an unknown name.
        list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(heap, name.GetString(), at, -1, 0));
        if (list == nullptr) syntax_error();
        break;
      }
      case IMP_GENERATE: {
        // GENERATE needs a SELECTION before it; without one the error is 511.
        if (list == nullptr) throw_zk_in(zkinp, ZKInpFExc, 511);
        auto& ids = const_cast<AB_UM<int, int>&>(*list);
        for (int i = 1; i <= ids.GetSize(); ++i) {
          const int p = nodes_smart_ids_map.get_id(ids(i), -1, 1);
          // A listed node that cannot be used costs a warning and is skipped, so the rest of the
          // list is still treated. After NODE the same condition is an error.
          if (p < 1 || p > nodes.GetSize() || nodes(p).coords.GetSize() < n) {
            zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring(ids(i), 0), "reading nodal imperfections");
            continue;
          }
          ZKNode& node = nodes(p);
          RCV& v = imperfection(p);
          for (int j = 1; j <= n; ++j) {
            const int m = node.coords.GetSize();
            // Coordinates the node does not have count as 0.
            const double x = m >= 1 ? node.coords(1) : 0.0, y = m >= 2 ? node.coords(2) : 0.0;
            // The coefficient vectors count from 0 and the coordinates from 1, hence j - 1. For
            // the first component, constant 0.1 and cx 0.01 at x = 20, y = 0 give 0.3, which is a
            // shift under INCREMENT and the new coordinate under TOTAL.
            double g = cx[j - 1] * x + constant[j - 1] + cy[j - 1] * y;
            if (m > 2) g += cz[j - 1] * node.coords(3);
            apply(node, v, j, g);
          }
        }
        break;
      }
      default: break;  // SETTING, SETTINGS: filler words
    }
  }
}
