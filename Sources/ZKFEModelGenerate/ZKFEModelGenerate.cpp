// The generator object: defaults, copies, the mesher use counters and the archive.
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"

#include "ZKFEModelGenerateHooks.h"

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "Vmesh/zelto_glue.h"
#include "ZKUtils/ZKException.h"

// Keeps a generator's copying, destruction and archiving in step with one static total of mesher
// uses, vmesh_total_use_counter. Construction sets the default names and registers the macro id
// maps. Copying, assigning and loading adjust the total by the change in this object's own count;
// the destructor takes that count back and frees the mesher's model when the total runs out.
// Serialize reads older schemas by stopping early or by filling in defaults.
ZK_IMPLEMENT_OBJECT(ZKFEModelGenerate, ZKObject, 7)

int32_t ZKFEModelGenerate::vmesh_total_use_counter = 0;

// The position in this table is the index shared with name_formats and the FMT_ constants, and
// also the order in the archive, so moving or inserting an entry would shift the texts read from
// existing archives.
const char* const ZKFEModelGenerate::default_name_formats[ZK_NUM_NAME_FORMATS] = {
    "$N$V%i",  "$N$MN%i", "$N$C%i",  "$N$P%i",  "$N$I%i",      "$N$S%i",      "$N$H%i",
    "$N$R%i",  "$N$ME%i", "$N$BR%iL%i", "$N$PBR%iL%i", "$E$C%i", "$E$P%i",  "$E$I%i",
    "$E$S%i",  "$E$H%i",  "$E$R%i",  "$E$ME%i", "$E$BR%iL%i"};

namespace {

// The formats that archives of schema 4 lack (read from schema 5 on) and those that
// archives of schema 5 and 6 lack (read from schema 7 on).
bool format_read_from_schema_5(int k) {
  return k == FMT_MNODE_NODES || k == FMT_MELEMENT_NODES || k == FMT_BAR_REINF_NODES ||
         k == FMT_BAR_REINF_PRINCIPAL_NODES || k == FMT_MELEMENT_ELEMENTS || k == FMT_BAR_REINF_ELEMENTS;
}
bool format_read_from_schema_7(int k) { return k == FMT_INTERFACE_NODES || k == FMT_INTERFACE_ELEMENTS; }

}  // namespace

ZKFEModelGenerate::ZKFEModelGenerate() : expand_suffix("_&T"), group_suffix("_&G") {
  for (int k = 0; k < ZK_NUM_NAME_FORMATS; ++k) name_formats[k] = default_name_formats[k];
  set_data_attr_locations();
}

// The copy takes over src's use count and adds it to the total, because its own destructor will
// subtract it again. Unlike the default constructor, it does not register its macro maps as
// data-attribute locations.
ZKFEModelGenerate::ZKFEModelGenerate(const ZKFEModelGenerate& src) : ZKObject(src) {
  copy_fields(src);
  vmesh_total_use_counter += vmesh_use_count;
}

ZKFEModelGenerate::~ZKFEModelGenerate() {
  if (vmesh_use_count > 0) vmesh_total_use_counter -= vmesh_use_count;
  zk_release_macro_locations(this);
  // The last generator that used the mesher takes the mesher's model with it.
  if (vmesh_use_count > 0 && vmesh_total_use_counter <= 0) {
    // Destructors are noexcept by default, so a ZKException leaving this one would end the
    // program.
    try {
      vmesh_free_model();
    } catch (ZKException* e) {
      e->Delete();
    }
  }
}

ZKFEModelGenerate& ZKFEModelGenerate::operator=(const ZKFEModelGenerate& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  // This must run before copy_fields overwrites the old count: going from 2 uses to 5 adds 3 to
  // the total.
  vmesh_total_use_counter += src.vmesh_use_count - vmesh_use_count;
  copy_fields(src);
  return *this;
}

void ZKFEModelGenerate::copy_fields(const ZKFEModelGenerate& src) {
  vmesh_use_count = src.vmesh_use_count;
  expand_suffix = src.expand_suffix;
  group_suffix = src.group_suffix;
  for (int k = 0; k < ZK_NUM_NAME_FORMATS; ++k) name_formats[k] = src.name_formats[k];
  prop_generation = src.prop_generation;
  macro_nodes_model_nodes = src.macro_nodes_model_nodes;
  macro_nodes_smart_ids_map = src.macro_nodes_smart_ids_map;
  macro_nodes = src.macro_nodes;
  macro_elements_smart_ids_map = src.macro_elements_smart_ids_map;
  macro_elements = src.macro_elements;
  selections = src.selections;
  for (int k = 0; k < 6; ++k) data_attr_ids[k] = src.data_attr_ids[k];
  linearization_load_case = src.linearization_load_case;
  linearization_policy = src.linearization_policy;
  node_counter = src.node_counter;
  element_counters = src.element_counters;
}

void ZKFEModelGenerate::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  // Storing uses the newest layout, so the version tests below make a difference only when
  // reading.
  const int v = storing ? 7 : ZKObject::get_archive_version_id(ZKFEModelGenerate::GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (storing) {
    ar << vmesh_use_count;
  } else {
    int32_t count = 0;
    ar >> count;
    vmesh_total_use_counter += count - vmesh_use_count;
    vmesh_use_count = count;
  }
  // The mesher's model follows once a VMESH_GENERATE of this generator has run.
  if (vmesh_use_count > 0) {
    if (storing)
      zelto_write_model_to_archive(ar);
    else
      zelto_read_model_from_archive(ar);
  }
  // A generator being restored is not yet the model's: its smart ids bind to its own maps.
  ZKArchivedGeneratorScope scope(this);
  if (storing || v > 1) selections.Serialize(ar);
  if (storing || v > 5) {
    linearization_load_case.Serialize(ar);
    if (storing)
      ar << linearization_policy;
    else
      ar >> linearization_policy;
  } else {
    linearization_load_case.attach_id(0);
    linearization_policy = 1;
  }
  macro_nodes.Serialize(ar);
  macro_nodes_smart_ids_map.Serialize(ar);
  macro_nodes_model_nodes.Serialize(ar);
  // Archives of schema 1 and 2 end here; the macro elements, suffixes and name formats keep the
  // values this object already had.
  if (!storing && v <= 2) return;
  macro_elements.Serialize(ar);
  macro_elements_smart_ids_map.Serialize(ar);
  if (!storing && v <= 3) return;
  if (storing) {
    ar << expand_suffix << group_suffix << prop_generation;
    for (int k = 0; k < ZK_NUM_NAME_FORMATS; ++k) ar << name_formats[k];
  } else {
    ar >> expand_suffix >> group_suffix >> prop_generation;
    for (int k = 0; k < ZK_NUM_NAME_FORMATS; ++k) {
      // At schema 5, for example, the formats of the first list are read, while the two interface
      // formats take their defaults and consume nothing from the archive.
      if ((format_read_from_schema_5(k) && v <= 4) || (format_read_from_schema_7(k) && v <= 6))
        name_formats[k] = default_name_formats[k];
      else
        ar >> name_formats[k];
    }
  }
}
