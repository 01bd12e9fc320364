// Face records of the post-processor's element drawing and the outline edges collected
// from them.
#include "ZKFEModel/ZKElementSurfaceData.h"

#include <algorithm>
#include <new>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"

// Turns element faces into outline edges and keeps both in archivable records. A face walks round
// its corners and passes its edges, as pairs of internal node numbers with the smaller first, to a
// table indexed by that smaller number. A second arrival of an edge can cancel the first, so an
// edge shared by two faces with matching normals drops out, while borders and sharp folds stay.
// The table owns the edge lists that hang from its entries, so copying, resetting and destroying
// an outline all go through the same few helpers.
ZK_IMPLEMENT_OBJECT(ZKElementSurfaceData, ZKObject, 4)
ZK_IMPLEMENT_OBJECT(ZKOutlineSurfaceData, ZKObject, 5)

IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKElementSurfaceData,class ZKElementSurfaceData & __ptr64>",
                              AO<ZKElementSurfaceData>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKOutlineSurfaceData,class ZKOutlineSurfaceData & __ptr64>",
                              AO<ZKOutlineSurfaceData>)

// ---- ZKElementSurfaceData ----

ZKElementSurfaceData::ZKElementSurfaceData() : normal(3) {}

ZKElementSurfaceData::ZKElementSurfaceData(const ZKElementSurfaceData& src)
    : ZKObject(src),
      active(src.active),
      primitive(src.primitive),
      corner_nodes(src.corner_nodes),
      midside_nodes(src.midside_nodes),
      normal(src.normal),
      sort_value(src.sort_value),
      category(src.category),
      extra_list_1(src.extra_list_1),
      extra_list_2(src.extra_list_2) {}

// A member added to the class has to be added here, in the copy constructor and in Serialize,
// since each of them names the members one by one.
ZKElementSurfaceData& ZKElementSurfaceData::operator=(const ZKElementSurfaceData& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  active = src.active;
  primitive = src.primitive;
  corner_nodes = src.corner_nodes;
  midside_nodes = src.midside_nodes;
  normal = src.normal;
  sort_value = src.sort_value;
  category = src.category;
  extra_list_1 = src.extra_list_1;
  extra_list_2 = src.extra_list_2;
  return *this;
}

void ZKElementSurfaceData::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    // This order is the version 4 layout, and the loading branch below must read the same
    // sequence. The normal comes last in the older layouts too.
    ar << active << primitive << sort_value << category;
    corner_nodes.Serialize(ar);
    midside_nodes.Serialize(ar);
    extra_list_1.Serialize(ar);
    extra_list_2.Serialize(ar);
    normal.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> active >> primitive >> sort_value;
  // Older layouts lack some members: version 1 has only the corner nodes, version 2 adds the
  // midside nodes, version 3 the category and version 4 the two extra lists. What an old archive
  // doesn't hold is reset, except the midside nodes of version 1, which keep their present
  // content.
  if (archive_version_id >= 3) {
    ar >> category;
    corner_nodes.Serialize(ar);
    midside_nodes.Serialize(ar);
  } else {
    category = 0;
    corner_nodes.Serialize(ar);
    if (archive_version_id == 2) midside_nodes.Serialize(ar);
  }
  if (archive_version_id >= 4) {
    extra_list_1.Serialize(ar);
    extra_list_2.Serialize(ar);
  } else {
    extra_list_1.RemoveAll();
    extra_list_2.RemoveAll();
  }
  normal.Serialize(ar);
}

// Returns 1 when the face made the array of outlines longer, not when it merely added edges to an
// existing one. The slot starts at 0 for each face and is passed by reference, so once an edge
// opens a new outline, the following edges of this face go there as well.
int ZKElementSurfaceData::add_outline_data(AO<ZKOutlineSurfaceData>& outlines, ZKElement& element,
                                           double tolerance) {
  const int outlines_before = outlines.GetSize();
  int slot = 0;
  // The internal number of an element node (0 for a node the element does not have).
  auto internal = [&element](int element_node) {
    return element_node >= 1 && element_node <= element.incidences.GetSize()
               ? static_cast<int>(element.incidences(element_node))
               : 0;
  };
  const int corners = corner_nodes.GetSize();
  for (int i = 1; i <= corners; ++i) {
    const int a = internal(corner_nodes(i));
    // The last corner is joined back to the first, so corners 1 2 3 4 give the edges 1-2, 2-3, 3-4
    // and 4-1.
    const int b = internal(corner_nodes(i < corners ? i + 1 : 1));
    const int m = i <= midside_nodes.GetSize() ? midside_nodes(i) : 0;
    // An edge with a midside node is entered as two halves. Ends 5 and 9 with midside 7 give the
    // pairs 5-7 and 7-9, so a neighbour cancels them only if it has the same midside node.
    if (m != 0) {
      const int mi = internal(m);
      add_outline_data(outlines, std::min(a, mi), std::max(a, mi), normal, slot, tolerance);
      add_outline_data(outlines, std::min(mi, b), std::max(mi, b), normal, slot, tolerance);
    } else {
      add_outline_data(outlines, std::min(a, b), std::max(a, b), normal, slot, tolerance);
    }
  }
  return outlines.GetSize() > outlines_before ? 1 : 0;
}

// Enters the edge p-q or cancels an equal one, returning 1 when it was added and 0 when it was
// cancelled or p is below 1. Callers pass the smaller number as p, so both directions of an edge
// meet in the same list and a missing node, numbered 0, always ends up in p.
int ZKElementSurfaceData::add_outline_data(AO<ZKOutlineSurfaceData>& outlines, int p, int q, const RCV& normal,
                                           int& slot, double tolerance) {
  // A node number outside the table has no entry to write (a node the element lacks).
  if (p < 1) return 0;
  const int candidate = slot != 0 ? slot : 1;
  ZKOutlineSurfaceData* target = nullptr;
  // With slot 0 the first outline is tried. If there is none, or its table is too short for p, the
  // edge moves on: with one outline of 100 nodes and p = 120, next and slot both become 2, and
  // outline 2 is created with a table for the model's present node count.
  if (candidate > outlines.GetSize() || outlines(candidate).node_edges.GetSize() < p) {
    const int next = slot != 0 ? slot + 1 : outlines.GetSize() + 1;
    slot = next;
    if (outlines.GetSize() < next) {
      const int node_count = zk_current_fe_model()->nodes.GetSize();
      const int first_new = outlines.GetSize() + 1;
      outlines.SetSize(next, -1);
      for (int k = first_new; k <= next; ++k) outlines(k).reset_table(node_count);
    }
    target = &outlines(next);
  } else {
    ZKOutlineSurfaceData& existing = outlines(candidate);
    if (ZKOutlineEdgeList* list = existing.edges_of(p)) {
      for (int k = 1; k <= list->partners.GetSize(); ++k) {
        if (list->partners(k) != q) continue;
        // A face that has already moved to an outline of its own cancels an equal edge whatever
        // the normals. Otherwise the dot product must exceed the tolerance: with 0.9, normals
        // (0,0,1) and (0,0,1) give 1 and the edge goes, while (0,0,1) and (1,0,0) give 0 and the
        // edge is stored a second time.
        bool remove = slot != 0;
        if (!remove && normal.rows() > 0) {
          const RCV& stored = list->normals(k);
          double dot = 0.0;
          for (int r = 1; r <= normal.rows() && r <= stored.rows(); ++r) dot += normal(r) * stored(r);
          remove = dot > tolerance;
        }
        if (remove) {
          // Partners and normals are parallel lists, so entry k must leave both together.
          list->partners.RemoveAtF(k);
          list->normals.RemoveAtF(k);
          return 0;
        }
      }
    }
    target = &existing;
  }
  // A table too short for p (an outline made for fewer nodes) grows first.
  if (target->node_edges.GetSize() < p) {
    const int old = target->node_edges.GetSize();
    target->node_edges.SetSize(p, -1);
    for (int k = old + 1; k <= p; ++k) target->node_edges(k) = nullptr;
  }
  ZKOutlineEdgeList* list = target->edges_of(p);
  if (list == nullptr) {
    list = new (std::nothrow) ZKOutlineEdgeList;
    if (list == nullptr) throw_zk(ZKAllocExc, 401);
    target->node_edges(p) = list;
  }
  list->partners.Add(q);
  list->normals.AddC(const_cast<RCV&>(normal));
  return 1;
}

// Empties the node lists and zeroes the normals of a range of records, which stay in the array
// with their other members. A 0 means the first or the last record. With 5 records, first = -2 and
// last = -1 clean records 4 and 5.
void ZKElementSurfaceData::clean(AO<ZKElementSurfaceData>& records, int first, int last) {
  // Counted back from the end, -1 is the last record.
  const int count = records.GetSize();
  if (first < 0) first += count + 1;
  if (first == 0) first = 1;
  if (last < 0) last += count + 1;
  if (last == 0) last = count;
  for (int i = std::max(first, 1); i <= last && i <= count; ++i) {
    ZKElementSurfaceData& r = records(i);
    r.corner_nodes.RemoveAll();
    r.midside_nodes.RemoveAll();
    r.extra_list_1.RemoveAll();
    r.extra_list_2.RemoveAll();
    for (int k = 1; k <= r.normal.rows(); ++k) r.normal(k) = 0.0;
  }
}

// Three-way comparison in the form qsort expects: inactive records come first and equal each
// other, active ones follow by ascending sort_value.
int ZKElementSurfaceData::compare_element_surface_data(const void* a, const void* b) {
  const ZKElementSurfaceData& x = *static_cast<const ZKElementSurfaceData*>(a);
  const ZKElementSurfaceData& y = *static_cast<const ZKElementSurfaceData*>(b);
  if (x.active == 0 || y.active == 0) {
    if (x.active == 0 && y.active == 0) return 0;
    return x.active == 0 ? -1 : 1;
  }
  if (x.sort_value < y.sort_value) return -1;
  if (x.sort_value > y.sort_value) return 1;
  return 0;
}

// ---- ZKOutlineSurfaceData ----

ZKOutlineSurfaceData::ZKOutlineSurfaceData(const ZKOutlineSurfaceData& src)
    : ZKObject(src), nodes(src.nodes), vectors(src.vectors) {
  copy_edge_lists(src);
}

ZKOutlineSurfaceData::~ZKOutlineSurfaceData() { delete_edge_lists(); }

ZKOutlineSurfaceData& ZKOutlineSurfaceData::operator=(const ZKOutlineSurfaceData& src) {
  // Without this test a self-assignment would delete the very lists it is about to copy.
  if (this == &src) return *this;
  ZKObject::operator=(src);
  nodes = src.nodes;
  vectors = src.vectors;
  delete_edge_lists();
  copy_edge_lists(src);
  return *this;
}

void ZKOutlineSurfaceData::delete_edge_lists() {
  for (int n = 1; n <= node_edges.GetSize(); ++n) {
    delete static_cast<ZKOutlineEdgeList*>(node_edges(n));
    node_edges(n) = nullptr;
  }
  node_edges.RemoveAll();
}

// Makes a deep copy, so that no list has two owners. The table must hold no lists on entry,
// because its pointers are overwritten without being deleted.
void ZKOutlineSurfaceData::copy_edge_lists(const ZKOutlineSurfaceData& src) {
  node_edges.SetSize(src.node_edges.GetSize(), -1);
  // All entries are nulled before the first allocation, so a throw midway leaves only null or
  // owned pointers in the table.
  for (int n = 1; n <= node_edges.GetSize(); ++n) node_edges(n) = nullptr;
  for (int n = 1; n <= node_edges.GetSize(); ++n)
    if (const ZKOutlineEdgeList* list = src.edges_of(n)) {
      ZKOutlineEdgeList* copy = new (std::nothrow) ZKOutlineEdgeList(*list);
      if (copy == nullptr) throw_zk(ZKAllocExc, 401);
      node_edges(n) = copy;
    }
}

void ZKOutlineSurfaceData::reset_table(int count) {
  delete_edge_lists();
  node_edges.SetSize(count > 0 ? count : 0, -1);
  for (int n = 1; n <= node_edges.GetSize(); ++n) node_edges(n) = nullptr;
}

void ZKOutlineSurfaceData::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(node_edges.GetSize());
    for (int n = 1; n <= node_edges.GetSize(); ++n) {
      ZKOutlineEdgeList* list = edges_of(n);
      ar << static_cast<int32_t>(list != nullptr ? 1 : 0);
      if (list != nullptr) {
        list->partners.Serialize(ar);
        list->normals.Serialize(ar);
      }
    }
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  int32_t count = 0;
  // The count is checked against what the archive can still hold before it sizes the table, so a
  // damaged count raises 303 instead of a huge allocation.
  ar >> count;
  // Each entry takes at least its 4-byte presence flag.
  if (count < 0 || !zk_archive_holds(ar, static_cast<unsigned long long>(count) * 4))
    throw_zk(ZKException, 303, "0");
  reset_table(count);
  for (int n = 1; n <= count; ++n) {
    int32_t present = 0;
    ar >> present;
    if (present == 0) continue;
    ZKOutlineEdgeList* list = new (std::nothrow) ZKOutlineEdgeList;
    if (list == nullptr) throw_zk(ZKAllocExc, 401);
    // The table takes the list before its content is read, so the list already has an owner if
    // reading throws.
    node_edges(n) = list;
    list->partners.Serialize(ar);
    list->normals.Serialize(ar);
  }
}
