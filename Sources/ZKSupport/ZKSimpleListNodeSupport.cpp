// ZKSimpleListNodeSupport: copying, archive, input, output, check and its records.
#include <cstdlib>
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKSimpleListNodeSupport, ZKSupport, 2)

ZKSimpleListNodeSupport::ZKSimpleListNodeSupport(const ZKSimpleListNodeSupport& src)
    : ZKSupport(src),
      list_name(src.list_name),
      dof(src.dof),
      constant(src.constant),
      coeff_x(src.coeff_x),
      coeff_y(src.coeff_y),
      coeff_z(src.coeff_z),
      save_records(src.save_records),
      saved_records(src.saved_records) {}

ZKSimpleListNodeSupport& ZKSimpleListNodeSupport::operator=(const ZKSimpleListNodeSupport& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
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

void ZKSimpleListNodeSupport::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  if (ar.IsStoring()) {
    ar << list_name << dof << constant << coeff_x << coeff_y << coeff_z << save_records;
    saved_records.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> list_name >> dof >> constant >> coeff_x >> coeff_y >> coeff_z;
  save_records = 0;
  saved_records.RemoveAll();
  if (archive_version_id > 1) {
    ar >> save_records;
    saved_records.Serialize(ar);
  }
}

int ZKSimpleListNodeSupport::read() {
  ZKIStream& in = zkinp;
  if (in.read_quotation(list_name) < 0) throw_zk_in(in, ZKInpFExc, 501);
  bool total = (flags & TOTAL_VALUE_DEFINED) != 0;
  const int count = zk_list_node::read_items(in, ZK_SIMPLE_LIST_NODE_SUPPORT_KEYWORDS, dof, constant, coeff_x, coeff_y,
                                             coeff_z, save_records, saved_records, total);
  if (total)
    flags |= TOTAL_VALUE_DEFINED;
  else
    flags &= ~TOTAL_VALUE_DEFINED;
  return count;
}

void ZKSimpleListNodeSupport::write() {
  *ZKZeltoStreams::zkout_ptr() << " Simple list nodal support: list name " << list_name.GetString() << " dof " << dof
                               << " value " << constant << " + X * " << coeff_x << " + Y * " << coeff_y;
}

void ZKSimpleListNodeSupport::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  zk_list_node::check_list(model, list_name, dof, label(model, case_of_support));
}

void ZKSimpleListNodeSupport::assemble_lhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case,
                                              int& count) {
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(model_object);
  if (model == nullptr) throw_zk(ZKException, 303, "model");
  AB_UM<int, int>* list = zk_list_node::find_list(model, list_name);
  if (list == nullptr) throw_zk(ZKFEModelExc, 325, list_name, label(model, nullptr));
  const double coefficient = load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  AO<ZKLhsBC>& records = model->supports;
  const int first = records.GetSize() + 1;
  zk_list_node::append_records(model, *list, dof, saved_records, coefficient, records, label(model, nullptr),
                               [&](int p, int d) {
                                 ZKLhsBC& bc = records.GetAtAdd();
                                 bc.id = id;
                                 bc.load_case = static_cast<int>(load_case);
                                 bc.add_slave(p, d);
                                 bc.value = zk_list_node::linear_value(model, p, constant, coeff_x, coeff_y, coeff_z);
                                 if ((flags & TOTAL_VALUE_DEFINED) != 0)
                                   bc.value -= zk_list_node::reached_displacement(model, p, d);
                                 if (save_records == 1) saved_records.SetAtGrowF(saved_records.GetSize() + 1, bc);
                                 bc.value *= coefficient;
                               });
  for (int r = first; r <= records.GetSize(); ++r) {
    records(r).flags = flags;
    records(r).type = type;
    records(r).reaction_output = reaction_output;
  }
  flags &= ~COPY_DEFORMATION_ONCE;
  count = records.GetSize();
}
