// The macro-element base: common keywords, common check, removal of what was generated
// and the assignment of generated nodes and elements to named lists.
#include "ZKMacroElement/ZKMacroElement.h"
#include "Vmesh/zelto_interface.h"

#include <cstdio>
#include <cstdlib>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Common part of the macro elements: it reads their keywords, checks them against the model, files
// generated nodes and elements in named lists and removes them again. read collects the
// definition, and EXECUTE in the input runs check and then generate_elements, which here builds no
// mesh but works on the ids already in generated_nodes and generated_elements. Reading, checking,
// filing and removing need a current model in FE_Model_Ptr. The model's generator supplies the
// maps to user ids and, in prop_generation, the mode that decides which lists are filled.
ZK_IMPLEMENT_OBJECT(ZKMacroElement, ZKData, 1)

namespace {

// read switches on positions in this table, so the enum below must list the words in the same
// order.
constexpr const char* kKeywords[] = {"THROUGH", "NODES", "NODE", "GROUP", "NAME", "EXECUTE",
                                     "ELEMPROP", "NODEPROP", "SHAPE", "BAR", "QUAD", "HEXA"};
enum { KW_THROUGH = 0, KW_NODES, KW_NODE, KW_GROUP, KW_NAME, KW_EXECUTE, KW_ELEMPROP, KW_NODEPROP, KW_SHAPE,
       KW_BAR, KW_QUAD, KW_HEXA };
constexpr const char* kCounterKeys[] = {"COUNTER", "BASE", "ELEMENT_BASE", "NODAL_BASE"};
enum { CK_COUNTER = 0, CK_BASE, CK_ELEMENT_BASE, CK_NODAL_BASE };
constexpr const char* kCounter[] = {"COUNTER"};
constexpr const char* kId[] = {"ID"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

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

CString formatted(const CString& format, int id) {
  char text[512];
  std::snprintf(text, sizeof text, format.GetString(), id);
  return CString(text);
}

void warn_invalid(const char* what, int id) {
  if (ZKZeltoStreams::zkmsg_ptr == nullptr) return;
  zkmsg << "\n" << zk_issue_message("ZKFEModel", 722, what, zkint_to_zkstring(id, 0), "deleting macro element")
        << std::flush;
}

}  // namespace

// The call below takes no model, so the one given here must be the current one, or the id would be
// filed elsewhere than the caller meant.
int zk_macro_add_to_named_list(ZKFEModel& model, const char* name, int id, int unique) {
  if (FE_Model_Ptr.get() != &model) throw_zk(ZKException, 303, "model == FE_Model_Ptr");
  return zelto_add_selection_id(name, id, unique);
}

// Makes sure a result attribute is registered: a hit refreshes the cached index, otherwise an
// object of the named class is created and registered. If that yields no ZKDataAttr, cached keeps
// its old value.
void zk_macro_ensure_output_attr(ZKFEModel& model, const char* name, const char* location, const char* class_name,
                                 int32_t& cached) {
  const int found = model.output_register.find_data_attr(name, location, cached, 0);
  if (found >= 1) {
    cached = found;
    return;
  }
  ZKObject* created = ZKObject::create_object_of_kind(class_name, ZKDataAttr::GetThisClass(), 1);
  auto* attr = dynamic_cast<ZKDataAttr*>(created);
  if (attr == nullptr) {
    delete created;
    return;
  }
  int id = 0;
  model.output_register.register_data(attr, id, nullptr, nullptr, 1);
  cached = id;
}

// Works through the assignment, so a new field has to be added there and in Serialize, not here.
ZKMacroElement::ZKMacroElement(const ZKMacroElement& src) : ZKData(src) { *this = src; }

ZKMacroElement& ZKMacroElement::operator=(const ZKMacroElement& src) {
  if (this == &src) return *this;
  ZKData::operator=(src);
  group_id = src.group_id;
  id = src.id;
  name = src.name;
  shape = src.shape;
  decoration = src.decoration;
  principal_nodes = src.principal_nodes;
  node_flags = src.node_flags;
  elem_prop = src.elem_prop;
  node_prop_names = src.node_prop_names;
  node_props = src.node_props;
  generated_nodes = src.generated_nodes;
  generated_elements = src.generated_elements;
  return *this;
}

// The order must be the same for storing and loading. No archive version is looked at, so an added
// or moved field would make existing records unreadable.
void ZKMacroElement::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  id.Serialize(ar);
  if (ar.IsStoring())
    ar << name << shape << decoration << elem_prop;
  else
    ar >> name >> shape >> decoration >> elem_prop;
  group_id.Serialize(ar);
  principal_nodes.Serialize(ar);
  node_props.Serialize(ar);
  node_prop_names.Serialize(ar);
  node_flags.Serialize(ar);
  generated_nodes.Serialize(ar);
  generated_elements.Serialize(ar);
}

CString ZKMacroElement::item_label(int item) const {
  switch (item) {
    case 1: return CString("Name           ");
    case 2: return CString("Type                       ");
    case 3: return CString("Decor");
    case 4: return CString("Shape    ");
    default: return CString("Unknown");
  }
}

// Tells how to read what item_ptr returns: 2 for the CString of item 1, 1 for the plain text of
// items 2 and 4, 3 for the bit mask of item 3, and 0 for an unknown item.
int ZKMacroElement::item_type(int item) const {
  static const int types[] = {0, 2, 1, 3, 1};
  return item >= 1 && item <= 4 ? types[item] : 0;
}

// Items 1 and 3 point into this object and are valid only while it lives; the other results are
// constant text that must not be written to.
void* ZKMacroElement::item_ptr(int item) const {
  switch (item) {
    case 1: return const_cast<CString*>(&name);
    case 2: return const_cast<char*>(GetRuntimeClass()->m_lpszClassName);
    case 3: return const_cast<uint32_t*>(&decoration);
    case 4: return const_cast<char*>(shape_name(shape));
    default: return const_cast<char*>("Unknown");
  }
}

// The absolute value lets a negative id still find its cell in the map; the result is 0 without an
// id, a model or a generator.
int ZKMacroElement::user_id() const {
  const int k = std::abs(static_cast<int>(id));
  ZKFEModel* model = FE_Model_Ptr.get();
  if (k < 1 || model == nullptr) return 0;
  auto* g = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  return g != nullptr ? g->macro_elements_smart_ids_map.get_ref_id(k) : 0;
}

CString ZKMacroElement::label(ZKFEModelGenerate* /*generator*/) {
  return CString("macro element id: ") + zkint_to_zkstring(user_id(), 0) + ", name: " + name +
         " type: " + GetRuntimeClass()->m_lpszClassName;
}

// The lowest bit comes first and the text ends at the highest set bit: 5 gives x_x, 8 gives ___x
// and 0 gives an empty text.
CString ZKMacroElement::decoration_string(uint32_t bits) {
  CString s;
  int top = 0;
  for (int k = 1; k <= 32; ++k)
    if (bits & (1u << (k - 1))) top = k;
  for (int k = 1; k <= top; ++k) s += (bits & (1u << (k - 1))) ? "x" : "_";
  return s;
}

// Each pass clears the lowest set bit: 6 becomes 4, then 0, so the count is 2.
int ZKMacroElement::count_bits(uint32_t bits) {
  int n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
}

const char* ZKMacroElement::shape_name(int shape) {
  switch (shape) {
    case 1: return "BAR";
    case 2: case 10: return "TRIANGLE";
    case 3: case 11: return "QUAD";
    case 4: return "BRICK";
    case 5: return "TETRA";
    case 6: return "WEDGE";
    case 7: return "BAR STRIP";
    case 12: return "PYRAM";
    default: return "GENERIC";
  }
}

// Reads until a word outside the table and returns how many keywords were taken. EXECUTE works
// with what was read before it, so it belongs after the definition.
int ZKMacroElement::read() {
  ZKFEModel& model = current_model();
  int consumed = 0;
  for (;;) {
    const int k = zkinp.read_keyword(12, kKeywords);
    if (k < 0) return consumed;
    ++consumed;
    switch (k) {
      case KW_THROUGH: case KW_SHAPE: break;
      case KW_NODES: case KW_NODE: {
        int ref = 0;
        // Numbers are taken until an extraction fails, so the list has no fixed length and may be
        // empty.
        while (!(zkinp >> ref).fail()) {
          ZKMacroNodeSmartId node;
          node.set_ref_id(ref, -1);
          principal_nodes.AddF(node);
          node_flags.AddF(0u);
        }
        // The word that ended the list left the stream in a failed state; without clearing it the
        // keywords after the list could not be read. At the end of the input the state is left
        // alone.
        if (!zkinp.eof()) zkinp.clear(0);
        break;
      }
      case KW_GROUP: {
        int g = 0;
        if ((zkinp >> g).fail()) syntax_error();
        group_id.set_ref_id(g, -1);
        if (zkinp.read_keyword(1, kCounter) != 0) break;
        ZKFEModelGenerate& gen = generator_of(model);
        const int key = zkinp.read_keyword(4, kCounterKeys);
        int value = 0;
        if ((zkinp >> value).fail()) syntax_error();
        // Every key but NODAL_BASE, and also a missing one, sets the element counter of group g.
        if (key == CK_NODAL_BASE)
          gen.node_counter = value;
        else
          gen.element_counters[g] = value;
        // The second pair is optional: ELEMENT_BASE 100 NODAL_BASE 500 sets the group's element
        // counter to 100 and the node counter to 500.
        const int second = zkinp.read_keyword(4, kCounterKeys);
        if (second == CK_ELEMENT_BASE || second == CK_NODAL_BASE) {
          if ((zkinp >> value).fail()) syntax_error();
          if (second == CK_NODAL_BASE)
            gen.node_counter = value;
          else
            gen.element_counters[g] = value;
        }
        break;
      }
      case KW_NAME:
        name = "";
        if (zkinp.read_quotation(name) < 0) syntax_error();
        break;
      case KW_EXECUTE:
        check();
        generate_elements(&model);
        break;
      case KW_ELEMPROP:
        if (zkinp.read_quotation(elem_prop) < 0) syntax_error();
        break;
      case KW_NODEPROP: {
        CString prop;
        if (zkinp.read_quotation(prop) < 0) syntax_error();
        int b = 0;
        for (int i = 1; i <= node_prop_names.GetSize(); ++i)
          if (node_prop_names(i) == prop) b = i;
        if (b == 0) {
          b = node_prop_names.GetSize() + 1;
          // Finds the first name that sorts after the new one, so the names stay sorted; if there
          // is none, the new name goes to the end.
          for (int i = 1; i <= node_prop_names.GetSize(); ++i)
            if (prop < node_prop_names(i)) {
              b = i;
              break;
            }
          node_prop_names.InsertAtF(b, prop);
          // Inserting moves the later names up, so the stored indices must follow: with names A
          // and C and a new B at 2, C moves to 3 and entries of 2 become 3.
          for (int i = 1; i <= node_props.GetSize(); ++i)
            if (node_props(i) >= b) ++node_props(i);
        }
        // Each ID gives a 1-based position in node_props. Positions not yet present are filled
        // with 0, so ID 3 on an empty array gives 0, 0, b.
        while (zkinp.read_keyword(1, kId) == 0) {
          int p = 0;
          if ((zkinp >> p).fail() || p < 1) syntax_error();
          while (node_props.GetSize() < p) node_props.AddF(0);
          node_props(p) = b;
        }
        break;
      }
      case KW_BAR: shape = 1; break;
      case KW_QUAD: shape = 3; break;
      case KW_HEXA: shape = 4; break;
    }
  }
}

void ZKMacroElement::check() {
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = generator_of(model);
  for (int i = 1; i <= principal_nodes.GetSize(); ++i) {
    const int k = static_cast<int>(principal_nodes(i));
    // A placeholder (referred to, never given coordinates) cannot place the mesh either.
    if (k < 1 || k > gen.macro_nodes.GetSize() || static_cast<int>(gen.macro_nodes(k).id) < 0) {
      // An id that names no cell of the map (0 in the input) is shown as 0.
      const int cell = std::abs(k);
      const int ref = cell >= 1 && cell <= gen.macro_nodes_smart_ids_map.GetSize()
                          ? gen.macro_nodes_smart_ids_map.get_ref_id(cell)
                          : 0;
      throw_zk(ZKFEModelExc, 301, "macro_element_node_id", zkint_to_zkstring(ref, 0), label(&gen));
    }
  }
  const int g = static_cast<int>(group_id);
  // The group must already exist in the model. A negative index still yields its user id for the
  // message, and 0 is shown as 0.
  if (g < 1 || g > model.element_groups.GetSize())
    throw_zk(ZKFEModelExc, 301, "group_id", zkint_to_zkstring(g == 0 ? 0 : group_id.get_ref_id(std::abs(g)), 0),
             label(&gen));
  // A decoration of 0 skips the test; otherwise it needs one set bit per principal node, so 11,
  // binary 1011, needs 3 nodes.
  if (decoration != 0 && count_bits(decoration) != principal_nodes.GetSize())
    throw_zk(ZKFEModelGenerateExc, 309, decoration_string(decoration),
             zkint_to_zkstring(principal_nodes.GetSize(), 0), label(&gen));
}

void ZKMacroElement::output_nodeprop(int node_id, const char* list_name) {
  ZKFEModel& model = current_model();
  if (FE_Model_Ptr.get() != &model) throw_zk(ZKException, 303, "model == FE_Model_Ptr");
  ZKFEModelGenerate& gen = generator_of(model);
  const int m = gen.prop_generation;
  const bool named = list_name != nullptr && *list_name != '\0';
  // Mode 0 uses the list name given, and mode 1 does so if there is one. In the remaining cases
  // the node goes to a list named after the macro element's user id.
  if (m == 0 || (m == 1 && named)) {
    zelto_add_node_to_selection(node_id, list_name);
    return;
  }
  const CString list = formatted(gen.name_formats[FMT_MELEMENT_NODES], user_id());
  zelto_add_node_to_selection(node_id, list.GetString());
}

void ZKMacroElement::output_elemprop(int element_id, const char* list_name) {
  ZKFEModel& model = current_model();
  if (FE_Model_Ptr.get() != &model) throw_zk(ZKException, 303, "model == FE_Model_Ptr");
  ZKFEModelGenerate& gen = generator_of(model);
  // The list files the element once and the current element property, the element's
  // group, in its companion.
  if (const int g = group_id.get_ref_id(); g != 0) set_vmesh_static_fem_data(element_id, g, 0);
  // Only mode 2 replaces the list name for elements; mode 1 keeps the one given, even a null one.
  if (gen.prop_generation == 2) {
    const CString list = formatted(gen.name_formats[FMT_MELEMENT_ELEMENTS], user_id());
    zelto_add_elem_to_selection(element_id, list.GetString());
    return;
  }
  zelto_add_elem_to_selection(element_id, list_name);
}

namespace {

// The result attributes a generated mesh needs, and their module-wide cached indices.
struct MeshAttr {
  const char* name;
  const char* location;
  const char* class_name;
};
constexpr MeshAttr kMeshAttrs[] = {
    {"REFERENCE_NODAL_COORDINATES", "NODES", "ZKData_REFERENCE_NODAL_COORDINATES"},
    {"CURRENT_NODAL_COORDINATES", "NODES", "ZKData_CURRENT_NODAL_COORDINATES"},
    {"REFERENCE_BORDER_COORDINATE", "NODES", "ZKData_REFERENCE_BORDER_COORDINATE"},
    {"ELEMENT_INCIDENCES", "ELEMENTS", "ZKData_ELEMENT_INCIDENCES"},
    {"ELEMENT_MATERIAL_TYPES", "ELEMENTS", "ZKData_ELEMENT_MATERIAL_TYPES"},
    {"IP_COORDINATES", "ELEMENT_IPS", "ZKData_IP_COORDS"},
    {"REFERENCE_IP_COORDINATES", "ELEMENT_IPS", "ZKData_REFERENCE_IP_COORDS"},
    {"DISPLACEMENTS_AT_IPS", "ELEMENT_IPS", "ZKData_DISPLACEMENTS_AT_IPS"},
    {"ELEMENT_OUTPUT_OPTIONS", "ELEMENTS", "ZKData_ELEMENT_OUTPUT_OPTIONS"},
};
// One index per row of kMeshAttrs, with -1 before the first lookup. A new row needs one more -1
// here, since a missing initialiser would give 0.
int32_t mesh_attr_ids[sizeof(kMeshAttrs) / sizeof(kMeshAttrs[0])] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

// The attributes are registered first, then the ids are filed in the lists. The result is 0 in
// every case, also without a model.
int ZKMacroElement::generate_elements(ZKFEModel* model) {
  if (model == nullptr) return 0;
  for (size_t k = 0; k < sizeof(kMeshAttrs) / sizeof(kMeshAttrs[0]); ++k)
    zk_macro_ensure_output_attr(*model, kMeshAttrs[k].name, kMeshAttrs[k].location, kMeshAttrs[k].class_name,
                                mesh_attr_ids[k]);
  ZKFEModelGenerate& gen = generator_of(*model);
  const int m = gen.prop_generation;
  if (m == 1 || m == 2)
    for (int i = 1; i <= generated_nodes.GetSize(); ++i) {
      const int u = generated_nodes(i).get_ref_id();
      // The 0 replaces a group left from an earlier element before the node is filed.
      set_vmesh_static_fem_data(u, 0, 0);
      output_nodeprop(u, nullptr);
    }
  if (m == 2) {
    const int g = group_id.get_ref_id();
    for (int i = 1; i <= generated_elements.GetSize(); ++i) {
      const int u = generated_elements(i).get_ref_id();
      // Set before output_elemprop files the element, and also when the group is 0, a case
      // output_elemprop passes over.
      set_vmesh_static_fem_data(u, g, 0);
      output_elemprop(u, nullptr);
    }
  }
  // In every mode the generated nodes also go to a list named after the element property: for a
  // property called STEEL that is STEEL_AllNodes.
  if (elem_prop.GetLength() > 0) {
    const CString all = elem_prop + "_AllNodes";
    for (int i = 1; i <= generated_nodes.GetSize(); ++i)
      zk_macro_add_to_named_list(*model, all.GetString(), generated_nodes(i).get_ref_id(), 1);
  }
  return 0;
}

// Takes the generated elements and nodes out of the model and then clears the definition. The
// group id is needed to find the elements, so it is detached only near the end.
void ZKMacroElement::delete_contents() {
  ZKFEModel& model = current_model();
  const int g = static_cast<int>(group_id);
  if (g != 0) {
    const int gp = std::abs(g);
    for (int i = 1; i <= generated_elements.GetSize(); ++i) {
      const int c = static_cast<int>(generated_elements(i));
      // The indices are 1-based while RemoveAtC counts from 0. An index outside the group only
      // gives a warning, and the loop goes on.
      if (c > 0 && gp <= model.element_groups.GetSize() && c <= model.element_groups(gp).elements.GetSize())
        model.element_groups(gp).elements.RemoveAtC(c - 1, 1);
      else
        warn_invalid("element_id", generated_elements(i).get_ref_id());
    }
    generated_elements.RemoveAll();
  }
  for (int i = 1; i <= generated_nodes.GetSize(); ++i) {
    const int k = static_cast<int>(generated_nodes(i));
    if (k > 0 && k <= model.nodes.GetSize()) {
      if (model.nodes(k).node_id.is_referenced()) {
        model.nodes.RemoveAtC(k - 1, 1);
        if (k <= model.reference_nodes.GetSize()) model.reference_nodes.RemoveAtC(k - 1, 1);
      }
    } else {
      warn_invalid("node_id", generated_nodes(i).get_ref_id());
    }
  }
  generated_nodes.RemoveAll();
  principal_nodes.RemoveAll();
  name = "";
  if (static_cast<int>(group_id) > 0) group_id.attach_id(0);
  shape = 0;
  decoration = 0;
  id.data_not_available();
}
