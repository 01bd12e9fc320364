// ZKSimpleListNodeLoad: copying, archive, input, output, check and its records.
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

ZK_IMPLEMENT_OBJECT(ZKSimpleListNodeLoad, ZKLoad, 3)

ZKSimpleListNodeLoad::ZKSimpleListNodeLoad(const ZKSimpleListNodeLoad& src)
    : ZKLoad(src),
      list_name(src.list_name),
      dof(src.dof),
      constant(src.constant),
      coeff_x(src.coeff_x),
      coeff_y(src.coeff_y),
      coeff_z(src.coeff_z),
      save_records(src.save_records),
      saved_records(src.saved_records),
      total_value(src.total_value) {}

ZKSimpleListNodeLoad& ZKSimpleListNodeLoad::operator=(const ZKSimpleListNodeLoad& src) {
  if (&src == this) return *this;
  ZKLoad::operator=(src);
  list_name = src.list_name;
  dof = src.dof;
  constant = src.constant;
  coeff_x = src.coeff_x;
  coeff_y = src.coeff_y;
  coeff_z = src.coeff_z;
  save_records = src.save_records;
  saved_records = src.saved_records;
  total_value = src.total_value;
  return *this;
}

void ZKSimpleListNodeLoad::Serialize(CArchive& ar) {
  ZKLoad::Serialize(ar);
  if (ar.IsStoring()) {
    ar << list_name << dof << constant << coeff_x << coeff_y << coeff_z << save_records << total_value;
    saved_records.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> list_name >> dof >> constant >> coeff_x >> coeff_y >> coeff_z;
  save_records = 0;
  total_value = 0;
  saved_records.RemoveAll();
  if (archive_version_id > 1) ar >> save_records;
  if (archive_version_id > 2) ar >> total_value;
  if (archive_version_id > 1) saved_records.Serialize(ar);
}

int ZKSimpleListNodeLoad::read() {
  ZKIStream& in = zkinp;
  if (in.read_quotation(list_name) < 0) throw_zk_in(in, ZKInpFExc, 501);
  bool total = total_value != 0;
  zk_list_node::read_items(in, ZK_SIMPLE_LIST_NODE_LOAD_KEYWORDS, dof, constant, coeff_x, coeff_y, coeff_z,
                           save_records, saved_records, total);
  total_value = total ? 1 : 0;
  return 1;
}

void ZKSimpleListNodeLoad::write() {
  *ZKZeltoStreams::zkout_ptr() << " Simple list nodal load: list name " << list_name.GetString() << " dof " << dof
                               << " value " << constant << " + X * " << coeff_x << " + Y * " << coeff_y;
}

void ZKSimpleListNodeLoad::check(ZKFEModel* model, ZKLoadCase* case_of_load) {
  zk_list_node::check_list(model, list_name, dof, label(model, case_of_load));
}

void ZKSimpleListNodeLoad::assemble_rhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case,
                                           int& count) {
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(model_object);
  if (model == nullptr) throw_zk(ZKException, 303, "model");
  AB_UM<int, int>* list = zk_list_node::find_list(model, list_name);
  if (list == nullptr) throw_zk(ZKFEModelExc, 325, list_name, label(model, nullptr));
  const double coefficient = load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  AO<ZKRhsBC>& records = model->rhs_bcs;
  const int first = records.GetSize() + 1;
  int cached = 0;
  zk_list_node::append_records(model, *list, dof, saved_records, coefficient, records, label(model, nullptr),
                               [&](int p, int d) {
                                 ZKRhsBC& r = records.GetAtAdd();
                                 r.id = id;
                                 r.load_case = static_cast<int>(load_case);
                                 r.add_node(p, d);
                                 // A negative dof takes the node's partial residual force, negated, as its constant.
                                 const double c = dof > 0 ? constant : -get_partial_residual_force(p, d, cached);
                                 r.value = zk_list_node::linear_value(model, p, c, coeff_x, coeff_y, coeff_z);
                                 if (total_value != 0 && p <= model->global_external_loads.GetSize()) {
                                   const RCV& f = model->global_external_loads(p);
                                   if (d <= f.rows()) r.value -= f(d);
                                 }
                                 if (save_records == 1) saved_records.SetAtGrowF(saved_records.GetSize() + 1, r);
                                 r.value *= coefficient;
                               });
  for (int r = first; r <= records.GetSize(); ++r) records(r).type = type;
  count = records.GetSize();
}
