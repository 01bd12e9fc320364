// Mv_ProjectDocument: the part of the project document that the project records reach
// without a display: the analysis records (the general information first, whose version
// is the project-file version v of the file being read), the building standard, the
// wall and window lists, the picked ids, and the services that the records ask of the
// rest of the program (mesh look-ups, materials, engine monitors, messages, texts).
// The program's document derives from it; the one that exists is the current one.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvBuildingStandard.h"
#include "Project/MvProductDataBase.h"
#include "Project/MvSeismicParameters.h"

class ZKOutputMonitor;
class Mv_Material_Reinforcement;
class Mv_Topology_Wall;

// Owning list of project objects, stored with their class names.
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> Mv_ObjectList;

// Appends an object to an owning list, which takes it over; returns it.
template <class T>
T* mv_list_append(Mv_ObjectList& list, T* object) {
  list.GetAtGrowF(list.GetSize() + 1) = object;
  return object;
}
// Entry i (0-based) of an owning list as T, null when it is not one.
template <class T>
T* mv_list_at(const Mv_ObjectList& list, int i) {
  if (i < 0 || i >= list.GetSize()) return nullptr;
  return dynamic_cast<T*>(static_cast<ZKObject*>(list[i]));
}

// Message-box styles and answers of the project's messages.
enum { MV_MB_ERROR = 16, MV_MB_EXCLAMATION = 48, MV_MB_YESNO_EXCLAMATION = 52, MV_IDYES = 6, MV_IDNO = 7 };
// Flags of the message log.
enum { MV_LOG_ERROR = 0x10, MV_LOG_WARNING = 0x20, MV_LOG_INFORMATION = 0x40 };

class Mv_ProjectDocument {
 public:
  Mv_ProjectDocument();
  Mv_ProjectDocument(const Mv_ProjectDocument&) = delete;
  Mv_ProjectDocument& operator=(const Mv_ProjectDocument&) = delete;
  virtual ~Mv_ProjectDocument();

  // The project document of the running program, null when there is none.
  static Mv_ProjectDocument* get_document();
  // The project-file version v: the version of the document's general information
  // (the file's while it is read, the current one otherwise); the current version
  // when there is no document.
  static int32_t project_file_version();

  Mv_AnalysisGeneralInfo general_info;
  Mv_AnalysisTypes analysis_types;
  Mv_Analyses_Settings analyses_settings;
  Mv_ObjectList analyses;  // Mv_Analysis_Information
  Mv_Building_Standard building_standard;
  Mv_AnalysisParameters analysis_parameters;
  Mv_SeismicParameters seismic_parameters;
  Mv_Product_DataBase product_database;
  Mv_ObjectList ceilings;       // Mv_Topology_Ceiling
  Mv_ObjectList ceiling_loads;  // Mv_CeilingLoad
  Mv_ObjectList walls;    // Mv_Topology_Wall
  Mv_ObjectList windows;  // Mv_Topology_Window
  int32_t selected_mesh_id = -1;
  int32_t selected_topology_id = -1;

  // The first wall of the wall list with that id, or none.
  Mv_Topology_Wall* find_wall(int id) const;

  // ---- what the records ask of the rest of the program ----
  // The reinforcement material with that id, none for -1 or an unknown id.
  virtual Mv_Material_Reinforcement* find_reinforcement_material(int id);
  // Whether the material of that id is a plain masonry with its "Infilled masonry" flag set.
  virtual bool is_infilled_masonry(int material_id);
  // The selection flag of the mesh node / element with that id, none when it is missing.
  virtual int32_t* find_mesh_node_selection(int id);
  virtual int32_t* find_mesh_element_selection(int id);
  // The z of a mesh node; false when there is no such node.
  virtual bool get_mesh_node_level(int id, double& z);
  // The end nodes and the short-beam flag of a mesh element; false when it is missing.
  virtual bool get_mesh_element_nodes(int id, int& node_i, int& node_j, int& short_beam);
  // Output monitor 1 or 2 of the application's engine model, none without a model.
  virtual ZKOutputMonitor* get_engine_monitor(int monitor);
  // The message service: nothing in the batch runs (answers Yes).
  virtual int show_message_box(const CString& text, int style);
  // The message log of the mesh generator (the change log writes information there).
  virtual void report(const CString& text, int flags);
  // A string-table text in the interface language, "???" when it is missing.
  virtual CString load_localized_string(int id);
  // Bounding box of the walls, windows and ceilings; starts from plus and minus the
  // largest double.
  virtual void get_model_extent(double& xmin, double& ymin, double& zmin, double& xmax, double& ymax,
                                double& zmax);
  // Removes line feeds, appends one, writes the text to the message log as information
  // and returns it.
  CString log_change(const CString& text);

 private:
  static Mv_ProjectDocument* current_document;
};

// The string-table text of an id in English (United Kingdom), "???" when the table lacks it.
CString mv_load_string(int id);
// The text through the document when there is one, else the English table.
CString mv_localized_string(int id);
