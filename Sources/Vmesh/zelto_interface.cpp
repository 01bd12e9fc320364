// The output hooks: nodes, elements and named id lists of the mesher and of the other
// generators go into the current finite-element model here.
#include "Vmesh/zelto_interface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include <sys/mman.h>
#include <unistd.h>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "Vmesh/zelto_glue.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

zelto_output_state_rec zelto_output_state;

namespace {

zelto_output_state_rec& S = zelto_output_state;

constexpr int kMaxIncidences = 27;

ZKFEModel& model() {
  ZKFEModel* m = FE_Model_Ptr.get();
  if (m == nullptr) throw_zk(ZKAllocExc, 401);
  return *m;
}

// The last generator object and what it is as a ZKFEModelGenerate: a hand-over asks for
// every node and element, so the cast is kept while the object stays (during it only).
struct generator_cast {
  const ZKObject* object = nullptr;
  ZKFEModelGenerate* generate = nullptr;
};

generator_cast& kept_generator() {
  static generator_cast g;
  return g;
}

ZKFEModelGenerate* generator() {
  ZKFEModel* m = FE_Model_Ptr.get();
  if (m == nullptr) return nullptr;
  ZKObject* object = m->get_generator_ptr(1);
  generator_cast& kept = kept_generator();
  if (S.in_mesh_output != 0 && object != nullptr && object == kept.object) return kept.generate;
  ZKFEModelGenerate* generate = dynamic_cast<ZKFEModelGenerate*>(object);
  kept = S.in_mesh_output != 0 ? generator_cast{object, generate} : generator_cast{};
  return generate;
}

[[noreturn]] void assertion(const char* expression) { throw_zk(ZKException, 303, expression); }

// A list-name format of the input applied to one id: every integer conversion takes the
// id, "%%" is a percent sign and any other text stays as written, so that a format of
// the input can never read arguments that are not there.
std::string format_name(const CString& format, int id) {
  std::string out;
  const char* f = format.GetString();
  for (size_t i = 0; f[i] != '\0'; ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    if (f[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (f[j] != '\0' && std::strchr("-+ #0123456789", f[j]) != nullptr) ++j;
    if (f[j] == 'i' || f[j] == 'd') {
      char piece[32];
      const std::string spec(f + i, f + j);
      std::snprintf(piece, sizeof piece, (spec + "d").c_str(), id);
      out += piece;
      i = j;
    } else {
      out += f[i];
    }
  }
  return out;
}

// The name format of an entity kind: node lists for output kind 2, element lists else.
int format_of(int kind, bool nodes) {
  switch (kind) {
    case 0: return FMT_VERTEX_NODES;
    case 1: return nodes ? FMT_CURVE_NODES : FMT_CURVE_ELEMENTS;
    case 2: return nodes ? FMT_SURFACE_NODES : FMT_SURFACE_ELEMENTS;
    case 3: return nodes ? FMT_REGION_NODES : FMT_REGION_ELEMENTS;
    case 4: return nodes ? FMT_PATCH_NODES : FMT_PATCH_ELEMENTS;
    case 5: return nodes ? FMT_SHELL_NODES : FMT_SHELL_ELEMENTS;
    case 6: return nodes ? FMT_INTERFACE_NODES : FMT_INTERFACE_ELEMENTS;
    default: return -1;
  }
}

const char* output_kind_name(int kind) {
  switch (kind) {
    case 3: return "edge (truss/beam)";
    case 4: return "face (triangular)";
    case 5: return "quadrilateral";
    case 6: return "tetrahedral";
    case 7: return "pyramidal";
    case 8: return "wedge";
    case 9: return "hexahedral (brick)";
    default: return "unrecognized";
  }
}

const char* entity_kind_name(int kind) {
  static const char* const names[] = {"vertex", "curve", "surface", "region", "patch", "shell", "interface"};
  return kind >= 0 && kind <= 6 ? names[kind] : "unrecognized";
}

CString group_suffix() {
  ZKFEModelGenerate* gen = generator();
  return gen != nullptr ? gen->group_suffix : CString("_&G");
}

// What is known of a selection list that the hooks fill: its size and block at the last
// addition made here and whether its ids ascend. A hand-over adds ascending ids, so a new
// largest id needs no search; a list changed elsewhere is looked at again first.
struct list_facts {
  int size = -1;
  const int* data = nullptr;
  bool ascending = false;
};

std::unordered_map<const void*, list_facts>& known_lists() {
  static std::unordered_map<const void*, list_facts> lists;
  return lists;
}

// Kept during a mesh hand-over only (outside it a list is searched as it stands).
list_facts& facts_of(AB_UM<int, int>& list) {
  list_facts& f = known_lists()[&list];
  const int n = list.GetSize();
  if (f.size != n || f.data != list.GetData()) {
    f.ascending = true;
    for (int i = 2; i <= n && f.ascending; ++i) f.ascending = list(i - 1) < list(i);
  }
  return f;
}

bool holds(AB_UM<int, int>& list, const list_facts& f, int id) {
  const int n = list.GetSize();
  if (!f.ascending) {
    for (int i = 1; i <= n; ++i)
      if (list(i) == id) return true;
    return false;
  }
  if (n == 0 || id > list(n)) return false;
  const int* first = list.GetData();
  return std::binary_search(first, first + n, id);
}

void append(AB_UM<int, int>& list, list_facts& f, int id) {
  const int n = list.GetSize();
  f.ascending = f.ascending && (n == 0 || id > list(n));
  list.AddF(id);
  f.size = list.GetSize();
  f.data = list.GetData();
}

void add_with_companion(const char* name, int id) {
  if (zelto_add_selection_id(name, id, 1) == 0) return;
  const CString companion = CString(name) + group_suffix();
  zelto_add_selection_id(companion.GetString(), S.elem_property, 0);
}

// The element group of input id g through the remembered index: its index, or 0.
int resolve_group(ZKFEModel& m, int g) {
  const int n = m.element_groups.GetSize();
  if (S.group_hint >= 1 && S.group_hint <= n && m.element_groups(S.group_hint).group_id.get_ref_id() == g)
    return S.group_hint;
  SId<int, int, ZKElementGroup> id;
  const int found = id.get_id(g, S.group_hint >= 0 ? S.group_hint + 1 : -1);
  if (found < 1 || found > n) return 0;
  S.group_hint = found;
  return found;
}

// The group that the current element property names, or null (no message).
ZKElementGroup* current_group(ZKFEModel& m) {
  const int g = S.elem_property;
  if (g <= 0) return nullptr;
  const int index = resolve_group(m, g);
  return index >= 1 ? &m.element_groups(index) : nullptr;
}

void invalid(const char* what, const CString& value, const CString& where) {
  zk_issue_message("ZKFEModel", 301, what, value, where);
}

// Message 301 for the group of input id g; sets the failure flag.
int fail_group(ZKFEModel& m, int g) {
  invalid("element_group_id", zkint_to_zkstring(g, 0), m.label());
  S.failed = 1;
  return 0;
}

void set_buffer(int kind, int id, std::initializer_list<int> nodes) {
  S.output_kind = kind;
  S.item_id = id;
  int k = 0;
  for (int n : nodes) {
    if (k >= kMaxIncidences) break;
    S.incidences[++k] = n;
  }
  S.incidences[0] = k;
  S.incidences[k + 1] = 0;
}

// The node ids n[order[i] - 1] into the buffer.
template <size_t N>
void set_buffer_ordered(int kind, int id, const int* n, const int (&order)[N], int count = static_cast<int>(N)) {
  S.output_kind = kind;
  S.item_id = id;
  for (int i = 0; i < count; ++i) S.incidences[i + 1] = n[order[i] - 1];
  S.incidences[0] = count;
  S.incidences[count + 1] = 0;
}

int create(int kind, int id, std::initializer_list<int> nodes) {
  set_buffer(kind, id, nodes);
  return zelto_create_fe_element(S.elem_property);
}

template <size_t N>
int create_ordered(int kind, int id, const int* n, const int (&order)[N], int count = static_cast<int>(N)) {
  set_buffer_ordered(kind, id, n, order, count);
  return zelto_create_fe_element(S.elem_property);
}

// The corners of a mesh element by its output kind; 0 for a pyramid, whose creators choose
// what to make of it by the group's element type.
int mesh_element_corners(int kind) {
  switch (kind) {
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 4;
    case 8: return 6;
    case 9: return 8;
    default: return 0;
  }
}

// Element type of the current group: shape code and interpolation type; false when the
// group or its type is missing.
bool group_type(ZKFEModel& m, int& shape, unsigned& interpolation) {
  ZKElementGroup* group = current_group(m);
  if (group == nullptr) return false;
  ZKElementType* type = group->get_element_type(&m);
  if (type == nullptr) return false;
  shape = type->element_shape;
  interpolation = type->get_elem_space_interpolation_type();
  return true;
}

// A pyramid the group cannot take: the failure is reported like a failed creation, so
// that the announcement that follows ends the run instead of losing the element.
int refuse_pyramid(ZKFEModel& m, int id) {
  S.output_kind = 7;
  S.item_id = id;
  ZKElementGroup* group = S.elem_property > 0 ? current_group(m) : nullptr;
  if (group == nullptr) return fail_group(m, S.elem_property);
  invalid("element_type_id", zkint_to_zkstring(group->element_type.get_ref_id(), 0), group->label(&m));
  S.failed = 1;
  return 0;
}

// Two tetrahedra instead of a pyramid: the first under a new id of the group, then the
// owner region is announced, then the second goes into the same group.
template <size_t N>
int split_pyramid(ZKFEModel& m, int id, const int* n, const int (&first)[N], const int (&second)[N]) {
  ZKElementGroup* group = current_group(m);
  const int new_id = group != nullptr ? group->elements_map.generate_next_ref_id(0, 1) : 0;
  set_buffer_ordered(7, new_id, n, first);
  if (zelto_create_fe_element(S.elem_property) == 0) return 0;
  if (S.pyramid != nullptr) {
    zelto_set_output_entity(3, S.pyramid->region_id, S.pyramid->region_property);
    zelto_add_elem_to_selection(id, S.pyramid->region_elem_property);
  }
  set_buffer_ordered(7, id, n, second);
  return zelto_create_fe_element(0);
}

// The room of a large array made for a mesh, at once, in ordinary pages: 2 MB pages cost
// more to clear at their first write than the faults of 4 kB pages, which mostly reuse
// what the mesher's records gave back just before.
template <class A>
void reserve_large(A& a, int room) {
  if (room > a.GetMaxSize()) a.reserve(room);
}

// The pages of array a's room for items [from, to) (0-based) made resident by one call: a
// mesh's model arrays fill their room page after page, where a fault for each page costs
// more. Their contents stay as they were (the room beyond the size is not yet built).
template <class A>
void make_resident(A& a, int from, int to) {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  to = std::min(to, a.GetMaxSize());
  if (a.GetData() == nullptr || to <= from || page == 0) return;
  const auto first = (reinterpret_cast<std::uintptr_t>(a.GetData() + from) + page - 1) & ~(page - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(a.GetData() + to) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)a, (void)from, (void)to;
#endif
}

// The windows of a's room that the next count items enter, made resident ahead of them: a
// group's room may be the room of every element still to come, the later groups' too,
// of which a window at a time leaves little resident unused.
template <class A>
void make_resident_ahead(A& a, int count) {
  constexpr int kWindow = 4096;
  const int n = a.GetSize();
  for (int w = (n + kWindow - 1) / kWindow; w * kWindow < n + count; ++w)
    make_resident(a, w * kWindow, (w + 1) * kWindow);
}

// Room in array a for item `needed` (1-based) and the items still announced after it,
// at least twice the present room, so that filling an array item by item costs a linear
// number of moves (one when the announcement holds).
template <class A>
void make_room(A& a, int needed, int to_come) {
  if (needed <= a.GetMaxSize()) return;
  const long long room = std::max(static_cast<long long>(needed) + to_come, 2LL * a.GetMaxSize());
  reserve_large(a, static_cast<int>(std::min<long long>(room, INT_MAX)));
}

// The smart ids that bind the elements of a mesh hand-over, kept from one element to the
// next while the group stays: a group's cell lists the group id of every element, so a
// group id made and dropped per element would enter and leave that long list each time.
struct element_binding {
  const ZKFEModel* model = FE_Model_Ptr.get();
  SId<int, int, ZKElementGroup> group_id;
  SId<int, int, ZKElement> element_id;
};

std::unique_ptr<element_binding>& kept_binding() {
  static std::unique_ptr<element_binding> binding;
  return binding;
}

// The ids leave their cells in the model they were made in; a binding that outlived its
// model (a pass that never reached its end) is let go without touching the model after.
void drop_binding() {
  std::unique_ptr<element_binding>& b = kept_binding();
  if (b && b->model != FE_Model_Ptr.get())
    (void)b.release();
  else
    b.reset();
}

// The kept binding, its group id on the group at index `group`.
element_binding& binding_of(int group) {
  std::unique_ptr<element_binding>& b = kept_binding();
  if (b && b->model != FE_Model_Ptr.get()) drop_binding();
  if (!b) b = std::make_unique<element_binding>();
  if (static_cast<int>(b->group_id) != group) b->group_id.attach_id(group);
  return *b;
}

// Element `id` of the group at index `group` entered in its map: the id that holds it.
SId<int, int, ZKElement>& bound_element_id(int group, int id, std::unique_ptr<SId<int, int, ZKElement>>& own) {
  const int hint = S.element_hint >= 0 ? S.element_hint + 1 : -1;
  if (S.in_mesh_output == 0) {
    SId<int, int, ZKElementGroup> group_id;
    group_id.attach_id(group);
    own = std::make_unique<SId<int, int, ZKElement>>();
    own->set_ref_id(id, group_id, hint);
    return *own;
  }
  element_binding& b = binding_of(group);
  if (static_cast<int>(b.element_id.group_id) != group)
    b.element_id.set_ref_id(id, b.group_id, hint);
  else
    b.element_id.set_ref_id(id, hint);
  return b.element_id;
}

// The group that the last element of a hand-over went into after all its checks, with the
// corner count of its type. A hand-over changes no group, type or material, so that while
// the groups stay where they were the next element of the group needs no checks again.
struct fit_group {
  int g = 0, index = 0, corners = 0;
  const ZKFEModel* model = nullptr;
  const ZKElementGroup* groups = nullptr;
  int count = 0;
};

fit_group& kept_fit() {
  static fit_group f;
  return f;
}

const fit_group* fit_for(const ZKFEModel& m, int g) {
  const fit_group& f = kept_fit();
  if (S.in_mesh_output == 0 || g <= 0 || f.g != g || f.model != &m) return nullptr;
  if (f.groups != m.element_groups.GetData() || f.count != m.element_groups.GetSize()) return nullptr;
  return &f;
}

void announce(int nodes, int elements) {
  S.progress_total = elements;
  S.progress_count = 0;
  S.nodes_to_come = std::max(nodes, 0);
  S.elements_to_come = std::max(elements, 0);
  // The node arrays take every node of the mesh; the groups' share is not known yet. The
  // force arrays follow the node array one entry per new node, in steps of at most 1024
  // entries each moving the whole array, unless their room is made here too. Every new
  // node fills them: their room is made resident at once.
  if (ZKFEModel* m = FE_Model_Ptr.get()) {
    const auto room = [](auto& a) {
      const int n = a.GetSize();
      reserve_large(a, n + S.nodes_to_come);
      make_resident(a, n, n + S.nodes_to_come);
    };
    room(m->nodes_smart_ids_map);
    room(m->nodes);
    room(m->reference_nodes);
    room(m->global_forces);
    room(m->global_external_loads);
  }
}

void set_coordinates(ZKNode& node, int d, double x, double y, double z) {
  const int rows = std::max(d, 1);
  node.coords.resize(rows);
  node.coords(1) = x;
  if (rows >= 2) node.coords(2) = y;
  if (rows >= 3) node.coords(3) = z;
}

// The reference copy of a node just appended. A reference node just made empty with it
// differs from it only in its id and coordinates: its id joins the node's cell without the
// checks of an id in use, and nothing else is copied.
void reference_copy(ZKNode& reference, const ZKNode& node) {
  if (reference.node_id.get_data_id_value() != 0) {
    reference = node;
    return;
  }
  reference.node_id.join(node.node_id);
  reference.coords.resize(node.coords.rows());
  reference.coords = node.coords;
}

// The model's extent grown by the node at position p.
int placed(ZKFEModel& m, int p, double x, double y, double z) {
  const int d = m.get_dimension();
  S.node_hint = p;
  m.min_x = std::min(m.min_x, x), m.max_x = std::max(m.max_x, x);
  m.min_y = std::min(m.min_y, y), m.max_y = std::max(m.max_y, y);
  m.max_extent = std::max({m.max_extent, std::fabs(m.max_x - m.min_x), std::fabs(m.max_y - m.min_y)});
  if (d == 3) {
    m.min_z = std::min(m.min_z, z), m.max_z = std::max(m.max_z, z);
    m.max_extent = std::max(m.max_extent, std::fabs(m.max_z - m.min_z));
  }
  return p;
}

}  // namespace

void zelto_output_mesh_header(int, int, int) {
  zelto_output_node_uses(nullptr, 0);
  drop_binding();
  kept_fit() = fit_group{};
  S.output_kind = 1;
  S.in_mesh_output = 1;
  kept_generator() = generator_cast{};
  known_lists().clear();
}

void zelto_output_mesh_end() {
  zelto_output_node_uses(nullptr, 0);
  drop_binding();
  kept_fit() = fit_group{};
  S.in_mesh_output = 0;
  kept_generator() = generator_cast{};
  S.nodes_to_come = S.elements_to_come = 0;
  known_lists().clear();
}

void zelto_output_tria_tetra_mesh_counts(int nodes, int edges, int trias, int tetras) {
  announce(nodes, edges + trias + tetras);
}

void zelto_output_quad_hexa_mesh_counts(int nodes, int edges, int quads, int hexas) {
  announce(nodes, edges + quads + hexas);
}

void zelto_output_mixed_mesh_counts(int nodes, int edges, int trias, int quads, int tetras, int pyrams, int wedges,
                                    int hexas) {
  announce(nodes, edges + trias + quads + tetras + pyrams + wedges + hexas);
}

void zelto_output_node_uses(const int32_t* uses, int count) {
  S.node_uses = count > 0 ? uses : nullptr;
  S.node_use_count = S.node_uses != nullptr ? count : 0;
}

int zelto_output_node(int id, double x, double y, double z) {
  S.output_kind = 2;
  S.item_id = id;
  ZKFEModel& m = model();
  const int d = m.get_dimension();
  if (S.nodes_to_come > 0) --S.nodes_to_come;
  if (S.in_mesh_output != 0) {
    make_room(m.nodes_smart_ids_map, m.nodes_smart_ids_map.GetSize() + 1, S.nodes_to_come);
    make_room(m.nodes, m.nodes.GetSize() + 1, S.nodes_to_come);
    make_room(m.reference_nodes, m.reference_nodes.GetSize() + 1, S.nodes_to_come);
    // A hand-over's ids ascend: the node is filled where it is appended.
    const int p = SId<int, int, ZKNode>::append_object(id);
    if (p > 0) {
      // The node's cell names the node, then its reference copy and its elements.
      if (id >= 1 && id <= S.node_use_count) m.nodes_smart_ids_map(p).id_ptrs.reserve(2 + S.node_uses[id - 1]);
      ZKNode& node = m.nodes(p);
      set_coordinates(node, d, x, y, z);
      reference_copy(m.reference_nodes(p), node);
      return placed(m, p, x, y, z);
    }
  }
  ZKNode work;
  const int found = work.node_id.get_id(id, S.node_hint >= 0 ? S.node_hint + 1 : -1);
  if (found < 1) {
    // A new id inserts its cell and its node (the map's order) before they are filled.
    make_room(m.nodes_smart_ids_map, m.nodes_smart_ids_map.GetSize() + 1, S.nodes_to_come);
    make_room(m.nodes, m.nodes.GetSize() + 1, S.nodes_to_come);
    work.node_id.set_ref_id(id, -found);
  } else {
    work = m.nodes(found);
    work.node_id.attach_id(found);
  }
  set_coordinates(work, d, x, y, z);
  work.node_id.data_available();
  const int p = std::abs(static_cast<int>(work.node_id));
  make_room(m.nodes, p, S.nodes_to_come);
  if (p > m.nodes.GetSize()) m.nodes.SetSize(p, -1);
  m.nodes(p) = work;
  make_room(m.reference_nodes, p, S.nodes_to_come);
  if (p > m.reference_nodes.GetSize()) m.reference_nodes.SetSize(p, -1);
  m.reference_nodes(p) = work;
  return placed(m, p, x, y, z);
}

namespace {

// Ids of 0 and below stand for absent nodes: the others close up in order, and the
// count of incidences shrinks to theirs.
int close_up_nodes(int* nodes, int count) {
  int kept = 0;
  for (int j = 1; j <= count; ++j)
    if (S.incidences[j] > 0) nodes[kept++] = S.incidences[j];
  if (kept < count) S.incidences[0] = kept;
  return kept;
}

// A mesh element of another shape than its group's element type (a triangle in a group of
// quadrilaterals, a quadrilateral in a group of triangles) would be computed with the
// type's corners: it is refused, naming the group.
bool refused_shape(ZKFEModel& m, int index, int count, int corners) {
  const int mesh_corners = S.in_mesh_output != 0 ? mesh_element_corners(S.output_kind) : 0;
  if (corners <= 0 || mesh_corners <= 0 || corners == mesh_corners) return false;
  invalid("number_of_nodes", zkint_to_zkstring(count, 0), m.element_groups(index).label(&m));
  S.failed = 1;
  return true;
}

// The element bound into its group, which the next one is looked for in first.
int bind_into(ZKFEModel& m, int index, int id, const int* nodes, int count) {
  const int p = zelto_bind_fe_element(m, index, id, nodes, count);
  S.element_hint = p;
  S.group_hint = index;
  return p;
}

}  // namespace

int zelto_create_fe_element(int g) {
  S.failed = 0;
  ZKFEModel& m = model();
  int count = std::clamp(S.incidences[0], 0, kMaxIncidences);
  if (g < 0) return fail_group(m, g);
  const bool generated = g == 0;
  if (const fit_group* f = fit_for(m, g)) {
    int nodes[kMaxIncidences];
    count = close_up_nodes(nodes, count);
    if (refused_shape(m, f->index, count, f->corners)) return 0;
    return bind_into(m, f->index, S.item_id, nodes, count);
  }
  int index = 0;
  if (generated) {
    // No earlier creation: there is no group to continue with.
    if (S.group_hint < 1 || S.group_hint > m.element_groups.GetSize()) return fail_group(m, 0);
    index = S.group_hint;
    g = m.element_groups(index).group_id.get_ref_id();
  } else {
    index = resolve_group(m, g);
    if (index < 1) return fail_group(m, g);
  }
  ZKElementGroup& group = m.element_groups(index);
  const int type = static_cast<int>(group.element_type);
  if (type < 1 || type > m.element_types.GetSize()) {
    invalid("element_type_id", zkint_to_zkstring(group.element_type.get_ref_id(), 0), m.label());
    S.failed = 1;
    return 0;
  }
  if (group.get_element_type(&m) == nullptr) {
    invalid("element_type_id", CString("(internal) ") + zkint_to_zkstring(type, 0),
            m.label() + "::element_type_ptr==NULL");
    S.failed = 1;
    return 0;
  }
  const int material = static_cast<int>(group.material);
  if (material < 1 || material > m.materials.GetSize()) {
    invalid("mater_prop_id", zkint_to_zkstring(group.material.get_ref_id(), 0), m.label());
    S.failed = 1;
    return 0;
  }
  if (static_cast<ZKMaterial*>(m.materials(material)) == nullptr) {
    invalid("material_id", CString("(internal) ") + zkint_to_zkstring(material, 0),
            m.label() + "::material_ptr==NULL");
    S.failed = 1;
    return 0;
  }
  const int id = generated ? group.elements_map.generate_next_ref_id(0, 1) : S.item_id;
  int nodes[kMaxIncidences];
  count = close_up_nodes(nodes, count);
  const int corners = group.get_element_type(&m)->get_number_of_points_linear_element();
  if (refused_shape(m, index, count, corners)) return 0;
  const int p = bind_into(m, index, id, nodes, count);
  if (S.in_mesh_output != 0 && !generated)
    kept_fit() = fit_group{g, index, corners, &m, m.element_groups.GetData(), m.element_groups.GetSize()};
  return p;
}

int zelto_bind_fe_element(ZKFEModel& m, int group, int id, const int* nodes, int n) {
  ZKElementGroup& g = m.element_groups(group);
  if (S.elements_to_come > 0) --S.elements_to_come;
  make_room(g.elements_map, g.elements_map.GetSize() + 1, S.elements_to_come);
  make_room(g.elements, g.elements.GetSize() + 1, S.elements_to_come);
  // A hand-over's ids ascend within their group: appended without a binding id.
  int p = S.in_mesh_output != 0 ? SId<int, int, ZKElement>::append_element(binding_of(group).group_id, id) : 0;
  if (p == 0) {
    std::unique_ptr<SId<int, int, ZKElement>> own;
    SId<int, int, ZKElement>& element_id = bound_element_id(group, id, own);
    element_id.data_available();
    p = std::abs(static_cast<int>(element_id));
    make_room(g.elements, p, S.elements_to_come);
    if (p > g.elements.GetSize()) g.elements.SetSize(p, -1);
    g.elements(p).element_id = element_id;
  }
  ZKElement& element = g.elements(p);
  // The incidences are bound where they stay: no copy of the smart ids and their cells.
  element.incidences.SetSize(n, -1);
  SId<int, int, ZKNode>::set_ref_ids(element.incidences.GetData(), nodes, n);
  return p;
}

int zelto_output_linear_tetras(int g, const int* ids, const int* nodes, int count) {
  S.failed = 0;
  if (count <= 0 || S.in_mesh_output == 0) return 0;
  ZKFEModel& m = model();
  const fit_group* f = fit_for(m, g);
  // A group of another shape refuses each element with its message; an absent node would
  // close up the incidences: both one by one.
  if (f == nullptr || (f->corners > 0 && f->corners != 4)) return 0;
  for (int k = 0; k < 4 * count; ++k)
    if (nodes[k] <= 0) return 0;
  ZKElementGroup& group = m.element_groups(f->index);
  const int to_come = std::max(S.elements_to_come - count, 0);
  make_room(group.elements_map, group.elements_map.GetSize() + count, to_come);
  make_room(group.elements, group.elements.GetSize() + count, to_come);
  make_resident_ahead(group.elements_map, count);
  make_resident_ahead(group.elements, count);
  const int first = SId<int, int, ZKElement>::append_elements(binding_of(f->index).group_id, ids, count);
  if (first == 0) return 0;
  S.elements_to_come = to_come;
  for (int k = 0; k < count; ++k) {
    ZKElement& element = group.elements(first + k);
    element.incidences.SetSize(4, -1);
    SId<int, int, ZKNode>::set_ref_ids(element.incidences.GetData(), nodes + 4 * k, 4);
  }
  S.element_hint = first + count - 1;
  S.group_hint = f->index;
  return count;
}

void zelto_made_linear_tetra(int property, int id, const int* nodes) {
  S.elem_property = property;
  S.failed = 0;
  S.output_kind = 6;
  S.item_id = id;
  for (int i = 0; i < 4; ++i) S.incidences[i + 1] = nodes[i];
  S.incidences[0] = 4;
  S.incidences[5] = 0;
}

void zelto_announce_linear_tetras(int property, const int* ids, const int* nodes, int count, int16_t kind,
                                  int entity_id, int entity_property, const char* selection) {
  if (count <= 0) return;
  // Without names to make or a selection to fill, an announcement leaves only its state,
  // which the next one overwrites: the last one alone is made.
  const ZKFEModelGenerate* gen = generator();
  const bool names = (gen != nullptr && gen->prop_generation == 2) || (selection != nullptr && *selection != '\0');
  for (int k = names ? 0 : count - 1; k < count; ++k) {
    zelto_made_linear_tetra(property, ids[k], nodes + 4 * k);
    zelto_set_output_entity(kind, entity_id, entity_property);
    zelto_add_elem_to_selection(ids[k], selection);
  }
}

std::string zelto_format_list_name(const char* format, int id) { return format_name(CString(format), id); }

int zelto_add_selection_id(const char* name, int id, int unique) {
  if (name == nullptr || *name == '\0') return 0;
  ZKFEModel& m = model();
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(&m);
  if (heap == nullptr) throw_zk(ZKAllocExc, 401);
  int index = 0;
  auto* list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*heap, name, index, -1, 0));
  if (index < 1) {
    allocate_object_ptr(*heap, name, index, list, -1);
    CString upper(name);
    upper.MakeUpper();
    const CString label = CString("SELECTION_IDS_") + upper;
    int attr = m.output_register.find_data_attr(label.GetString(), "OUTPUT_DATA", -1, 0);
    if (attr < 1) m.output_register.register_data(new ZKData_LIST_IDS(name), attr, nullptr, nullptr, 1);
  }
  if (list == nullptr) return 0;  // the name stands for a list of reals
  if (S.in_mesh_output == 0) {
    if (unique != 0)
      for (int i = 1; i <= list->GetSize(); ++i)
        if ((*list)(i) == id) return 0;
    list->AddF(id);
    return 1;
  }
  list_facts& f = facts_of(*list);
  if (unique != 0 && holds(*list, f, id)) return 0;
  append(*list, f, id);
  return 1;
}

void zelto_set_output_entity(int16_t kind, int id, int property) {
  S.entity_kind = kind;
  S.entity_id = id;
  S.entity_property = property;
  ZKFEModelGenerate* gen = generator();
  if (gen != nullptr && gen->prop_generation == 2) {
    const int k = format_of(kind, S.output_kind == 2);
    const std::string name = k >= 0 ? format_name(gen->name_formats[k], id) : std::string("unrecognized");
    if (S.output_kind == 2)
      zelto_add_selection_id(name.c_str(), S.item_id, 1);
    else if (S.output_kind >= 3 && S.output_kind <= 9)
      add_with_companion(name.c_str(), S.item_id);
    else
      assertion("0");
  }
  if (S.failed != 0) {
    S.failed = 0;
    const std::string item = std::to_string(S.item_id), group = std::to_string(S.elem_property),
                      prop = std::to_string(S.entity_property), entity = std::to_string(S.entity_id);
    throw new ZKFEModelGenerateExc(__LINE__, zk_source_name(__FILE__).c_str(), __TIMESTAMP__,
                                   ZKFEModelGenerateExc::zk_module, 305, 6, output_kind_name(S.output_kind),
                                   item.c_str(), group.c_str(), prop.c_str(), entity_kind_name(S.entity_kind),
                                   entity.c_str());
  }
}

void zelto_set_output_elemprop(int property) {
  S.elem_property = property;
  zelto_count_output_element();
}

void zelto_count_output_element() {
  ++S.progress_count;
  if (S.progress_total > 0)
    zelto_report_task_progress(3, static_cast<double>(S.progress_count) * 100.0 / S.progress_total);
}

void zelto_set_output_pyram(const zelto_pyramid_rec* pyramid) { S.pyramid = pyramid; }

void zelto_add_elem_to_selection(int id, const char* name) {
  if (name == nullptr || *name == '\0') return;
  add_with_companion(name, id);
}

void zelto_add_node_to_selection(int id, const char* name) {
  const int node = std::abs(id);
  if (name != nullptr && *name != '\0') {
    zelto_add_selection_id(name, node, 1);
    return;
  }
  ZKFEModelGenerate* gen = generator();
  if (gen == nullptr || gen->prop_generation != 1 || S.entity_kind != 0) return;
  zelto_add_selection_id(format_name(gen->name_formats[FMT_VERTEX_NODES], S.entity_id).c_str(), node, 1);
}

void set_vmesh_static_fem_data(int32_t item_id, int32_t elem_property, int32_t output_kind) {
  if (item_id != 0) S.item_id = item_id;
  if (elem_property != 0) S.elem_property = elem_property;
  if (output_kind != 0) S.output_kind = output_kind;
}

int zelto_output_linear_edge(int id, int n1, int n2) { return create(3, id, {n1, n2}); }
int zelto_output_quadratic_edge(int id, int n1, int n2, int n3) { return create(3, id, {n1, n2, n3}); }

namespace {
constexpr int kFace3[] = {1, 2, 3};
constexpr int kFace6[] = {1, 2, 3, 4, 5, 6};
constexpr int kQuad9[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int kTetra10Bubble[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 8};
constexpr int kTetra10Lagrange[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kWedge15[] = {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9, 13, 14, 15};
constexpr int kHexa26[] = {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17,
                           18, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr int kHexa27[] = {5,  6,  7,  8,  1,  2,  3,  4,  13, 14, 15, 16, 9, 10,
                           11, 12, 17, 18, 19, 20, 22, 21, 24, 23, 26, 25, 27};
constexpr int kPyramBrick8[] = {5, 5, 5, 5, 1, 2, 3, 4};
constexpr int kPyramBrick20[] = {5, 5, 5, 5, 1, 2, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr int kPyram13[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

bool all_set(const int* n, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (n[i - 1] == 0) return false;
  return true;
}
}  // namespace

int zelto_output_linear_face(int id, const int* n) { return create_ordered(4, id, n, kFace3); }
int zelto_output_quadratic_face(int id, const int* n) { return create_ordered(4, id, n, kFace6); }
int zelto_output_quadratic_face_bubble(int id, const int* n) { return create_ordered(4, id, n, kFace6); }
int zelto_output_linear_quad(int id, const int* n) { return create_ordered(5, id, n, kQuad9, 4); }
int zelto_output_quadratic_quad(int id, const int* n) { return create_ordered(5, id, n, kQuad9, 8); }
int zelto_output_quadratic_quad_bubble(int id, const int* n) { return create_ordered(5, id, n, kQuad9); }
int zelto_output_linear_tetra(int id, const int* n) { return create_ordered(6, id, n, kTetra10Lagrange, 4); }

int zelto_output_quadratic_tetra(int id, const int* n) {
  ZKFEModel& m = model();
  ZKElementGroup* group = current_group(m);
  if (group == nullptr) assertion("group_id>0");
  ZKElementType* type = group->get_element_type(&m);
  const unsigned interpolation = type != nullptr ? type->get_elem_space_interpolation_type() : 0;
  if (interpolation == 5) return create_ordered(6, id, n, kTetra10Bubble);
  if (interpolation == 12) return create_ordered(6, id, n, kTetra10Lagrange);
  assertion("0");
}

int zelto_output_quadratic_tetra_bubble(int id, const int* n) { return create_ordered(6, id, n, kTetra10Bubble); }
int zelto_output_linear_wedge(int id, const int* n) { return create_ordered(8, id, n, kWedge15, 6); }

int zelto_output_quadratic_wedge(int id, const int* n) {
  return create_ordered(8, id, n, kWedge15, all_set(n, 13, 15) ? 15 : 12);
}

int zelto_output_quadratic_wedge_bubble(int id, const int* n) { return create_ordered(8, id, n, kWedge15); }
int zelto_output_linear_hexa(int id, const int* n) { return create_ordered(9, id, n, kHexa26, 8); }

int zelto_output_quadratic_hexa(int id, const int* n) {
  return create_ordered(9, id, n, kHexa26, all_set(n, 17, 20) ? 20 : 16);
}

int zelto_output_hexa_26(int id, const int* n) { return create_ordered(9, id, n, kHexa26); }
int zelto_output_quadratic_hexa_bubble(int id, const int* n) { return create_ordered(9, id, n, kHexa27); }

int zelto_output_linear_pyram(int id, const int* n) {
  ZKFEModel& m = model();
  int shape = 0;
  unsigned interpolation = 0;
  if (!group_type(m, shape, interpolation)) return refuse_pyramid(m, id);
  if (shape == 4 || shape == 8) return create_ordered(7, id, n, kPyramBrick8);
  if (shape == 12) return create_ordered(7, id, n, kPyram13, 5);
  if (shape != 5) return refuse_pyramid(m, id);
  static constexpr int odd1[] = {2, 3, 1, 5}, odd2[] = {4, 1, 3, 5};
  static constexpr int even1[] = {1, 2, 4, 5}, even2[] = {3, 4, 2, 5};
  return id % 2 != 0 ? split_pyramid(m, id, n, odd1, odd2) : split_pyramid(m, id, n, even1, even2);
}

int zelto_output_quadratic_pyram(int id, const int* n) {
  ZKFEModel& m = model();
  int shape = 0;
  unsigned interpolation = 0;
  if (!group_type(m, shape, interpolation)) return refuse_pyramid(m, id);
  if (shape == 4 || shape == 8) return create_ordered(7, id, n, kPyramBrick20);
  if (shape == 12) return create_ordered(7, id, n, kPyram13);
  if (shape != 5) return refuse_pyramid(m, id);
  // Corners and base mid-side nodes, then the slanted mid-side nodes by interpolation.
  static constexpr int odd1_12[] = {2, 3, 1, 5, 7, 6, 11, 12, 10}, odd2_12[] = {4, 1, 3, 5, 9, 8, 13, 10, 12};
  static constexpr int even1_12[] = {1, 2, 4, 5, 6, 9, 10, 11, 13}, even2_12[] = {3, 4, 2, 5, 8, 7, 12, 13, 11};
  static constexpr int odd1_5[] = {2, 3, 1, 5, 7, 6, 12, 10, 11}, odd2_5[] = {4, 1, 3, 5, 9, 8, 10, 12, 13};
  static constexpr int even1_5[] = {1, 2, 4, 5, 6, 9, 11, 13, 10}, even2_5[] = {3, 4, 2, 5, 8, 7, 13, 11, 12};
  const bool odd = id % 2 != 0;
  if (interpolation == 12)
    return odd ? split_pyramid(m, id, n, odd1_12, odd2_12) : split_pyramid(m, id, n, even1_12, even2_12);
  if (interpolation == 5)
    return odd ? split_pyramid(m, id, n, odd1_5, odd2_5) : split_pyramid(m, id, n, even1_5, even2_5);
  assertion("0");
}

int zelto_output_quadratic_pyram_bubble(int id, const int* n) { return create_ordered(7, id, n, kPyramBrick20); }

void zelto_output_node_curve_param(double) {}
void zelto_output_node_tangent(double, double, double) {}
void zelto_output_node_surface_params(double, double) {}
void zelto_output_node_normal(double, double, double) {}
void zelto_output_node_sec_classification(int) {}
void zelto_output_elem_property(int16_t) {}
void zelto_output_face_neighbours(const int*) {}
void zelto_output_quad_neighbours(const int*) {}
void zelto_output_tetra_neighbours(const int*) {}
void zelto_output_pyram_neighbours(const int*) {}
void zelto_output_wedge_neighbours(const int*) {}
void zelto_output_hexa_neighbours(const int*) {}
void zelto_output_face_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
void zelto_output_quad_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
void zelto_output_tetra_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
void zelto_output_pyram_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
void zelto_output_wedge_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
void zelto_output_hexa_boundary(const int*, const int16_t*, const int*, const int*, const int*) {}
