// Extrusion of the edges and faces of listed elements into new elements, layer by layer.
#include "ZKExtrudeElementSelection/ZKExtrudeElementSelection.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Grows new elements out of listed source elements by sweeping those edges or faces whose nodes
// are in a boundary node list. The one-argument generate_elements takes the shift from the source
// node to the principal node and starts layer 1; the longer overload makes one layer and then
// calls itself on a copy for the next. Named lists link the layers: the elements and top nodes of
// one layer are the source elements and boundary nodes of the following one. check() throws on
// unusable input, while generation itself mostly returns 0 or skips the element.
ZK_IMPLEMENT_OBJECT(ZKExtrudeElementSelection, ZKMacroElement, 2)

namespace {

// The named lists hold the user's ids, not internal positions, so they are compared with
// get_ref_id() values and translated through the id maps.
typedef AB_UM<int, int> IdList;

// A keyword's position here is its case number in read(), so the two must be changed together.
constexpr const char* kKeywords[] = {"SOURCE_NODE", "SOURCE_ELEMPROP", "SOURCE_NODEPROP", "SOURCE_GROUP",
                                     "ACCOMPLISH",  "TIMES",           "DIRECT_FIX",      "INDIRECT_FIX"};

// Throws when there is no current model, so callers can use the reference without a test.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

ZKFEModelGenerate& generator_of(ZKFEModel& model) {
  auto* g = dynamic_cast<ZKFEModelGenerate*>(model.get_generator_ptr(0));
  if (g == nullptr) throw_zk(ZKAllocExc, 401);
  return *g;
}

// Returns null for an empty name, a missing entry or an entry that is not an id list.
IdList* named_list(ZKFEModel& model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(&model);
  if (heap == nullptr || name.GetLength() == 0) return nullptr;
  int index = 0;
  ZKObject* found = get_object_ptr(*heap, name.GetString(), index, -1, 0);
  return index >= 1 ? dynamic_cast<IdList*>(found) : nullptr;
}

// The list of that name, created empty and published when missing.
IdList* ensure_list(ZKFEModel& model, const CString& name) {
  if (IdList* l = named_list(model, name)) return l;
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(&model);
  if (heap == nullptr) return nullptr;
  int index = 0;
  IdList* list = nullptr;
  allocate_object_ptr(*heap, name.GetString(), index, list, -1);
  CString label = name;
  label.MakeUpper();
  label = CString("SELECTION_IDS_") + label;
  // The output item is registered only when none of that name is found, so a list does not get a
  // second one.
  int attr = model.output_register.find_data_attr(label.GetString(), "OUTPUT_DATA", -1, 0);
  if (attr < 1) model.output_register.register_data(new ZKData_LIST_IDS(name.GetString()), attr, nullptr, nullptr, 1);
  return list;
}

// The generator's automatic naming is suspended while a layer is made.
struct NamingPause {
  ZKFEModelGenerate& gen;
  int saved;
  explicit NamingPause(ZKFEModelGenerate& g) : gen(g), saved(g.prop_generation) {
    // Only mode 2 is switched off; other modes stay in force.
    if (saved == 2) gen.prop_generation = 0;
  }
  // Runs on every way out of the block, early returns and exceptions included. A nested layer
  // finds the mode already 0, saves that and puts it back, so the outermost pause restores the
  // real value.
  ~NamingPause() { gen.prop_generation = saved; }
};

enum Kind { EDGE = 0, FACE = 1 };

// select holds the corner numbers that must all be marked for the row to apply. nodes lists the
// side's nodes in building order, corners first and the nodes between them after.
struct Row {
  std::vector<int> select;  // empty: any two nodes
  Kind kind;
  std::vector<int> nodes;
};

// The edges and faces by shape code, tried in order.
const std::vector<Row>& rows_of(int shape) {
  static const std::vector<Row> bar = {{{}, EDGE, {1, 2, 3}}};
  static const std::vector<Row> tri = {
      {{1, 2}, EDGE, {1, 2, 4}}, {{2, 3}, EDGE, {2, 3, 5}}, {{1, 3}, EDGE, {3, 1, 6}}};
  static const std::vector<Row> quad = {
      {{1, 2}, EDGE, {1, 2, 5}}, {{2, 3}, EDGE, {2, 3, 6}}, {{3, 4}, EDGE, {3, 4, 7}}, {{1, 4}, EDGE, {4, 1, 8}}};
  // Faces stand before edges because the first match wins: with nodes 1 to 4 marked, the edge row
  // {1, 2} would match as well.
  static const std::vector<Row> brick = {
      {{1, 2, 3, 4}, FACE, {1, 2, 3, 4, 9, 10, 11, 12}}, {{5, 6, 7, 8}, FACE, {5, 8, 7, 6, 16, 15, 14, 13}},
      {{1, 4, 5, 8}, FACE, {1, 4, 8, 5, 12, 20, 16, 17}}, {{2, 3, 6, 7}, FACE, {2, 6, 7, 3, 18, 14, 19, 10}},
      {{1, 2, 5, 6}, FACE, {1, 5, 6, 2, 17, 13, 18, 9}},  {{3, 4, 7, 8}, FACE, {4, 3, 7, 8, 11, 19, 15, 20}},
      {{1, 2}, EDGE, {1, 2, 9}},   {{2, 3}, EDGE, {2, 3, 10}},  {{3, 4}, EDGE, {3, 4, 11}},  {{1, 4}, EDGE, {4, 1, 12}},
      {{5, 6}, EDGE, {5, 6, 13}},  {{6, 7}, EDGE, {6, 7, 14}},  {{7, 8}, EDGE, {7, 8, 15}},  {{5, 8}, EDGE, {8, 5, 16}},
      {{1, 5}, EDGE, {1, 5, 17}},  {{2, 6}, EDGE, {2, 6, 18}},  {{3, 7}, EDGE, {3, 7, 19}},  {{4, 8}, EDGE, {4, 8, 20}}};
  static const std::vector<Row> tetra = {
      {{1, 2, 3}, FACE, {1, 3, 2, 7, 6, 5}}, {{1, 2, 4}, FACE, {1, 2, 4, 5, 8, 10}},
      {{1, 3, 4}, FACE, {1, 4, 3, 10, 9, 7}}, {{2, 3, 4}, FACE, {2, 3, 4, 6, 9, 8}},
      {{1, 2}, EDGE, {1, 2, 5}}, {{2, 3}, EDGE, {2, 3, 6}}, {{1, 3}, EDGE, {3, 1, 7}},
      {{1, 4}, EDGE, {4, 1, 10}}, {{2, 4}, EDGE, {4, 2, 8}}, {{3, 4}, EDGE, {4, 3, 9}}};
  static const std::vector<Row> wedge = {
      {{1, 2, 3}, FACE, {1, 2, 3, 7, 8, 9}},          {{4, 5, 6}, FACE, {4, 6, 5, 12, 11, 10}},
      {{1, 2, 4, 5}, FACE, {1, 4, 5, 2, 13, 10, 14, 7}}, {{2, 3, 5, 6}, FACE, {6, 3, 2, 5, 15, 8, 14, 11}},
      {{1, 3, 4, 6}, FACE, {4, 1, 3, 6, 13, 9, 15, 12}}, {{1, 2}, EDGE, {1, 2, 7}}};
  static const std::vector<Row> none;
  // Shape codes without a table get the empty one, so their elements find no row and are skipped.
  switch (shape) {
    case 1: return bar;
    case 2: case 10: return tri;
    case 3: case 11: return quad;
    case 4: case 8: return brick;
    case 5: return tetra;
    case 6: case 9: return wedge;
    default: return none;
  }
}

ZKElementType* group_type(ZKFEModel& model, int g) {
  return g >= 1 && g <= model.element_groups.GetSize() ? model.element_groups(g).get_element_type(&model) : nullptr;
}

CString group_type_label(ZKFEModel& model, int g) {
  if (g < 1 || g > model.element_groups.GetSize()) return CString();
  const int t = static_cast<int>(model.element_groups(g).element_type);
  return t >= 1 && t <= model.element_types.GetSize() ? model.element_types(t).label(&model) : CString();
}

CString text_of(int v) { return zkint_to_zkstring(v, 0); }

// A base node's new nodes in one layer: its base-side and its top node (ids).
struct Extruded {
  int base = 0;
  int top = 0;
};

}  // namespace

// One slot is made up front; check() accepts exactly one source node.
ZKExtrudeElementSelection::ZKExtrudeElementSelection() { source_nodes.SetSize(1, -1); }

// Each further layer works on such a copy, so a new input field has to be added here and in
// operator=, or later layers will not see it.
ZKExtrudeElementSelection::ZKExtrudeElementSelection(const ZKExtrudeElementSelection& src) : ZKMacroElement(src) {
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_nodes = src.source_nodes;
  layer_count = src.layer_count;
  source_group = src.source_group;
  direct_fix = src.direct_fix;
}

ZKExtrudeElementSelection& ZKExtrudeElementSelection::operator=(const ZKExtrudeElementSelection& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  source_elemprop = src.source_elemprop;
  source_nodeprops = src.source_nodeprops;
  source_nodes = src.source_nodes;
  layer_count = src.layer_count;
  source_group = src.source_group;
  direct_fix = src.direct_fix;
  return *this;
}

void ZKExtrudeElementSelection::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  int version = 2;
  // The version is needed on loading only: direct_fix is stored from version 2 on, and older
  // archives get 0.
  if (!ar.IsStoring()) {
    version = get_archive_version_id(GetThisClass());
    if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  if (ar.IsStoring())
    ar << layer_count;
  else
    ar >> layer_count;
  source_group.Serialize(ar);
  if (ar.IsStoring())
    ar << source_elemprop;
  else
    ar >> source_elemprop;
  if (ar.IsStoring())
    ar << direct_fix;
  else if (version >= 2)
    ar >> direct_fix;
  else
    direct_fix = 0;
  source_nodeprops.Serialize(ar);
  source_nodes.Serialize(ar);
}

CString ZKExtrudeElementSelection::item_label(int item) const {
  // The numbering moves with the list sizes. With k = 1 and m = 3, item 5 is the element list, 6
  // the source node, 7 to 9 the node lists, 10 the count, 11 the group and 12 the fix flag.
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_label(item);
  char text[32];
  if (item == 5) return CString("Src Elemprop");
  if (item <= 5 + k) return std::snprintf(text, sizeof text, "SPN%i", item - 5), CString(text);
  if (item <= 5 + k + m) return std::snprintf(text, sizeof text, "SrcNodeProp%i", item - 5 - k), CString(text);
  if (item == 6 + k + m) return CString("Count");
  if (item == 7 + k + m) return CString("SrcGr");
  if (item == 8 + k + m) return CString("DFix");
  return CString("Unknown");
}

int ZKExtrudeElementSelection::item_type(int item) const {
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_type(item);
  // Type 2 goes with a CString pointer and 3 with an integer, matching what item_ptr returns for
  // the same number.
  if (item == 5 || (item > 5 + k && item <= 5 + k + m)) return 2;
  if (item <= 8 + k + m) return 3;
  return 0;
}

void* ZKExtrudeElementSelection::item_ptr(int item) const {
  const int k = source_nodes.GetSize(), m = source_nodeprops.GetSize();
  if (item <= 4) return ZKMacroElement::item_ptr(item);
  if (item == 5) return const_cast<CString*>(&source_elemprop);
  if (item <= 5 + k) {
    auto& id = const_cast<ZKMacroNodeSmartId&>(source_nodes(item - 5));
    // scratch is a single buffer shared by the id items, so the value must be used before the next
    // call that fills it.
    scratch = zk_selection_shown_id(id);
    return &scratch;
  }
  if (item <= 5 + k + m) return const_cast<CString*>(&source_nodeprops(item - 5 - k));
  if (item == 6 + k + m) return const_cast<int32_t*>(&layer_count);
  if (item == 7 + k + m) {
    scratch = static_cast<int>(source_group) != 0 ? source_group.get_ref_id() : 0;
    return &scratch;
  }
  if (item == 8 + k + m) return const_cast<int32_t*>(&direct_fix);
  return nullptr;
}

int ZKExtrudeElementSelection::number_of_items() const {
  // The last 4 are the element list name, the count, the source group and the fix flag.
  return 4 + source_nodes.GetSize() + source_nodeprops.GetSize() + 4;
}

int ZKExtrudeElementSelection::read() {
  return zk_selection_read(*this, 8, kKeywords, [this](int k) {
    switch (k) {
      case 0: {
        const int ref = zk_selection_read_int(1);
        if (source_nodes.GetSize() < 1) source_nodes.SetSize(1, -1);
        source_nodes(1).set_ref_id(ref, -1);
        break;
      }
      case 1: zk_selection_read_name(source_elemprop); break;
      case 2: zk_selection_read_names(source_nodeprops); break;
      case 3: source_group.set_ref_id(zk_selection_read_int(INT_MIN), -1); break;
      case 4: layer_count = zk_selection_read_int(1); break;
      // TIMES changes nothing; it lets the input read "ACCOMPLISH 3 TIMES", where the number is
      // taken by the keyword before it.
      case 5: break;
      case 6: direct_fix = 1; break;
      case 7: direct_fix = 0; break;
    }
  });
}

// The order matters: the base check comes first, then the nodes, the groups and at last the named
// lists, and the first failure throws.
void ZKExtrudeElementSelection::check() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = generator_of(model);
  const CString me = label(&gen);
  const int n = principal_nodes.GetSize();
  if (n != 1) throw_zk(ZKFEModelGenerateExc, 311, text_of(n), me);
  if (source_nodes.GetSize() != 1 || static_cast<int>(source_nodes(1)) == 0)
    throw_zk(ZKFEModelGenerateExc, 315, text_of(1), me);
  const int sn = static_cast<int>(source_nodes(1));
  // The node needs a slot in the generator's table, and that slot must hold a node with an id of
  // at least 1.
  if (sn < 1 || sn > gen.macro_nodes.GetSize() || static_cast<int>(gen.macro_nodes(sn).id) < 1)
    throw_zk(ZKFEModelGenerateExc, 304, "source_node_id", text_of(source_nodes(1).get_ref_id()), me);
  const int g = static_cast<int>(group_id), sg = static_cast<int>(source_group);
  // A negative group number is looked up by its absolute value so that the message can show the
  // user's id; an unset group is shown as 0.
  if (g < 1 || g > model.element_groups.GetSize())
    throw_zk(ZKFEModelGenerateExc, 304, "group_id", text_of(g == 0 ? 0 : group_id.get_ref_id(std::abs(g))), me);
  if (sg < 1 || sg > model.element_groups.GetSize())
    throw_zk(ZKFEModelGenerateExc, 304, "source_group_id",
             text_of(sg == 0 ? 0 : source_group.get_ref_id(std::abs(sg))), me);
  if (source_elemprop.GetLength() == 0 || named_list(model, source_elemprop) == nullptr)
    throw_zk(ZKFEModelGenerateExc, 304, "ElemProp", source_elemprop, me);
  // Only the first node list, the boundary, is required. Generation skips further lists that it
  // does not find.
  const CString first = source_nodeprops.GetSize() >= 1 ? source_nodeprops(1) : CString();
  if (first.GetLength() == 0 || named_list(model, first) == nullptr)
    throw_zk(ZKFEModelGenerateExc, 304, "NodeProp", first, me);
}

int ZKExtrudeElementSelection::generate_elements(ZKFEModel* model) {
  if (model == nullptr) return 0;
  ZKFEModelGenerate& gen = generator_of(*model);
  const int D = model->get_dimension() == 3 ? 3 : 2;
  RCV v(D);
  const int p = std::abs(static_cast<int>(principal_nodes.GetSize() >= 1 ? principal_nodes(1) : 0));
  const int s = source_nodes.GetSize() >= 1 ? std::abs(static_cast<int>(source_nodes(1))) : 0;
  if (p < 1 || p > gen.macro_nodes.GetSize() || s < 1 || s > gen.macro_nodes.GetSize()) return 0;
  const RCV& to = gen.macro_nodes(p).coords;
  const RCV& from = gen.macro_nodes(s).coords;
  // This is the shift of one layer, not of the whole extrusion: source node (0,0,0), principal
  // node (0,0,3) and a count of 3 give a total height of 9. Coordinates a node lacks count as 0.
  for (int k = 1; k <= D; ++k) v(k) = (k <= to.rows() ? to(k) : 0.0) - (k <= from.rows() ? from(k) : 0.0);
  return generate_elements(model, 1, v);
}

int ZKExtrudeElementSelection::generate_elements(ZKFEModel* model, int layer, const RCV& v) {
  // Nodes already generated mean the work was done, so a second call adds nothing.
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  node_prop_names.RemoveAll();
  node_props.RemoveAll();
  ZKFEModelGenerate& gen = generator_of(*model);
  const int tg = std::abs(static_cast<int>(group_id));
  const int sg = std::abs(static_cast<int>(source_group));
  ZKElementType* target_type = group_type(*model, tg);
  ZKElementType* source_type = group_type(*model, sg);
  if (target_type == nullptr || source_type == nullptr) return 0;
  const int Nt = target_type->get_total_number_of_nodes();
  // A bit mask of the nodes the source type has: bit n - 1 stands for node n.
  const unsigned present = source_type->get_decorated_type(nullptr);
  const int shape = source_type->element_shape;
  int made = 0;
  {
    // The inner block ends the pause before the output items are registered and the base method
    // runs.
    NamingPause pause(gen);
    IdList* source = named_list(*model, source_elemprop);
    if (source == nullptr) return 0;
    // The default name for the new elements: source list "WALL" gives "WALL$".
    if (elem_prop.GetLength() == 0) elem_prop = source_elemprop + "$";
    if (source->GetSize() == 0 || source_nodeprops.GetSize() == 0) return 0;
    const CString B = source_nodeprops(1);
    const int L = source_elemprop.GetLength();
    // The names for the base and top nodes go in at places 2 and 3, which pushes the user's
    // further lists to 4 and up. With elem_prop "WALL$" and boundary "EDGE" they are
    // "WALL$_EDGE<-" and "WALL$_EDGE->".
    if (layer == 1) {
      CString lo = elem_prop + "_" + B + "<-", hi = elem_prop + "_" + B + "->";
      source_nodeprops.InsertAtF(2, lo);
      source_nodeprops.InsertAtF(3, hi);
    } else {
      CString empty;
      while (source_nodeprops.GetSize() < 3) source_nodeprops.AddF(empty);
      // The copied names start with the previous layer's element list name, which is now
      // source_elemprop. Cutting its L characters and putting the new name in front turns
      // "WALL$_EDGE<-" into "WALL$$1_EDGE<-".
      source_nodeprops(2) = elem_prop + source_nodeprops(2).Mid(L);
      source_nodeprops(3) = elem_prop + source_nodeprops(3).Mid(L);
    }
    const CString base_list = source_nodeprops(2), top_list = source_nodeprops(3);
    IdList* boundary = named_list(*model, B);
    if (boundary == nullptr) return 0;
    std::set<int> in_b;
    for (int i = 1; i <= boundary->GetSize(); ++i) in_b.insert((*boundary)(i));
    // A copy of the ids, so that elements added to a list during the loop do not lengthen it.
    const std::vector<int> entries = [&] {
      std::vector<int> e;
      for (int i = 1; i <= source->GetSize(); ++i) e.push_back((*source)(i));
      return e;
    }();
    const int space = model->get_space_type();
    const int D = model->get_dimension() == 3 ? 3 : 2;
    std::map<int, Extruded> extruded;  // by source node id, for this layer
    std::vector<int> extruded_order;

    // Creates a node at the place of node at, moved by v if asked, and returns its user id. The
    // coordinates are copied to xyz before the output call, which may move the model's nodes and
    // leave x dangling.
    auto new_node = [&](int at, bool shifted) {
      const RCV& x = model->nodes(at).coords;
      double xyz[3] = {0.0, 0.0, 0.0};
      for (int k = 1; k <= D && k <= x.rows(); ++k) xyz[k - 1] = x(k) + (shifted && k <= v.rows() ? v(k) : 0.0);
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      const int p = zk_macro_output_node(*model, ref, xyz[0], xyz[1], xyz[2]);
      SId<int, int, ZKNode> sid;
      sid.attach_id(p);
      generated_nodes.AddF(sid);
      return ref;
    };
    auto extrude_node = [&](int ref) -> Extruded {
      // A node shared by several source elements is extruded once per layer; the later elements
      // reuse its pair, and that keeps the new elements connected.
      auto found = extruded.find(ref);
      if (found != extruded.end()) return found->second;
      const int at = model->nodes_smart_ids_map.get_id(ref, -1, 1);
      Extruded e;
      // With direct_fix the source node itself becomes the base, so the new elements hang on the
      // old mesh. Otherwise a second node is made at the same place. Both ways the base is entered
      // in generated_nodes.
      if (direct_fix) {
        e.base = ref;
        SId<int, int, ZKNode> sid;
        sid.attach_id(at);
        generated_nodes.AddF(sid);
      } else {
        e.base = new_node(at, false);
      }
      e.top = new_node(at, true);
      output_nodeprop(e.base, base_list.GetString());
      output_nodeprop(e.top, top_list.GetString());
      extruded[ref] = e;
      extruded_order.push_back(ref);
      return e;
    };
    // Builds one element of 2f nodes from f base nodes and their top nodes. c is the number of
    // corners and matters for faces only.
    auto make_element = [&](const std::vector<int>& base, const std::vector<unsigned>& flags, Kind kind, int c) {
      const int f = static_cast<int>(base.size());
      std::vector<int> nodes(static_cast<size_t>(2 * f), 0);
      std::vector<unsigned> words(static_cast<size_t>(2 * f), 0u);
      for (int k = 0; k < f; ++k) {
        const Extruded e = extrude_node(base[static_cast<size_t>(k)]);
        int bp = 0, tp = 0;  // 1-based positions
        // Top corners come first, then base corners, then the nodes between corners in the same
        // order. For c = 4 and f = 8 the top corners go to 1 to 4, the base corners to 5 to 8, the
        // remaining top nodes to 9 to 12 and the remaining base nodes to 13 to 16.
        if (kind == FACE) {
          if (k < c)
            bp = c + 1 + k, tp = k + 1;
          else
            bp = 2 * c + 1 + k, tp = c + 1 + k;
        } else if (k == 0) {
          bp = 2, tp = 3;
        } else if (k == 1) {
          bp = 1, tp = 4;
        } else {
          bp = f - k + 4, tp = f + k + 1;
        }
        if (bp < 1 || bp > 2 * f || tp < 1 || tp > 2 * f) continue;
        nodes[static_cast<size_t>(bp - 1)] = e.base;
        nodes[static_cast<size_t>(tp - 1)] = e.top;
        // The base and the top node both inherit the source node's word.
        words[static_cast<size_t>(bp - 1)] = words[static_cast<size_t>(tp - 1)] = flags[static_cast<size_t>(k)];
      }
      ZKElementGroup& target = model->element_groups(tg);
      const int ref = target.elements_map.generate_next_ref_id(0, 1);
      const int p = zk_macro_output_element(*model, tg, ref, nodes.data(), 2 * f);
      bool any_word = false;
      for (unsigned w : words) any_word = any_word || w != 0u;
      // The words are stored only if at least one is not zero; otherwise the new element's
      // local_dofs are left alone. The element is fetched by its position after the output call
      // has created it.
      if (any_word) {
        ZKElement& el = model->element_groups(tg).elements(p);
        el.local_dofs().SetSize(2 * f, -1);
        for (int i = 1; i <= 2 * f; ++i) el.local_dofs()(i) = words[static_cast<size_t>(i - 1)];
      }
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(tg);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) output_elemprop(ref, elem_prop.GetString());
    };

    for (int id : entries) {
      ZKElementGroup& group = model->element_groups(sg);
      const int e = group.elements_map.get_id(id, -1, 1);
      // A listed id without a live element in the source group is reported, if a message stream
      // exists, and the loop goes on with the next one.
      if (e < 1 || e > group.elements.GetSize() || static_cast<int>(group.elements(e).element_id) < 1) {
        if (ZKZeltoStreams::zkmsg_ptr != nullptr)
          zkmsg << "\n" << zk_issue_message("ZKFEModel", 722, "element_id", text_of(id), "generating element")
                << std::flush;
        continue;
      }
      // Copied out: new elements may move the source group's elements.
      std::vector<int> refs;
      std::vector<unsigned> flags;
      {
        ZKElement& el = group.elements(e);
        const int nn = el.incidences.GetSize();
        // The node marks below are kept in one 32-bit word, one bit per node.
        if (nn > 32) throw_zk(ZKException, 303, "number_of_src_element_nodes<=32");
        for (int i = 1; i <= nn; ++i) {
          refs.push_back(el.incidences(i).get_ref_id());
          flags.push_back(i <= el.local_dofs().GetSize() ? el.local_dofs()(i) : 0u);
        }
      }
      // Marks the element's nodes that lie in the boundary list. Nodes 2 and 3 give M = 6 and j =
      // 2; fewer than two marks cannot form a side.
      unsigned M = 0;
      for (size_t i = 0; i < refs.size(); ++i)
        if (in_b.count(refs[i])) M |= 1u << i;
      const int j = __builtin_popcount(M);
      if (j < 2 || shape < 1 || shape > 11) continue;
      const Row* row = nullptr;
      // Takes the first row whose select nodes are all marked. The bar's empty select passes at
      // once, since j is at least 2 here.
      for (const Row& r : rows_of(shape)) {
        bool all = true;
        for (int n : r.select) all = all && (M & (1u << (n - 1))) != 0;
        if (all) {
          row = &r;
          break;
        }
      }
      if (row == nullptr) continue;
      // The row's first j nodes that the element type has, renumbered to its own nodes.
      std::vector<int> kept;
      // j cuts off the nodes between corners when they are not marked: with only nodes 2 and 3 of
      // a quadrilateral in the list, row {2, 3, 6} gives just the two corners.
      for (int i = 0; i < j && i < static_cast<int>(row->nodes.size()); ++i) {
        const int n = row->nodes[static_cast<size_t>(i)];
        if ((present & (1u << (n - 1))) == 0) continue;
        // The tables use full numbering, while the element stores only the nodes its type has, so
        // the absent lower numbers are subtracted. Without node 5, node 6 is the element's 5th.
        kept.push_back(n - __builtin_popcount(~present & ((1u << (n - 1)) - 1u)));
      }
      const int f = static_cast<int>(kept.size());
      if (space == 1) continue;
      // Space types 2 and 4 sweep edges and type 3 sweeps faces, with at least 2 or 3 nodes; type
      // 1 produces nothing and any other value throws.
      if (space == 2 || space == 4) {
        if (row->kind != EDGE || f < 2) continue;
      } else if (space == 3) {
        if (row->kind != FACE || f < 3) continue;
      } else {
        throw_zk(ZKException, 303, "0");
      }
      std::vector<int> base;
      std::vector<unsigned> base_flags;
      for (int n : kept) {
        if (n < 1 || n > static_cast<int>(refs.size())) continue;
        base.push_back(refs[static_cast<size_t>(n - 1)]);
        base_flags.push_back(flags[static_cast<size_t>(n - 1)]);
      }
      const int fb = static_cast<int>(base.size());
      const int corners = row->kind == EDGE ? 2 : static_cast<int>(row->select.size());
      // The target type has too few nodes per side, so only the corners are kept if it fits them
      // exactly. An edge of 3 nodes with a 4-node target has 4 / 2 = 2 < 3 and keeps 2.
      if (Nt / 2 < fb) {
        int keep = 0;
        if (row->kind == EDGE && Nt == 4)
          keep = 2;
        else if (row->kind == FACE && corners == 3 && Nt == 6)
          keep = 3;
        else if (row->kind == FACE && corners == 4 && Nt == 8)
          keep = 4;
        // A four-cornered face does not fit a 6-node target, so it is cut along the diagonal from
        // base[0] to base[2] and gives two elements. Both use the same extruded nodes on the cut,
        // so no gap opens.
        if (row->kind == FACE && corners == 4 && Nt == 6 && fb == 4) {
          if (ZKZeltoStreams::zkmsg_ptr != nullptr)
            zkmsg << "\n"
                  << zk_issue_message("ZKFEModelGenerate", 701, text_of(base[0]), text_of(base[1]), text_of(base[2]),
                                      text_of(base[3]), group_type_label(*model, tg), label(&gen))
                  << std::flush;
          make_element({base[0], base[1], base[2]}, {base_flags[0], base_flags[1], base_flags[2]}, FACE, 3);
          make_element({base[0], base[2], base[3]}, {base_flags[0], base_flags[2], base_flags[3]}, FACE, 3);
          continue;
        }
        // No corner count fits the target type, so this side is left out.
        if (keep == 0) continue;
        base.resize(static_cast<size_t>(keep));
        base_flags.resize(static_cast<size_t>(keep));
      }
      // The corner count is capped by the nodes really present, because make_element derives its
      // places from it.
      make_element(base, base_flags, row->kind, row->kind == EDGE ? 2 : std::min(corners, static_cast<int>(base.size())));
    }

    // Further node lists: their extruded nodes on both sides.
    for (int i = 4; i <= source_nodeprops.GetSize(); ++i) {
      const CString F = source_nodeprops(i);
      const CString lo = elem_prop + "_" + F + "<-", hi = elem_prop + "_" + F + "->";
      // Both lists are created before the source list is looked up, so they exist even if they
      // stay empty.
      ensure_list(*model, lo);
      ensure_list(*model, hi);
      IdList* list = named_list(*model, F);
      if (list == nullptr) continue;
      for (int k = 1; k <= list->GetSize(); ++k) {
        auto found = extruded.find((*list)(k));
        // Only nodes extruded in this layer have partners to enter.
        if (found == extruded.end()) continue;
        zk_macro_add_to_named_list(*model, lo.GetString(), found->second.base, 1);
        zk_macro_add_to_named_list(*model, hi.GetString(), found->second.top, 1);
      }
    }

    if (layer < layer_count) {
      // The next layer works on a copy so that this object keeps its own list names.
      ZKExtrudeElementSelection next(*this);
      next.source_elemprop = elem_prop;
      // The names count the layers: "WALL$" is followed by "WALL$$1", and from then on the digits
      // after the last '$' are replaced, giving "WALL$$2" for layer 3.
      if (layer == 1) {
        next.elem_prop = elem_prop + "$1";
      } else {
        const int dollar = elem_prop.ReverseFind('$');
        next.elem_prop = elem_prop.Left(dollar + 1) + text_of(layer);
      }
      // This layer's top nodes are the next layer's boundary, and its new elements, which lie in
      // the target group, are the next source.
      next.source_nodeprops(1) = source_nodeprops(3);
      next.source_group = group_id;
      // Without clearing, the copy would still hold this layer's nodes and the check at the start
      // would make it return at once.
      next.generated_nodes.RemoveAll();
      next.generated_elements.RemoveAll();
      next.generate_elements(model, layer + 1, v);
      // The results are handed back up through the layers, so the first object ends up with the
      // nodes and elements of them all.
      for (int i = 1; i <= next.generated_nodes.GetSize(); ++i) generated_nodes.AddF(next.generated_nodes(i));
      for (int i = 1; i <= next.generated_elements.GetSize(); ++i)
        generated_elements.AddF(next.generated_elements(i));
      // The copy must not take this macro-element's id with it.
      next.id.attach_id(0);
    }
    // A yes or no result, not a count; elements handed back by deeper layers are included.
    made = generated_elements.GetSize() > 0 ? 1 : 0;
  }
  zk_register_nodal_coordinate_items(model->output_register);
  zk_register_element_description_items(model->output_register);
  ZKMacroElement::generate_elements(model);
  return made;
}
