// Springs between coincident copies of the boundary nodes of listed elements.
#include "ZKExtrudeSpringSelection/ZKExtrudeSpringSelection.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Lays elements of the target group over the points, edges or faces where listed source elements
// meet a list of boundary nodes. The source names and group come from read or Serialize, and check
// tests them against the model. generate_elements then resolves each list entry to an element,
// marks which of its nodes lie on the boundary, copies the nodes it needs in place and builds the
// springs on those copies. The node count of the target element type decides between points, edges
// and faces. Generation also rewrites the source node names, and does nothing once generated nodes
// exist.
ZK_IMPLEMENT_OBJECT(ZKExtrudeSpringSelection, ZKMacroElement, 2)

namespace {

// The case numbers in read() are positions in this list, and the count 4 is passed there
// separately, so a new keyword means changing all three.
constexpr const char* kKeywords[] = {"SOURCE_GROUPPROP", "SOURCE_ELEMPROP", "SOURCE_NODEPROP", "SOURCE_GROUP"};

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

typedef std::vector<std::vector<int>> Sets;

// Local node numbers count from 1, as in the face table below. An unlisted shape yields an empty
// table, so its elements give no edge springs.
const Sets& edges_of(int shape) {
  static const Sets bar = {{1, 2}};
  static const Sets tri = {{1, 2}, {2, 3}, {3, 1}};
  static const Sets quad = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  static const Sets brick = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5},
                             {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  static const Sets tetra = {{1, 2}, {2, 3}, {3, 1}, {4, 1}, {4, 2}, {4, 3}};
  static const Sets wedge = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
  static const Sets none;
  switch (shape) {
    case 1: return bar;
    case 2: case 10: return tri;
    case 3: case 11: return quad;
    case 4: return brick;
    case 5: return tetra;
    case 6: return wedge;
    default: return none;
  }
}

// Only the solid shapes 4, 5 and 6 have faces here, so a flat source element produces nothing when
// the target type has three or more nodes. The tables are static, which lets the caller keep a
// pointer to one face after its search loop ends.
const Sets& faces_of(int shape) {
  static const Sets brick = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 4, 8, 5}, {2, 6, 7, 3}, {1, 5, 6, 2}, {4, 3, 7, 8}};
  static const Sets tetra = {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
  static const Sets wedge = {{1, 2, 3}, {4, 6, 5}, {1, 4, 5, 2}, {6, 3, 2, 5}, {4, 1, 3, 6}};
  static const Sets none;
  switch (shape) {
    case 4: return brick;
    case 5: return tetra;
    case 6: return wedge;
    default: return none;
  }
}

}  // namespace

ZKExtrudeSpringSelection::ZKExtrudeSpringSelection(const ZKExtrudeSpringSelection& src) : ZKMacroElement(src) {
  source_groupprop = src.source_groupprop;
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_group = src.source_group;
}

// A new input has to be added here, in the copy constructor and in Serialize. scratch is left out
// because item_ptr refills it on request.
ZKExtrudeSpringSelection& ZKExtrudeSpringSelection::operator=(const ZKExtrudeSpringSelection& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  source_groupprop = src.source_groupprop;
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_group = src.source_group;
  return *this;
}

void ZKExtrudeSpringSelection::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  int version = 2;
  if (!ar.IsStoring()) {
    version = get_archive_version_id(GetThisClass());
    if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  source_group.Serialize(ar);
  if (ar.IsStoring()) {
    ar << source_groupprop << source_elemprop;
  } else {
    // Version 1 archives hold no group list name: the element list name follows the group
    // directly. Reading one anyway would take the element name for it and shift everything after.
    if (version >= 2)
      ar >> source_groupprop;
    else
      source_groupprop = "";
    ar >> source_elemprop;
  }
  source_nodeprops.Serialize(ar);
}

// Item numbers depend on the m source node names: 5 and 6 are fixed, 7 to 6 + m are the names, and
// 7 + m is the group. With m = 2 the names are 7 and 8 and the group is 9. item_type and item_ptr
// must keep the same layout.
CString ZKExtrudeSpringSelection::item_label(int item) const {
  const int m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_label(item);
  if (item == 5) return CString("Src Groupprop");
  if (item == 6) return CString("Src Elemprop");
  char text[32];
  if (item <= 6 + m) return std::snprintf(text, sizeof text, "SrcNodeProp%i", item - 6), CString(text);
  if (item == 7 + m) return CString("SrcGr");
  return CString("Unknown");
}

int ZKExtrudeSpringSelection::item_type(int item) const {
  const int m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_type(item);
  if (item <= 6 + m) return 2;
  return item == 7 + m ? 3 : 0;
}

void* ZKExtrudeSpringSelection::item_ptr(int item) const {
  const int m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_ptr(item);
  if (item == 5) return const_cast<CString*>(&source_groupprop);
  if (item == 6) return const_cast<CString*>(&source_elemprop);
  if (item <= 6 + m) return const_cast<CString*>(&source_nodeprops(item - 6));
  if (item == 7 + m) {
    // The caller gets the address of scratch, not of the group itself, so the value holds only
    // until the next request for this item, and writing through it does not change the group.
    scratch = static_cast<int>(source_group) != 0 ? source_group.get_ref_id() : 0;
    return &scratch;
  }
  return nullptr;
}

int ZKExtrudeSpringSelection::read() {
  return zk_selection_read(*this, 4, kKeywords, [this](int k) {
    switch (k) {
      case 0: zk_selection_read_name(source_groupprop); break;
      case 1: zk_selection_read_name(source_elemprop); break;
      case 2: zk_selection_read_names(source_nodeprops); break;
      case 3: source_group.set_ref_id(zk_selection_read_int(INT_MIN), -1); break;
    }
  });
}

void ZKExtrudeSpringSelection::check() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = zk_selection_generator(model);
  const CString me = label(&gen);
  if (principal_nodes.GetSize() != 0)
    throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(principal_nodes.GetSize(), 0), me);
  // A source group in range is demanded only when no group list is named; with a list, each
  // element takes its group from there.
  const int sg = static_cast<int>(source_group);
  if ((sg < 1 || sg > model.element_groups.GetSize()) && source_groupprop.GetLength() == 0)
    throw_zk(ZKFEModelGenerateExc, 304, "source_group_id",
             zkint_to_zkstring(sg == 0 ? 0 : source_group.get_ref_id(std::abs(sg)), 0), me);
  if (source_elemprop.GetLength() == 0 || zk_selection_named_list(model, source_elemprop) == nullptr)
    throw_zk(ZKFEModelGenerateExc, 304, "ElemProp", source_elemprop, me);
  // Just the first node name is tested, because generation uses no other. An empty list becomes an
  // empty name and ends in the same error.
  const CString first = source_nodeprops.GetSize() >= 1 ? source_nodeprops(1) : CString();
  if (first.GetLength() == 0 || zk_selection_named_list(model, first) == nullptr)
    throw_zk(ZKFEModelGenerateExc, 304, "NodeProp", first, me);
}

int ZKExtrudeSpringSelection::generate_elements(ZKFEModel* model) {
  // Generated nodes mark a macro that has already run; without this test a second call would lay
  // another set of copies and springs.
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  node_prop_names.RemoveAll();
  node_props.RemoveAll();
  const int tg = std::abs(static_cast<int>(group_id));
  if (tg < 1 || tg > model->element_groups.GetSize()) return 0;
  ZKElementType* target_type = model->element_groups(tg).get_element_type(model);
  // Nt selects the branch below: 1 for points, 2 for edges, 3 or more for faces. A target group
  // without a type gives 0, and no springs are made.
  const int Nt = target_type != nullptr ? target_type->get_total_number_of_nodes() : 0;
  ZKFEModelGenerate& gen = zk_selection_generator(*model);
  int made = 0;
  {
    // The pause lives to the end of this inner block, so it covers the output of nodes and
    // elements and is over before the base class generates.
    ZKSelectionNamingPause pause(gen);
    AB_UM<int, int>* elements = zk_selection_named_list(*model, source_elemprop);
    if (elements == nullptr) return 0;
    AB_UM<int, int>* groups = nullptr;
    if (source_groupprop.GetLength() > 0) groups = zk_selection_named_list(*model, source_groupprop);
    if (groups == nullptr && static_cast<int>(source_group) == 0) return 0;
    if (elem_prop.GetLength() == 0) elem_prop = source_elemprop + "$";
    // Elements and groups are paired by position, and the surplus of the longer list is ignored:
    // 10 elements with 8 groups give 8 entries.
    int count = elements->GetSize();
    if (groups != nullptr) count = std::min(count, groups->GetSize());
    if (count == 0 || source_nodeprops.GetSize() == 0) return 0;
    // With an element list "A", a node list "B" and no elem_prop, the springs are listed under
    // "A$" and the copies under "A$_B<-". The first name is taken by value here because the list
    // holding it is emptied next.
    CString first = source_nodeprops(1), copies = elem_prop + "_" + source_nodeprops(1) + "<-";
    // From here the macro has exactly two source node names, the boundary list and the list of
    // copies, whatever was read. The item numbers above change with it.
    source_nodeprops.RemoveAll();
    source_nodeprops.AddF(first);
    source_nodeprops.AddF(copies);
    AB_UM<int, int>* boundary = zk_selection_named_list(*model, first);
    if (boundary == nullptr) return 0;
    std::set<int> in_b;
    for (int i = 1; i <= boundary->GetSize(); ++i) in_b.insert((*boundary)(i));

    // A source element by entry: its group position and element position (0, 0 when it
    // cannot be resolved, with warning 722).
    auto resolve = [&](int i, bool warn) -> std::pair<int, int> {
      int g = 0;
      int group_ref = 0;
      if (groups != nullptr) {
        group_ref = (*groups)(i);
        g = model->element_groups_smart_ids_map.get_id(group_ref, -1, 1);
      } else {
        g = std::abs(static_cast<int>(source_group));
        group_ref = g >= 1 ? source_group.get_ref_id(g) : 0;
      }
      // The lists hold reference ids, which the maps turn into positions. An id without a valid
      // position, or an element slot whose own id is below 1, counts as unresolved.
      const int id = (*elements)(i);
      int e = 0;
      if (g >= 1 && g <= model->element_groups.GetSize()) {
        ZKElementGroup& group = model->element_groups(g);
        e = group.elements_map.get_id(id, -1, 1);
        if (e < 1 || e > group.elements.GetSize() || static_cast<int>(group.elements(e).element_id) < 1) e = 0;
      }
      if (e == 0) {
        if (warn && ZKZeltoStreams::zkmsg_ptr != nullptr)
          zkmsg << "\n"
                << zk_issue_message("ZKFEModel", 722, "group_id:element_id",
                                    zkint_to_zkstring(group_ref, 0) + ":" + zkint_to_zkstring(id, 0),
                                    "generating element")
                << std::flush;
        return {0, 0};
      }
      return {g, e};
    };
    std::map<int, int> copy_of;  // source node id -> copy id
    // Each source node is copied once and later requests return the same id, so neighbouring
    // springs stay connected through shared copies.
    auto copy = [&](int node_ref) {
      auto found = copy_of.find(node_ref);
      if (found != copy_of.end()) return found->second;
      const int at = model->nodes_smart_ids_map.get_id(node_ref, -1, 1);
      const RCV& x = model->nodes(at).coords;
      const bool two = model->nodes.GetSize() >= 1 && model->nodes(1).coords.rows() == 2;
      // The coordinates are taken out before the new node is output, since x refers into the node
      // container that is about to grow. In a model whose first node has two coordinates, z stays
      // 0.
      const double xyz[3] = {x.rows() >= 1 ? x(1) : 0.0, x.rows() >= 2 ? x(2) : 0.0,
                             !two && x.rows() >= 3 ? x(3) : 0.0};
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      const int p = zk_macro_output_node(*model, ref, xyz[0], xyz[1], xyz[2]);
      output_nodeprop(ref, copies.GetString());
      SId<int, int, ZKNode> sid;
      sid.attach_id(p);
      generated_nodes.AddF(sid);
      copy_of[node_ref] = ref;
      return ref;
    };
    int last_position = 0;
    auto spring = [&](const std::vector<int>& nodes, const std::vector<unsigned>& words) {
      std::vector<int> ids;
      for (int n : nodes) ids.push_back(copy(n));
      ZKElementGroup& target = model->element_groups(tg);
      const int ref = target.elements_map.generate_next_ref_id(0, 1);
      const int p = zk_macro_output_element(*model, tg, ref, ids.data(), static_cast<int>(ids.size()));
      // When every word is zero the new element keeps the local dofs it was created with.
      // Otherwise all words are stored, zeros included, so that each stays at the place of its
      // node.
      bool any = false;
      for (unsigned w : words) any = any || w != 0u;
      if (any) {
        ZKElement& el = model->element_groups(tg).elements(p);
        el.local_dofs().SetSize(static_cast<int>(words.size()), -1);
        for (size_t i = 0; i < words.size(); ++i) el.local_dofs()(static_cast<int>(i) + 1) = words[i];
      }
      last_position = p;
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(tg);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      output_elemprop(ref, elem_prop.GetString());
    };
    // The nodes and local-dof words of a resolved element, and its type's shape.
    auto element_data = [&](std::pair<int, int> at, std::vector<int>& refs, std::vector<unsigned>& words) {
      ZKElementGroup& group = model->element_groups(at.first);
      ZKElement& el = group.elements(at.second);
      refs.clear();
      words.clear();
      for (int i = 1; i <= el.incidences.GetSize(); ++i) {
        refs.push_back(el.incidences(i).get_ref_id());
        // An element may carry fewer dof words than nodes; the missing ones count as 0, keeping
        // refs and words equally long.
        words.push_back(i <= el.local_dofs().GetSize() ? el.local_dofs()(i) : 0u);
      }
      ZKElementType* type = group.get_element_type(model);
      return type != nullptr ? type->element_shape : 0;
    };

    // The first listed element that contains the boundary node supplies the dof word and ends the
    // search, so the order of the element list matters. A boundary node found in no listed element
    // gets neither copy nor spring.
    if (Nt == 1) {
      for (int b = 1; b <= boundary->GetSize(); ++b) {
        const int node = (*boundary)(b);
        for (int i = 1; i <= count; ++i) {
          const auto at = resolve(i, true);
          if (at.first == 0) continue;
          std::vector<int> refs;
          std::vector<unsigned> words;
          element_data(at, refs, words);
          const auto it = std::find(refs.begin(), refs.end(), node);
          if (it == refs.end()) continue;
          spring({node}, {words[static_cast<size_t>(it - refs.begin())]});
          break;
        }
      }
    } else if (Nt >= 2) {
      // Neighbouring elements share edges, often in opposite directions. Storing the smaller id
      // first makes 4-9 and 9-4 the same entry, so one spring is made, with the dof words of the
      // element that comes first.
      std::set<std::pair<int, int>> done;
      for (int i = 1; i <= count; ++i) {
        const auto at = resolve(i, true);
        if (at.first == 0) continue;
        std::vector<int> refs;
        std::vector<unsigned> words;
        const int shape = element_data(at, refs, words);
        if (refs.size() > 32) throw_zk(ZKException, 303, "number_of_src_element_nodes<=32");
        // Bit k - 1 stands for local node k, which is why more than 32 nodes are refused. With
        // local nodes 1, 2, 5 and 6 on the boundary, M = 1 + 2 + 16 + 32 = 51.
        unsigned M = 0;
        for (size_t k = 0; k < refs.size(); ++k)
          if (in_b.count(refs[k])) M |= 1u << k;
        if (M == 0) continue;
        // The range test matters because a shape's table can name more nodes than the element has;
        // node and word below index without a test of their own.
        auto in_m = [&](int n) { return n >= 1 && n <= static_cast<int>(refs.size()) && (M & (1u << (n - 1))) != 0; };
        auto node = [&](int n) { return refs[static_cast<size_t>(n - 1)]; };
        auto word = [&](int n) { return words[static_cast<size_t>(n - 1)]; };
        if (Nt == 2) {
          std::vector<std::vector<int>> taken;
          // A bar is taken whole once either of its nodes is on the boundary, as M is not zero
          // here. Other shapes need both ends of an edge on it.
          for (const auto& e : edges_of(shape))
            if (shape == 1 ? static_cast<int>(refs.size()) >= 2 : in_m(e[0]) && in_m(e[1])) taken.push_back(e);
          if (taken.empty()) continue;
          for (const auto& e : taken) {
            const int a = node(e[0]), b = node(e[1]);
            if (!done.insert({std::min(a, b), std::max(a, b)}).second) continue;
            spring({a, b}, {word(e[0]), word(e[1])});
          }
          continue;
        }
        // The first complete face in table order wins, and an element contributes at most that
        // one. A brick with all eight corners on the boundary gives only face 1-2-3-4.
        const std::vector<int>* face = nullptr;
        for (const auto& f : faces_of(shape)) {
          bool all = true;
          for (int n : f) all = all && in_m(n);
          if (all) {
            face = &f;
            break;
          }
        }
        // A face with fewer corners than the target type has nodes cannot fill it: a triangle is
        // skipped when Nt is 4.
        if (face == nullptr || static_cast<int>(face->size()) < Nt) continue;
        const auto& f = *face;
        if (f.size() == 3) {
          spring({node(f[0]), node(f[1]), node(f[2])}, {word(f[0]), word(f[1]), word(f[2])});
          continue;
        }
        // The diagonal turns with the position of the last spring made here.
        if ((last_position / 2) % 2 == 1) {
          spring({node(f[0]), node(f[1]), node(f[2])}, {word(f[0]), word(f[1]), word(f[2])});
          spring({node(f[0]), node(f[2]), node(f[3])}, {word(f[0]), word(f[2]), word(f[3])});
        } else {
          spring({node(f[0]), node(f[1]), node(f[3])}, {word(f[0]), word(f[1]), word(f[3])});
          spring({node(f[1]), node(f[2]), node(f[3])}, {word(f[1]), word(f[2]), word(f[3])});
        }
      }
    }
    // The result is settled before the base class runs, so it reports only whether springs were
    // made here.
    made = generated_elements.GetSize() > 0 ? 1 : 0;
  }
  zk_register_nodal_coordinate_items(model->output_register);
  zk_register_element_description_items(model->output_register);
  ZKMacroElement::generate_elements(model);
  return made;
}
