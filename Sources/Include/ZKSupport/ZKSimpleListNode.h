// ZKSimpleListNodeSupport and ZKSimpleListNodeLoad: the same dof of every node of a
// named node list, with a value linear in the node's coordinates. LOAD CASE input
// after "SUPPORT SIMPLE SELECTION" or "LOAD SIMPLE SELECTION":
//
//   "list"  DOF d  CONST c | VALUE c  COEFF_X a  COEFF_Y b  COEFF_Z e
//           SAVE_SUPPORT | REMOVE_SAVED_SUPPORT (loads: SAVE_LOAD | REMOVE_SAVED_LOAD)
//           TOTAL_VALUE_DEFINED | INCR_VALUE_DEFINED
//
// value = c + a x + b y (+ e z with three coordinates), at the current coordinates.
// With saving, the records of the first pass that makes any are kept (values before
// the coefficient) and repeated, scaled, at every later pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKSupport/ZKSupport.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

inline constexpr const char* ZK_SIMPLE_LIST_NODE_SUPPORT_KEYWORDS[] = {
    "DOF",   "CONST",        "COEFF_X",              "COEFF_Y",             "COEFF_Z",
    "VALUE", "SAVE_SUPPORT", "REMOVE_SAVED_SUPPORT", "TOTAL_VALUE_DEFINED", "INCR_VALUE_DEFINED"};
inline constexpr const char* ZK_SIMPLE_LIST_NODE_LOAD_KEYWORDS[] = {
    "DOF",   "CONST",     "COEFF_X",           "COEFF_Y",             "COEFF_Z",
    "VALUE", "SAVE_LOAD", "REMOVE_SAVED_LOAD", "TOTAL_VALUE_DEFINED", "INCR_VALUE_DEFINED"};

// What the two list classes share.
namespace zk_list_node {
// The named integer list of node user ids; null when no such list exists.
AB_UM<int, int>* find_list(ZKFEModel* model, const CString& name);
// The list must exist (325), lie within the model's node ids and have a dof not 0 (301).
void check_list(ZKFEModel* model, const CString& name, int dof, const CString& label);
// Internal index of the node of a user id; 0 when there is none.
int node_of(ZKFEModel* model, int user_id);
// constant + cx x + cy y (+ cz z with three coordinates) at the node's current coordinates.
double linear_value(ZKFEModel* model, int node, double constant, double cx, double cy, double cz);
// Current less reference coordinate of the node along a translational dof, else 0.
double reached_displacement(ZKFEModel* model, int node, int dof);

// The items after the list name, by the keyword table of the class (DOF, CONST, COEFF_X,
// COEFF_Y, COEFF_Z, VALUE, SAVE_..., REMOVE_SAVED_..., TOTAL_VALUE_DEFINED,
// INCR_VALUE_DEFINED); 501 for a bad value. The number of keywords read.
template <class Record, size_t N>
int read_items(ZKIStream& in, const char* const (&keywords)[N], int32_t& dof, double& constant, double& cx, double& cy,
               double& cz, int32_t& save_records, AO<Record>& saved_records, bool& total) {
  constexpr int n = static_cast<int>(N);
  int count = 0;
  for (;;) {
    const int k = in.read_keyword(n, keywords);
    if (k < 0 || k >= n) return count;
    ++count;
    bool ok = true;
    switch (k) {
      case 0:
        ok = !(in >> dof).fail();
        break;
      case 1:
      case 5:
        ok = !(in >> constant).fail();
        break;
      case 2:
        ok = !(in >> cx).fail();
        break;
      case 3:
        ok = !(in >> cy).fail();
        break;
      case 4:
        ok = !(in >> cz).fail();
        break;
      case 6:
      case 7:
        saved_records.RemoveAll();
        save_records = k == 6 ? 1 : 0;
        break;
      case 8:
        total = true;
        break;
      default:
        total = false;
        break;
    }
    if (!ok) throw_zk_in(in, ZKInpFExc, 501);
  }
}

// The records of a pass: the saved ones, scaled by the coefficient, when there are any;
// else one record per node of the list that has the dof active, made by
// make(node position, d) (d the dof's magnitude). An id of the list that names no node
// gets message 722 with the label.
template <class Record, class Make>
void append_records(ZKFEModel* model, AB_UM<int, int>& list, int dof, AO<Record>& saved_records, double coefficient,
                    AO<Record>& records, const CString& label, Make&& make) {
  if (saved_records.GetSize() > 0) {
    for (int i = 1; i <= saved_records.GetSize(); ++i) {
      records.SetAtGrowF(records.GetSize() + 1, saved_records(i));
      records(records.GetSize()).value *= coefficient;
    }
    return;
  }
  const int d = dof < 0 ? -dof : dof;
  for (int i = 1; i <= list.GetSize(); ++i) {
    const int user_id = list(i);
    const int p = node_of(model, user_id);
    if (p < 1) {
      zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring(user_id, 0), label);
      continue;
    }
    if (is_set_bit(model->nodes(p).active_dofs, d)) make(p, d);
  }
}
// The model a pass is given (303 when it is none).
ZKFEModel* pass_model(ZKObject* model_object);

// The list support and the list load: the list, the dof, the value's coefficients and the
// records saved at the first pass, of the Record kind of the Base class, with their copy,
// archive, input, output and check.
template <class Base, class Record>
class Item : public Base {
 public:
  CString list_name;
  int32_t dof = 0;
  double constant = 0.0;
  double coeff_x = 0.0, coeff_y = 0.0, coeff_z = 0.0;
  int32_t save_records = 0;
  AO<Record> saved_records;  // values before the load-case coefficient

  Item() = default;
  Item(const Item& src) = default;
  Item& operator=(const Item& src) {
    if (&src == this) return *this;
    Base::operator=(src);
    list_name = src.list_name;
    dof = src.dof;
    constant = src.constant;
    coeff_x = src.coeff_x;
    coeff_y = src.coeff_y;
    coeff_z = src.coeff_z;
    save_records = src.save_records;
    saved_records = src.saved_records;
    return *this;
  }

  void check(ZKFEModel* model, ZKLoadCase* case_of_item) override {
    check_list(model, list_name, dof, this->label(model, case_of_item));
  }

 protected:
  // The list name, the dof and the coefficients, stored, or loaded after the check of the
  // class's archive version, which it returns; loading forgets the saved records.
  int serialize_values(CArchive& ar) {
    if (ar.IsStoring()) {
      ar << list_name << dof << constant << coeff_x << coeff_y << coeff_z;
      return 0;
    }
    const int version = ZKObject::get_archive_version_id(this->GetRuntimeClass());
    if (version < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    ar >> list_name >> dof >> constant >> coeff_x >> coeff_y >> coeff_z;
    save_records = 0;
    saved_records.RemoveAll();
    return version;
  }

  // The quoted list name and the items by the class's keywords; the number of keywords read.
  template <size_t N>
  int read_values(const char* const (&keywords)[N], bool& total) {
    ZKIStream& in = zkinp;
    if (in.read_quotation(list_name) < 0) throw_zk_in(in, ZKInpFExc, 501);
    return read_items(in, keywords, dof, constant, coeff_x, coeff_y, coeff_z, save_records, saved_records, total);
  }

  // The output line of the kind ("support" or "load").
  void write_values(const char* kind) const {
    *ZKZeltoStreams::zkout_ptr() << " Simple list nodal " << kind << ": list name " << list_name.GetString() << " dof "
                                 << dof << " value " << constant << " + X * " << coeff_x << " + Y * " << coeff_y;
  }

  // The list of a pass; 325 when it went after the check.
  AB_UM<int, int>& pass_list(ZKFEModel* model) {
    AB_UM<int, int>* list = find_list(model, list_name);
    if (list == nullptr) throw_zk(ZKFEModelExc, 325, list_name, this->label(model, nullptr));
    return *list;
  }
};
}  // namespace zk_list_node

class ZKSimpleListNodeSupport : public zk_list_node::Item<ZKSupport, ZKLhsBC> {
  ZK_DECLARE_OBJECT(ZKSimpleListNodeSupport, ZKSupport)

 public:
  ZKSimpleListNodeSupport() = default;
  ZKSimpleListNodeSupport(const ZKSimpleListNodeSupport& src) = default;
  ~ZKSimpleListNodeSupport() override = default;
  ZKSimpleListNodeSupport& operator=(const ZKSimpleListNodeSupport& src) = default;

  void Serialize(CArchive& ar) override;
  int read() override;  // the number of keywords read
  void write() override;
  // The virtual form is the base's (it fails); the pass calls this one, which appends
  // the records to the model's constraint array and advances count by their number.
  using ZKSupport::assemble_lhs_bc;
  void assemble_lhs_bc(ZKObject* model, double multiplier, int fixed_load_case, int& count);
};

// A negative dof takes the node's partial residual force, negated, as the constant.
class ZKSimpleListNodeLoad : public zk_list_node::Item<ZKLoad, ZKRhsBC> {
  ZK_DECLARE_OBJECT(ZKSimpleListNodeLoad, ZKLoad)

 public:
  int32_t total_value = 0;  // 1: the value less the node's external load reached

  ZKSimpleListNodeLoad() = default;
  ZKSimpleListNodeLoad(const ZKSimpleListNodeLoad& src) = default;
  ~ZKSimpleListNodeLoad() override = default;
  ZKSimpleListNodeLoad& operator=(const ZKSimpleListNodeLoad& src) = default;

  void Serialize(CArchive& ar) override;
  int read() override;  // 1
  void write() override;
  using ZKLoad::assemble_rhs_bc;
  void assemble_rhs_bc(ZKObject* model, double multiplier, int fixed_load_case, int& count);
};
