// ZKComplexNodeSupport and ZKComplexNodeLoad: copying, archive, input, output, checks
// and their records.
#include <algorithm>
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKRepeatedListValue.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Reads, stores, checks and assembles multi-node constraints, and loads that act on a set of nodes
// and dofs. Input fills a template record held by the object, and for supports also the names of
// lists in the model that can replace parts of it. Assembly turns the template into records for
// the model: a support without a slave list gives one record, while a slave list gives one record
// per usable slave. The overloads that take a model scale the values by the load case function;
// those that take a record array append the template unscaled. Checks expect nodes and dofs to be
// paired by position.
ZK_IMPLEMENT_OBJECT(ZKComplexNodeSupport, ZKSupport, 3)
ZK_IMPLEMENT_OBJECT(ZKComplexNodeLoad, ZKLoad, 1)

ZKComplexNodeSupport::ZKComplexNodeSupport(const ZKComplexNodeSupport& src)
    : ZKSupport(src),
      constraint(src.constraint),
      coeff_x(src.coeff_x),
      coeff_y(src.coeff_y),
      coeff_z(src.coeff_z),
      slave_list_name(src.slave_list_name),
      slave_dof_list_name(src.slave_dof_list_name),
      value_list_name(src.value_list_name),
      master_list_name(src.master_list_name),
      master_dof_list_name(src.master_dof_list_name),
      coefficient_list_name(src.coefficient_list_name),
      master_dofs_per_slave_dof(src.master_dofs_per_slave_dof) {}

ZKComplexNodeSupport& ZKComplexNodeSupport::operator=(const ZKComplexNodeSupport& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  constraint = src.constraint;
  coeff_x = src.coeff_x;
  coeff_y = src.coeff_y;
  coeff_z = src.coeff_z;
  slave_list_name = src.slave_list_name;
  slave_dof_list_name = src.slave_dof_list_name;
  value_list_name = src.value_list_name;
  master_list_name = src.master_list_name;
  master_dof_list_name = src.master_dof_list_name;
  coefficient_list_name = src.coefficient_list_name;
  master_dofs_per_slave_dof = src.master_dofs_per_slave_dof;
  return *this;
}

ZKComplexNodeLoad::ZKComplexNodeLoad(const ZKComplexNodeLoad& src) : ZKLoad(src), load(src.load) {}

ZKComplexNodeLoad& ZKComplexNodeLoad::operator=(const ZKComplexNodeLoad& src) {
  if (&src == this) return *this;
  ZKLoad::operator=(src);
  load = src.load;
  return *this;
}

namespace {

constexpr const char* kListWords[] = {"LIST", "SELECTION"};
constexpr const char* kListOrIdWords[] = {"LIST", "SELECTION", "ID"};
constexpr const char* kNodeWord[] = {"NODE"};
constexpr const char* kDofWord[] = {"DOF"};
constexpr const char* kIdWord[] = {"ID"};
constexpr const char* kStarWord[] = {"*"};
// read_masters tests the positions in this table: 0 to 2 lead to a quoted name and 3 means a
// further dof without a new node.
constexpr const char* kMasterNodeWords[] = {"ID", "LIST", "SELECTION", "DOF"};

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

// The table size comes from the array type, so a word added to a table needs no other change here.
// Any result outside the table becomes -1, which lets callers test the sign alone.
template <std::size_t N>
int keyword(ZKIStream& in, const char* const (&table)[N]) {
  const int k = in.read_keyword(static_cast<int>(N), table);
  return k >= 0 && k < static_cast<int>(N) ? k : -1;
}

void read_name(ZKIStream& in, CString& name) {
  name.Empty();
  if (in.read_quotation(name) < 0) syntax_error(in);
}

// "LIST"/"SELECTION" and a name, or an optional "ID" and a number: true for the name.
template <class T>
bool read_list_or_number(ZKIStream& in, CString& name, T& value) {
  if (keyword(in, kListWords) >= 0) {
    read_name(in, name);
    return true;
  }
  // The result is ignored because the word is optional: "ID 3" and "3" read alike.
  keyword(in, kIdWord);
  if ((in >> value).fail()) syntax_error(in);
  return false;
}

// A node id that ends the entries when it cannot be read.
bool read_node_id(ZKIStream& in, int& id) {
  if ((in >> id).fail()) {
    // The failed read leaves the stream in a fail state; without clearing it, the next keyword
    // could not be read.
    in.clear();
    return false;
  }
  return true;
}

// Both directions walk the same array, so its order is the archive layout. Reordering the names
// would make existing archives load into the wrong fields.
void serialize_names(CArchive& ar, CString* const (&names)[6]) {
  for (CString* n : names) {
    if (ar.IsStoring())
      ar << *n;
    else
      ar >> *n;
  }
}

template <class LIST>
LIST* find_list(ZKFEModel* model, const CString& name) {
  // The cast also gives null when the name belongs to an object of another type, for instance a
  // list of reals where integers are wanted.
  AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
  if (store == nullptr || name.IsEmpty()) return nullptr;
  int index = 0;
  LIST* list = dynamic_cast<LIST*>(get_object_ptr(*store, name.GetString(), index, -1, 0));
  // An empty list gives nothing to take: as no list.
  return list != nullptr && list->GetSize() > 0 ? list : nullptr;
}

// Translates a user's node number into an index into model->nodes, or 0 when there is no such
// node. The extra look at node_id rejects slots in the array that hold no defined node.
int defined_node(ZKFEModel* model, int user_id) {
  const int p = model->nodes_smart_ids_map.get_id(user_id, -1, 1);
  if (p < 1 || p > model->nodes.GetSize()) return 0;
  return static_cast<int>(model->nodes(p).node_id) > 0 ? p : 0;
}

// Takes an index into model->nodes, unlike defined_node, which starts from the user's number.
bool is_defined_node(ZKFEModel* model, int i) {
  return i >= 1 && i <= model->nodes.GetSize() && static_cast<int>(model->nodes(i).node_id) > 0;
}

// Falls back to the current node when the reference array is too short to hold it, so callers need
// only a valid index into model->nodes.
const RCV& coordinates(ZKFEModel* model, int node, bool current) {
  if (current || node > model->reference_nodes.GetSize()) return model->nodes(node).coords;
  return model->reference_nodes(node).coords;
}

[[noreturn]] void invalid(const char* what, const CString& value, const CString& label) {
  throw_zk(ZKFEModelExc, 301, what, value, label);
}

CString user_id(ZKFEModel*, const SId<int, int, ZKNode>& node) {
  return zkint_to_zkstring(node.get_ref_id(), 0);
}

void copy_masters(const ZKLhsBC& from, ZKLhsBC& to) {
  to.master_nodes = from.master_nodes;
  to.master_dofs = from.master_dofs;
  to.master_coefficients = from.master_coefficients;
}

}  // namespace

// ---- ZKComplexNodeSupport ----

void ZKComplexNodeSupport::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  // The order of this table is part of the archive format, see serialize_names.
  CString* const names[6] = {&slave_list_name,  &slave_dof_list_name,  &value_list_name,
                             &master_list_name, &master_dof_list_name, &coefficient_list_name};
  if (ar.IsStoring()) {
    serialize_names(ar, names);
    ar << coeff_x << coeff_y << coeff_z << master_dofs_per_slave_dof;
  } else {
    // Version 1 holds only the base part and the constraint, version 2 adds the names and the
    // three coefficients, and version 3 adds master_dofs_per_slave_dof. A field added later needs
    // a new version number and a branch of its own.
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    // Defaults go in first, so that fields absent from an older archive do not keep what the
    // object held before loading.
    for (CString* n : names) n->Empty();
    coeff_x = coeff_y = coeff_z = 0.0;
    master_dofs_per_slave_dof = 1;
    if (archive_version_id > 1) {
      serialize_names(ar, names);
      ar >> coeff_x >> coeff_y >> coeff_z;
    }
    if (archive_version_id > 2) ar >> master_dofs_per_slave_dof;
  }
  constraint.Serialize(ar);
}

// Reads entries such as "NODE 12 DOF 3" until no node id can be read. Number entries append to the
// template, while list entries only store a name.
void ZKComplexNodeSupport::read_slaves() {
  ZKIStream& in = zkinp;
  for (;;) {
    keyword(in, kNodeWord);
    if (keyword(in, kListWords) >= 0) {
      read_name(in, slave_list_name);
    } else {
      keyword(in, kIdWord);
      int id = 0;
      if (!read_node_id(in, id)) return;
      SId<int, int, ZKNode> node;
      node.set_ref_id(id, -1);
      constraint.slave_nodes.SetAtGrowF(constraint.slave_nodes.GetSize() + 1, node);
      // Keeps one equation number per slave node; 0 marks it as not yet numbered.
      constraint.equation_numbers.Add(0);
    }
    keyword(in, kDofWord);
    int dof = 0;
    // A number after a list name still lands in slave_dofs, where assembly uses it as the fallback
    // for slaves that the dof list does not cover.
    if (!read_list_or_number(in, slave_dof_list_name, dof)) constraint.slave_dofs.Add(dof);
  }
}

// Each pass reads a node part, a dof and a coefficient, as in "NODE 7 DOF 1 * 0.5". A pass that
// opens with DOF adds another dof and coefficient without a node, and is not counted. The result
// is the number of node parts read, and 0 tells read() that the word was not meant for this
// support.
int ZKComplexNodeSupport::read_masters() {
  ZKIStream& in = zkinp;
  int entries = 0;
  for (;;) {
    keyword(in, kNodeWord);
    const int k = keyword(in, kMasterNodeWords);
    // The table is tried before a number is read, since a failed match leaves the number to be
    // read as a node id.
    if (k >= 0 && k <= 2) {
      read_name(in, master_list_name);
      ++entries;
      keyword(in, kDofWord);
    } else if (k < 0) {
      int id = 0;
      if (!read_node_id(in, id)) return entries;
      ++entries;
      SId<int, int, ZKNode> node;
      node.set_ref_id(id, -1);
      constraint.master_nodes.SetAtGrowF(constraint.master_nodes.GetSize() + 1, node);
      keyword(in, kDofWord);
    }
    // When the pass opened with DOF, that word has already been consumed, so all three cases
    // arrive here with the dof next.
    int dof = 0;
    if (!read_list_or_number(in, master_dof_list_name, dof)) constraint.master_dofs.Add(dof);
    // The star between dof and coefficient is optional.
    keyword(in, kStarWord);
    double c = 0.0;
    if (!read_list_or_number(in, coefficient_list_name, c)) constraint.master_coefficients.Add(c);
  }
}

// The cases go by position in the keyword table, so the table and the switch have to change
// together. Returns the number of keywords handled, and stops at the first word that is not in the
// table.
int ZKComplexNodeSupport::read() {
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_COMPLEX_NODE_SUPPORT_KEYWORDS));
  int count = 0;
  for (;;) {
    const int k = in.read_keyword(n, ZK_COMPLEX_NODE_SUPPORT_KEYWORDS);
    if (k < 0 || k >= n) return count;
    switch (k) {
      case 0:
      case 1:
        if (keyword(in, kListWords) >= 0)
          read_name(in, value_list_name);
        else if ((in >> constraint.value).fail())
          syntax_error(in);
        break;
      case 2:
      case 3:
      case 4: {
        // Positions 2, 3 and 4 share one reading step and differ only in the target.
        double& c = k == 2 ? coeff_x : k == 3 ? coeff_y : coeff_z;
        if ((in >> c).fail()) syntax_error(in);
        break;
      }
      case 5: {
        if (read_masters() == 0) {
          // Not a master of this support: the load case reads the word again.
          in.putback(CString("MASTER"));
          id = -1;
          return count;
        }
        break;
      }
      case 6:
      case 7: read_slaves(); break;
      case 8: constraint.relax = 1; break;
      case 9:
        read_processing_flag();
        // The template keeps its own copy of the flags, so it has to be refreshed whenever they
        // are read.
        constraint.flags = flags;
        break;
      default:
        if ((in >> master_dofs_per_slave_dof).fail()) syntax_error(in);
        break;
    }
    ++count;
  }
}

void ZKComplexNodeSupport::write() {
  // A support whose slaves come only from a named list has none in the template and prints
  // nothing.
  if (constraint.number_of_slaves() == 0) return;
  std::ostream& os = *ZKZeltoStreams::zkout_ptr();
  os << " COMPLEX value " << constraint.value << "\nslave ";
  for (int i = 1; i <= constraint.number_of_slaves(); ++i)
    os << "  node " << "\n *data_id_ptr: " << static_cast<int>(constraint.slave_nodes(i)) << " dof "
       << (i <= constraint.slave_dofs.GetSize() ? constraint.slave_dofs(i) : 0);
  os << "\nmasters ";
  for (int i = 1; i <= constraint.number_of_masters(); ++i)
    os << "  node " << "\n *data_id_ptr: " << static_cast<int>(constraint.master_nodes(i)) << " dof "
       << (i <= constraint.master_dofs.GetSize() ? constraint.master_dofs(i) : 0) << "* "
       << (i <= constraint.master_coefficients.GetSize() ? constraint.master_coefficients(i) : 0.0);
}

// Throws at the first entry that cannot be assembled, naming the item, its value and the support.
// It looks at the template only; the contents of named lists are examined during assembly.
void ZKComplexNodeSupport::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  const CString where = label(model, case_of_support);
  const ZKLhsBC& r = constraint;
  // With a named list the template need not hold nodes to match its dofs, so the lengths are
  // compared only without one.
  if (slave_list_name.IsEmpty() && r.number_of_slaves() != r.slave_dofs.GetSize())
    invalid("dimension of slave_nodes_dofs", zkint_to_zkstring(r.slave_dofs.GetSize(), 0), where);
  if (master_list_name.IsEmpty()) {
    if (r.number_of_masters() != r.master_dofs.GetSize())
      invalid("dimension of master_nodes_dofs", zkint_to_zkstring(r.master_dofs.GetSize(), 0), where);
    if (r.number_of_masters() != r.master_coefficients.GetSize())
      invalid("dimension of master_nodes_coeffs", zkint_to_zkstring(r.master_coefficients.GetSize(), 0), where);
  }
  for (int i = 1; i <= r.number_of_slaves(); ++i) {
    if (!is_defined_node(model, static_cast<int>(r.slave_nodes(i))))
      invalid("slave_node_id", user_id(model, r.slave_nodes(i)), where);
    if (i <= r.slave_dofs.GetSize() && r.slave_dofs(i) < 1)
      invalid("slave_nodes_id-slave_nodes_dof_id",
              user_id(model, r.slave_nodes(i)) + "-" + zkint_to_zkstring(r.slave_dofs(i), 0), where);
  }
  // Dofs beyond the last slave node can occur only with a slave list, as the lengths were found
  // equal otherwise. There is no node to report for them, hence the bare dash in front.
  for (int i = 1; i <= r.slave_dofs.GetSize(); ++i)
    if (r.slave_dofs(i) < 1 && i > r.number_of_slaves())
      invalid("slave_nodes_id-slave_nodes_dof_id", "-" + zkint_to_zkstring(r.slave_dofs(i), 0), where);
  for (int i = 1; i <= r.number_of_masters(); ++i)
    if (!is_defined_node(model, static_cast<int>(r.master_nodes(i))))
      invalid("master_node_id", user_id(model, r.master_nodes(i)), where);
  for (int i = 1; i <= r.master_dofs.GetSize(); ++i)
    if (r.master_dofs(i) < 1) invalid("master_nodes_dof_id", zkint_to_zkstring(r.master_dofs(i), 0), where);
  if (master_dofs_per_slave_dof < 1)
    invalid("master_dofs_per_slave_dof", zkint_to_zkstring(master_dofs_per_slave_dof, 0), where);
}

// Appends the template as it stands, without the load case function or the named lists.
int ZKComplexNodeSupport::assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int) {
  records.SetAtGrowF(records.GetSize() + 1, constraint);
  // The reference is taken after the array has grown, and the last element is at GetSize() because
  // the indices start at 1.
  ZKLhsBC& bc = records(records.GetSize());
  bc.id = id;
  bc.load_case = static_cast<int>(load_case);
  bc.flags = flags;
  // Cleared after the copy, so this record still carries the flag and later ones do not.
  flags &= ~COPY_DEFORMATION_ONCE;
  return 1;
}

// Appends the records of this support to model->supports and raises count by their number. Whether
// the slave list is found decides the form; its length then fixes how many slaves are tried.
void ZKComplexNodeSupport::assemble_lhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case,
                                           int& count) {
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(model_object);
  if (model == nullptr) throw_zk(ZKException, 303, "model");
  constraint.load_case = static_cast<int>(load_case);
  // Scales the whole prescribed value, the coordinate terms included.
  const double coefficient = load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  const bool current = (flags & USE_CURRENT_COORDS) != 0;
  AO<ZKLhsBC>& records = model->supports;
  // Remembers where this pass begins, for setting the flags and counting at the end.
  const int first = records.GetSize() + 1;
  // Fields shared by both forms; the flags follow at the end for all records together.
  auto start = [&](ZKLhsBC& bc) {
    bc.id = id;
    bc.load_case = static_cast<int>(load_case);
    bc.relax = constraint.relax;
    bc.type = type;
    bc.reaction_output = reaction_output;
  };

  AB_UM<int, int>* slaves = find_list<AB_UM<int, int>>(model, slave_list_name);
  if (slaves == nullptr && constraint.number_of_slaves() == 0) {
    // A slave list named but missing, and no slaves of its own: nothing to tie.
  } else if (slaves == nullptr) {
    // Direct form: the record as given, the value with the mean coordinate term.
    ZKLhsBC& bc = records.GetAtAdd();
    start(bc);
    bc.slave_nodes = constraint.slave_nodes;
    bc.slave_dofs = constraint.slave_dofs;
    bc.equation_numbers.SetSize(bc.slave_dofs.GetSize(), -1);
    for (int i = 1; i <= bc.equation_numbers.GetSize(); ++i) bc.equation_numbers(i) = 0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    const int m = constraint.number_of_slaves();
    for (int i = 1; i <= m; ++i) {
      const int node = static_cast<int>(constraint.slave_nodes(i));
      if (!is_defined_node(model, node)) continue;
      const RCV& x = coordinates(model, node, current);
      if (x.rows() >= 1) sx += x(1);
      if (x.rows() >= 2) sy += x(2);
      if (x.rows() >= 3) sz += x(3);
    }
    // With value 2, coeff_x 0.5 and two slaves at x = 1 and x = 3, the mean x is 2 and the sum is
    // 2 + 0.5 * 2 = 3. A coefficient of 2 then makes it 6.
    bc.value = constraint.value;
    // The test keeps the mean from dividing by zero.
    if (m > 0) bc.value += (coeff_x * sx + coeff_y * sy + coeff_z * sz) / m;
    bc.value *= coefficient;
    copy_masters(constraint, bc);
  } else {
    auto* slave_dofs = find_list<AB_UM<int, int>>(model, slave_dof_list_name);
    auto* values = find_list<AB_UM<double, double>>(model, value_list_name);
    auto* masters = find_list<AB_UM<int, int>>(model, master_list_name);
    auto* master_dofs = find_list<AB_UM<int, int>>(model, master_dof_list_name);
    auto* coefficients = find_list<AB_UM<double, double>>(model, coefficient_list_name);
    // The master lists are cut into blocks of P entries, one block per slave. With P = 2, slave 3
    // takes entries 5 and 6. The lower limit of 1 keeps a block from being empty.
    const int P = std::max(1, static_cast<int>(master_dofs_per_slave_dof));
    for (int i = 1; i <= slaves->GetSize(); ++i) {
      const int s = defined_node(model, (*slaves)(i));
      int dof = 0;
      // The dof list comes first, then the template's own dofs, whose last entry serves all
      // further slaves: with dofs 1 and 2, slave 5 gets 2. If neither gives one, dof stays 0 and
      // the slave is reported and skipped.
      if (slave_dofs != nullptr && slave_dofs->GetSize() >= i)
        dof = (*slave_dofs)(i);
      else if (constraint.slave_dofs.GetSize() > 0)
        dof = constraint.slave_dofs(std::min(i, constraint.slave_dofs.GetSize()));
      if (s == 0 || dof < 1) {
        // A slave naming no node or having no dof gets no record.
        zk_issue_message("ZKFEModel", 722, s == 0 ? "slave_node_id" : "slave_nodes_dof_id",
                         zkint_to_zkstring(s == 0 ? (*slaves)(i) : dof, 0), label(model, nullptr));
        continue;
      }
      ZKLhsBC bc;
      start(bc);
      bc.add_slave(s, dof);
      // A value list shorter than the slave list leaves the remaining slaves with the template's
      // value.
      bc.value = values != nullptr && values->GetSize() >= i ? (*values)(i) : constraint.value;
      const RCV& x = coordinates(model, s, current);
      // Here each slave uses its own coordinates, not the mean as in the direct form, so the value
      // can vary from node to node.
      if (x.rows() >= 1) bc.value += coeff_x * x(1);
      if (x.rows() >= 2) bc.value += coeff_y * x(2);
      if (x.rows() >= 3) bc.value += coeff_z * x(3);
      bc.value *= coefficient;
      // The template's masters are the starting point; each named list below replaces only its own
      // part.
      copy_masters(constraint, bc);
      // A continue inside the master loop would not reach the slave loop, so the failure is
      // carried out in this flag.
      bool named_all = true;
      if (masters != nullptr) {
        bc.master_nodes.RemoveAll();
        for (int a = (i - 1) * P + 1; a <= i * P; ++a) {
          const int id = repeated_list_value(a, i, *masters, constraint.master_nodes, P);
          const int g = defined_node(model, id);
          if (g == 0) {
            zk_issue_message("ZKFEModel", 722, "master_node_id", zkint_to_zkstring(id, 0),
                             label(model, nullptr));
            // One undefined master drops the whole record, as a relation with a term left out
            // would tie the slave wrongly.
            named_all = false;
            break;
          }
          SId<int, int, ZKNode> node;
          // g is already an index into model->nodes, not the user's number.
          node.attach_id(g);
          bc.master_nodes.SetAtGrowF(bc.master_nodes.GetSize() + 1, node);
        }
      }
      if (!named_all) continue;
      if (master_dofs != nullptr) {
        bc.master_dofs.RemoveAll();
        for (int a = (i - 1) * P + 1; a <= i * P; ++a) bc.master_dofs.Add(repeated_list_value(a, i, *master_dofs, constraint.master_dofs, P));
      }
      if (coefficients != nullptr) {
        bc.master_coefficients.RemoveAll();
        for (int a = (i - 1) * P + 1; a <= i * P; ++a) bc.master_coefficients.Add(repeated_list_value(a, i, *coefficients, constraint.master_coefficients, P));
      }
      // One master node serves as many dofs and coefficients as are given.
      const int terms = std::min(bc.master_dofs.GetSize(), bc.master_coefficients.GetSize());
      // One node with three dofs and three coefficients becomes three entries of the same node.
      // Without any master node the loop does not run, and the record ends up with no masters.
      while (bc.number_of_masters() > 0 && bc.number_of_masters() < terms) {
        SId<int, int, ZKNode> node = bc.master_nodes(1);
        bc.master_nodes.SetAtGrowF(bc.number_of_masters() + 1, node);
      }
      // The three master lists keep one length.
      const int kept = std::min(bc.number_of_masters(), terms);
      // Cutting to the shortest length keeps node, dof and coefficient paired by position. Three
      // nodes with two dofs and two coefficients leave two terms.
      bc.master_nodes.SetSize(kept, -1);
      bc.master_dofs.SetSize(kept, -1);
      bc.master_coefficients.SetSize(kept, -1);
      records.SetAtGrowF(records.GetSize() + 1, bc);
    }
  }
  // Every record of the pass carries the flags; COPY_DEFORMATION_ONCE acts at the first pass only.
  for (int r = first; r <= records.GetSize(); ++r) records(r).flags = flags;
  // This runs even when the pass produced no records.
  flags &= ~COPY_DEFORMATION_ONCE;
  // With 10 records before and 13 after, first is 11 and the count rises by 3. Skipped slaves are
  // not counted.
  count += records.GetSize() - first + 1;
}

// ---- ZKComplexNodeLoad ----

void ZKComplexNodeLoad::Serialize(CArchive& ar) {
  ZKLoad::Serialize(ar);
  if (!ar.IsStoring() && ZKObject::get_archive_version_id(GetThisClass()) < 1)
    throw_zk(ZKException, 303, "archive_version_id > 0");
  load.Serialize(ar);
}

// Unlike for supports, there is no list form here: each entry is a node number and a dof. The
// three arrays grow together, so position i describes the same entry in all of them.
void ZKComplexNodeLoad::read_slaves() {
  ZKIStream& in = zkinp;
  for (;;) {
    keyword(in, kNodeWord);
    int id = 0;
    if (!read_node_id(in, id)) return;
    keyword(in, kDofWord);
    int dof = 0;
    if ((in >> dof).fail()) syntax_error(in);
    SId<int, int, ZKNode> node;
    node.set_ref_id(id, -1);
    load.nodes.SetAtGrowF(load.nodes.GetSize() + 1, node);
    load.dofs.Add(dof);
    load.equation_numbers.Add(0);
  }
}

// Returns 1 at the first word not in the table, whether or not anything was read before it.
int ZKComplexNodeLoad::read() {
  ZKIStream& in = zkinp;
  for (;;) {
    const int k = keyword(in, ZK_COMPLEX_NODE_LOAD_KEYWORDS);
    if (k < 0) return 1;
    if (k == 0) {
      if ((in >> load.value).fail()) syntax_error(in);
    } else {
      read_slaves();
    }
  }
}

void ZKComplexNodeLoad::write() {
  if (load.number_of_nodes() == 0) return;
  std::ostream& os = *ZKZeltoStreams::zkout_ptr();
  os << " COMPLEX value " << load.value << "\nslave ";
  for (int i = 1; i <= load.number_of_nodes(); ++i)
    os << "  node " << "\n *data_id_ptr: " << static_cast<int>(load.nodes(i)) << " dof "
       << (i <= load.dofs.GetSize() ? load.dofs(i) : 0);
}

// The lengths are compared first, which is what allows load.dofs(i) to be read without a range
// test in the loop.
void ZKComplexNodeLoad::check(ZKFEModel* model, ZKLoadCase* case_of_load) {
  const CString where = label(model, case_of_load);
  if (load.number_of_nodes() != load.dofs.GetSize())
    invalid("dimension of slave_nodes_dofs", zkint_to_zkstring(load.dofs.GetSize(), 0), where);
  for (int i = 1; i <= load.number_of_nodes(); ++i) {
    if (!is_defined_node(model, static_cast<int>(load.nodes(i))))
      invalid("slave_node_id", user_id(model, load.nodes(i)), where);
    if (load.dofs(i) < 1) invalid("slave_nodes_dof_id", zkint_to_zkstring(load.dofs(i), 0), where);
  }
}

// Appends the unscaled load; only the id and the load case are filled in afterwards.
void ZKComplexNodeLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) {
  records.SetAtGrowF(records.GetSize() + 1, load);
  ZKRhsBC& r = records(records.GetSize());
  r.id = id;
  r.load_case = static_cast<int>(load_case);
}

void ZKComplexNodeLoad::assemble_rhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case, int& count) {
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(model_object);
  if (model == nullptr) throw_zk(ZKException, 303, "model");
  ZKRhsBC r;
  r.id = id;
  r.load_case = static_cast<int>(load_case);
  r.nodes = load.nodes;
  r.dofs = load.dofs;
  // The numbers are reset here instead of being copied from the template, so the new record starts
  // out unnumbered.
  r.equation_numbers.SetSize(r.dofs.GetSize(), -1);
  for (int i = 1; i <= r.equation_numbers.GetSize(); ++i) r.equation_numbers(i) = 0;
  // One value serves all node and dof pairs of the record; the load case function scales it as a
  // whole.
  r.value = load.value * load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  r.type = type;
  model->rhs_bcs.SetAtGrowF(model->rhs_bcs.GetSize() + 1, r);
  ++count;
}
