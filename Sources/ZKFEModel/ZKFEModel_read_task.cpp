// TASK (name, title, dimension and space type of the model) and UNITS (the units in
// which the input is given).
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads the commands that describe the model: one collects names, dimension and space type until
// no keyword matches or SPACE ends it, the other collects unit names and then updates the units
// once. Dimension and space type are set together, with 0 meaning not set yet. A keyword's
// position picks the branch or table entry, so lists, branches and tables must keep the same
// order.
constexpr const char* ZK_TASK_KEYWORDS[] = {"NAME", "TITLE", "DIMENSION", "SPACE"};
constexpr const char* ZK_SPACE_KEYWORDS[] = {"1D", "2D", "3D", "AXISYMMETRIC"};
constexpr const char* ZK_UNITS_KEYWORDS[] = {"FORCE", "TEMPERATURE", "LENGTH", "MASS", "TIME"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

CString read_quoted() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

}  // namespace

void ZKFEModel::read_task() {
  for (;;) {
    const int k = zkinp.read_keyword(4, ZK_TASK_KEYWORDS);
    if (k < 0) return;
    if (k == 0) {
      task_name = read_quoted();
    } else if (k == 1) {
      task_title = read_quoted();
    } else if (k == 2) {
      int d = 0;
      zkinp >> d;
      if (zkinp.fail()) d = 0;
      // A dimension no node can have is as illegal as 0.
      if (d <= 0 || d > ZK_MAX_NODE_COORDS || (dimension != 0 && dimension != d)) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(d, 0));
      // Dimension 2 fits two space types, so a 4 set earlier by AXISYMMETRIC survives DIMENSION 2.
      if (d == 1)
        space_type = 1;
      else if (d == 2)
        space_type = space_type == 4 ? 4 : 2;
      else if (d == 3)
        space_type = 3;
      else
        space_type = 0;
      dimension = d;
    } else {
      // SPACE ends the command.
      static const int space_of[] = {1, 2, 3, 4};
      static const int dimension_of[] = {1, 2, 3, 2};
      const int v = zkinp.read_keyword(4, ZK_SPACE_KEYWORDS);
      if (v < 0) syntax_error();
      // A space type can be repeated but not changed: with 3 set, 2D is refused with 509.
      if (space_type != 0 && space_type != space_of[v]) {
        space_type = 0;
        throw_zk_in(zkinp, ZKInpFExc, 509, ZK_SPACE_KEYWORDS[v]);
      }
      dimension = dimension_of[v];
      space_type = space_of[v];
      return;
    }
  }
}

void ZKFEModel::read_units() {
  static const int type_of[] = {ZK_UNITS_FORCE, ZK_UNITS_TEMPERATURE, ZK_UNITS_LENGTH, ZK_UNITS_MASS, ZK_UNITS_TIME};
  for (int k; (k = zkinp.read_keyword(5, ZK_UNITS_KEYWORDS)) >= 0;) {
    CString name = read_quoted();
    // A one-letter temperature unit gets the Latin-1 degree sign in front; longer names stay as
    // given.
    if (type_of[k] == ZK_UNITS_TEMPERATURE && name.GetLength() == 1) name = CString("\xb0") + name;
    units[type_of[k]].name = name;
  }
  update_units();
}
