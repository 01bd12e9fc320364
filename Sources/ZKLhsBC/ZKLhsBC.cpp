// ZKLhsBC: copying, archive, label and the editing helpers.
#include "ZKLhsBC/ZKLhsBC.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Copies, archives, labels and edits a record built from parallel lists: slave nodes, dofs and
// equation numbers share one index, and master nodes, dofs and coefficients share another. The add
// and remove helpers change the lists of such a set together, and the check loops rely on that
// when they delete entries. Serialize writes the newest layout and fills in defaults when it reads
// older archive versions.
ZK_IMPLEMENT_OBJECT(ZKLhsBC, ZKObject, 5)

ZKLhsBC::ZKLhsBC(const ZKLhsBC& src)
    : ZKObject(src),
      id(src.id),
      load_case(src.load_case),
      slave_nodes(src.slave_nodes),
      slave_dofs(src.slave_dofs),
      equation_numbers(src.equation_numbers),
      value(src.value),
      master_nodes(src.master_nodes),
      master_dofs(src.master_dofs),
      master_coefficients(src.master_coefficients),
      second_coefficients(src.second_coefficients),
      relax(src.relax),
      flags(src.flags),
      type(src.type),
      reaction_output(src.reaction_output) {}

ZKLhsBC& ZKLhsBC::operator=(const ZKLhsBC& src) {
  if (&src == this) return *this;
  incomplete_copy(src);
  slave_nodes = src.slave_nodes;
  slave_dofs = src.slave_dofs;
  equation_numbers = src.equation_numbers;
  value = src.value;
  master_nodes = src.master_nodes;
  master_dofs = src.master_dofs;
  master_coefficients = src.master_coefficients;
  second_coefficients = src.second_coefficients;
  return *this;
}

// Takes over the single-valued fields except value; value and all the lists keep what this record
// had. operator= builds on it and adds the rest.
ZKLhsBC& ZKLhsBC::incomplete_copy(const ZKLhsBC& src) {
  id = src.id;
  load_case = src.load_case;
  relax = src.relax;
  flags = src.flags;
  type = src.type;
  reaction_output = src.reaction_output;
  return *this;
}

void ZKLhsBC::add_slave(int node_internal_id, int dof) {
  slave_nodes.GetAtAdd().attach_id(node_internal_id);
  slave_dofs.Add(dof);
  // The 0 keeps this list as long as the other two, so one index still fits all three.
  equation_numbers.Add(0);
}

void ZKLhsBC::add_master(int node_internal_id, int dof, double coefficient) {
  master_nodes.GetAtAdd().attach_id(node_internal_id);
  master_dofs.Add(dof);
  master_coefficients.Add(coefficient);
}

// Here i is 1-based and must name an existing entry. Later entries move down by one, so a loop
// that deletes must look at the same i again, as check does.
void ZKLhsBC::remove_slave(int i) {
  slave_nodes.RemoveAtC(i - 1, 1);
  slave_dofs.RemoveAt(i - 1, 1);
  equation_numbers.RemoveAt(i - 1, 1);
}

void ZKLhsBC::remove_master(int i) {
  master_nodes.RemoveAtC(i - 1, 1);
  master_dofs.RemoveAt(i - 1, 1);
  master_coefficients.RemoveAt(i - 1, 1);
}

CString ZKLhsBC::label(ZKFEModel* model) const { return zk_bc_record_label(model, 315, id, load_case); }

// Fills the format text with id, load case and name, in that order; without a format text the
// label is empty. A given name wins over the load case's own, and a load case outside the model's
// list shows as "invalid".
CString zk_bc_record_label(ZKFEModel* model, int format_number, int id, int load_case, const CString* name) {
  CString format;
  if (ZKObject::load_ResourceString(format_number, format, "ZKFEModel") < 1) return CString();
  const CString id_text = zkint_to_zkstring(id, 0);
  CString case_text, name_text;
  if (model != nullptr) {
    case_text = mapped_zkint_to_zkstring(load_case, model->load_cases_smart_ids_map, 0);
    if (name != nullptr)
      name_text = *name;
    else if (load_case >= 1 && load_case <= model->load_cases.GetSize())
      name_text = model->load_cases(load_case).name;
    else
      name_text = "invalid";
  } else {
    // Without a model there is no map to user numbers, so the stored load case number is shown as
    // it is.
    case_text = zkint_to_zkstring(load_case, 0);
    name_text = name != nullptr ? *name : CString("invalid");
  }
  const char* args[] = {id_text.GetString(), case_text.GetString(), name_text.GetString()};
  CString result;
  AfxFormatStrings(result, format.GetString(), args, 3);
  return result;
}

void ZKLhsBC::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << id << load_case << value << relax << flags << type << reaction_output;
    slave_nodes.Serialize(ar);
    slave_dofs.Serialize(ar);
    equation_numbers.Serialize(ar);
    master_nodes.Serialize(ar);
    master_dofs.Serialize(ar);
    master_coefficients.Serialize(ar);
    second_coefficients.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> id >> load_case >> value >> relax;
  // Fields that an older archive lacks get these values. A version 3 archive, for example,
  // supplies flags and type, while reaction_output stays 0.
  flags = 0;
  type = 0;
  reaction_output = 0;
  if (archive_version_id > 1) ar >> flags;
  if (archive_version_id > 2) ar >> type;
  if (archive_version_id > 3) ar >> reaction_output;
  slave_nodes.Serialize(ar);
  slave_dofs.Serialize(ar);
  equation_numbers.Serialize(ar);
  master_nodes.Serialize(ar);
  master_dofs.Serialize(ar);
  master_coefficients.Serialize(ar);
  if (archive_version_id > 4)
    second_coefficients.Serialize(ar);
  else
    second_coefficients.RemoveAll();
}
