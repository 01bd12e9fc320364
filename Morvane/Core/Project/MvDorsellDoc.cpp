/*
 * Keeps one project in memory: its materials, walls, windows, ceilings, mesh and results, held in
 * lists whose objects refer to one another by integer id. initialize comes first, because it finds
 * the installation folder and the country from which a failed open later reloads the catalogues.
 * New and open both empty the lists, fill them from defaults or from the archive, and then renew
 * the engine model, while save streams the same data to a file beside the target. Mesh and results
 * are derived from the input, so confirm_input_change asks before dropping them and takes the undo
 * snapshot afterwards. The look-ups scan the lists from the front, and the helpers at the end deal
 * with file titles, annex names and language numbers.
 */
#include "Project/MvDorsellDoc.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>

#include "Project/AtomicFile.h"
#include "Platform/Process.h"
#include "Project/MvCeiling.h"
#include "Project/MvProjectFile.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "Project/MvResults.h"

namespace {

// The system's own words where it gave an error number ("No such file or directory").
CString exception_text(CException* e) {
  // An error number above 0 gives the system's text; anything else falls back to the exception's
  // own message, or to "unknown error" when that is missing or empty.
  const auto* file = dynamic_cast<CFileException*>(e);
  if (file != nullptr && file->m_lOsError > 0) return std::strerror(static_cast<int>(file->m_lOsError));
  char text[512] = "";
  if (!e->GetErrorMessage(text, sizeof text) || text[0] == '\0') return "unknown error";
  CString message = text;
  // save_document puts its own full stop after this text, so "Disk full." is cut to "Disk full"
  // here.
  message.TrimRight(".");
  return message;
}

// Scans from the front, passes over null entries and returns the first object with the id, or
// null. The list keeps ownership, so the pointer must not be deleted by the caller.
template <class T>
T* find_by_id(const Mv_ObjectList& list, int id) {
  for (int i = 0; i < list.GetSize(); ++i) {
    T* m = mv_list_at<T>(list, i);
    if (m != nullptr && m->id == id) return m;
  }
  return nullptr;
}

// Names are compared exactly, and where two objects of one list share a name the earlier one is
// found.
template <class T>
T* find_by_name(const Mv_ObjectList& list, const CString& name) {
  for (int i = 0; i < list.GetSize(); ++i) {
    T* m = mv_list_at<T>(list, i);
    if (m != nullptr && m->name == name) return m;
  }
  return nullptr;
}

bool bars_use(const Mv_Reinforcements_Heap& bars, int id) {
  for (int i = 0; i < bars.GetSize(); ++i) {
    const Mv_Topology_Reinforcement* bar = bars.bar(i);
    if (bar != nullptr && bar->material_id == id) return true;
  }
  return false;
}

void remove_at(Mv_ObjectList& list, int i) { list.RemoveAtC(i, 1); }

// A new archive has seen no class versions and no class names yet.
void start_archive() {
  // Both heaps are static and outlive a single archive, so open and save empty them directly
  // before Serialize. Leaving them filled would carry the entries of one archive into the next.
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

}  // namespace

CDorsellDoc::CDorsellDoc() {
  // A new project's settings; the building standard carries its built-in values until
  // the country's table is loaded.
  set_solver_defaults();
  general_info.date = static_cast<int64_t>(std::time(nullptr));
  title = "Untitled";
}

CDorsellDoc::~CDorsellDoc() = default;

// Null when there is no current document or when it is of another type, so callers have to check
// the result.
CDorsellDoc* CDorsellDoc::get_document() { return dynamic_cast<CDorsellDoc*>(Mv_ProjectDocument::get_document()); }

// Works in a fixed order: folder, country, building standard, catalogues, language. When the
// standard cannot be loaded it returns false early, and then neither the catalogues nor the
// language and locale have been set.
bool CDorsellDoc::initialize() {
  installation_folder = program_folder();
  // Quotes go before slashes: a folder given as "/opt/app/" with its quotes first loses them, and
  // only then is the last slash at the end, where it can be trimmed. Paths built later add their
  // own slash.
  installation_folder.Trim('"');
  installation_folder.TrimRight("/\\");

  // Only a missing value gets the default written back; one that cannot be read (of
  // another type, say) is kept for the user, and the built-in value is used.
  country = "Austria";
  CString stored_country;
  if (const long status = read_setting("MorvaneCountry", stored_country); status == setting_read)
    country = stored_country;
  else if (status == setting_missing)
    write_setting("MorvaneCountry", country);
  // The name is replaced before the two loads below, so the standard and the catalogues are both
  // looked up under the name with the year.
  if (country == "Romania CR6+P100") country = "Romania CR6+P100 2006";

  if (!load_building_standard(installation_folder, country)) {
    if (!is_batch_mode())
      show_message_box("Error: Cannot open building standard file.\nUnmatched number of strings.", MV_MB_ERROR);
    calculate_defaults_adjusted = 0;
    stop_reason = 0;
    return false;
  }
  load_catalogues(installation_folder, country);

  CString installer;
  const int installer_language =
      read_setting("InstallerLanguage", installer) == setting_read ? map_installer_language(installer) : 2057;
  // Falls back to the installer's language, and to 2057 when that cannot be read or is not in the
  // map. The stored number is cut to 16 bits.
  int stored = 0;
  if (const long status = read_setting("MorvaneLanguage", stored); status == setting_read) {
    language = static_cast<uint16_t>(stored);
  } else {
    language = static_cast<uint16_t>(installer_language);
    if (status == setting_missing) write_setting("MorvaneLanguage", static_cast<int>(language));
  }
  // Changes the locale of the whole process. From here on the C library's number formatting and
  // reading use the language's decimal separator, so with 1031 and its locale installed, printf's
  // "%g" writes one half as 0,5.
  set_c_locale_for_language(language);
  interface_font = "Tahoma";
  if (language == 1026) interface_font += " CYR";
  if (language == 1032) interface_font += " Greek";
  if (language == 1033) interface_font += " CE";
  calculate_defaults_adjusted = 0;
  stop_reason = 0;
  return true;
}

// ---------------------------------------------------------------------------------
// Services: the batch defaults

long CDorsellDoc::read_setting(const char*, CString&) { return setting_missing; }
// Every setting counts as missing with these defaults and the writes go nowhere, so initialize
// ends with "Austria" and language 2057.
long CDorsellDoc::read_setting(const char*, int&) { return setting_missing; }
void CDorsellDoc::write_setting(const char*, const CString&) {}
void CDorsellDoc::write_setting(const char*, int) {}
// Returning true lets initialize carry on with the building standard's built-in values.
bool CDorsellDoc::load_building_standard(const CString&, const CString&) { return true; }
void CDorsellDoc::load_catalogues(const CString&, const CString&) {}
// False means the user gave no name: DoSave with an empty path then returns false and writes
// nothing.
bool CDorsellDoc::prompt_file_name(CString&, int) { return false; }
CString CDorsellDoc::program_folder() const { return zk::platform::program_folder().c_str(); }

// ---------------------------------------------------------------------------------
// New, open, save

void CDorsellDoc::set_solver_defaults() {
  analyses_settings.set_defaults();
  vertical_load_steps = 1;
  maximum_relative_step_length = 5.0;
  minimum_relative_step_length = 0.1;
}

// A value that the standard does not hold leaves the document's present one in place. The update
// calls come after both look-ups, so that they work from the new ground acceleration and damping.
void CDorsellDoc::apply_standard_seismic_defaults() {
  Mv_SeismicParameters& seismic = seismic_parameters;
  if (const double* v = building_standard.find_value("ground_Acceleration")) seismic.agr = *v;
  if (const double* v = building_standard.find_value("damping_EN8_1_Sec3_2_2_2_1")) seismic.damping = *v;
  seismic.update_damage_acceleration();
  seismic.update_design_acceleration();
  seismic.update_spectrum_parameters();
  analysis_parameters.reset_to_defaults();
  // ag above followed the importance factor the document held before (0 in the program's
  // first project); the standard's importance factor is known only now.
  seismic.update_design_acceleration();
}

// Empties the project's own lists and resets their counters. It leaves the catalogues, the texts
// in general_info, the path and the engine model alone, so the callers have to handle those.
void CDorsellDoc::clear_project() {
  walls.RemoveAll();
  windows.RemoveAll();
  ceilings.RemoveAll();
  ceiling_loads.RemoveAll();
  mesh_geometries.RemoveAll();
  mesh_nodes.RemoveAll();
  mesh_elements.RemoveAll();
  mesh_rigid_links.RemoveAll();
  for (Mv_ObjectList& list : node_loads) list.RemoveAll();
  for (Mv_ObjectList* list : {&bricks, &mortars, &concretes, &reinforcements, &plain_masonry, &reinforced_masonry,
                              &reinforced_concrete, &lintels, &rc_rings})
    list->RemoveAll();
  analyses.RemoveAll();
  analysis_results.RemoveAll();
  // The counters may restart at 1 only because the lists are empty by now. With objects left over,
  // an id would be given out twice and find_by_id would return the first holder.
  next_object_id = 1;
  next_material_id = 1;
  next_ceiling_load_id = 1;
  next_ceiling_number = 1;
  current_analysis_kind = -1;
  mesh_result = 0;
  mesh_object_id_counter = 1;
}

// Does nothing when the project already has mortars, so a loaded project keeps its own. Otherwise
// it copies from the catalogue list, or from the product database when that list is empty, and
// never from both.
void CDorsellDoc::add_catalogue_mortars() {
  if (mortars.GetSize() != 0) return;
  for (int i = 0; i < catalogue_mortars.GetSize(); ++i) {
    const Mv_Material_Mortar* source = mv_list_at<Mv_Material_Mortar>(catalogue_mortars, i);
    if (source == nullptr) continue;
    Mv_Material_Mortar* copy = mv_list_append(mortars, new Mv_Material_Mortar(*source));
    // The copy still carries the catalogue's id until it gets one from the project's counter. In a
    // new project, three catalogue mortars get ids 1 to 3, and the next material of whatever kind
    // gets 4.
    copy->id = next_material_id++;
  }
  if (catalogue_mortars.GetSize() != 0) return;
  // The program reads the country's mortars into its product database.
  for (const Mv_CatalogueMortar& source : product_database.mortars) {
    Mv_Material_Mortar* copy = mv_list_append(mortars, new Mv_Material_Mortar);
    mv_copy_catalogue_mortar(source, *copy);
    copy->id = next_material_id++;
  }
}

// The lists must be cleared before add_catalogue_mortars, which adds nothing while mortars are
// present and takes its ids from the restarted counter. Path, title and the modified flag are left
// to the callers.
void CDorsellDoc::reset_to_new_project() {
  clear_chart_series();
  clear_project();
  storey_height = 2.7;
  apply_standard_seismic_defaults();
  set_solver_defaults();
  erase_all_results();
  analysis_types.set_new_project_defaults();
  general_info.date = static_cast<int64_t>(std::time(nullptr));
  add_catalogue_mortars();
}

bool CDorsellDoc::OnNewDocument() {
  reset_to_new_project();
  path_name.Empty();
  title = "Untitled";
  // Cleared after the reset, so that opening a file straight after starting a new project does not
  // ask about saving.
  modified = false;
  renew_engine_model();
  return true;
}

// Returns false in three cases. A running analysis or a cancelled question leaves the present
// project untouched; a failed read leaves an empty untitled one, because the old lists are emptied
// before reading begins.
bool CDorsellDoc::OnOpenDocument(const CString& path) {
  if (is_analysis_running()) {
    show_message_box(mv_localized_string(30692), 0);
    return false;
  }
  if (modified) {
    // 2 cancels and MV_IDYES saves; every other answer counts as no and drops the changes.
    const int answer = show_message_box(mv_localized_string(30695), 3);
    if (answer == 2) return false;  // cancel
    if (answer == MV_IDYES)
      save_command();
    else
      modified = false;
  }
  // The lists are emptied before Serialize fills them. The catalogues go too, which is why the
  // failure branch below has to load them again.
  clear_chart_series();
  clear_project();
  catalogue_bricks.RemoveAll();
  catalogue_mortars.RemoveAll();
  calculate_defaults_adjusted = 0;

  bool loaded = false;
  file_error.Empty();
  try {
    CFile file;
    CFileException error;
    if (file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite, &error)) {
      CArchive ar(&file, CArchive::load, MV_PROJECT_ARCHIVE_BUFFER);
      ar.m_strFileName = path;
      start_archive();
      Serialize(ar);
      // Closed explicitly, so that an error raised here still reaches the handlers below and
      // loaded stays false. On an exception the archive is destroyed before the file it reads
      // from, as it was declared later.
      ar.Close();
      loaded = true;
    } else {
      file_error = exception_text(&error);
    }
  } catch (CException* e) {
    // The text has to be taken before Delete, which ends the exception object's life.
    file_error = exception_text(e);
    e->Delete();
  } catch (const std::exception& e) {
    file_error = e.what();
  } catch (...) {
    file_error = "unknown error";
  }
  if (!loaded) {
    // What was read belongs to no file: an untitled empty project, whose later save
    // asks for a name instead of writing the half-read project over the previous file.
    catalogue_bricks.RemoveAll();
    catalogue_mortars.RemoveAll();
    // Must come before the reset, which copies its mortars from the catalogue just loaded.
    load_catalogues(installation_folder, country);
    reset_to_new_project();
    // Nor do the texts of the project before, or what was read of the file's: the
    // untitled project describes nothing yet.
    general_info.description.Empty();
    general_info.customer.Empty();
    general_info.designer.Empty();
    general_info.company.Empty();
    general_info.version = MV_PROJECT_FILE_VERSION;
    path_name.Empty();
    title = "Untitled";
    modified = false;
    renew_engine_model();
    // Shown last, when the document is a complete empty project again. file_error still holds the
    // reason, as the reset does not touch it.
    show_message_box("Error: Cannot open the project file " + path + ": " + file_error, MV_MB_ERROR);
    return false;
  }
  add_catalogue_mortars();
  take_catalogue_strains();
  // The engine's model was the project's before: the pages shown next draw this one's.
  renew_engine_model();
  // Needs the loaded results and general_info.version, from which the name of each item is worked
  // out.
  rebuild_analysis_items();
  on_project_replaced();
  path_name = path;
  // The extension is replaced by the lower-case one: "/work/House.MRV" gives the title
  // "House.mrv".
  title = get_file_title(path) + ".mrv";
  modified = false;
  return true;
}

// With set_path 0 the project is written as a copy: path, title and the modified flag stay as they
// were, so the document still counts as unsaved under its own name.
bool CDorsellDoc::save_document(const CString& path, int set_path) {
  // Written beside the file and renamed over it: a save that fails or is killed keeps
  // the previous file whole.
  Mv_AtomicFile out(path.GetString());
  bool saved = false;
  file_error.Empty();
  try {
    if (out.open()) {
      CFile file(out.descriptor());
      // The descriptor belongs to the file written beside the target, so the final path is set by
      // hand.
      file.SetFilePath(path);
      CArchive ar(&file, CArchive::store, MV_PROJECT_ARCHIVE_BUFFER);
      ar.m_strFileName = path;
      start_archive();
      Serialize(ar);
      ar.Close();
      // Commit must follow ar.Close, which flushes the archive's buffer; renaming earlier could
      // put a file without its last part in place. Its result alone decides whether the save
      // succeeded.
      saved = out.commit();
    }
  } catch (CException* e) {
    file_error = exception_text(e);
    e->Delete();
  } catch (const std::exception& e) {
    file_error = e.what();
  } catch (...) {
    file_error = "unknown error";
  }
  if (!saved) {
    out.discard();
    // An exception has already left its text. An open or commit that returned false has not, so
    // the reason is taken from the atomic file.
    if (file_error.IsEmpty()) file_error = out.error().c_str();
    CString text = "Error: Cannot save the project file " + path + ": " + file_error + ".";
    // The sentence is added only if a file can be opened at the path, so a failed first save does
    // not speak of a previous file.
    if (std::ifstream(path.GetString()).good()) text += " The previous file is kept.";
    show_message_box(text, MV_MB_ERROR);
    return false;
  }
  if (set_path != 0) {
    path_name = path;
    title = get_file_title(path) + ".mrv";
    modified = false;
  }
  // The next initialize reads this setting, so the program starts with the country of the project
  // saved last.
  write_setting("MorvaneCountry", country);
  return true;
}

// An empty path means that the user is asked, with the current path or title as the proposal; a
// given path is used without asking. replace is handed on as set_path, so 0 saves a copy.
bool CDorsellDoc::DoSave(const CString& path, int replace) {
  CString name = path;
  if (name.IsEmpty()) name = path_name;
  if (replace != 0 && name.IsEmpty()) {
    name = title;
    // A title may hold characters that do not fit in a file name. It is cut at the first of them,
    // so "Plan: north" is proposed as "Plan".
    const int cut = name.FindOneOf(":/\\");
    if (cut >= 0) name = name.Left(cut);
  }
  if (path.IsEmpty() && !prompt_file_name(name, replace)) return false;
  // "House.MRV" is a project file already; it does not become "House.MRV.mrv".
  CString extension = name.Right(4);
  extension.MakeLower();
  // Only the lowered copy is compared, so the name keeps its own case. Another extension is kept
  // and added to: "House.txt" becomes "House.txt.mrv".
  if (extension != ".mrv") name += ".mrv";
  // A failed save leaves no file of its own behind, and an older file of that name whole.
  return save_document(name, replace);
}

// A project without a path goes through the file prompt; one with a path is written there
// directly.
void CDorsellDoc::save_command() {
  if (path_name.IsEmpty())
    DoSave("", 1);
  else
    DoSave(path_name, 1);
}

// ---------------------------------------------------------------------------------
// Change log

CString CDorsellDoc::log_value_change(const CString& label, double old_value, double new_value,
                                      const CString& prefix) {
  if (old_value == new_value) return CString();  // a NaN never equals, so it is logged
  CString line;
  // With the prefix "Wall 3", the label "height" and a change from 2.5 to 2.75 the line reads
  // "Wall 3: height: 2.5 -> 2.75". "%g" keeps six significant digits, so a very small change is
  // logged with the same number on both sides.
  if (!prefix.IsEmpty()) line.Format("%s: ", prefix.GetString());
  line.AppendFormat("%s: %g -> %g", label.GetString(), old_value, new_value);
  log_change(line);
  return line;
}

// ---------------------------------------------------------------------------------
// Look-ups

Mv_Material_Object* CDorsellDoc::find_material(int id) const {
  // -1 stands for "no material". The materials added in this code draw their ids from the one
  // counter next_material_id, whichever list they go to, so the search can run over the lists
  // without knowing the kind.
  if (id == -1) return nullptr;
  for (const Mv_ObjectList* list : {&concretes, &reinforcements, &plain_masonry, &reinforced_masonry,
                                    &reinforced_concrete, &lintels, &rc_rings, &bricks, &mortars})
    if (Mv_Material_Object* m = find_by_id<Mv_Material_Object>(*list, id)) return m;
  return nullptr;
}

Mv_Material_Brick* CDorsellDoc::find_brick(int id) const {
  return id == -1 ? nullptr : find_by_id<Mv_Material_Brick>(bricks, id);
}
Mv_Material_Mortar* CDorsellDoc::find_mortar(int id) const {
  return id == -1 ? nullptr : find_by_id<Mv_Material_Mortar>(mortars, id);
}
Mv_Material_Concrete* CDorsellDoc::find_concrete(int id) const {
  return id == -1 ? nullptr : find_by_id<Mv_Material_Concrete>(concretes, id);
}
Mv_Material_Reinforcement* CDorsellDoc::find_reinforcement(int id) const {
  return id == -1 ? nullptr : find_by_id<Mv_Material_Reinforcement>(reinforcements, id);
}
Mv_Topology_Window* CDorsellDoc::find_window(int id) const { return find_by_id<Mv_Topology_Window>(windows, id); }

Mv_Material_Brick* CDorsellDoc::find_brick_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Brick>(bricks, n);
}
// Compares the display name, not the name field that the other look-ups use, so callers have to
// pass the text as get_display_name gives it.
Mv_Material_Mortar* CDorsellDoc::find_mortar_by_name(const CString& n) const {
  for (int i = 0; i < mortars.GetSize(); ++i) {
    Mv_Material_Mortar* m = mv_list_at<Mv_Material_Mortar>(mortars, i);
    if (m != nullptr && m->get_display_name() == n) return m;
  }
  return nullptr;
}
Mv_Material_Concrete* CDorsellDoc::find_concrete_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Concrete>(concretes, n);
}
Mv_Material_Reinforcement* CDorsellDoc::find_reinforcement_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Reinforcement>(reinforcements, n);
}
Mv_Material_Masonry_Plain* CDorsellDoc::find_plain_masonry_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Masonry_Plain>(plain_masonry, n);
}
Mv_Material_Masonry_Reinf* CDorsellDoc::find_reinforced_masonry_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Masonry_Reinf>(reinforced_masonry, n);
}
Mv_Material_ReinforcedConcrete* CDorsellDoc::find_reinforced_concrete_by_name(const CString& n) const {
  return find_by_name<Mv_Material_ReinforcedConcrete>(reinforced_concrete, n);
}
Mv_Material_Lintel* CDorsellDoc::find_lintel_by_name(const CString& n) const {
  return find_by_name<Mv_Material_Lintel>(lintels, n);
}
Mv_Material_RCRing* CDorsellDoc::find_rc_ring_by_name(const CString& n) const {
  return find_by_name<Mv_Material_RCRing>(rc_rings, n);
}

// The lists are tried in a fixed order, so a brick is found before a mortar or concrete of the
// same name. An empty name gives null at once.
Mv_Material_Object* CDorsellDoc::find_material_by_name(const CString& n) const {
  if (n.IsEmpty()) return nullptr;
  if (Mv_Material_Object* m = find_brick_by_name(n)) return m;
  if (Mv_Material_Object* m = find_mortar_by_name(n)) return m;
  if (Mv_Material_Object* m = find_concrete_by_name(n)) return m;
  if (Mv_Material_Object* m = find_reinforcement_by_name(n)) return m;
  if (Mv_Material_Object* m = find_plain_masonry_by_name(n)) return m;
  if (Mv_Material_Object* m = find_reinforced_masonry_by_name(n)) return m;
  if (Mv_Material_Object* m = find_reinforced_concrete_by_name(n)) return m;
  if (Mv_Material_Object* m = find_lintel_by_name(n)) return m;
  return find_rc_ring_by_name(n);
}

// Same order of lists as find_material_by_name, but without its test for an empty name. The -1 for
// "not found" is the value that find_material takes as no material.
int CDorsellDoc::get_material_id(const CString& n) const {
  // An empty name is searched like any other.
  Mv_Material_Object* m = find_brick_by_name(n);
  if (m == nullptr) m = find_mortar_by_name(n);
  if (m == nullptr) m = find_concrete_by_name(n);
  if (m == nullptr) m = find_reinforcement_by_name(n);
  if (m == nullptr) m = find_plain_masonry_by_name(n);
  if (m == nullptr) m = find_reinforced_masonry_by_name(n);
  if (m == nullptr) m = find_reinforced_concrete_by_name(n);
  if (m == nullptr) m = find_lintel_by_name(n);
  if (m == nullptr) m = find_rc_ring_by_name(n);
  return m != nullptr ? m->id : -1;
}

// Projects below version 15 number their analysis kinds differently, so the kind is translated
// before the table is searched. An unknown kind gives -1.
int CDorsellDoc::get_analysis_name_id(int kind) const {
  if (general_info.version < 15) kind = mv_translate_old_analysis_kind(kind);
  for (const Mv_AnalysisKindInfo& k : MV_ANALYSIS_KINDS)
    if (k.kind == kind) return k.name_id;
  return -1;
}

// The result is the position counted from 1, so that 0 can mean "none": a match in analyses[2]
// returns 3. Subtract 1 before indexing.
int CDorsellDoc::find_analysis_index(int direction, int eccentricity, int load_pattern, int is_static) const {
  for (int i = 0; i < analyses.GetSize(); ++i) {
    const Mv_Analysis_Information* a = mv_list_at<Mv_Analysis_Information>(analyses, i);
    if (a != nullptr && a->direction == direction && a->eccentricity == eccentricity &&
        a->load_pattern == load_pattern && a->is_static == is_static)
      return i + 1;
  }
  return 0;
}

Mv_Results_Analysis* CDorsellDoc::find_results(int kind) const {
  for (int i = 0; i < analysis_results.GetSize(); ++i) {
    Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(analysis_results, i);
    if (r != nullptr && r->kind == kind) return r;
  }
  return nullptr;
}

// Unlike find_results this takes no kind but uses the selected one, and it passes over results
// whose kind is 0 or below.
Mv_Results_Analysis* CDorsellDoc::get_current_results() const {
  if (current_analysis_kind == -1) return nullptr;
  for (int i = 0; i < analysis_results.GetSize(); ++i) {
    Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(analysis_results, i);
    if (r != nullptr && r->kind > 0 && r->kind == current_analysis_kind) return r;
  }
  return nullptr;
}

// Without a building view nothing changes and 0 is returned. Otherwise the kind is returned even
// when it has no results yet.
int CDorsellDoc::select_analysis(int kind) {
  if (!has_building_view()) return 0;
  // Set before the colour scale is updated, so that get_current_results already answers for the
  // new analysis.
  current_analysis_kind = kind;
  update_view_color_scale();
  if (const Mv_Results_Analysis* results = find_results(kind))
    offer_view_deformation_scale(results->get_deformation_scale(0.25));
  return kind;
}

// Returns -1 when no analysis with results is selected or when the index is negative; a negative
// index also clears the stored step.
int CDorsellDoc::select_result_step(int index) {
  Mv_Results_Analysis* results = get_current_results();
  if (results == nullptr) return -1;
  if (index < 0) {
    results->current_step = -1;
    return -1;
  }
  results->current_step = index;
  if (has_building_view()) update_view_color_scale();
  // An index past the end of either list puts 0 in that coordinate instead of reading outside the
  // list.
  double x = index < results->ld_displacement.GetSize() ? results->ld_displacement[index] * 1000.0 : 0.0;
  double y = index < results->ld_force.GetSize() ? results->ld_force[index] : 0.0;
  // Kind 3 with displacement 0.004 and force -120 is marked at (4, 120) by turning the force. Kind
  // 5 with displacement -0.004 and force 120 arrives at the same point by turning the
  // displacement.
  const int kind = results->kind;
  // The chart shows the positive directions with the force, the negative ones with the
  // displacement turned positive.
  if ((kind >= 1 && kind <= 4) || (kind >= 9 && kind <= 12))
    y = -y;
  else
    x = -x;
  mark_load_displacement_step(x, y);
  return index;
}

// Builds one line for each use found, each starting with a line break so that the text can follow
// a heading. An empty result means that the material is not used in any of the lists searched.
CString CDorsellDoc::describe_material_usage(int id) const {
  CString text;
  auto used_in_material = [&](const Mv_Material_Object& m) {
    text.AppendFormat("\nMaterial ID #%d is used in material #%d : %s", id, m.id, m.name.GetString());
  };
  for (int i = 0; i < plain_masonry.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(plain_masonry, i))
      if (m->brick_id == id || m->mortar_id == id) used_in_material(*m);
  for (int i = 0; i < reinforced_masonry.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Masonry_Reinf>(reinforced_masonry, i)) {
      // One line covers these fields however many of them match. The bars are tested separately,
      // so a material used in both ways is listed twice.
      if (m->brick_id == id || m->mortar_id == id || m->concrete_id == id || m->vertical_material_id == id ||
          m->stirrup_material_id == id)
        used_in_material(*m);
      if (bars_use(m->bars, id)) used_in_material(*m);
    }
  for (int i = 0; i < reinforced_concrete.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_ReinforcedConcrete>(reinforced_concrete, i)) {
      if (m->concrete_id == id || m->vertical_material_id == id || m->stirrup_material_id == id)
        used_in_material(*m);
      if (bars_use(m->bars, id)) used_in_material(*m);
    }
  for (int i = 0; i < lintels.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_Lintel>(lintels, i)) {
      if (m->concrete_id == id || m->stirrup_material_id == id) used_in_material(*m);
      if (bars_use(m->bars, id)) used_in_material(*m);
    }
  for (int i = 0; i < rc_rings.GetSize(); ++i)
    if (const auto* m = mv_list_at<Mv_Material_RCRing>(rc_rings, i)) {
      if (m->concrete_id == id || m->stirrup_material_id == id) used_in_material(*m);
      if (bars_use(m->bars, id)) used_in_material(*m);
    }
  for (int i = 0; i < walls.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(walls, i))
      if (w->material_id == id) text.AppendFormat("\nMaterial ID #%d is used in wall ID #%d.", id, w->id);
  for (int i = 0; i < windows.GetSize(); ++i)
    if (const auto* w = mv_list_at<Mv_Topology_Window>(windows, i)) {
      // Window material and lintel are separate uses, so a window that has the id in both places
      // appears twice.
      if (w->material_id == id) text.AppendFormat("\nMaterial ID #%d is used in window ID #%d.", id, w->id);
      if (w->lintel_material_id == id) text.AppendFormat("\nMaterial ID #%d is used in window ID #%d.", id, w->id);
    }
  for (int i = 0; i < ceilings.GetSize(); ++i)
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i); c != nullptr && c->rc_ring_material_id == id)
      text.AppendFormat("\nMaterial ID #%d is used in ceiling ID #%d.", id, c->id);
  return text;
}

// ---------------------------------------------------------------------------------
// Edits

Mv_Material_Object* CDorsellDoc::add_material_by_dialog(Mv_MaterialDialog& dialog, Mv_Material_Object* material,
                                                        Mv_ObjectList& list, int kind_string_id) {
  // Takes over the object passed in: it is deleted when the dialog is cancelled and otherwise
  // handed to the list.
  if (material == nullptr) return nullptr;
  // The proposed name shows the id that the material will get, but the counter does not advance
  // yet. After a cancelled dialog the next one proposes the same number again.
  material->name.Format("%s %ld", load_localized_string(kind_string_id).GetString(),
                        static_cast<long>(next_material_id));
  if (!dialog.do_modal(material)) {
    delete material;
    return nullptr;
  }
  set_modified();
  // Id, list entry and modified flag come after the dialog is accepted, so cancelling leaves the
  // project unchanged.
  material->id = next_material_id++;
  mv_list_append(list, material);
  return material;
}

// The cast back is valid because add_material_by_dialog returns the very object it was given, or
// null after a cancel, which stays null. The four methods below work the same way.
Mv_Material_Masonry_Plain* CDorsellDoc::new_plain_masonry(Mv_MaterialDialog& dialog) {
  return static_cast<Mv_Material_Masonry_Plain*>(
      add_material_by_dialog(dialog, new Mv_Material_Masonry_Plain, plain_masonry, 30395));
}
Mv_Material_Masonry_Reinf* CDorsellDoc::new_reinforced_masonry(Mv_MaterialDialog& dialog) {
  return static_cast<Mv_Material_Masonry_Reinf*>(
      add_material_by_dialog(dialog, new Mv_Material_Masonry_Reinf, reinforced_masonry, 30396));
}
Mv_Material_ReinforcedConcrete* CDorsellDoc::new_reinforced_concrete(Mv_MaterialDialog& dialog) {
  return static_cast<Mv_Material_ReinforcedConcrete*>(
      add_material_by_dialog(dialog, new Mv_Material_ReinforcedConcrete, reinforced_concrete, 30397));
}
Mv_Material_Lintel* CDorsellDoc::new_lintel(Mv_MaterialDialog& dialog) {
  return static_cast<Mv_Material_Lintel*>(add_material_by_dialog(dialog, new Mv_Material_Lintel, lintels, 30398));
}
Mv_Material_RCRing* CDorsellDoc::new_rc_ring(Mv_MaterialDialog& dialog) {
  return static_cast<Mv_Material_RCRing*>(add_material_by_dialog(dialog, new Mv_Material_RCRing, rc_rings, 30506));
}

// To be called before an edit, which may go ahead only on true. With results_only set the mesh
// survives, so a meshed project without results passes without a question.
bool CDorsellDoc::confirm_input_change(int results_only) {
  if ((results_only == 0 && mesh_result != 0) || analysis_results.GetSize() != 0) {
    if (is_analysis_running()) {
      show_message_box(load_localized_string(30692), 0);
      return false;
    }
    const int question = results_only != 0 ? 30869 : 30693;
    // The undo snapshot is taken after the mesh and the results are gone: the question
    // says that undo does not bring them back.
    const int undo_note = results_only != 0 ? 33178 : 33177;
    const CString text = load_localized_string(question) + "\n" + load_localized_string(undo_note);
    if (show_message_box(text, MV_MB_YESNO_EXCLAMATION) != MV_IDYES) return false;
    if (results_only == 0) discard_mesh();
    // Needed besides discard_mesh, which is skipped for results_only and returns at once when
    // there is no mesh.
    analysis_results.RemoveAll();
    erase_all_results();
  }
  // Taken on every path that returns true, also when there was nothing to discard.
  take_undo_snapshot();
  return true;
}

// Runs through all kinds from 1 up, not just those with results, so remove_analysis_item has to
// accept a kind that has no item.
void CDorsellDoc::erase_all_results() {
  for (int kind = 1; kind <= ANALYSIS_KIND_COUNT; ++kind) remove_analysis_item(kind);
  analyses.RemoveAll();
  analysis_results.RemoveAll();
  clear_analysis_text_documents();
  current_analysis_kind = -1;
  clear_chart_series();
}

void CDorsellDoc::rebuild_analysis_items() {
  for (int i = 0; i < analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(analysis_results, i);
    if (r == nullptr) continue;
    // A kind without a name gives -1, and the item is then inserted with an empty label instead of
    // being left out.
    const int name_id = get_analysis_name_id(r->kind);
    insert_analysis_item(r->kind, name_id > 0 ? load_localized_string(name_id) : CString());
    set_analysis_item_state(r->kind, r->tree_state);
  }
}

void CDorsellDoc::remove_uncomputed_results() {
  // Runs backwards, so a removal shifts only entries already looked at. The entry at the same
  // index of analyses is taken as the partner and removed too, which means both lists must be kept
  // in the same order.
  for (int i = analysis_results.GetSize() - 1; i >= 0; --i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(analysis_results, i);
    if (r == nullptr || r->current_step != -1) continue;
    // Comes before remove_at, since r must not be used once its entry has left the list.
    remove_analysis_item(r->kind);
    remove_at(analysis_results, i);
    if (i < analyses.GetSize()) remove_at(analyses, i);
  }
  current_analysis_kind = -1;
  clear_chart_series();
}

// mesh_result 0 means that there is no mesh; then nothing is touched and false is returned.
// Otherwise the mesh, its loads, its record for the file and the results that rest on it go
// together.
bool CDorsellDoc::discard_mesh() {
  if (mesh_result == 0) return false;
  mesh_geometries.RemoveAll();
  mesh_nodes.RemoveAll();
  mesh_elements.RemoveAll();
  mesh_rigid_links.RemoveAll();
  for (Mv_ObjectList& list : node_loads) list.RemoveAll();
  mesh_result = 0;
  mesh_object_id_counter = 1;
  reset_view_result_display();
  // The file's record of the mesh goes with it, also when no mesher is attached.
  generator_section.node_count = generator_section.member_count = generator_section.rigid_link_count = 0;
  generator_section.next_geometry_id = 1;
  generator_section.master_nodes.clear();
  set_modified();
  // The walls stay when the mesh goes, so their link flags have to be reset one by one.
  for (int i = 0; i < walls.GetSize(); ++i)
    if (Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(walls, i)) {
      w->link_flag_1 = 0;
      w->link_flag_2 = 0;
    }
  clear_mesh_generator();
  erase_all_results();
  return true;
}

double CDorsellDoc::get_model_top() {
  double xmin, ymin, zmin, xmax, ymax, zmax;
  get_model_extent(xmin, ymin, zmin, xmax, ymax, zmax);
  return zmax;
}

// ---------------------------------------------------------------------------------
// Free helpers

CString get_file_title(const CString& path) {
  // The folder is cut off first, so a dot in its name does not count, and then the last dot
  // decides: "/work/House.v2.mrv" gives "House.v2". A name without a dot gives an empty text.
  const int n = path.GetLength();
  int start = n;
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
  const CString name = path.Mid(start);
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Left(dot);
}

// Refills the document's own vector and returns a reference to it, so the next call changes what
// an earlier caller still holds. It is empty when the table cannot be opened.
std::vector<CString>& read_code_annex_names(CDorsellDoc& doc) {
  doc.code_annex_names.clear();
  const CString path = doc.installation_folder + "/Database/building_standards.csv";
  std::FILE* file = std::fopen(path.GetString(), "r");
  if (file == nullptr) return doc.code_annex_names;
  std::string line;
  // Just the first line is read, as the names stand in the header; a "\r" is dropped so that it
  // does not stick to the last cell.
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file))
    if (c != '\r') line += static_cast<char>(c);
  std::fclose(file);
  std::vector<CString> fields;
  size_t begin = 0;
  while (begin <= line.size()) {
    size_t end = line.find(';', begin);
    if (end == std::string::npos) end = line.size();
    // Empty cells are skipped. At the last cell end equals the line's length, so begin moves one
    // past it and the loop stops.
    if (end > begin) fields.emplace_back(line.substr(begin, end - begin).c_str());
    begin = end + 1;
  }
  // The first cell is passed over and each name goes to the front, which reverses the order:
  // "id;A;description;B;C" gives C, B, A.
  for (size_t i = 1; i < fields.size(); ++i)
    if (fields[i] != "description") doc.code_annex_names.insert(doc.code_annex_names.begin(), fields[i]);
  return doc.code_annex_names;
}

namespace {

// windows_name is what set_c_locale_for_language returns, while posix_name is what it hands to
// setlocale.
struct LocaleEntry {
  int language;
  const char* windows_name;
  const char* posix_name;
};

// The runtime locale names of the interface languages and their Linux forms.
const LocaleEntry LOCALES[] = {
    {19, "Dutch", "nl_NL.UTF-8"},
    {1026, "Bulgarian", "bg_BG.UTF-8"},
    {1029, "Czech", "cs_CZ.UTF-8"},
    {1031, "German_Germany", "de_DE.UTF-8"},
    {1032, "Greek", "el_GR.UTF-8"},
    {1036, "French_France", "fr_FR.UTF-8"},
    {1038, "Hungarian", "hu_HU.UTF-8"},
    {1040, "Italian_Italy", "it_IT.UTF-8"},
    {1048, "Romanian", "ro_RO.UTF-8"},
    {1050, "Croatian", "hr_HR.UTF-8"},
    {6170, "Croatian", "hr_HR.UTF-8"},
    {1051, "Slovak", "sk_SK.UTF-8"},
    {1060, "Slovenian", "sl_SI.UTF-8"},
    {1092, "Tatar", "tt_RU.UTF-8"},
    {2057, "English_United Kingdom", "en_GB.UTF-8"},
    {3079, "German_Austria", "de_AT.UTF-8"},
};

}  // namespace

// The returned name follows the table even when the locale is not installed and "C" is used
// instead. A language without a row, such as 1033, gives "English" and the "C" locale.
CString set_c_locale_for_language(int language) {
  const char* windows_name = "English";
  const char* posix_name = "C";
  for (const LocaleEntry& e : LOCALES)
    if (e.language == language) {
      windows_name = e.windows_name;
      posix_name = e.posix_name;
    }
  // A locale not installed here leaves the "C" locale, whose separator is the point.
  if (std::setlocale(LC_ALL, posix_name) == nullptr) std::setlocale(LC_ALL, "C");
  return windows_name;
}

// Languages without a case of their own, 1031 and 2057 among them, give 0.
int get_rtf_charset(int language) {
  switch (language) {
    case 1026:
      return 204;
    case 1029:
    case 1038:
    case 1048:
    case 1050:
    case 1051:
    case 1060:
    case 2074:
    case 6170:
      return 238;
    case 1032:
      return 161;
    default:
      return 0;
  }
}

// The text must match exactly. "1043" becomes 19, the number under which LOCALES holds Dutch; the
// other entries keep their number, and an unknown or empty text gives 2057.
int map_installer_language(const CString& text) {
  static const struct {
    const char* text;
    int language;
  } MAP[] = {{"1029", 1029}, {"1051", 1051}, {"1031", 1031}, {"1048", 1048}, {"1043", 19},   {"1038", 1038},
             {"1040", 1040}, {"1050", 1050}, {"1036", 1036}, {"1060", 1060}, {"1026", 1026}, {"1032", 1032}};
  for (const auto& m : MAP)
    if (text == m.text) return m.language;
  return 2057;
}
