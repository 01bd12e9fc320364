// The drawable faces of every drawn element (line, polygon or the bounding faces of a
// solid, each by its corner and mid-side element nodes), the faces that two drawn solids
// share hidden, normals and depth keys, and the outline edges of the drawn surface.
#include <algorithm>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

// The faces of one element; prepare_output_data stores one list per element in a store slot, typed
// as a plain ZKObject pointer.
typedef AO<ZKElementSurfaceData> FaceList;
// index(g)(e) gives the store slot of element e in group g, counted from 1 through all groups.
typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> IndexMap;

// One face in local node numbers counted from 1. mids[i] lies on the edge from corners[i] to the
// next corner, the last edge closing back to corners[0]; a 0 marks an edge that has no mid-side
// node, as on the edges joining the two end faces in shapes 8 and 9.
struct FaceDef {
  int type, primitive;
  std::vector<int> corners, mids;
};

// The faces of a shape (mid-side nodes in the full quadratic numbering) and the node
// count from which an element has mid-side lists.
std::vector<FaceDef> face_table(int shape, int nodes, int& mid_threshold) {
  auto quad = [](std::vector<int> c, std::vector<int> m) { return FaceDef{3, 6, std::move(c), std::move(m)}; };
  auto tri = [](std::vector<int> c, std::vector<int> m) { return FaceDef{2, 4, std::move(c), std::move(m)}; };
  switch (shape) {
    case 1:
      mid_threshold = 3;
      if (nodes <= 1) return {FaceDef{1, 0, {1}, {}}};
      return {FaceDef{1, nodes == 2 ? 1 : 3, {1, 2}, {3}}};
    case 2:
    case 10: mid_threshold = 4; return {tri({1, 2, 3}, {4, 5, 6})};
    case 3:
    case 11: mid_threshold = 5; return {quad({1, 2, 3, 4}, {5, 6, 7, 8})};
    case 4:
      mid_threshold = 9;
      return {quad({1, 2, 3, 4}, {9, 10, 11, 12}), quad({5, 8, 7, 6}, {16, 15, 14, 13}),
              quad({1, 5, 6, 2}, {17, 13, 18, 9}),  quad({2, 6, 7, 3}, {18, 14, 19, 10}),
              quad({3, 7, 8, 4}, {19, 15, 20, 11}), quad({4, 8, 5, 1}, {20, 16, 17, 12})};
    case 5:
      mid_threshold = 5;
      return {tri({1, 3, 2}, {7, 6, 5}), tri({1, 4, 3}, {10, 9, 7}), tri({1, 2, 4}, {5, 8, 10}),
              tri({2, 3, 4}, {6, 9, 8})};
    case 6:
      mid_threshold = 7;
      return {tri({1, 2, 3}, {7, 8, 9}), tri({4, 6, 5}, {12, 11, 10}), quad({1, 4, 5, 2}, {13, 10, 14, 7}),
              quad({2, 5, 6, 3}, {14, 11, 15, 8}), quad({3, 6, 4, 1}, {15, 12, 13, 9})};
    case 8:
      mid_threshold = 9;
      return {quad({1, 2, 3, 4}, {9, 10, 11, 12}), quad({5, 8, 7, 6}, {16, 15, 14, 13}),
              quad({1, 5, 6, 2}, {0, 13, 0, 9}),    quad({2, 6, 7, 3}, {0, 14, 0, 10}),
              quad({3, 7, 8, 4}, {0, 15, 0, 11}),   quad({4, 8, 5, 1}, {0, 16, 0, 12})};
    case 9:
      mid_threshold = 7;
      return {tri({1, 2, 3}, {7, 8, 9}), tri({4, 6, 5}, {12, 11, 10}), quad({1, 4, 5, 2}, {0, 10, 0, 7}),
              quad({2, 5, 6, 3}, {0, 11, 0, 8}), quad({3, 6, 4, 1}, {0, 12, 0, 9})};
    default: throw_zk(ZKException, 303, "0");
  }
}

// Position of local node k among the element's present nodes, 0 when it is absent.
int present_position(unsigned mask, int k) {
  if (k == 0) return 0;
  // A zero mask counts as every node present, so k is its own position. Otherwise the present
  // nodes up to k are counted: with nodes 1 to 8 and 10 present, k = 10 gives 9 and k = 9 gives 0.
  if (mask == 0) return k;
  if ((mask & (1u << (k - 1))) == 0) return 0;
  int position = 0;
  for (int i = 1; i <= k; ++i) position += (mask & (1u << (i - 1))) != 0 ? 1 : 0;
  return position;
}

// Null for a slot outside 1..size, so callers can pass an index without checking it first.
FaceList* faces_of(AOp_UM<Op_UM<ZKObject*>>& store, int k) {
  return k >= 1 && k <= store.GetSize() ? static_cast<FaceList*>(static_cast<ZKObject*>(store(k))) : nullptr;
}

// Moves the first places entries to the end, so {1, 4, 5, 2} by 2 becomes {5, 2, 1, 4}. places
// must not be negative.
template <class T>
void rotate_left(AB_UM<T, T>& a, int places) {
  const int n = a.GetSize();
  if (n < 2) return;
  std::vector<T> v(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) v[static_cast<size_t>(i - 1)] = a(i);
  std::rotate(v.begin(), v.begin() + (places % n), v.end());
  for (int i = 1; i <= n; ++i) a(i) = v[static_cast<size_t>(i - 1)];
}

}  // namespace

// Hashes the element counts of the groups byte by byte, low byte first: a single group of 300
// elements feeds 44, 1, 0, 0 and ends at 1582317. The new hash is stored at once, so a second call
// on the same model answers 0 unless face_data_index is still empty, which counts as a change by
// itself.
int ZKPostProcess::element_layout_changed(ZKFEModel* model) {
  uint32_t h = 0;
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    const int32_t count = model->element_groups(g).elements.GetSize();
    for (int b = 0; b < 4; ++b) h = h * 33u + static_cast<uint32_t>(static_cast<int8_t>(count >> (8 * b)));
  }
  const int changed = static_cast<int32_t>(h) != cached_active_count || face_data_index.GetSize() == 0 ? 1 : 0;
  cached_active_count = static_cast<int32_t>(h);
  return changed;
}

// The layout is asked before the last call, because that call sizes face_data_index and so ends
// the "still empty" case.
void ZKPostProcess::prepare_all_output_data(ZKFEModel* model) {
  const int changed = element_layout_changed(model);
  if ((deformed_mesh_mode == 2 || undeformed_mesh_mode == 2) && changed != 0) prepare_output_data(model, 1, 0);
  if (draw_both_states != 0 && changed != 0) prepare_output_data(model, 1, 1);
  prepare_output_data(model, 0, 0);
}

// Runs in passes that must keep their order: number the elements, build all faces, hide shared
// ones and find normals, then collect outlines. With outline set it works in the two temporaries,
// leaving face_data_index and cached_objects as they were; all_elements takes in elements that are
// not drawn and selects the second outline target.
void ZKPostProcess::prepare_output_data(ZKFEModel* model, int outline, int all_elements) {
  IndexMap temporary_index;
  AOp_UM<Op_UM<ZKObject*>> temporary_faces;
  IndexMap& index = outline != 0 ? temporary_index : face_data_index;
  AOp_UM<Op_UM<ZKObject*>>& store = outline != 0 ? temporary_faces : cached_objects;

  const int groups = model->element_groups.GetSize();
  index.SetSize(groups, -1);
  int K = 0;
  for (int g = 1; g <= groups; ++g) K += model->element_groups(g).elements.GetSize();
  store.SetSize(K, -1);
  for (int g = 1, k = 0; g <= groups; ++g) {
    const int n = model->element_groups(g).elements.GetSize();
    index(g).SetSize(n, -1);
    for (int e = 1; e <= n; ++e) {
      // Slots run on through the groups: with groups of 3 and 2 elements, element 1 of group 2
      // gets slot 4. Lists left from an earlier run are reused, so their faces are switched off
      // here; those of elements the walk does not visit stay off.
      index(g)(e) = ++k;
      if (FaceList* faces = faces_of(store, k))
        for (int f = 1; f <= faces->GetSize(); ++f) (*faces)(f).active = 0;
    }
  }
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* incidence = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);

  ZKOutputDataIterator walk(data_iterator);
  if (all_elements != 0) {
    ZKArrayIntervalHeap<int>& ranges = walk;
    // One range with two levels, group and element, replaces the selection; the upper end is far
    // beyond real counts, and each_element skips ids that do not exist.
    ranges.SetSize(1, -1);
    ranges(1).SetSize(2, -1);
    for (int level = 1; level <= 2; ++level) ranges(1)(level).from = 1, ranges(1)(level).to = 9999999, ranges(1)(level).by = 1;
  }
  // Both passes below walk through here, so they meet the same elements under the same filter.
  auto each_element = [&](auto&& visit) {
    walk.reset();
    for (int found = 0;;) {
      ZKDataAttr* at = walk.get_next(found, nullptr);
      if (found == 0 || at == nullptr) break;
      const int g = at->get_location_id(1), e = at->get_location_id(2);
      if (g < 1 || g > groups || e < 1 || e > model->element_groups(g).elements.GetSize()) continue;
      if (all_elements == 0 && is_element_drawn(model, g, e) == 0) continue;
      visit(g, e);
    }
  };

  // Build the faces, each starting at its smallest node.
  each_element([&](int g, int e) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElement& element = group.elements(e);
    ZKElementType* type = group.get_element_type(model);
    const unsigned mask = type != nullptr ? type->get_decorated_type(&element) : 0u;
    const int k = index(g)(e);
    if (faces_of(store, k) == nullptr) store(k) = new FaceList;
    FaceList& faces = *faces_of(store, k);
    const int nodes = element.incidences.GetSize();
    int mid_threshold = 0;
    // Without an element type the shape is 0, which face_table answers with an exception.
    const std::vector<FaceDef> table = face_table(type != nullptr ? type->element_shape : 0, nodes, mid_threshold);
    faces.SetSize(static_cast<int>(table.size()), -1);
    for (size_t f = 0; f < table.size(); ++f) {
      ZKElementSurfaceData& face = faces(static_cast<int>(f) + 1);
      face.active = 1;
      face.primitive = table[f].primitive;
      face.category = table[f].type;
      // A reused face still holds its old nodes, so both lists are emptied before filling. The
      // mid-side list stays empty for an element below the threshold; above it, an entry may still
      // be 0.
      face.corner_nodes.SetSize(0, -1);
      for (int c : table[f].corners) face.corner_nodes.AddF(c);
      face.midside_nodes.SetSize(0, -1);
      if (nodes >= mid_threshold)
        for (int m : table[f].mids) face.midside_nodes.AddF(present_position(mask, m));
      // The smallest is judged by element.incidences, not by local number, so two elements sharing
      // a face start it at the same node. The matching below relies on that.
      int smallest = 1;
      for (int c = 2; c <= face.corner_nodes.GetSize(); ++c)
        if (element.incidences(face.corner_nodes(c)) < element.incidences(face.corner_nodes(smallest))) smallest = c;
      rotate_left(face.corner_nodes, smallest - 1);
      // Turned by the same number of places as the corners, so that entry i stays on the edge from
      // corner i to corner i + 1. A line's single mid-side node needs no turn.
      if (face.midside_nodes.GetSize() >= 2) rotate_left(face.midside_nodes, smallest - 1);
    }
  });

  // Hide the faces two drawn elements share, then normals and depth keys.
  each_element([&](int g, int e) {
    FaceList* faces = faces_of(store, index(g)(e));
    if (faces == nullptr) return;
    for (int f = 1; f <= faces->GetSize(); ++f) {
      ZKElementSurfaceData& face = (*faces)(f);
      const int n = face.corner_nodes.GetSize();
      auto node_of = [&](int group, int elem, int local) { return element_node(model, group, elem, local); };
      if (face.active != 0 && outline_mode != 0 && incidence != nullptr) {
        // A matching face must start at this same node, so it is enough to search the elements
        // listed for it. The list holds three entries per use, of which the first two, group and
        // element, are read.
        const int first = node_of(g, e, face.corner_nodes(1));
        const AB_UM<int, int>* users = first >= 1 && first <= incidence->GetSize() ? &(*incidence)(first) : nullptr;
        for (int u = 1; users != nullptr && u + 2 <= users->GetSize() && face.active != 0; u += 3) {
          const int g2 = (*users)(u), e2 = (*users)(u + 1);
          if ((g2 == g && e2 == e) || g2 < 1 || g2 > groups || e2 < 1 || e2 > index(g2).GetSize()) continue;
          FaceList* others = faces_of(store, index(g2)(e2));
          if (index(g2)(e2) <= 0 || others == nullptr) continue;
          for (int o = 1; o <= others->GetSize(); ++o) {
            ZKElementSurfaceData& other = (*others)(o);
            if (other.active == 0 || other.corner_nodes.GetSize() != n) continue;
            if (node_of(g2, e2, other.corner_nodes(1)) != first) continue;
            bool same = true;
            // Neighbouring solids go round a shared face in opposite directions, so after the
            // common first node the other list is read backwards: for four corners, 2 is compared
            // with 4, 3 with 3 and 4 with 2.
            for (int i = 1; i <= n - 1 && same; ++i)
              same = node_of(g, e, face.corner_nodes(1 + i)) == node_of(g2, e2, other.corner_nodes(1 + n - i));
            if (same) {
              face.active = other.active = 0;
              break;
            }
          }
        }
      }
      if (face.active != 0 && n >= 3) calculate_face_normal(face.corner_nodes(1), face.corner_nodes(2),
                                                            face.corner_nodes(3), g, e, model, face.normal);
      // Hidden faces, lines and points keep -9999. Otherwise the key is minus the dot product with
      // the view direction: normal (0, 0, 1) seen along (-1, -1, -1) gives 1, and (0, 0, -1) gives
      // -1.
      face.sort_value = -9999.0;
      if (face.active != 0 && face.normal.rows() == 3 && n >= 3)
        face.sort_value = -(face.normal(1) * view_direction[0] + face.normal(2) * view_direction[1] +
                            face.normal(3) * view_direction[2]);
    }
    // The faces are ordered within their element only, and equal keys keep their table order. Each
    // face moves as a whole, so its active flag and nodes stay together.
    if (outline == 0) {
      std::vector<ZKElementSurfaceData> sorted;
      for (int f = 1; f <= faces->GetSize(); ++f) sorted.push_back((*faces)(f));
      std::stable_sort(sorted.begin(), sorted.end(), [](const ZKElementSurfaceData& a, const ZKElementSurfaceData& b) {
        return ZKElementSurfaceData::compare_element_surface_data(&a, &b) < 0;
      });
      for (int f = 1; f <= faces->GetSize(); ++f) (*faces)(f) = sorted[static_cast<size_t>(f - 1)];
    }
  });

  if (outline == 0) return;
  AO<ZKOutlineSurfaceData>& target = all_elements != 0 ? outline_surfaces_2 : outline_surfaces;
  target.RemoveAll();
  for (int g = 1; g <= groups; ++g)
    for (int e = 1; e <= index(g).GetSize(); ++e) {
      FaceList* faces = faces_of(store, index(g)(e));
      if (faces == nullptr) continue;
      for (int f = 1; f <= faces->GetSize(); ++f) {
        ZKElementSurfaceData& face = (*faces)(f);
        // Hidden faces are passed over, so edges come from the remaining surface; lines and points
        // have fewer than three corners and get no normal here. The length test below drops faces
        // whose normal is practically zero and so gives no direction.
        if (face.active == 0 || face.normal.rows() < 3) continue;
        const bool oriented = std::fabs(face.normal(1)) > 1e-10 || std::fabs(face.normal(2)) > 1e-10 ||
                              std::fabs(face.normal(3)) > 1e-10;
        if (oriented) face.add_outline_data(target, model->element_groups(g).elements(e), feature_angle_cos);
      }
    }
}
