// TRANSFORM_COORDS: new coordinates of the nodes of a named list, from expressions in the
// old x, y and z or from functions of Python modules.
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKPythonBridge.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr const char* kTransformKeywords[] = {"NODE_IDS",          "EQUATION_X",        "EQUATION_Y",
                                              "EQUATION_Z",        "EXECUTE",           "PYTHON_EQUATION_X",
                                              "PYTHON_EQUATION_Y", "PYTHON_EQUATION_Z"};
// The values are positions in kTransformKeywords, and the X, Y and Z words of a kind must stay
// adjacent: subtracting the X value gives the component, so EQUATION_Y is 2 - 1 = 1 and
// PYTHON_EQUATION_Z is 7 - 5 = 2.
enum { KW_NODE_IDS = 0, KW_EQUATION_X, KW_EXECUTE = 4, KW_PYTHON_X };

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

CString quoted() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

}  // namespace

double ZKFEModelGenerate::python_coordinate_function(const char* module, const char* function, const RCV& coords) {
  // RCV counts from 1 and the vector from 0; the function receives as many values as the node has
  // coordinates.
  std::vector<double> values(coords.rows());
  for (int i = 0; i < coords.rows(); ++i) values[i] = coords(i + 1);
  return zk_python_bridge().coordinate_value(module, function, values.data(), coords.rows());
}

void ZKFEModelGenerate::read_transform_coords() {
  // These settings outlive an EXECUTE: a second one reuses the list and the equations not given
  // again, and starts from the coordinates the first one moved.
  CString list_name, equations[3], modules[3], functions[3];
  for (;;) {
    const int k = zkinp.read_keyword(8, kTransformKeywords);
    if (k < 0) return;
    if (k == KW_NODE_IDS) {
      list_name = quoted();
    } else if (k >= KW_EQUATION_X && k < KW_EXECUTE) {
      equations[k - KW_EQUATION_X] = quoted();
    } else if (k >= KW_PYTHON_X) {
      modules[k - KW_PYTHON_X] = quoted();
      functions[k - KW_PYTHON_X] = quoted();
    } else if (list_name.GetLength() > 0) {
      // EXECUTE without a list name, a model or a matching list moves nothing, and reading goes on
      // with the next keyword.
      ZKFEModel* model = FE_Model_Ptr.get();
      if (model == nullptr) continue;
      int index = 0;
      auto* list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*zk_named_selections(model), list_name.GetString(),
                                                                 index, -1, 0));
      if (list == nullptr) continue;
      const int D = model->get_dimension() >= 3 ? 3 : 2;
      EvalParser& parser = *zkinp.eval_parser_ptr;
      for (int i = 1; i <= list->GetSize(); ++i) {
        const int p = model->nodes_smart_ids_map.get_id((*list)(i), -1, 1);
        if (p < 1 || p > model->nodes.GetSize() || static_cast<int>(model->nodes(p).node_id) == 0) continue;
        // This copy keeps the old coordinates while moved changes, so the equations do not see
        // each other's results: "y" for x and "x" for y turn (1, 2) into (2, 1).
        const RCV old = model->nodes(p).coords;
        RCV moved = old;
        auto at = [&](int c) { return c <= old.rows() ? old(c) : 0.0; };
        // A Python function wins over an equation for the same component; a component with neither
        // keeps its old value.
        for (int c = 1; c <= D && c <= moved.rows(); ++c) {
          if (functions[c - 1].GetLength() > 0)
            moved(c) = python_coordinate_function(modules[c - 1].GetString(), functions[c - 1].GetString(), old);
          else if (equations[c - 1].GetLength() > 0)
            moved(c) = parser.evaluate(equations[c - 1].GetString(), 3, "x", at(1), "y", at(2), "z",
                                       D == 3 ? at(3) : 0.0);
        }
        model->nodes(p).coords = moved;
        if (p <= model->reference_nodes.GetSize()) model->reference_nodes(p).coords = moved;
      }
    }
  }
}
