// ZKRigidBody and ZKInverseRigidBody: copying, archive, input, check and their records.
#include "ZKSupport/ZKRigidBody.h"

#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Ties a group of nodes to one node as a rigid body, in two directions: many slaves following one
// master, or one slave following many weighted masters. Reading fills the node, list name and dof
// mask from input, checking rejects incomplete settings with an exception, and assembling turns
// them into linear constraint records appended to the caller's array. Assembly looks the list up
// by name in the model each time and reports what it cannot tie as a warning and a 0 result. It
// also changes shared state: it activates dofs on the tied nodes and clears a one-time flag on the
// support.
ZK_IMPLEMENT_OBJECT(ZKRigidBody, ZKSupport, 1)
ZK_IMPLEMENT_OBJECT(ZKInverseRigidBody, ZKSupport, 1)

ZKRigidBody::ZKRigidBody(const ZKRigidBody& src)
    : ZKSupport(src),
      fixed_dofs_decoration(src.fixed_dofs_decoration),
      slave_list_name(src.slave_list_name),
      master_node(src.master_node) {}

// Copy constructor, assignment and archive each name the fields one by one, so a new field has to
// be added to all three or it is silently lost.
ZKRigidBody& ZKRigidBody::operator=(const ZKRigidBody& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  fixed_dofs_decoration = src.fixed_dofs_decoration;
  slave_list_name = src.slave_list_name;
  master_node = src.master_node;
  return *this;
}

ZKInverseRigidBody::ZKInverseRigidBody(const ZKInverseRigidBody& src)
    : ZKSupport(src),
      fixed_dofs_decoration(src.fixed_dofs_decoration),
      master_list_name(src.master_list_name),
      slave_node(src.slave_node),
      master_weights(src.master_weights) {}

ZKInverseRigidBody& ZKInverseRigidBody::operator=(const ZKInverseRigidBody& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  fixed_dofs_decoration = src.fixed_dofs_decoration;
  master_list_name = src.master_list_name;
  slave_node = src.slave_node;
  master_weights = src.master_weights;
  return *this;
}

namespace {

// Used on loading only: an archive version below 1 raises error 303 before any field is read.
void check_schema(CRuntimeClass* c) {
  if (ZKObject::get_archive_version_id(c) < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
}

// The archive part both kinds share after the support's.
void serialize_tie(CArchive& ar, CRuntimeClass* c, uint32_t& mask, SId<int, int, ZKNode>& node, CString& name) {
  // The version is tested before the first read. The order mask, node, name is the archive layout
  // and must stay the same for storing and loading; the inverse kind appends its weights after it.
  if (!ar.IsStoring()) check_schema(c);
  if (ar.IsStoring())
    ar << mask;
  else
    ar >> mask;
  node.Serialize(ar);
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
}

// The sources the input and check errors name, one per reader and check.
constexpr const char* kReadRigidBody = "Sources/ZKSupport/read(ZKRigidBody)";
constexpr const char* kReadInverseRigidBody = "Sources/ZKSupport/read(ZKInverseRigidBody)";
constexpr const char* kCheckRigidBody = "Sources/ZKSupport/check(ZKRigidBody)";
constexpr const char* kCheckInverseRigidBody = "Sources/ZKSupport/check(ZKInversedRigidBody)";

// The line number passed on is the one in this function whichever item failed, so source is what
// tells the two readers apart.
[[noreturn]] void syntax_error(ZKIStream& in, const char* source) {
  throw zk_make_exception_in<ZKInpFExc>(in, __LINE__, source, __TIMESTAMP__, ZKInpFExc::zk_module, 501);
}

void read_node(ZKIStream& in, SId<int, int, ZKNode>& node, const char* source) {
  int ref_id = 0;
  if ((in >> ref_id).fail()) syntax_error(in, source);
  // Keeps the user's number as the reference id. Messages print that id, while check and assembly
  // use the node's int conversion as an index into the model.
  node.set_ref_id(ref_id, -1);
}

void read_name(ZKIStream& in, CString& name, const char* source) {
  name.Empty();
  if (in.read_quotation(name) < 0) syntax_error(in, source);
}

// Mask items accumulate in input order: fixing ORs bits in, freeing clears them. Starting from 0,
// fix 7 and then free 2 leaves 5, that is dofs 1 and 3.
void read_mask(ZKIStream& in, uint32_t& mask, bool fix, const char* source) {
  unsigned int u = 0;
  if ((in >> u).fail()) syntax_error(in, source);
  if (fix)
    mask |= u;
  else
    mask &= ~u;
}

// The internal index of a defined node of that user id; 0 when there is none.
int defined_node(ZKFEModel* model, int user_id) {
  const int p = model->nodes_smart_ids_map.get_id(user_id, -1, 1);
  if (p < 1 || p > model->nodes.GetSize()) return 0;
  return static_cast<int>(model->nodes(p).node_id) > 0 ? p : 0;
}

// Takes an internal index, unlike defined_node, which takes a user id. Node arrays count from 1,
// and a slot whose node_id is not positive counts as undefined.
bool is_defined_node(ZKFEModel* model, int i) {
  return i >= 1 && i <= model->nodes.GetSize() && static_cast<int>(model->nodes(i).node_id) > 0;
}

// Returns null for a missing store, an empty name, or a named object that is not an integer list,
// because the dynamic_cast then fails. Callers report these cases alike as N/A.
AB_UM<int, int>* find_node_list(ZKFEModel* model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
  if (store == nullptr || name.IsEmpty()) return nullptr;
  int index = 0;
  return dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*store, name.GetString(), index, -1, 0));
}

// The node's coordinates (reference ones unless current asked for) as x, y, z.
void coordinates(ZKFEModel* model, int node, bool current, double x[3]) {
  x[0] = x[1] = x[2] = 0.0;
  // A node whose index lies beyond the reference array has no reference position, so its current
  // coordinates are used even when reference ones were asked for. The index must already be known
  // to be valid.
  const AO<ZKNode>& nodes = current || node > model->reference_nodes.GetSize() ? model->nodes : model->reference_nodes;
  const RCV& c = nodes(node).coords;
  // Nodes with fewer than three coordinates keep the zeros set above for the missing ones.
  for (int k = 1; k <= 3 && k <= c.rows(); ++k) x[k - 1] = c(k);
}

// Throws at the first problem found, in the order node, mask, name. Only an empty name is refused
// here; a name that matches no list passes and shows up later as a warning from assembly.
void check_tie(const char* source, ZKFEModel* model, const SId<int, int, ZKNode>& node, uint32_t mask,
               const CString& name, int no_list_message, const CString& label) {
  if (!is_defined_node(model, static_cast<int>(node)))
    throw zk_make_exception<ZKFEModelExc>(__LINE__, source, __TIMESTAMP__, ZKFEModelExc::zk_module, 301, "node_id",
                                          zkint_to_zkstring(node.get_ref_id(), 0), label);
  // An empty mask would tie nothing, and one with all 32 bits set is refused too; the latter is
  // printed as -1 because of the cast to int.
  if (mask == 0u || mask == 0xffffffffu)
    throw zk_make_exception<ZKFEModelExc>(__LINE__, source, __TIMESTAMP__, ZKFEModelExc::zk_module, 301,
                                          "fixed_dofs_decoration", zkint_to_zkstring(static_cast<int>(mask), 0), label);
  if (name.IsEmpty())
    throw zk_make_exception<ZKFEModelExc>(__LINE__, source, __TIMESTAMP__, ZKFEModelExc::zk_module, no_list_message,
                                          label);
}

// The list's nodes resolved in list order (entries naming no node dropped), and the
// number of entries that named a node.
struct Resolved {
  AB_UM<int, int> nodes;
};

void resolve(ZKFEModel* model, const AB_UM<int, int>& list, Resolved& r) {
  for (int i = 1; i <= list.GetSize(); ++i) {
    const int p = defined_node(model, list(i));
    if (p > 0) r.nodes.Add(p);
  }
}

// Each text is kept once, so ten slaves with the same mismatch add one entry to the warning.
void add_failure(CString& failures, const char* text) {
  if (std::string(failures.GetString()).find(text) == std::string::npos) failures += text;
}

// Warning 817 or 819 and the settings of the support in the records appended.
int finish(ZKSupport& support, ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int first, int quiet,
           const CString& failures, const CString& name, const AB_UM<int, int>* list, int named, int message,
           const SId<int, int, ZKNode>& node) {
  // quiet suppresses the message only; the return value still reports the failure.
  if (!failures.IsEmpty() && quiet == 0) {
    CString first_arg = name + failures + ": ";
    for (int i = 1; list != nullptr && i <= named && i <= list->GetSize(); ++i)
      first_arg += " " + zkint_to_zkstring((*list)(i), 0);
    zk_issue_message("ZKFEModel", message, first_arg, zkint_to_zkstring(node.get_ref_id(), 0),
                     support.label(model, nullptr));
  }
  // Starts at first, the index of the caller's first new record, so records of other supports are
  // left alone. Records made before or despite a failure stay in the array and get the settings as
  // well.
  for (int r = first; r <= records.GetSize(); ++r) {
    records(r).flags = support.flags;
    records(r).type = support.type;
    records(r).reaction_output = support.reaction_output;
  }
  // Must come after the loop above: the new records receive the one-time flag, and later
  // assemblies of this support no longer pass it on.
  support.flags &= ~ZKSupport::COPY_DEFORMATION_ONCE;
  return failures.IsEmpty() ? 1 : 0;
}

// Starts a homogeneous record, value 0, with its slave term in place; the caller adds the master
// terms through the returned reference.
ZKLhsBC& new_record(ZKSupport& support, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int slave, int dof) {
  ZKLhsBC& bc = records.GetAtAdd();
  bc.id = support.id;
  bc.load_case = static_cast<int>(support.load_case);
  bc.value = 0.0;
  bc.add_slave(slave, dof);
  return bc;
}

// Dofs count from 1, so dof 1 is bit value 1 and dof 6 is 32.
uint32_t dof_bit(int j) { return 1u << (j - 1); }

}  // namespace

// Adds the rotation part of a small rigid motion, the cross product of the master's rotation (dofs
// 4 to 6) with the arm a from master to slave. The direct term for dof j is the caller's job. With
// a = (2, 0, 0), j = 2, weight 0.5 and three dimensions, dof 6 gets 1.0. For j above 3 nothing is
// added, since rotations are simply equal. Dofs missing from mask are left out.
void zk_add_rigid_tie_terms(ZKLhsBC& record, int master, int j, const double a[3], int dimension, uint32_t mask,
                            double weight) {
  auto term = [&](int dof, double c) {
    if ((mask & dof_bit(dof)) != 0u) record.add_master(master, dof, weight * c);
  };
  if (dimension >= 3) {
    if (j == 1) term(5, a[2]), term(6, -a[1]);
    if (j == 2) term(6, a[0]), term(4, -a[2]);
    if (j == 3) term(4, a[1]), term(5, -a[0]);
    return;
  }
  // Plane models turn about z, dof 6.
  if (j == 1) term(6, -a[1]);
  if (j == 2) term(6, a[0]);
}

// ---- ZKRigidBody ----

void ZKRigidBody::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  serialize_tie(ar, GetThisClass(), fixed_dofs_decoration, master_node, slave_list_name);
}

// Consumes items until a word outside the keyword table and returns how many were read, so 0 means
// none was present. Case numbers are positions in that table; reordering it changes their meaning.
int ZKRigidBody::read() {
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_RIGID_BODY_KEYWORDS));
  int count = 0;
  for (;;) {
    const int k = in.read_keyword(n, ZK_RIGID_BODY_KEYWORDS);
    if (k < 0 || k >= n) return count;
    ++count;
    switch (k) {
      case 0: read_node(in, master_node, kReadRigidBody); break;
      case 1:
      case 2: read_name(in, slave_list_name, kReadRigidBody); break;
      case 3:
      case 4: read_mask(in, fixed_dofs_decoration, true, kReadRigidBody); break;
      default: read_mask(in, fixed_dofs_decoration, false, kReadRigidBody); break;
    }
    if ((in.rdstate() & (std::ios::failbit | std::ios::badbit)) != 0) syntax_error(in, kReadRigidBody);
  }
}

void ZKRigidBody::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  check_tie(kCheckRigidBody, model, master_node, fixed_dofs_decoration, slave_list_name, 818,
            label(model, case_of_support));
}

// Writes one record per slave and tied dof: four slaves with three dofs give twelve records.
// Returns 1 when nothing failed, otherwise 0.
int ZKRigidBody::assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
  const int first = records.GetSize() + 1;
  CString failures;
  AB_UM<int, int>* list = find_node_list(model, slave_list_name);
  Resolved slaves;
  const int m = static_cast<int>(master_node);
  if (list == nullptr) {
    add_failure(failures, "(slaves N/A) ");
  } else if (list->GetSize() == 0) {
    add_failure(failures, "(no slaves defined) ");
  } else if (!is_defined_node(model, m)) {
    add_failure(failures, "(master N/A) ");
    // No record is made here; the slaves are resolved so that the warning can list ids.
    resolve(model, *list, slaves);
  } else {
    resolve(model, *list, slaves);
    const int d = model->get_dimension();
    const bool current = (flags & USE_CURRENT_COORDS) != 0;
    AO<ZKNode>& nodes = model->nodes;
    uint32_t S = 0u;
    // Union over all slaves: a dof active on a single slave is tied for, and activated on, the
    // others too. With mask 63 and slaves having only dofs 1 to 3, F becomes 7 and no rotation is
    // tied.
    for (int i = 1; i <= slaves.nodes.GetSize(); ++i) S |= nodes(slaves.nodes(i)).active_dofs;
    const uint32_t F = fixed_dofs_decoration & S;
    // Lever-arm terms may use rotations that are tied or already active on the master. If neither
    // holds, they are dropped and the slaves follow by translation alone.
    const uint32_t W = F | nodes(m).active_dofs;
    const int L = key_length(fixed_dofs_decoration);
    double xm[3];
    coordinates(model, m, current, xm);
    for (int i = 1; i <= slaves.nodes.GetSize(); ++i) {
      const int s = slaves.nodes(i);
      // The master may be in its own slave list; tying it to itself is skipped without a failure.
      if (s == m) continue;
      // Dof numbers match directions only when both nodes use the same local system, so a
      // mismatched slave is left out and the rest are still tied.
      if (nodes(s).get_local_dofs() != nodes(m).get_local_dofs()) {
        add_failure(failures, "(mixing local/global nodes) ");
        continue;
      }
      double a[3];
      coordinates(model, s, current, a);
      for (int k = 0; k < 3; ++k) a[k] -= xm[k];
      if (d < 3) a[2] = 0.0;
      for (int j = 1; j <= L; ++j) {
        if ((F & dof_bit(j)) == 0u) continue;
        nodes(m).active_dofs |= dof_bit(j);
        nodes(s).active_dofs |= dof_bit(j);
        ZKLhsBC& bc = new_record(*this, records, s, j);
        bc.add_master(m, j, 1.0);
        zk_add_rigid_tie_terms(bc, m, j, a, d, W, 1.0);
      }
    }
  }
  return finish(*this, model, records, first, quiet, failures, slave_list_name, list, slaves.nodes.GetSize(), 817,
                master_node);
}

// ---- ZKInverseRigidBody ----

void ZKInverseRigidBody::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  serialize_tie(ar, GetThisClass(), fixed_dofs_decoration, slave_node, master_list_name);
  master_weights.Serialize(ar);
}

int ZKInverseRigidBody::read() {
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_INVERSE_RIGID_BODY_KEYWORDS));
  int count = 0;
  for (;;) {
    const int k = in.read_keyword(n, ZK_INVERSE_RIGID_BODY_KEYWORDS);
    if (k < 0 || k >= n) return count;
    ++count;
    switch (k) {
      case 0: read_node(in, slave_node, kReadInverseRigidBody); break;
      case 1:
      case 2: read_name(in, master_list_name, kReadInverseRigidBody); break;
      case 3:
      case 4: read_mask(in, fixed_dofs_decoration, true, kReadInverseRigidBody); break;
      case 5:
      case 6: read_mask(in, fixed_dofs_decoration, false, kReadInverseRigidBody); break;
      default: {
        // A new weight list replaces the earlier one instead of extending it.
        master_weights.RemoveAll();
        for (;;) {
          double w = 0.0;
          if ((in >> w).fail()) break;
          master_weights.Add(w);
        }
        // The word that was no number is read again as the next item word.
        if ((in.rdstate() & std::ios::eofbit) == 0) in.clear();
        // Goes straight to the next item, past the stream test below, because the number loop ends
        // through a failed read and at end of input that fail bit is still set.
        continue;
      }
    }
    if ((in.rdstate() & (std::ios::failbit | std::ios::badbit)) != 0) syntax_error(in, kReadInverseRigidBody);
  }
}

void ZKInverseRigidBody::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  check_tie(kCheckInverseRigidBody, model, slave_node, fixed_dofs_decoration, master_list_name, 820,
            label(model, case_of_support));
}

// Unlike the other kind, this writes one record per dof, with the slave on one side and the
// weighted terms of all accepted masters on the other.
int ZKInverseRigidBody::assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
  const int first = records.GetSize() + 1;
  CString failures;
  AB_UM<int, int>* list = find_node_list(model, master_list_name);
  Resolved masters;
  const int s = static_cast<int>(slave_node);
  if (list == nullptr) {
    add_failure(failures, "(masters N/A) ");
  } else if (list->GetSize() == 0) {
    add_failure(failures, "(no masters defined) ");
  } else if (!is_defined_node(model, s)) {
    add_failure(failures, "(slave N/A) ");
    resolve(model, *list, masters);
  } else {
    resolve(model, *list, masters);
    const int d = model->get_dimension();
    const bool current = (flags & USE_CURRENT_COORDS) != 0;
    AO<ZKNode>& nodes = model->nodes;
    // Only dofs already active on the slave are tied; the masters' dofs do not widen the set.
    const uint32_t F = fixed_dofs_decoration & nodes(s).active_dofs;
    const int L = key_length(fixed_dofs_decoration);
    double xs[3];
    coordinates(model, s, current, xs);
    for (int i = 1; i <= L; ++i) {
      ZKLhsBC bc;
      bc.id = id;
      bc.load_case = static_cast<int>(load_case);
      for (int k = 1; k <= masters.nodes.GetSize(); ++k) {
        const int g = masters.nodes(k);
        if (g == s) continue;
        if (nodes(g).get_local_dofs() != nodes(s).get_local_dofs()) {
          add_failure(failures, "(mixing local/global nodes) ");
          continue;
        }
        if ((F & dof_bit(i)) == 0u) continue;
        const uint32_t H = nodes(g).active_dofs | F;
        nodes(g).active_dofs |= dof_bit(i);
        nodes(s).active_dofs |= dof_bit(i);
        // The slave term is added once, with the first accepted master, so further masters extend
        // the same record.
        if (bc.number_of_slaves() == 0) bc.add_slave(s, i);
        // Weights pair by position in the resolved list, and k also advances over skipped masters.
        // With weights 0.5 and 0.25 and three masters, the third gets 1.0.
        const double w = k <= master_weights.GetSize() ? master_weights(k) : 1.0;
        double a[3];
        coordinates(model, g, current, a);
        // The arm again runs from master to slave, as the term function expects, but here it
        // differs for each master.
        for (int c = 0; c < 3; ++c) a[c] = xs[c] - a[c];
        if (d < 3) a[2] = 0.0;
        bc.add_master(g, i, w);
        zk_add_rigid_tie_terms(bc, g, i, a, d, H, w);
      }
      // A dof that is not tied, or for which every master was skipped, leaves the record empty and
      // it is not appended.
      if (bc.number_of_masters() > 0) records.SetAtGrowF(records.GetSize() + 1, bc);
    }
  }
  return finish(*this, model, records, first, quiet, failures, master_list_name, list, masters.nodes.GetSize(), 819,
                slave_node);
}
