// The INTERFACE statement: two entities of one kind joined by interface elements, with
// the interface's mirroring, output, property and element groups.
#include <cstdlib>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

namespace {

// Reads one INTERFACE statement into a new record. The entry function checks the id, creates the
// record and runs a reader over it: clauses() sets fields keyword by keyword, then complete()
// applies the rules that need the whole statement and, unless the interface is virtual, the
// physical checks. The reader remembers the last main keyword as context, so order matters for the
// mirror words, the word after TYPE and ELEMGROUP. A failure leaves the half-read record to
// clean_up through the shared pointer building.
enum { IK_VIRTUAL, IK_ELEMFREE, IK_MIRROR, IK_WEAK, IK_SIMPLE, IK_OCTREE, IK_TYPE, IK_VERTEX, IK_CURVE, IK_SURFACE,
       IK_PATCH, IK_SHELL, IK_PROPERTY, IK_OUTPUT, IK_YES, IK_NO, IK_ELEMGROUP, IK_NODEPROP, IK_ELEMPROP,
       IK_COUNT_OF };
constexpr const char* kKeywords[IK_COUNT_OF] = {
    "VIRTUAL", "ELEMFREE", "MIRROR", "WEAK",     "SIMPLE", "OCTREE", "TYPE",      "VERTEX",   "CURVE",   "SURFACE",
    "PATCH",   "SHELL",    "PROPERTY", "OUTPUT", "YES",    "NO",     "ELEMGROUP", "NODEPROP", "ELEMPROP"};

// Set only between creation and successful completion, so clean_up discards a half-read record but
// never one already returned to the caller.
vmesh_interface_rec* building = nullptr;

void clean_up() {
  if (building != nullptr) vmesh_input_discard_interface(building);
  building = nullptr;
  zelto_close_file(nullptr);
}

// Per object keyword (VERTEX ... SHELL): the kind, the missing ids, the misplacement and
// the absence messages, and those of the physical checks.
struct ObjectWords {
  // The members from missing1 on are message numbers; slaves is 0 for the kinds without a slave
  // check.
  int kind, missing1, missing2, misplaced, absent, is_virtual, identical, slaves;
};
// object() indexes this by keyword offset, so the rows must follow the enum order from VERTEX to
// SHELL. SURFACE gives index 2 and thus message 3934 when misplaced.
constexpr ObjectWords kObjects[5] = {
    {VMESH_VERTEX, 3078, 3079, 3932, 3218, 3939, 3944, 0},
    {VMESH_CURVE, 3080, 3081, 3933, 3219, 3940, 3945, 0},
    {VMESH_SURFACE, 3913, 3914, 3934, 3220, 3941, 3946, 4233},
    {VMESH_PATCH, 3915, 3916, 3935, 3221, 3942, 3947, 4234},
    {VMESH_SHELL, 3917, 3918, 3936, 3222, 3943, 3948, 4235},
};

// Null for a kind outside the table. physical_checks can dereference the result because complete()
// has already refused an interface without sides.
const ObjectWords* object_words(int kind) {
  for (const ObjectWords& o : kObjects)
    if (o.kind == kind) return &o;
  return nullptr;
}

int virtual_flag(int kind, void* e) {
  switch (kind) {
    case VMESH_VERTEX: return static_cast<vmesh_vertex_rec*>(e)->is_virtual;
    case VMESH_CURVE: return static_cast<vmesh_curve_rec*>(e)->is_virtual;
    case VMESH_SURFACE: return static_cast<vmesh_surface_rec*>(e)->is_virtual;
    case VMESH_PATCH: return static_cast<vmesh_patch_rec*>(e)->is_virtual;
    case VMESH_SHELL: return static_cast<vmesh_shell_rec*>(e)->is_virtual;
    default: return 0;
  }
}

int slave_flag(int kind, void* e) {
  if (kind == VMESH_SURFACE) return static_cast<vmesh_surface_rec*>(e)->slave;
  if (kind == VMESH_PATCH) return static_cast<vmesh_patch_rec*>(e)->slave;
  if (kind == VMESH_SHELL) return static_cast<vmesh_shell_rec*>(e)->slave;
  return 0;
}

void add_error_entity(int kind, void* e) {
  if (vmesh_run.terminating != 0) return;
  switch (kind) {
    case VMESH_VERTEX: vmesh_add_error_vertex(e); break;
    case VMESH_CURVE: vmesh_add_error_curve(e); break;
    case VMESH_SURFACE: vmesh_add_error_surface(e); break;
    case VMESH_PATCH: vmesh_add_error_patch(e); break;
    default: vmesh_add_error_shell(e); break;
  }
}

// Reads the start of the record as the id, so every entity kind passed in must keep its int32_t id
// as first member.
int32_t id_of(const void* e) { return *static_cast<const int32_t*>(e); }

// Vertices match by physical parent, so two different ids can count as one side. Curves need a
// common parent and a positive identity check; the other kinds compare the records themselves.
bool identical_sides(int kind, void* a, void* b) {
  if (kind == VMESH_VERTEX)
    return vmesh_get_physical_parent_vertex(static_cast<vmesh_vertex_rec*>(a)) ==
           vmesh_get_physical_parent_vertex(static_cast<vmesh_vertex_rec*>(b));
  if (kind == VMESH_CURVE) {
    auto* ca = static_cast<vmesh_curve_rec*>(a);
    auto* cb = static_cast<vmesh_curve_rec*>(b);
    return vmesh_get_physical_parent_curve(ca) == vmesh_get_physical_parent_curve(cb) &&
           vmesh_check_curve_identity(ca, cb) != 0;
  }
  return a == b;
}

struct InterfaceReader {
  vmesh_interface_rec* i;
  int seen[IK_COUNT_OF] = {};
  int previous = IK_COUNT_OF;
  void* sides[2] = {};
  bool elem_free_given = false, property_given = false, output_given = false;

  char* next() { return vmesh_get_next_token(nullptr); }

  // MIRROR WEAK OCTREE YES passes because clauses() leaves previous at MIRROR after a sub-keyword;
  // MIRROR VIRTUAL WEAK fails.
  void require_mirror(int misplaced) {
    if (previous != IK_MIRROR && previous != IK_WEAK && previous != IK_SIMPLE && previous != IK_OCTREE)
      VMESH_INPUT_FAIL(misplaced, nullptr);
  }

  int yes_no(int missing) { return vmesh_read_yes_no(missing, kKeywords, IK_COUNT_OF, IK_YES, IK_NO); }

  void object(int k) {
    const ObjectWords& o = kObjects[k - IK_VERTEX];
    if (previous != IK_TYPE) VMESH_INPUT_FAIL(o.misplaced, nullptr);
    i->side_kind = o.kind;
    for (int s = 0; s < 2; ++s) {
      const int id = vmesh_read_int(s == 0 ? o.missing1 : o.missing2);
      sides[s] = vmesh_get_entity_by_id(o.kind, id);
      if (sides[s] == nullptr) VMESH_INPUT_FAIL(o.absent, "%d", id);
    }
    vmesh_input_depend(VMESH_INTERFACE, i, o.kind, sides[0]);
    // SURFACE 7 7 arrives here with one entity twice and gets a single link. Such a pair is
    // refused later only if the interface is physical.
    if (sides[1] != sides[0]) vmesh_input_depend(VMESH_INTERFACE, i, o.kind, sides[1]);
  }

  // The kind decides how many groups to read, one for VERTEX and CURVE and two for the others, so
  // TYPE must come first.
  void element_groups() {
    if (seen[IK_TYPE] == 0) VMESH_INPUT_FAIL(3937, nullptr);
    switch (i->side_kind) {
      case VMESH_VERTEX: i->elem_group1 = vmesh_read_int(3921); break;
      case VMESH_CURVE: i->elem_group1 = vmesh_read_int(3922); break;
      case VMESH_INTERFACE_NO_SIDE: break;  // TYPE without its object fails with the next keyword
      default:
        i->elem_group1 = vmesh_read_int(3923);
        i->elem_group2 = vmesh_read_int(3924);
    }
  }

  void clause(int k) {
    switch (k) {
      case IK_VIRTUAL: i->is_virtual = 1; break;
      case IK_ELEMFREE: i->elem_free = 1, elem_free_given = true; break;
      case IK_MIRROR:
      case IK_TYPE: break;
      case IK_WEAK:
        require_mirror(3980);
        i->weak = 1;
        break;
      case IK_SIMPLE:
        require_mirror(3981);
        i->simple = 1;
        break;
      case IK_OCTREE:
        require_mirror(3982);
        i->octree_mirror = yes_no(4164);
        i->octree_given = 1;
        break;
      case IK_VERTEX:
      case IK_CURVE:
      case IK_SURFACE:
      case IK_PATCH:
      case IK_SHELL: object(k); break;
      case IK_PROPERTY:
        i->property = vmesh_read_int(3107);
        if (i->property < 0) VMESH_INPUT_FAIL(3145, nullptr);
        property_given = true;
        break;
      case IK_OUTPUT:
        i->output_nodes = i->output_elems = yes_no(3108);
        output_given = true;
        break;
      case IK_ELEMGROUP: element_groups(); break;
      case IK_NODEPROP:
      case IK_ELEMPROP: {
        const bool node = k == IK_NODEPROP;
        vmesh_set_pending_end(node ? 3114 : 3115);
        char* text = vmesh_take_record_string(vmesh_get_next_string("", '\'', 1, 0));
        char*& field = node ? i->node_property : i->elem_property;
        // The field owns a new[] array. The new text is read before this point, so a failing read
        // leaves the field on a live string.
        delete[] field;
        field = text;
        break;
      }
      default: VMESH_INPUT_FAIL(3033, "%s", kKeywords[k]);  // YES and NO out of place
    }
  }

  void clauses() {
    for (char* w = next(); w != nullptr; w = next()) {
      const int k = vmesh_read_clause_keyword(w, kKeywords, IK_COUNT_OF, seen);
      clause(k);
      // Tested after clause(k), while previous still holds the word before k. TYPE ELEMGROUP
      // therefore passes element_groups() without reading a number and fails here.
      if (previous == IK_TYPE && (k < IK_VERTEX || k > IK_SHELL)) VMESH_INPUT_FAIL(3938, nullptr);
      // The mirror's sub-keywords keep MIRROR as the context.
      if (k != IK_WEAK && k != IK_SIMPLE && k != IK_OCTREE) previous = k;
    }
  }

  void complete() {
    if (seen[IK_TYPE] == 0) VMESH_INPUT_FAIL(3937, nullptr);
    if (seen[IK_MIRROR] != 0 && seen[IK_WEAK] == 0 && seen[IK_SIMPLE] == 0 && seen[IK_OCTREE] == 0)
      VMESH_INPUT_FAIL(3983, nullptr);
    // Comes before the ELEMFREE test below, so a virtual interface given both ELEMFREE and
    // PROPERTY loses both without a warning. Its OUTPUT YES still keeps the nodes; only element
    // output is cleared.
    if (i->is_virtual != 0) {
      if (elem_free_given) i->elem_free = 0;
      if (property_given) i->property = 0;
      if (output_given) i->output_elems = 0;
    }
    // ELEMFREE PROPERTY 5 on a physical interface ends with property 0 and warning 8277, not with
    // an error.
    if (i->elem_free != 0 && i->property != 0) {
      VMESH_WARNING(8277, "%d", i->id);
      ++vmesh_run.warning_count;
      i->property = 0;
    }
    if (i->weak != 0 && i->simple != 0) VMESH_INPUT_FAIL(3979, nullptr);
    // A statement ending right after TYPE names no object: nothing could mesh or store it.
    if (i->side_kind == VMESH_INTERFACE_NO_SIDE) VMESH_INPUT_FAIL(3938, nullptr);
    if (i->is_virtual == 0) physical_checks();
  }

  void physical_checks() {
    const ObjectWords& o = *object_words(i->side_kind);
    for (void* side : sides)
      if (virtual_flag(o.kind, side) != 0) fail_on(o.is_virtual, side, true);
    if (identical_sides(o.kind, sides[0], sides[1])) fail_on(o.identical, sides[0], false);
    // One slave side is accepted; the failure needs both.
    if (o.slaves != 0 && slave_flag(o.kind, sides[0]) != 0 && slave_flag(o.kind, sides[1]) != 0)
      fail_on(o.slaves, sides[1], false);
    // The dependency links are already there; the sides are only named.
    i->side1 = sides[0];
    i->side2 = sides[1];
    vmesh_check_interface_completion(i);
  }

  // Registers both sides and the interface as error entities first, unless the run is already
  // terminating. names_side puts the id of the offending side before the interface id.
  [[noreturn]] void fail_on(int number, void* side, bool names_side) {
    add_error_entity(i->side_kind, sides[0]);
    add_error_entity(i->side_kind, sides[1]);
    if (vmesh_run.terminating == 0) vmesh_add_error_interface(i);
    if (names_side) VMESH_INPUT_FAIL(number, "%d %d", id_of(side), i->id);
    VMESH_INPUT_FAIL(number, "%d", i->id);
  }
};

}  // namespace

vmesh_interface_rec* vmesh_input_interface() {
  vmesh_register_clean_up(clean_up);
  const int id = vmesh_read_int(3912);
  if (id < 1) VMESH_INPUT_FAIL(3925, nullptr);
  // Tested before creation, so a repeated id fails while building is still null and the existing
  // interface is not discarded.
  if (vmesh_get_interface_by_id(id) != nullptr) VMESH_INPUT_FAIL(3929, "%d", id);
  vmesh_interface_rec* i = vmesh_create_interface(id);
  building = i;
  InterfaceReader reader{i};
  reader.clauses();
  reader.complete();
  building = nullptr;
  return i;
}
