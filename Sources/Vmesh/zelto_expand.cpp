// Expansion of the mesher entities' node selections into the named id lists of the
// current finite-element model (VMESH_EXPAND_SELECTIONS).
#include "Vmesh/zelto_expand.h"

#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_interface.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Builds for each mesher entity an expanded id list from its own node list and the lists of the
// entities that bound it or are fixed in it. The public functions share one frame that finds the
// record, derives the list name and creates the list, while a fill function per kind appends the
// parts. Parts other than vertices are expanded first and then appended from their own expanded
// lists, so the work recurses down to curves and vertices. The lists live in the selections of the
// current model, and an existing expanded list counts as done: it is not rebuilt when its sources
// change.
constexpr int kAutomatic = 2, kSemiautomatic = 1;

// Null without a model or when its generator is of another class; the expansion then returns 0 and
// creates nothing.
ZKFEModelGenerate* generator() {
  ZKFEModel* m = FE_Model_Ptr.get();
  return m != nullptr ? dynamic_cast<ZKFEModelGenerate*>(m->get_generator_ptr(1)) : nullptr;
}

using id_list = AB_UM<int, int>;

AOp_UM<Op_UM<ZKObject*>>& selections() {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(FE_Model_Ptr.get());
  if (heap == nullptr) throw_zk(ZKAllocExc, 401);
  return *heap;
}

// The integer list of that name, or null (none, or a list of reals).
id_list* find_list(const std::string& name) {
  // An entity without a list name thus contributes nothing, and callers can pass the empty name on
  // without a test.
  if (name.empty()) return nullptr;
  int index = 0;
  return dynamic_cast<id_list*>(get_object_ptr(selections(), name.c_str(), index, -1, 0));
}

bool empty_text(const char* text) { return text == nullptr || *text == '\0'; }

std::string default_name(const ZKFEModelGenerate& gen, int format, int id) {
  return zelto_format_list_name(gen.name_formats[format].GetString(), id);
}

// Automatic naming overrides a name given on the vertex. In semiautomatic mode the default is used
// only if the caller asks for it and the vertex has no name: an unnamed vertex 7 gets the default
// name for 7 with true and no list with false.
std::string vertex_list_name(const ZKFEModelGenerate& gen, const vmesh_vertex_rec* v, bool semiautomatic_default) {
  if (v == nullptr) return {};
  if (gen.prop_generation == kAutomatic ||
      (semiautomatic_default && gen.prop_generation == kSemiautomatic && empty_text(v->node_property)))
    return default_name(gen, FMT_VERTEX_NODES, v->id);
  return empty_text(v->node_property) ? std::string() : std::string(v->node_property);
}

// Unlike for vertices, semiautomatic mode gives no default here: an entity without a name stays
// without a list.
std::string entity_list_name(const ZKFEModelGenerate& gen, int format, int id, const char* node_property) {
  if (gen.prop_generation == kAutomatic) return default_name(gen, format, id);
  return empty_text(node_property) ? std::string() : std::string(node_property);
}

// The expanded list of a base name, created with its data item; null when it existed
// already (built once, which also ends a recursion through entities reached twice).
id_list* new_expanded_list(const ZKFEModelGenerate& gen, const std::string& base) {
  const std::string name = base + gen.expand_suffix.GetString();
  int index = 0;
  auto* list = dynamic_cast<id_list*>(get_object_ptr(selections(), name.c_str(), index, -1, 0));
  // The lookup reports through index whether the name is taken; this must be tested before the
  // allocation below uses the same index.
  if (index >= 1) return nullptr;
  allocate_object_ptr(selections(), name.c_str(), index, list, -1);
  CString upper(name.c_str());
  upper.MakeUpper();
  // Only the label is in upper case; the list and its data item keep the spelling of the name. A
  // list named top_all gets the label SELECTION_IDS_TOP_ALL.
  const CString label = CString("SELECTION_IDS_") + upper;
  ZKFEModel& m = *FE_Model_Ptr.get();
  int attr = m.output_register.find_data_attr(label.GetString(), "OUTPUT_DATA", -1, 0);
  // Registered only if the label is still unknown, so two names that differ just in case share one
  // entry.
  if (attr < 1) m.output_register.register_data(new ZKData_LIST_IDS(name.c_str()), attr, nullptr, nullptr, 1);
  return list;
}

void append(id_list& to, const std::string& name) {
  const id_list* from = find_list(name);
  // An entity reached again while its own list is being filled would append that list to itself.
  // The size is read anew on each pass and grows with each added id, so the loop would not end.
  if (from == nullptr || from == &to) return;
  for (int i = 1; i <= from->GetSize(); ++i) to.AddF((*from)(i));
}

// First occurrences keep their place.
void remove_duplicates(id_list& list) {
  std::vector<int> kept;
  for (int i = 1; i <= list.GetSize(); ++i) {
    bool seen = false;
    for (int k : kept) seen = seen || k == list(i);
    if (!seen) kept.push_back(list(i));
  }
  list.SetSize(static_cast<int>(kept.size()), -1);
  // The lists count from 1, the vector from 0.
  for (int i = 1; i <= static_cast<int>(kept.size()); ++i) list(i) = kept[static_cast<size_t>(i - 1)];
}

// The common frame: generator, lookup service, record, the naming rule and the new
// expanded list; fill appends the kind's lists.
template <class Record, class Fill>
int expand(int service, int id, void* given, int format, const char* (*property)(const Record*), Fill fill) {
  ZKFEModelGenerate* gen = generator();
  if (gen == nullptr) return 0;
  // The service fills in this function pointer without a type check, so the service number given
  // by the caller must be the one whose lookup returns a Record.
  Record* (*lookup)(int) = nullptr;
  gen->execute_generator_service(service, 1, &lookup);
  if (lookup == nullptr) return 0;
  // A given record takes precedence and id is then not used, but the lookup must still have been
  // obtained.
  auto* r = given != nullptr ? static_cast<Record*>(given) : lookup(id);
  if (r == nullptr) return 0;
  // Unnamed entities count as handled unless names are automatic. Their parts are not expanded
  // from here either, so a parent does not receive the nodes of a curve that hangs below an
  // unnamed patch.
  if (empty_text(property(r)) && gen->prop_generation != kAutomatic) return 1;
  // Uses the record's own id, because the argument is 0 when all entities are expanded.
  const std::string base = entity_list_name(*gen, format, r->id, property(r));
  id_list* list = new_expanded_list(*gen, base);
  // Already expanded, or being expanded further up the call chain; both count as success.
  if (list == nullptr) return 1;
  fill(*gen, *r, *list, base);
  return 1;
}

std::string expanded_name(const ZKFEModelGenerate& gen, const std::string& base) {
  // Without this test an entity without a name would look up a list named by the suffix alone.
  return base.empty() ? std::string() : base + gen.expand_suffix.GetString();
}

// The curve record calls its field node_prop, the other kinds node_property. This accessor hides
// the difference from the common frame, and it is why curves have their own append function below.
const char* curve_property(const vmesh_curve_rec* c) { return c->node_prop; }
const char* interface_property(const vmesh_interface_rec* i) { return i->node_property; }

// Expands the curve and appends its expanded list.
void append_expanded_curve(const ZKFEModelGenerate& gen, id_list& list, vmesh_curve_rec* c) {
  if (c == nullptr) return;
  // Must come before the append, which finds nothing until the list exists. For a curve already
  // expanded the call changes nothing and the finished list is copied; one still being filled is
  // copied as far as it has got.
  zelto_expand_curve_selection(c->id, c);
  append(list, expanded_name(gen, entity_list_name(gen, FMT_CURVE_NODES, c->id, c->node_prop)));
}

template <class F>
void for_each(vmesh_list_rec* list, F f) {
  // Null items are skipped, so the callbacks may cast and use the pointer directly.
  for (; list != nullptr; list = list->next)
    if (list->item != nullptr) f(list->item);
}

const char* region_property(const vmesh_region_rec* r) { return r->node_property; }
const char* surface_property(const vmesh_surface_rec* s) { return s->node_property; }
const char* patch_property(const vmesh_patch_rec* p) { return p->node_property; }
const char* shell_property(const vmesh_shell_rec* h) { return h->node_property; }

// Expands the entity of the kind and appends its expanded list.
template <class Record>
void append_expanded(const ZKFEModelGenerate& gen, id_list& list, Record* r, int format,
                     int (*expand_entity)(int, void*)) {
  if (r == nullptr) return;
  expand_entity(r->id, r);
  append(list, expanded_name(gen, entity_list_name(gen, format, r->id, r->node_property)));
}

// Takes an untyped pointer because region lists and interface sides hold their entities that way;
// the cast to the record type is made here once.
void append_expanded_surface(const ZKFEModelGenerate& gen, id_list& list, void* s) {
  append_expanded(gen, list, static_cast<vmesh_surface_rec*>(s), FMT_SURFACE_NODES, zelto_expand_surface_selection);
}
void append_expanded_patch(const ZKFEModelGenerate& gen, id_list& list, void* p) {
  append_expanded(gen, list, static_cast<vmesh_patch_rec*>(p), FMT_PATCH_NODES, zelto_expand_patch_selection);
}
void append_expanded_shell(const ZKFEModelGenerate& gen, id_list& list, void* h) {
  append_expanded(gen, list, static_cast<vmesh_shell_rec*>(h), FMT_SHELL_NODES, zelto_expand_shell_selection);
}

// Patches and shells: own, the curves of both boundary lists, the boundary vertices,
// the fixed curves and the fixed vertices.
template <class Face>
void fill_face(const ZKFEModelGenerate& gen, Face& f, id_list& list, const std::string& own) {
  // Own nodes come first and keep that place when repeats are removed at the end.
  append(list, own);
  auto curves = [&](vmesh_list_rec* l) {
    for_each(l, [&](void* c) { append_expanded_curve(gen, list, static_cast<vmesh_curve_rec*>(c)); });
  };
  auto vertices = [&](vmesh_list_rec* l) {
    // Vertices have no expanded list, so their plain list is appended. A corner vertex usually
    // arrives through its curves already and is then dropped as a repeat.
    for_each(l, [&](void* v) { append(list, vertex_list_name(gen, static_cast<vmesh_vertex_rec*>(v), true)); });
  };
  curves(f.curves_pos);
  curves(f.curves_neg);
  vertices(f.vertices);
  curves(f.fixed_curves);
  vertices(f.fixed_vertices);
  remove_duplicates(list);
}

}  // namespace

int zelto_expand_curve_selection(int id, void* record) {
  return expand<vmesh_curve_rec>(
      5, id, record, FMT_CURVE_NODES, curve_property,
      [](const ZKFEModelGenerate& gen, vmesh_curve_rec& c, id_list& list, const std::string& own) {
        // The order follows the curve: with 1 at vertex1, 5 and 6 along it and 2 at vertex2 the
        // list begins 1, 5, 6, 2. On a closed curve the shared end vertex stays at the front only.
        append(list, vertex_list_name(gen, c.vertex1, true));
        append(list, own);
        append(list, vertex_list_name(gen, c.vertex2, true));
        for_each(c.subcurves, [&](void* sub) { append_expanded_curve(gen, list, static_cast<vmesh_curve_rec*>(sub)); });
        for_each(c.fixed_vertices,
                 [&](void* v) { append(list, vertex_list_name(gen, static_cast<vmesh_vertex_rec*>(v), true)); });
        remove_duplicates(list);
      });
}

int zelto_expand_interface_selection(int id, void* record) {
  return expand<vmesh_interface_rec>(
      7, id, record, FMT_INTERFACE_NODES, interface_property,
      [](const ZKFEModelGenerate& gen, vmesh_interface_rec& i, id_list& list, const std::string& own) {
        append(list, own);
        // The kind tells what the two untyped sides point to, so it must match them before the
        // casts below. For a kind not handled here the list holds just the interface's own nodes.
        switch (i.side_kind) {
          case VMESH_VERTEX:
            // With false, an unnamed vertex side adds nothing in semiautomatic mode, whereas the
            // other fill functions let it use its default name.
            for (void* side : {i.side1, i.side2})
              append(list, vertex_list_name(gen, static_cast<vmesh_vertex_rec*>(side), false));
            break;
          case VMESH_CURVE:
            for (void* side : {i.side1, i.side2}) append_expanded_curve(gen, list, static_cast<vmesh_curve_rec*>(side));
            break;
          case VMESH_SURFACE:
            for (void* side : {i.side1, i.side2}) append_expanded_surface(gen, list, side);
            break;
          case VMESH_PATCH:
            for (void* side : {i.side1, i.side2}) append_expanded_patch(gen, list, side);
            break;
          case VMESH_SHELL:
            for (void* side : {i.side1, i.side2}) append_expanded_shell(gen, list, side);
            break;
          default: break;
        }
      });
}

int zelto_expand_region_selection(int id, void* record) {
  return expand<vmesh_region_rec>(
      10, id, record, FMT_REGION_NODES, region_property,
      [](const ZKFEModelGenerate& gen, vmesh_region_rec& r, id_list& list, const std::string& own) {
        append(list, own);
        // Each boundary entity brings in its curves and vertices through its own expansion; only
        // what is fixed directly in the region is appended separately below.
        for_each(r.boundary_surfaces, [&](void* s) { append_expanded_surface(gen, list, s); });
        for_each(r.boundary_patches, [&](void* p) { append_expanded_patch(gen, list, p); });
        for_each(r.boundary_shells, [&](void* h) { append_expanded_shell(gen, list, h); });
        for_each(r.fixed_curves, [&](void* c) { append_expanded_curve(gen, list, static_cast<vmesh_curve_rec*>(c)); });
        for_each(r.fixed_surfaces, [&](void* s) { append_expanded_surface(gen, list, s); });
        for_each(r.fixed_patches, [&](void* p) { append_expanded_patch(gen, list, p); });
        for_each(r.fixed_shells, [&](void* h) { append_expanded_shell(gen, list, h); });
        for_each(r.fixed_vertices,
                 [&](void* v) { append(list, vertex_list_name(gen, static_cast<vmesh_vertex_rec*>(v), true)); });
        remove_duplicates(list);
      });
}

int zelto_expand_patch_selection(int id, void* record) {
  // The list names and fields used by the shared fill function are the same for patches and
  // shells, so just the service number, format and record type differ.
  return expand<vmesh_patch_rec>(6, id, record, FMT_PATCH_NODES, patch_property, fill_face<vmesh_patch_rec>);
}

int zelto_expand_shell_selection(int id, void* record) {
  return expand<vmesh_shell_rec>(9, id, record, FMT_SHELL_NODES, shell_property, fill_face<vmesh_shell_rec>);
}

int zelto_expand_surface_selection(int id, void* record) {
  return expand<vmesh_surface_rec>(
      8, id, record, FMT_SURFACE_NODES, surface_property,
      [](const ZKFEModelGenerate& gen, vmesh_surface_rec& s, id_list& list, const std::string& own) {
        append(list, own);
        // Empty places in the arrays need no test: a null curve returns at once and a null vertex
        // yields the empty name.
        for (vmesh_curve_rec* c : s.curve) append_expanded_curve(gen, list, c);
        for (vmesh_vertex_rec* v : s.vertex) append(list, vertex_list_name(gen, v, true));
        for_each(s.fixed_curves, [&](void* c) { append_expanded_curve(gen, list, static_cast<vmesh_curve_rec*>(c)); });
        for_each(s.fixed_vertices,
                 [&](void* v) { append(list, vertex_list_name(gen, static_cast<vmesh_vertex_rec*>(v), true)); });
        // Fixed surfaces recurse through this same function; one that leads back to a surface in
        // progress stops at the existing list.
        for_each(s.fixed_surfaces, [&](void* f) { append_expanded_surface(gen, list, f); });
        remove_duplicates(list);
      });
}

// The order need not put parts before wholes: an interface expands its surfaces on demand, and
// their own turn later finds the lists in place.
void zelto_expand_all_selections() {
  using entry = int (*)(int, void*);
  const struct {
    int kind;
    entry expand;
  } order[] = {{VMESH_CURVE, zelto_expand_curve_selection},     {VMESH_PATCH, zelto_expand_patch_selection},
               {VMESH_INTERFACE, zelto_expand_interface_selection}, {VMESH_SURFACE, zelto_expand_surface_selection},
               {VMESH_SHELL, zelto_expand_shell_selection},     {VMESH_REGION, zelto_expand_region_selection}};
  // The id passed is 0 since the record itself is given. Return values are ignored, so an entity
  // that cannot be expanded does not stop the rest.
  for (const auto& k : order)
    for_each(vmesh_model.registry.lists[vmesh_registry_index(k.kind)], [&](void* r) { k.expand(0, r); });
}
