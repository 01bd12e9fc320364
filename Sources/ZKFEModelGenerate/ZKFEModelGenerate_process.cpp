// The generator's command loop, the last loop of the input language: it runs its own
// commands and hands the first word it does not know back to the loop that called it.
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

#include "Vmesh/zelto_expand.h"
#include "Vmesh/zelto_glue.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The values are the positions of the words in ZK_FE_MODEL_GENERATE_COMMANDS, because
// process_zelto_format switches on read_keyword's result directly; a word added to one must be
// added at the same place in the other. Each case reads its own operands from zkinp, so the loop
// resumes at the next command word. The first word outside the table ends the loop and leads to
// register_macro_data_attrs.
enum Command {
  CMD_ZKFEMODEL_GENERATE = 0, CMD_MACRO_JOINT, CMD_MACRO_ELEMENT, CMD_VMESH_GENERATE, CMD_VMESH_EXPAND_SELECTIONS,
  CMD_POSTPROCESS, CMD_SELECTION, CMD_SELECTION_REAL, CMD_MACRO_DELETE, CMD_FIX_ELEMS_DISTORTION,
  CMD_VMESH_FIT_NURBS, CMD_UPDATE_ELEMENT_CONSTRUCT_TIME, CMD_TRANSFORM_COORDS, CMD_REMOVE_NLIN_NODES_POLICY,
  CMD_VMESH_DESTROY_MODEL, CMD_VMESH_LINEARIZE_ELEMENT, CMD_END
};

// Positions in ZK_VMESH_EXPAND_KEYWORDS where the kind of operand changes: 1 to 6 take an entity
// number, 7 and 8 a quoted suffix, 9 to 27 a quoted name format and 28 a mode word. The range
// tests in read_vmesh_expand_selections rest on this order.
enum ExpandItem { EXP_ALL = 0, EXP_REGION = 6, EXP_EXPAND_SUFFIX = 7, EXP_GROUP_SUFFIX = 8, EXP_FIRST_FORMAT = 9,
                  EXP_PROP_GENERATION = 28 };

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Reads the pointer anew at each call and raises 401 when no model is current, so callers can use
// the reference without a test of their own.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// The location report of the current input line.
void report_line(ZKFEModel& model, AB_UM<int, int>& location) {
  location.SetSize(1, -1);
  location(1) = zkinp.line_number();
  model.report_location(1, location);
}

// The macro objects' output attribute `name` at `location`: looked up, and created by its
// class name and registered when it is missing. Result classes not registered by any
// loaded module are left out.
void ensure_macro_attr(ZKFEModel& model, const char* name, const char* class_name, const char* location,
                       int32_t& id) {
  // The result is stored even when nothing is found, so id stays below 1 if the creation below
  // fails too, and a later call tries again.
  id = model.output_register.find_data_attr(name, location, -1, 0);
  if (id >= 1) return;
  ZKObject* created = ZKObject::create_object_of_kind(class_name, ZKDataAttr::GetThisClass(), 1);
  // The cast also yields null for an object that is not a ZKDataAttr; that object is deleted here
  // because nobody else has taken it over.
  auto* attr = dynamic_cast<ZKDataAttr*>(created);
  if (attr == nullptr) {
    delete created;
    return;
  }
  int new_id = 0;
  model.output_register.register_data(attr, new_id, nullptr, nullptr, 1);
  id = new_id;
}

}  // namespace

void ZKFEModelGenerate::register_macro_data_attrs() {
  ZKFEModel& model = current_model();
  if (data_attr_ids[MACRO_ATTR_NODAL_COORDINATES] < 1 && macro_nodes.GetSize() > 0)
    ensure_macro_attr(model, "MACRO_NODAL_COORDINATES", "ZKData_MACRO_NODAL_COORDINATES", "MACRO_NODES",
                      data_attr_ids[MACRO_ATTR_NODAL_COORDINATES]);
  // The id of the incidences stands for all five element attributes: once it is 1 or more, none of
  // them is looked up again. The size test keeps a model without macro elements from getting their
  // attributes.
  if (data_attr_ids[MACRO_ATTR_ELEMENT_INCIDENCES] < 1 && macro_elements.GetSize() > 0) {
    ensure_macro_attr(model, "MACRO_ELEMENT_INCIDENCES", "ZKData_MACRO_ELEMENT_INCIDENCES", "MACRO_ELEMENTS",
                      data_attr_ids[MACRO_ATTR_ELEMENT_INCIDENCES]);
    ensure_macro_attr(model, "MACRO_ELEMENT_PROPERTIES", "ZKData_MACRO_ELEMENT_PROPERTIES", "MACRO_ELEMENTS",
                      data_attr_ids[MACRO_ATTR_ELEMENT_PROPERTIES]);
    ensure_macro_attr(model, "MACRO_ELEMENT_GENERATED_NODES", "ZKData_MACRO_ELEMENT_GENERATED_NODES",
                      "MACRO_ELEMENTS", data_attr_ids[MACRO_ATTR_ELEMENT_GENERATED_NODES]);
    ensure_macro_attr(model, "MACRO_ELEMENT_GENERATED_ELEMENTS", "ZKData_MACRO_ELEMENT_GENERATED_ELEMENTS",
                      "MACRO_ELEMENTS", data_attr_ids[MACRO_ATTR_ELEMENT_GENERATED_ELEMENTS]);
    ensure_macro_attr(model, "MACRO_ELEMENT_DATA", "ZKMacroElementDataAttr", "MACRO_ELEMENTS",
                      data_attr_ids[MACRO_ATTR_ELEMENT_DATA]);
  }
}

void ZKFEModelGenerate::read_vmesh_expand_selections() {
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_VMESH_EXPAND_KEYWORDS, ZK_VMESH_EXPAND_KEYWORDS);
    // The first word that is not an expand item ends the command, and process_zelto_format then
    // tries it as a command.
    if (k < 0) return;
    if (k <= EXP_REGION) {
      if (k == EXP_ALL) {
        zelto_expand_all_selections();
        continue;
      }
      int entity = 0;
      if ((zkinp >> entity).fail()) syntax_error();
      using entry = int (*)(int, void*);
      // In keyword order: CURVE, PATCH, INTERFACE, SURFACE, SHELL, REGION.
      const entry expand[] = {zelto_expand_curve_selection,   zelto_expand_patch_selection,
                              zelto_expand_interface_selection, zelto_expand_surface_selection,
                              zelto_expand_shell_selection,   zelto_expand_region_selection};
      // ALL holds position 0, hence k - 1: INTERFACE is keyword 3 and picks expand[2].
      expand[k - 1](entity, nullptr);  // an entity that cannot be found changes nothing
      continue;
    }
    if (k == EXP_PROP_GENERATION) {
      const int mode = zkinp.read_keyword(3, ZK_PROP_GENERATION_KEYWORDS);
      if (mode < 0) syntax_error();
      prop_generation = mode;
      continue;
    }
    // The remaining items share one quoted operand. Name formats are stored relative to the first
    // of them, so k = 9 fills name_formats[0] and k = 12 fills name_formats[3].
    CString text;
    if (zkinp.read_quotation(text) < 0) syntax_error();
    if (k == EXP_EXPAND_SUFFIX)
      expand_suffix = text;
    else if (k == EXP_GROUP_SUFFIX)
      group_suffix = text;
    else
      name_formats[k - EXP_FIRST_FORMAT] = text;
  }
}

int ZKFEModelGenerate::process_zelto_format() {
  // One location array for the progress reports of the whole module.
  static AB_UM<int, int> location;
  // Without a current model (its module was just unloaded) no command can run: the
  // word goes back to the caller.
  if (FE_Model_Ptr.get() == nullptr) return 0;
  ZKFEModel& model = current_model();
  int count = 0;
  int k = zkinp.read_keyword(ZK_NUM_FE_MODEL_GENERATE_COMMANDS, ZK_FE_MODEL_GENERATE_COMMANDS);
  // Reported before k is tested, so the line reached with the word that ends the loop is reported
  // as well.
  report_line(model, location);
  while (k >= 0) {
    bool done = false;
    switch (k) {
      // Makes the generator the top-level loop, which changes what a later END does.
      case CMD_ZKFEMODEL_GENERATE: ZKFEModel::top_level_process_zelto_format = ZKFEModelGenerate::GetThisClass(); break;
      case CMD_VMESH_GENERATE: {
        CString options;
        if (zkinp.read_quotation(options) < 0) syntax_error();
        // Counted only after the options were read, so a syntax error leaves both counters as they
        // were.
        ++vmesh_use_count;
        ++vmesh_total_use_counter;
        zelto_generate_mesh(options);
        break;
      }
      case CMD_VMESH_EXPAND_SELECTIONS: read_vmesh_expand_selections(); break;
      case CMD_POSTPROCESS: break;
      case CMD_MACRO_JOINT: read_macro_joint(); break;
      case CMD_MACRO_ELEMENT: read_macro_element(); break;
      case CMD_MACRO_DELETE: read_macro_delete(); break;
      case CMD_SELECTION: read_list(); break;
      case CMD_SELECTION_REAL: read_list_real(); break;
      case CMD_VMESH_FIT_NURBS: fit_NURBS(); break;
      case CMD_UPDATE_ELEMENT_CONSTRUCT_TIME: ZKDigitalConcrete::read(); break;
      case CMD_TRANSFORM_COORDS: read_transform_coords(); break;
      case CMD_REMOVE_NLIN_NODES_POLICY: {
        const int policy = zkinp.read_keyword(4, ZK_NLIN_NODES_POLICY_KEYWORDS);
        if (policy < 0) syntax_error();
        // Kept in the member because a later CMD_VMESH_LINEARIZE_ELEMENT reads no policy and
        // reuses this one.
        linearization_policy = policy;
        linearize_element_incidences(linearization_policy);
        break;
      }
      case CMD_FIX_ELEMS_DISTORTION: fix_distorted_element_shape(nullptr); break;
      case CMD_VMESH_DESTROY_MODEL: vmesh_free_model(); break;
      case CMD_VMESH_LINEARIZE_ELEMENT: linearize_element_incidences(linearization_policy); break;
      case CMD_END:
        // Under another top-level loop END leaves this one: "; " is put back for the caller and
        // the word is not counted. When the generator itself is top level, END is counted and
        // reading goes on.
        if (ZKFEModel::top_level_process_zelto_format != ZKFEModelGenerate::GetThisClass()) {
          zkinp.putback(CString("; "));
          done = true;
        }
        break;
      default: break;  // every word of the table has its case
    }
    if (done) break;
    ++count;
    // In debug mode a call runs one command and returns 1, without reaching
    // register_macro_data_attrs; the next command waits for the next call.
    if (model.debug_mode != 0) {
      if (ZKZeltoStreams::zkerr_ptr != nullptr)
        zkerr << "\n The command: " << ZK_FE_MODEL_GENERATE_COMMANDS[k]
              << " has been executed. Next line: " << zkinp.line_number() << std::flush;
      return count;
    }
    k = zkinp.read_keyword(ZK_NUM_FE_MODEL_GENERATE_COMMANDS, ZK_FE_MODEL_GENERATE_COMMANDS);
    report_line(model, location);
  }
  // Runs after the loop, once the commands have had their chance to add macro nodes and elements,
  // since empty arrays get no attributes.
  register_macro_data_attrs();
  return count;
}
