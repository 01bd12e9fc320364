// The project file ".mrv": the whole project document in one pass of the class
// library's archive, in a fixed order, every item after the first gated by the
// project-file version v (the schema number of the general information) when reading.
// Only the project's own classes are created while a file is read.
#include "Project/MvProjectFile.h"

#include <algorithm>
#include <cstring>

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "Project/MvArchiveText.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"

namespace {

// The project's classes all carry the prefix of the main program.
bool is_project_class(const CRuntimeClass* record) {
  // Only the first three characters count, so "Mv_Topology_Wall" passes and "CDorsellDoc" does
  // not; a missing record or name is refused.
  return record != nullptr && record->m_lpszClassName != nullptr && std::strncmp(record->m_lpszClassName, "Mv_", 3) == 0;
}

// While a project file is read, an object of any other class is refused before it is made.
class ProjectClassesOnly {
 public:
  // The filter is global to the archive code, so the one in force before is kept and put back by
  // the destructor, also when a class error ends the load by an exception.
  ProjectClassesOnly() : previous(zk_object_ptr_detail::set_load_class_filter(is_project_class)) {}
  ~ProjectClassesOnly() { zk_object_ptr_detail::set_load_class_filter(previous); }
  ProjectClassesOnly(const ProjectClassesOnly&) = delete;
  ProjectClassesOnly& operator=(const ProjectClassesOnly&) = delete;

 private:
  zk_object_ptr_detail::ZKLoadClassFilter previous;
};

// Both maps are shared by all objects of the class library and outlive a single archive. They are
// emptied before each save or load so that entries of an earlier file cannot mix with those of
// this one.
void clear_class_maps() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

// Node-load lists in file order: items 25 to 30, then 42 to 45 (the document's order is
// that of the mesh generator's table).
constexpr int LOAD_LISTS_FIRST[6] = {0, 3, 4, 5, 8, 9};
// Together with the six indices above this covers each of the lists 0 to 9 exactly once; an index
// in both or in neither would store a list twice or lose it.
constexpr int LOAD_LISTS_MOMENTS[4] = {1, 2, 6, 7};

void serialize_int(CArchive& ar, int32_t& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}
void serialize_real(CArchive& ar, double& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

}  // namespace

// The class filter only looks at the name prefix, so the kind is checked here, once the whole list
// has been read. Null entries are accepted, and callers have to allow for them.
void mv_load_project_list(CArchive& ar, Mv_ObjectList& list, const CRuntimeClass* kind) {
  list.Serialize(ar);
  for (int i = 0; i < list.GetSize(); ++i) {
    const ZKObject* object = static_cast<ZKObject*>(list[i]);
    if (object != nullptr && !object->IsKindOf(kind)) {
      // The list is emptied before the exception leaves, so no object of a wrong class stays
      // behind in the document.
      list.RemoveAll();
      AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    }
  }
}

namespace {

// Item 31: the mesh generator's section.
void serialize_generator(CArchive& ar, CDorsellDoc& doc, int32_t v) {
  // One function serves both directions: when storing every gate is open, when reading v decides
  // which values the file holds. The order of the calls is the file format, so a new value needs a
  // gate of its own, and a default for older files where the present value must not stay.
  Mv_MeshGeneratorSection& g = doc.generator_section;
  const bool storing = ar.IsStoring();
  serialize_int(ar, doc.mesh_result);
  serialize_int(ar, g.node_count);
  serialize_int(ar, g.member_count);
  serialize_int(ar, g.rigid_link_count);
  serialize_int(ar, doc.mesh_object_id_counter);
  serialize_int(ar, g.next_geometry_id);
  if (storing || v >= 30) {
    serialize_real(ar, g.minimum_overlapping);
    serialize_int(ar, g.inter_storey_connection);
    serialize_int(ar, doc.vertical_load_steps);
  } else {
    g.minimum_overlapping = 0.8;
    g.inter_storey_connection = 0;
    doc.vertical_load_steps = 1;
    g.rigid_short_beams = g.ceiling_without_bending_stiffness = g.change_pm_and_rc_to_rm = 1;
  }
  // Version 30 itself has the three values above but not these two; the document's step limits
  // then stay as they are until the defaults for versions below 82 further down.
  if (storing || v > 30) {
    serialize_real(ar, doc.maximum_relative_step_length);
    serialize_real(ar, doc.minimum_relative_step_length);
  }
  if (storing || v >= 42) {
    serialize_int(ar, g.rigid_short_beams);
    serialize_int(ar, g.ceiling_without_bending_stiffness);
  } else {
    g.rigid_short_beams = g.ceiling_without_bending_stiffness = 1;
    g.change_pm_and_rc_to_rm = 1;
  }
  if (storing || v >= 69)
    serialize_int(ar, g.change_pm_and_rc_to_rm);
  else
    g.change_pm_and_rc_to_rm = 1;
  // There are three cases: above 112 both flags are in the file, from 77 to 112 only the smart
  // reinforcement, and up to 76 neither, where the smart reinforcement keeps its present value.
  if (storing || v > 112) {
    serialize_int(ar, g.change_rigid_link_to_element);
    serialize_int(ar, g.xy_smart_reinforcement);
  } else {
    g.change_rigid_link_to_element = 0;
    // These files kept the smart reinforcement right after the conversion flag.
    if (v > 76 && v >= 69) serialize_int(ar, g.xy_smart_reinforcement);
  }
  if (storing || v >= 80) {
    serialize_real(ar, g.default_step_length);
    serialize_real(ar, g.step_length);
    if (!storing) {
      // A step limit of -1 stands for "not used" and switches its flag off. The analyses settings
      // must have been read before this section, otherwise their own reading would overwrite the
      // flags again.
      if (doc.minimum_relative_step_length == -1.0) doc.analyses_settings.use_minimum_relative_step_length = 0;
      if (doc.maximum_relative_step_length == -1.0) doc.analyses_settings.use_maximum_relative_step_length = 0;
    }
  }
  if (storing || v > 96) {
    serialize_real(ar, g.le_lf);
  } else {
    g.le_lf = 0.2;
    // This replaces even limits that were just read: a file of version 50 has both in the stream,
    // yet ends up with 0.1 and 10. The reading above is still needed to keep the archive in step.
    if (v < 82) {
      doc.minimum_relative_step_length = 0.1;
      doc.maximum_relative_step_length = 10.0;
      doc.analyses_settings.use_minimum_relative_step_length = 1;
      doc.analyses_settings.use_maximum_relative_step_length = 1;
      doc.analyses_settings.maximum_iterations = 30;
      doc.analyses_settings.required_iterations = 15;
    }
  }
  if (storing || v >= 115)
    serialize_real(ar, g.link_modulus);
  else
    g.link_modulus = 1000000.0;
  if (storing || v > 8) {
    // The ids pass through a temporary array of the class library, whose stored form the file
    // uses; on reading they replace the section's list instead of adding to it.
    AB_UM<int, int> masters;
    if (storing)
      for (int32_t id : g.master_nodes) masters.Add(id);
    masters.Serialize(ar);
    if (!storing) {
      g.master_nodes.clear();
      for (int i = 0; i < masters.GetSize(); ++i) g.master_nodes.push_back(masters[i]);
    }
  }
  // The flag is in the stream a second time, and this later value is the one that stands. A file
  // of version 41 has it only here, since the first place starts at version 42.
  if (storing || v > 40)
    serialize_int(ar, g.rigid_short_beams);
  else
    g.rigid_short_beams = 1;
}

// Item 40: the catalogue as two counters and two owning lists of bricks and mortars.
void store_catalogue(CArchive& ar, CDorsellDoc& doc) {
  // The catalogue entries are plain structs without a class record, so they are copied into
  // material objects for the archive. The two local lists own these copies and free them on
  // return.
  const Mv_Product_DataBase& db = doc.product_database;
  ar << db.bricks_loaded << db.mortars_loaded;
  Mv_ObjectList bricks, mortars;
  // The stored catalogue holds the catalogue's own values, without the fbh a project's
  // brick takes for a unit that lacks one.
  for (const Mv_CatalogueBrick& c : db.bricks) {
    Mv_Material_Brick* b = mv_list_append(bricks, new Mv_Material_Brick);
    mv_copy_catalogue_brick(c, *b);
    b->fbh = c.fbh;
  }
  for (const Mv_CatalogueMortar& c : db.mortars)
    mv_copy_catalogue_mortar(c, *mv_list_append(mortars, new Mv_Material_Mortar));
  bricks.Serialize(ar);
  mortars.Serialize(ar);
}

// Although the values are dropped, the counters and both lists must be read in full, or everything
// after them in the file would be read from the wrong position.
void load_catalogue(CArchive& ar) {
  int32_t bricks_loaded = 0, mortars_loaded = 0;
  ar >> bricks_loaded >> mortars_loaded;
  // The stored catalogue is read past; the installation's catalogue replaces it.
  Mv_ObjectList bricks, mortars;
  mv_load_project_list(ar, bricks, RUNTIME_CLASS(Mv_Material_Brick));
  mv_load_project_list(ar, mortars, RUNTIME_CLASS(Mv_Material_Mortar));
}

void message(CDorsellDoc& doc, const CString& text, int style) {
  if (!doc.is_batch_mode()) doc.show_message_box(text, style);
}

}  // namespace

void CDorsellDoc::Serialize(CArchive& ar) {
  // Saving writes each item in one fixed order and returns early. Loading follows the same order
  // with v deciding what is there, and puts defaults, renamed countries and repairs at the points
  // where the data they need has been read. An item added to one branch needs its counterpart at
  // the same place in the other.
  clear_class_maps();
  // This is the order of the lists in the file, and material_kinds below must match it entry by
  // entry. The id repair goes through the same lists in another order.
  Mv_ObjectList* const materials[9] = {&bricks,          &mortars,          &reinforcements,
                                       &concretes,       &plain_masonry,    &reinforced_masonry,
                                       &reinforced_concrete, &lintels,      &rc_rings};
  const CRuntimeClass* const material_kinds[9] = {
      RUNTIME_CLASS(Mv_Material_Brick),          RUNTIME_CLASS(Mv_Material_Mortar),
      RUNTIME_CLASS(Mv_Material_Reinforcement),  RUNTIME_CLASS(Mv_Material_Concrete),
      RUNTIME_CLASS(Mv_Material_Masonry_Plain),  RUNTIME_CLASS(Mv_Material_Masonry_Reinf),
      RUNTIME_CLASS(Mv_Material_ReinforcedConcrete), RUNTIME_CLASS(Mv_Material_Lintel),
      RUNTIME_CLASS(Mv_Material_RCRing)};
  if (ar.IsStoring()) {
    // Set before the general information is written, since that record comes first and tells a
    // later load which items follow.
    general_info.version = MV_PROJECT_FILE_VERSION;
    general_info.Serialize(ar);
    analysis_parameters.Serialize(ar);
    seismic_parameters.Serialize(ar);
    building_standard.Serialize(ar);
    for (Mv_ObjectList* list : materials) list->Serialize(ar);
    reserved_list.Serialize(ar);
    walls.Serialize(ar);
    windows.Serialize(ar);
    ceilings.Serialize(ar);
    ceiling_loads.Serialize(ar);
    ar << next_ceiling_number;
    analyses_settings.Serialize(ar);
    mesh_geometries.Serialize(ar);
    mesh_nodes.Serialize(ar);
    mesh_elements.Serialize(ar);
    mesh_rigid_links.Serialize(ar);
    for (int list : LOAD_LISTS_FIRST) node_loads[list].Serialize(ar);
    serialize_generator(ar, *this, MV_PROJECT_FILE_VERSION);
    analysis_types.Serialize(ar);
    analyses.Serialize(ar);
    analysis_results.Serialize(ar);
    ar << next_object_id << next_material_id << next_ceiling_load_id;
    ar << storey_height;
    mv_serialize_text(ar, country);
    store_catalogue(ar, *this);
    for (int32_t i = 0; i < 10; ++i) ar << i;
    for (int list : LOAD_LISTS_MOMENTS) node_loads[list].Serialize(ar);
    for (int kind = 1; kind <= ANALYSIS_KIND_COUNT; ++kind)
      for (int which = 0; which < 4; ++which) ar << CString(analysis_text(kind, which).c_str());
    repair_material_ids();
    return;
  }

  const ProjectClassesOnly only_project_classes;
  // Reset for each load, because adjust_calculate_defaults does nothing once the flag is set.
  calculate_defaults_adjusted = 0;
  erase_all_results();
  general_info.Serialize(ar);
  const int32_t v = general_info.version;
  if (v > 2) analysis_parameters.Serialize(ar);
  if (v > 13) seismic_parameters.Serialize(ar);
  // The standard is found by the name in the analysis parameters, so these come first. From
  // version 19 on, the values stored in the project are then read over those of the standard's
  // file. When the file cannot be loaded, the rest of the project stays unread.
  if (!load_building_standard(installation_folder, analysis_parameters.standard_name)) {
    message(*this, "Error: Cannot open building standard file.\nUnmatched number of strings.", MV_MB_ERROR);
    return;
  }
  if (v > 18) building_standard.Serialize(ar);
  for (int i = 0; i < 9; ++i) mv_load_project_list(ar, *materials[i], material_kinds[i]);
  if (v > 88) mv_load_project_list(ar, reserved_list, RUNTIME_CLASS(Mv_Material_Object));
  mv_load_project_list(ar, walls, RUNTIME_CLASS(Mv_Topology_Wall));
  mv_load_project_list(ar, windows, RUNTIME_CLASS(Mv_Topology_Window));
  mv_load_project_list(ar, ceilings, RUNTIME_CLASS(Mv_Topology_Ceiling));
  mv_load_project_list(ar, ceiling_loads, RUNTIME_CLASS(Mv_CeilingLoad));
  if (v > 82)
    ar >> next_ceiling_number;
  else
    next_ceiling_number = ceilings.GetSize() + 1;
  analyses_settings.Serialize(ar);
  if (v > 7) {
    mv_load_project_list(ar, mesh_geometries, RUNTIME_CLASS(Mv_Mesh_Geometry));
    mv_load_project_list(ar, mesh_nodes, RUNTIME_CLASS(Mv_Mesh_Node));
    mv_load_project_list(ar, mesh_elements, RUNTIME_CLASS(Mv_Mesh_Element));
    mv_load_project_list(ar, mesh_rigid_links, RUNTIME_CLASS(Mv_Mesh_RigidLink));
    mv_load_project_list(ar, node_loads[LOAD_LISTS_FIRST[0]], RUNTIME_CLASS(Mv_Mesh_NodeLoad));
    mv_load_project_list(ar, node_loads[LOAD_LISTS_FIRST[1]], RUNTIME_CLASS(Mv_Mesh_NodeLoad));
    if (v > 17)
      for (int k = 2; k < 6; ++k) mv_load_project_list(ar, node_loads[LOAD_LISTS_FIRST[k]], RUNTIME_CLASS(Mv_Mesh_NodeLoad));
    serialize_generator(ar, *this, v);
  }
  if (v > 1) {
    analysis_types.Serialize(ar);
    mv_load_project_list(ar, analyses, RUNTIME_CLASS(Mv_Analysis_Information));
    mv_load_project_list(ar, analysis_results, RUNTIME_CLASS(Mv_Results_Analysis));
  }
  ar >> next_object_id >> next_material_id >> next_ceiling_load_id;
  if (v > 1) {
    ar >> storey_height;
    if (storey_height > 10000.0) storey_height = 2.7;
  }
  if (v > 18) {
    mv_serialize_text(ar, country);
    // The old names are replaced before the catalogues are loaded, because that call is given the
    // country.
    if (country == "Romania CR6+P100") country = "Romania CR6+P100 2006";
    if (country == "Great Britain" || analysis_parameters.standard_name == "Great Britain") {
      country = "Austria";
      analysis_parameters.standard_name = "Austria";
      building_standard.name = "Austria";
    }
  }
  if (v > 35) load_catalogue(ar);
  // Loading appends to the lists, so without this a second project would add its catalogue to that
  // of the first. The clearing resets only the brick counter, hence the next line.
  product_database.clear();
  product_database.bricks_loaded = product_database.mortars_loaded = 0;
  load_catalogues(installation_folder, country);
  if (v > 22) {
    // The ten numbers 0 to 9 written by the save show whether the reading is still in step with
    // the file. Each wrong one gives a message, and the load goes on.
    for (int32_t i = 0; i < 10; ++i) {
      int32_t value = 0;
      ar >> value;
      if (value != i) message(*this, "Bad checksum, please contact distributor.", 0);
    }
  }
  if (v > 42)
    for (int list : LOAD_LISTS_MOMENTS) mv_load_project_list(ar, node_loads[list], RUNTIME_CLASS(Mv_Mesh_NodeLoad));
  // This looks at the mesh result and the analysis results, so it has to come after both have been
  // read.
  if (v < 118) adjust_calculate_defaults();
  if (v > 108) {
    for (int kind = 1; kind <= ANALYSIS_KIND_COUNT; ++kind)
      for (int which = 0; which < 4; ++which) {
        CString text;
        ar >> text;
        set_analysis_text(kind, which, static_cast<const char*>(text));
      }
  }
  repair_material_ids();
}

// Asks before changing anything. With a mesh, Yes discards it and sets new solver and step values;
// with results alone, Yes erases the results. The flag is set after a No as well, so the question
// comes once per load; with neither mesh nor results it stays unset and 0 is returned.
int CDorsellDoc::adjust_calculate_defaults() {
  if (calculate_defaults_adjusted != 0) return calculate_defaults_adjusted;
  if (mesh_result == 0) {
    if (analysis_results.GetSize() == 0) return 0;
    if (show_message_box(load_localized_string(30748), 4) == MV_IDYES) erase_all_results();
  } else if (show_message_box(load_localized_string(30747), 4) == MV_IDYES) {
    discard_mesh();
    set_solver_defaults();
    vertical_load_steps = 1;
    maximum_relative_step_length = 5.0;
    minimum_relative_step_length = 0.1;
    message(*this, "The default calculate values for the analyses were adjusted", 0);
  }
  calculate_defaults_adjusted = 1;
  return 1;
}

// Gives -1 when the lists hold no material, so that the next free id computed from it is 0.
int CDorsellDoc::get_max_material_id() const {
  int m = -1;
  for (const Mv_ObjectList* list : {&bricks, &mortars, &concretes, &reinforcements, &plain_masonry,
                                    &reinforced_masonry, &reinforced_concrete, &lintels, &rc_rings})
    for (int i = 0; i < list->GetSize(); ++i)
      if (const auto* material = mv_list_at<Mv_Material_Object>(*list, i)) m = std::max(m, static_cast<int>(material->id));
  return m;
}

// Makes the ids unique across the nine lists for files before version 117. With a largest id of 7
// and a stored next id of 3, the next id first becomes 8; if a brick and a mortar then share id 4,
// the brick keeps it and the mortar gets 8. Returns 1 when some material holds the id just below
// the next one.
int CDorsellDoc::repair_material_ids() {
  if (general_info.version >= 117) return 0;
  const int m = get_max_material_id();
  if (next_material_id < m + 1) next_material_id = m + 1;
  if (next_material_id <= 0) return 0;
  Mv_ObjectList* const order[9] = {&bricks,        &mortars,           &concretes,
                                   &reinforcements, &plain_masonry,    &reinforced_masonry,
                                   &reinforced_concrete, &lintels,     &rc_rings};
  // Only ids up to the largest one can be shared: the ids handed out here lie above it, one
  // material each (a file's next id can be huge, the loop stays as long as the lists).
  for (int i = 0; i <= m; ++i) {
    // These start afresh for each id: whether some material has kept it, and whether a plain or a
    // reinforced masonry with it has been met. The order of the lists therefore decides who keeps
    // the id.
    bool taken = false, plain = false, reinforced = false;
    for (Mv_ObjectList* list : order)
      for (int k = 0; k < list->GetSize(); ++k) {
        auto* material = mv_list_at<Mv_Material_Object>(*list, k);
        if (material == nullptr || material->id != i) continue;
        const bool is_plain = list == &plain_masonry, is_rm = list == &reinforced_masonry,
                   is_rc = list == &reinforced_concrete;
        // References to i keep meaning the plain masonry, else the reinforced masonry.
        if ((plain && (is_rm || is_rc)) || (!plain && reinforced && is_rc)) {
          // Only the material's own number changes here, without change_id, which is kept for the
          // other clashes.
          material->id = next_material_id++;
          continue;
        }
        if (is_plain) plain = true;
        if (is_rm) reinforced = true;
        if (!taken) {
          taken = true;
          continue;
        }
        material->change_id(next_material_id++);
      }
  }
  // Whether the last id in use below the next one is held.
  for (Mv_ObjectList* list : order)
    for (int k = 0; k < list->GetSize(); ++k)
      if (const auto* material = mv_list_at<Mv_Material_Object>(*list, k); material != nullptr && material->id == next_material_id - 1)
        return 1;
  // Reached, for instance, when the largest id is 7 and the file's next id is 20: nothing holds
  // 19.
  return 0;
}
