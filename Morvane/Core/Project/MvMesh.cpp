/*
 * Implements the look-ups, copying and archiving of the frame mesh, plus the intersection test of
 * two plan segments. Members, loads and links name their nodes by id, so following a reference
 * goes through the document's look-ups, which share one search over the mesh lists. A member also
 * keeps pointers to its end nodes, filled on request and dropped on loading. Each Serialize runs
 * its base class first and then handles its own fields in one fixed order for reading and writing,
 * with version tests for fields that older records lack.
 */
#include "Project/MvMesh.h"

#include <cmath>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvDorsellDoc.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(Mv_Mesh_Object, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_Mesh_Node, Mv_Mesh_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Mesh_Element, Mv_Mesh_Object, 3)
ZK_IMPLEMENT_OBJECT(Mv_Mesh_Geometry, Mv_Mesh_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Mesh_NodeLoad, Mv_Mesh_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_Mesh_RigidLink, Mv_Mesh_Object, 2)

namespace {

// Reads the id through the cached pointer, so the node it points to must still exist. On a
// mismatch the cache is emptied before the search; a failed look-up therefore leaves null, and the
// next call searches again.
Mv_Mesh_Node* find_node(Mv_Mesh_Node*& cache, int id) {
  if (cache != nullptr && cache->id == id) return cache;
  cache = nullptr;
  CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr) return nullptr;
  cache = doc->find_mesh_node(id);
  return cache;
}

// The object of that id (ids are unique in a mesh list). The generator lists them by
// increasing id, where a halving search finds one; a list out of that order is walked.
template <class T>
T* first_with_id(const Mv_ObjectList& list, int id) {
  // With ids 1, 3, 5, 7 and id 5 wanted, middle is 1 (3 is too small), low becomes 2, and the next
  // middle, 2, hits. An empty list starts with high at -1 and skips both loops.
  int low = 0, high = list.GetSize() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    T* object = mv_list_at<T>(list, middle);
    if (object == nullptr) break;
    if (object->id == id) return object;
    if (object->id < id)
      low = middle + 1;
    else
      high = middle - 1;
  }
  // Reached after a miss or a null entry. In the order 5, 1, 3 the halving looks for 5 in the
  // upper part and misses it, while this walk finds it at index 0. An absent id costs a full pass
  // over the list.
  for (int i = 0; i < list.GetSize(); ++i)
    if (T* object = mv_list_at<T>(list, i); object != nullptr && object->id == id) return object;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The document's look-ups of its mesh

Mv_Mesh_Node* CDorsellDoc::find_mesh_node(int id) const { return first_with_id<Mv_Mesh_Node>(mesh_nodes, id); }
Mv_Mesh_Element* CDorsellDoc::find_mesh_element(int id) const {
  return first_with_id<Mv_Mesh_Element>(mesh_elements, id);
}
Mv_Mesh_RigidLink* CDorsellDoc::find_mesh_rigid_link(int id) const {
  return first_with_id<Mv_Mesh_RigidLink>(mesh_rigid_links, id);
}

// Fills the caller's list with new copies, so changing an entry there does not change the
// document's mesh. The result is the number of copies, 0 when nothing comes from that source.
int CDorsellDoc::get_mesh_elements_of(int source_id, Mv_ObjectList& list) const {
  list.RemoveAll();
  for (int i = 0; i < mesh_elements.GetSize(); ++i)
    if (const auto* e = mv_list_at<Mv_Mesh_Element>(mesh_elements, i); e != nullptr && e->source_id == source_id)
      mv_list_append(list, new Mv_Mesh_Element(*e));
  return list.GetSize();
}

// The index is a position in the node list, not a node id. On false, id and support keep the
// values the caller gave them.
bool CDorsellDoc::get_mesh_node_record(int index, int& id, int& support) {
  const auto* n = mv_list_at<Mv_Mesh_Node>(mesh_nodes, index);
  if (n == nullptr) return false;
  id = n->id;
  support = n->support;
  return true;
}

namespace {

// The transient flag of the mesh object with that id, null when there is none.
int32_t* selection_flag(Mv_ObjectList& list, int id) {
  // The search runs on the base class, where id and flag are declared, so one function serves both
  // the node and the element list.
  Mv_Mesh_Object* o = first_with_id<Mv_Mesh_Object>(list, id);
  return o != nullptr ? &o->flag : nullptr;
}

}  // namespace

// The pointer leads into the document's own node: writing through it changes the flag at once, and
// it must not be kept beyond the life of that node.
int32_t* CDorsellDoc::find_mesh_node_selection(int id) { return selection_flag(mesh_nodes, id); }

int32_t* CDorsellDoc::find_mesh_element_selection(int id) { return selection_flag(mesh_elements, id); }

bool CDorsellDoc::get_mesh_node_level(int id, double& z) {
  const Mv_Mesh_Node* n = find_mesh_node(id);
  if (n == nullptr) return false;
  z = n->z;
  return true;
}

bool CDorsellDoc::get_mesh_element_nodes(int id, int& node_i, int& node_j, int& short_beam) {
  const Mv_Mesh_Element* e = find_mesh_element(id);
  if (e == nullptr) return false;
  node_i = e->node_i;
  node_j = e->node_j;
  short_beam = e->short_beam;
  return true;
}

bool CDorsellDoc::get_mesh_element_record(int index, int& id, int& group, int& short_beam) {
  const auto* e = mv_list_at<Mv_Mesh_Element>(mesh_elements, index);
  if (e == nullptr) return false;
  id = e->id;
  // The writer uses the geometry id as the element group id.
  group = e->geometry_id;
  short_beam = e->short_beam;
  return true;
}

// ---------------------------------------------------------------------------------

Mv_Mesh_Object& Mv_Mesh_Object::operator=(const Mv_Mesh_Object& src) {
  // Copies flag and visible as well, although Serialize stores neither: a copy in memory keeps
  // them, a saved and reloaded object does not.
  if (&src == this) return *this;
  ZKObject::operator=(src);
  id = src.id;
  flag = src.flag;
  name = src.name;
  reference = src.reference;
  visible = src.visible;
  return *this;
}

void Mv_Mesh_Object::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  mv_serialize_text(ar, name);
  serialize_value(ar, id);
  serialize_value(ar, reference);
  // These two are not in the record, so loading into an object already in use must reset them, or
  // its old values would stay.
  if (ar.IsLoading()) {
    flag = 0;
    visible = 1;
  }
}

Mv_Mesh_Node& Mv_Mesh_Node::operator=(const Mv_Mesh_Node& src) {
  if (&src == this) return *this;
  Mv_Mesh_Object::operator=(src);
  x = src.x;
  y = src.y;
  z = src.z;
  support = src.support;
  return *this;
}

void Mv_Mesh_Node::Serialize(CArchive& ar) {
  Mv_Mesh_Object::Serialize(ar);
  serialize_value(ar, x);
  serialize_value(ar, y);
  serialize_value(ar, z);
  // Gate versions up to 10 have no support value in the record. Reading one there would take bytes
  // of the next field, so the node becomes unsupported instead.
  if (mv_gate_version(ar) > 10)
    serialize_value(ar, support);
  else
    support = 0;
}

Mv_Mesh_Element& Mv_Mesh_Element::operator=(const Mv_Mesh_Element& src) {
  if (&src == this) return *this;
  Mv_Mesh_Object::operator=(src);
  node_i = src.node_i;
  node_j = src.node_j;
  geometry_id = src.geometry_id;
  source_id = src.source_id;
  short_beam = src.short_beam;
  // Both copies may share these pointers, because they refer to nodes of the document and the
  // element does not own them.
  node_i_cache = src.node_i_cache;
  node_j_cache = src.node_j_cache;
  return *this;
}

void Mv_Mesh_Element::Serialize(CArchive& ar) {
  Mv_Mesh_Object::Serialize(ar);
  // Schema 1 ends after geometry_id, schema 2 adds source_id and schema 3 adds short_beam. A
  // schema 2 record thus gets its source_id from the file and 0 for short_beam.
  const int v = mv_class_schema(ar, GetThisClass());
  serialize_value(ar, node_i);
  serialize_value(ar, node_j);
  serialize_value(ar, geometry_id);
  if (v > 1)
    serialize_value(ar, source_id);
  else
    source_id = -1;
  if (v > 2)
    serialize_value(ar, short_beam);
  else
    short_beam = 0;
  // The pointers belong to the node ids held before loading; null makes the next get_node_i or
  // get_node_j search for the new ones.
  if (ar.IsLoading()) node_i_cache = node_j_cache = nullptr;
}

// The cache is passed by reference, so find_node updates the member itself. After node_i changes
// from 4 to 9, the cached node still has id 4, fails the comparison and is replaced.
Mv_Mesh_Node* Mv_Mesh_Element::get_node_i() { return find_node(node_i_cache, node_i); }
Mv_Mesh_Node* Mv_Mesh_Element::get_node_j() { return find_node(node_j_cache, node_j); }

Mv_Mesh_Geometry& Mv_Mesh_Geometry::operator=(const Mv_Mesh_Geometry& src) {
  if (&src == this) return *this;
  Mv_Mesh_Object::operator=(src);
  width = src.width;
  height = src.height;
  rotation = src.rotation;
  material_id = src.material_id;
  kind = src.kind;
  // The four bar arrays are matched by index, so they have to be copied together.
  bar_material_ids = src.bar_material_ids;
  bar_areas = src.bar_areas;
  bar_z = src.bar_z;
  bar_y = src.bar_y;
  return *this;
}

void Mv_Mesh_Geometry::Serialize(CArchive& ar) {
  Mv_Mesh_Object::Serialize(ar);
  const int32_t p = mv_gate_version(ar);
  // Up to gate version 66 only the bar positions are stored. Areas and material ids are then
  // emptied, so for such a section their lengths can differ from those of bar_z and bar_y.
  if (p > 66) {
    bar_areas.Serialize(ar);
    bar_material_ids.Serialize(ar);
  } else if (ar.IsLoading()) {
    bar_areas.RemoveAll();
    bar_material_ids.RemoveAll();
  }
  bar_z.Serialize(ar);
  bar_y.Serialize(ar);
  serialize_value(ar, width);
  serialize_value(ar, height);
  serialize_value(ar, rotation);
  serialize_value(ar, material_id);
  serialize_value(ar, kind);
  if (ar.IsLoading() && p <= 67) {
    // Two values of older files that are no longer used.
    int32_t legacy_int = 0;
    double legacy_value = 0.0;
    // Read only to move the archive past them, so that the next object starts at the right place.
    // Version 67 has both the bar areas and these two values, version 68 only the areas.
    ar >> legacy_int >> legacy_value;
  }
}

Mv_Mesh_NodeLoad& Mv_Mesh_NodeLoad::operator=(const Mv_Mesh_NodeLoad& src) {
  if (&src == this) return *this;
  Mv_Mesh_Object::operator=(src);
  node_id = src.node_id;
  value = src.value;
  dof = src.dof;
  return *this;
}

void Mv_Mesh_NodeLoad::Serialize(CArchive& ar) {
  Mv_Mesh_Object::Serialize(ar);
  serialize_value(ar, node_id);
  serialize_value(ar, value);
  serialize_value(ar, dof);
}

Mv_Mesh_RigidLink& Mv_Mesh_RigidLink::operator=(const Mv_Mesh_RigidLink& src) {
  if (&src == this) return *this;
  Mv_Mesh_Object::operator=(src);
  nodes = src.nodes;
  for (int k = 0; k < 6; ++k) tie[k] = src.tie[k];
  inverse = src.inverse;
  master_weights = src.master_weights;
  return *this;
}

void Mv_Mesh_RigidLink::Serialize(CArchive& ar) {
  Mv_Mesh_Object::Serialize(ar);
  const int v = mv_class_schema(ar, GetThisClass());
  nodes.Serialize(ar);
  for (int k = 0; k < 6; ++k) serialize_value(ar, tie[k]);
  // A schema 1 record becomes a plain rigid body: inverse is 0 and there are no weights, even if
  // the object held some before.
  if (v >= 2) {
    serialize_value(ar, inverse);
    master_weights.Serialize(ar);
  } else {
    inverse = 0;
    master_weights.RemoveAll();
  }
}

// ---------------------------------------------------------------------------------

bool segments_intersect(double a1, double a2, double b1, double b2, double c1, double c2, double d1, double d2,
                        double& x, double& y) {
  // A failed test leaves (0, 0), which can also be a true crossing point, so callers have to go by
  // the return value.
  x = 0.0;
  y = 0.0;
  // The determinant is the product of both lengths and the sine of their angle, so the limit also
  // rejects very short segments: two perpendicular ones of length 0.04 give 0.0016 and count as
  // parallel.
  const double det = (d1 - c1) * (b2 - a2) - (d2 - c2) * (b1 - a1);
  if (std::fabs(det) <= 0.0025) return false;
  // r is the position along a-b and s along c-d, 0 at the first point and 1 at the second. For
  // (0,0)-(4,0) and (1,-1)-(1,3), det is -16, r and s are both 0.25, and the point is (1, 0).
  const double r = ((d2 - c2) * (a1 - c1) - (d1 - c1) * (a2 - c2)) / det;
  const double s = ((b2 - a2) * (a1 - c1) - (b1 - a1) * (a2 - c2)) / det;
  // The margin is a share of the segment's length: one of length 4 may be missed by 0.01 at either
  // end and still count. The returned point can then lie slightly beyond the segment.
  auto inside = [](double t) {
    constexpr double lo = -0.0025, hi = 1.0025;
    return (t >= lo || is_equal(t, lo, 0.0, ZK_RELATIVE_FLOOR)) && (t <= hi || is_equal(t, hi, 0.0, ZK_RELATIVE_FLOOR));
  };
  if (!inside(r) || !inside(s)) return false;
  x = a1 + r * (b1 - a1);
  y = a2 + r * (b2 - a2);
  return true;
}
