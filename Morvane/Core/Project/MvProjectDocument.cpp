/*
 * Holds the pointer to the current document and serves the project records through it: wall
 * look-up by id, bounding box of the model, change log and localized texts. The constructor sets
 * the pointer and the destructor clears it, so the static functions and the text look-up fall back
 * to a fixed answer while it is null. Most of the virtual services answer here with neutral
 * values, which a derived document replaces by overriding them.
 */
#include "Project/MvProjectDocument.h"

#include <cfloat>

#include "MFC/ZKModuleStateData.h"
#include "Project/MvCeiling.h"
#include "Project/MvTopology.h"

Mv_ProjectDocument* Mv_ProjectDocument::current_document = nullptr;

// The program has one document; the first one made is the current one until it goes.
// The project classes are found by name when a project file is read, so the main
// program's module is in the module registry by then (registering again is harmless).
Mv_ProjectDocument::Mv_ProjectDocument() {
  if (current_document == nullptr) current_document = this;
  zk_register_calling_module("Morvane");
}

Mv_ProjectDocument::~Mv_ProjectDocument() {
  // A further document that goes while the first one lives must leave the pointer alone.
  if (current_document == this) current_document = nullptr;
}

Mv_ProjectDocument* Mv_ProjectDocument::get_document() { return current_document; }

int32_t Mv_ProjectDocument::project_file_version() {
  return current_document != nullptr ? current_document->general_info.version : MV_PROJECT_FILE_VERSION;
}

Mv_Topology_Wall* Mv_ProjectDocument::find_wall(int id) const {
  for (int i = 0; i < walls.GetSize(); ++i) {
    Mv_Topology_Wall* wall = mv_list_at<Mv_Topology_Wall>(walls, i);
    if (wall != nullptr && wall->id == id) return wall;
  }
  return nullptr;
}

Mv_Material_Reinforcement* Mv_ProjectDocument::find_reinforcement_material(int) { return nullptr; }
bool Mv_ProjectDocument::is_infilled_masonry(int) { return false; }
int32_t* Mv_ProjectDocument::find_mesh_node_selection(int) { return nullptr; }
int32_t* Mv_ProjectDocument::find_mesh_element_selection(int) { return nullptr; }
bool Mv_ProjectDocument::get_mesh_node_level(int, double&) { return false; }
bool Mv_ProjectDocument::get_mesh_element_nodes(int, int&, int&, int&) { return false; }
ZKOutputMonitor* Mv_ProjectDocument::get_engine_monitor(int) { return nullptr; }
int Mv_ProjectDocument::show_message_box(const CString&, int) { return MV_IDYES; }
void Mv_ProjectDocument::report(const CString&, int) {}
CString Mv_ProjectDocument::load_localized_string(int id) { return mv_load_string(id); }

// Half the length is taken to both sides in x and in y, whatever the direction of the wall: a
// length of 4 at (10, 2) widens x to 8..12 and y to 0..4.
void Mv_ProjectDocument::get_model_extent(double& xmin, double& ymin, double& zmin, double& xmax, double& ymax,
                                          double& zmax) {
  // With nothing to measure the limits stay inverted, minimum above maximum, which a caller can
  // test for.
  xmin = ymin = zmin = DBL_MAX;
  xmax = ymax = zmax = -DBL_MAX;
  auto widen = [&](const Mv_ObjectList& list) {
    for (int i = 0; i < list.GetSize(); ++i) {
      const Mv_Topology_Object* object = mv_list_at<Mv_Topology_Object>(list, i);
      double xg = 0.0, yg = 0.0, z0 = 0.0;
      if (!mv_get_plan_placement(object, xg, yg, z0)) continue;
      const double half = object->get_length() / 2.0;
      if (xg - half < xmin) xmin = xg - half;
      if (yg - half < ymin) ymin = yg - half;
      if (xg + half > xmax) xmax = xg + half;
      if (yg + half > ymax) ymax = yg + half;
      if (z0 < zmin) zmin = z0;
      if (z0 + object->get_height() > zmax) zmax = z0 + object->get_height();
    }
  };
  widen(walls);
  widen(windows);
  for (int i = 0; i < ceilings.GetSize(); ++i) {
    const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    // A ceiling without outline points adds nothing, not even its level.
    if (c == nullptr || c->outline.GetSize() == 0) continue;
    for (int k = 0; k < c->outline.GetSize(); ++k)
      if (const Mv_Point3D* p = mv_list_at<Mv_Point3D>(c->outline, k)) {
        if (p->x < xmin) xmin = p->x;
        if (p->y < ymin) ymin = p->y;
        if (p->x > xmax) xmax = p->x;
        if (p->y > ymax) ymax = p->y;
      }
    if (c->level < zmin) zmin = c->level;
    if (c->level + c->height > zmax) zmax = c->level + c->height;
  }
}

CString Mv_ProjectDocument::log_change(const CString& text) {
  CString line = text;
  // Only line feeds inside the text go, so that one entry stays one line: "a\nb\n" becomes "ab\n".
  line.Remove('\n');
  line += "\n";
  report(line, MV_LOG_INFORMATION);
  return line;
}

CString mv_localized_string(int id) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return doc != nullptr ? doc->load_localized_string(id) : mv_load_string(id);
}
