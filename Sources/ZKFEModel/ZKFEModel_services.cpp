// The model's smaller services: break points, the process's model list, the generator
// on demand, the message hook, the negligible absolute size, the label, lumped masses,
// coordinate accessors by node id and the coordinate-dimension estimate.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFEModelServices.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

// Keeps the list of models and the thread's working data consistent while models are selected,
// removed or asked for their generator, and answers small queries about the current one.
// FE_Model_Ptr and fe_model_current_index both refer to the model in use, so code that changes the
// list has to bring both up to date. The generator is loaded on first demand, and calls to it go
// through the hook table returned here, whose entries are tested for null before use. Coordinate
// and size queries answer 0 when there is no data.
ZKFEModelGeneratorHooks& zk_fe_model_generator_hooks() {
  static ZKFEModelGeneratorHooks hooks;
  return hooks;
}

// Multiplies by 131 and adds each character: "AB" gives 65 * 131 + 66 = 8581. The signed char cast
// gives bytes above 127 the same value on every platform, and the final mask keeps the result
// non-negative. A null or empty name gives 0.
int32_t zk_class_name_hash(const char* name) {
  uint32_t h = 0;
  for (const char* c = name; c != nullptr && *c != '\0'; ++c) h = h * 131u + static_cast<uint32_t>(static_cast<signed char>(*c));
  return static_cast<int32_t>(h & 0x7fffffffu);
}

namespace {

// Only the arguments are lowered, so the word must be passed in lower case. It matches anywhere
// inside an argument.
bool command_line_has(const char* word) {
  for (const std::string& arg : zk::platform::command_line()) {
    std::string a = arg;
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    if (a.find(word) != std::string::npos) return true;
  }
  return false;
}

// The utility library reaches the current model through this table.
struct services_registration {
  // Runs when the static object below is constructed, so no caller has to fill the table;
  // zk_fe_model_services() must therefore work during static initialization.
  services_registration() {
    ZKFEModelServices& s = zk_fe_model_services();
    s.get_node_coords = [](ZKFEModel* m, int id, int c) { return m->get_node_coords(id, c); };
    s.get_node_ref_coords = [](ZKFEModel* m, int id, int c) { return m->get_node_ref_coords(id, c); };
    s.get_mnode_coords = [](ZKFEModel* m, int id, int c) { return m->get_mnode_coords(id, c); };
    s.get_task_name = [](ZKFEModel* m) { return m->get_task_name(); };
    s.get_negligible_absolute_size_error = [](ZKFEModel* m, double f) {
      return m->get_negligible_absolute_size_error(f);
    };
  }
} the_services_registration;

}  // namespace

// ---- break points ----

void ZKFEModel::check_throw_debug_exception(int point_bits, CRuntimeClass* module, const char* message) {
  // A point counts when it shares at least one bit with the mask; a null break_module then accepts
  // every module.
  if ((point_bits & break_mask) == 0) return;
  if (break_module != nullptr && break_module != module) return;
  if (break_ignore_hits < 1) {
    const CString point = zkint_to_zkstring(point_bits, 0);
    const CString where = break_module != nullptr ? CString(break_module->m_lpszClassName) : CString("Any");
    const char* text = message != nullptr ? message : "";
    // In batch mode or without an application object nobody can answer a box, so the break happens
    // without asking.
    bool stop = command_line_has("/batch_execute") || win_app == nullptr;
    if (!stop) {
      CString box;
      box.Format("Break execution at break point: %i, in module: %s, Message: %s\nDo you really break the execution?",
                 point_bits, where.GetString(), text);
      stop = MyAfxMessageBox(box, MB_YESNO | MB_DEFBUTTON2) == IDYES;
    }
    if (stop) {
      break_ignore_hits = 0;
      throw_zk(ZKFEModelExc, 344, point, where, text);
    }
  }
  // Counts down the hits still to be ignored: a start value of 3 lets three matching hits pass (3,
  // 2, 1, 0), and the fourth asks or stops. After a No the count is 0, so the next hit asks again.
  break_ignore_hits = break_ignore_hits > 1 ? break_ignore_hits - 1 : 0;
}

// ---- the model list ----

Op<ZKFEModel*>& ZKFEModel::fe_model_ptr(int index) {
  // An index above 0 selects that entry and grows the list to reach it; 0 or less returns the
  // current entry, or the first when none is selected. The entry may hold null.
  if (fe_model_current_index <= 0) {
    if (fe_model_ptrs.GetSize() < 1) fe_model_ptrs.SetSize(1, -1);
    fe_model_current_index = 1;
  }
  if (index > 0) {
    if (fe_model_ptrs.GetSize() < index) fe_model_ptrs.SetSize(index, -1);
    fe_model_current_index = index;
  }
  Op<ZKFEModel*>& entry = fe_model_ptrs(fe_model_current_index);
  ZKFEModel* model = entry;
  // Only an empty note is filled, so a note set earlier stays.
  if (entry.data_note().IsEmpty() && model != nullptr) entry.data_note(model->GetRuntimeClass()->m_lpszClassName);
  return entry;
}

void ZKFEModel::clean_fe_models_ptrs(int index, ZKFEModel* model) {
  ZKThreadContainer<ZKGroupTmpHeap>& group_heaps = ZKElementGroup::get_threads_group_tmp_heap();
  ZKTLSObjectPtrHeap& objects = get_TLS_Global_ObjectPtrHeap();
  // The thread counts are taken before the containers are emptied, because the last steps rebuild
  // them at the same size, with at least one thread each.
  const int group_threads = std::max(group_heaps.GetSize(), 1);
  const int threads = std::max(objects.GetSize(), 1);
  ZKElementGroup::release_threads_group_tmp_heaps();
  objects.RemoveAllThreadsData();
  if (model != nullptr) {
    // The model is made current before it goes, so code that runs during its removal and asks for
    // the current model gets this one.
    FE_Model_Ptr.set(model);
    bool found = false;
    for (int k = fe_model_ptrs.GetSize(); k >= 1 && !found; --k) {
      if (static_cast<ZKFEModel*>(fe_model_ptrs(k)) == model) {
        fe_model_ptrs.RemoveAtC(k - 1, 1);
        found = true;
      }
    }
    // A model that is not in the list has no entry to remove, so it is deleted directly and must
    // come from new.
    if (!found) delete model;
  } else if (index == 0) {
    // Going from the last entry to the first keeps the remaining indexes valid while entries are
    // removed.
    for (int k = fe_model_ptrs.GetSize(); k >= 1; --k) {
      FE_Model_Ptr.set(fe_model_ptrs(k));
      fe_model_ptrs.RemoveAtC(k - 1, 1);
    }
  } else if (index >= 2 && index <= fe_model_ptrs.GetSize()) {
    FE_Model_Ptr.set(fe_model_ptrs(index));
    fe_model_ptrs.RemoveAtC(index - 1, 1);
    FE_Model_Ptr.set(fe_model_ptrs(1));
  }
  // A removed model leaves no stale current model behind.
  ZKFEModel* current = FE_Model_Ptr.get();
  bool alive = false;
  // Only addresses are compared, so a pointer to a deleted model is not followed.
  for (int k = 1; k <= fe_model_ptrs.GetSize(); ++k) alive = alive || static_cast<ZKFEModel*>(fe_model_ptrs(k)) == current;
  if (!alive) FE_Model_Ptr.set(nullptr);
  objects.set_containers(threads, 340);
  group_heaps.set_containers(group_threads, 0);
  fe_model_current_index = 0;
}

// Moves the current model to place 1 by swapping it with the first entry. With index 3 current,
// entries 3 and 1 change places, and the notes are exchanged as well.
void ZKFEModel::select_module() {
  const int k = std::max(fe_model_current_index, 1);
  if (fe_model_ptrs.GetSize() < k) return;
  Op<ZKFEModel*>& selected = fe_model_ptrs(k);
  Op<ZKFEModel*>& first = fe_model_ptrs(1);
  const CString note_k = selected.data_note(), note_1 = first.data_note();
  selected.data_note(note_1);
  first.data_note(note_k);
  selected.swap_ptrs(first);
  fe_model_current_index = 1;
  ZKFEModel* model = first;
  FE_Model_Ptr.set(model);
  if (model == nullptr) return;
  top_level_process_zelto_format = model->GetRuntimeClass();
  model->set_data_attr_locations(0);
  // The generator is fetched before the hook is tested, since this call may load the library that
  // provides the hook. It throws 323 when no generator can be made.
  ZKObject* generator = model->get_generator_ptr(0);
  if (zk_fe_model_generator_hooks().set_data_attr_locations != nullptr)
    zk_fe_model_generator_hooks().set_data_attr_locations(generator);
}

// ---- generator ----

ZKObject* ZKFEModel::get_generator_ptr(int allow_missing) {
  if (static_cast<ZKObject*>(generator) == nullptr) load_generator(0);
  ZKObject* g = generator;
  if (g == nullptr && allow_missing == 0) throw_zk(ZKFEModelExc, 323);
  return g;
}

void ZKFEModel::load_generator(int) {
  if (static_cast<ZKObject*>(generator) != nullptr) return;
  // The required module is loaded before the one named by get_generator_name(), and its class is
  // the fallback below.
  ZKModuleStateData::load_zelto_dll("ZKFEModelGenerate", "", 1, 0);
  const CString name = get_generator_name();
  ZKModuleStateData::load_zelto_dll(name, "", 0, 0);
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
  // Without the optional module of the derived generator the model still gets the
  // generator of the required one.
  if (record == nullptr) record = ZKObject::get_CRuntimeClass_ptr("ZKFEModelGenerate", 1);
  if (record == nullptr) return;
  generator = ZKObject::create_default_object(record);
  // Reached only for a newly created generator, because an existing one returns at the top.
  if (static_cast<ZKObject*>(generator) != nullptr && zk_fe_model_generator_hooks().set_ids_mapping != nullptr)
    zk_fe_model_generator_hooks().set_ids_mapping(generator);
}

// ---- messages ----

int ZKFEModel::global_report_message(int kind, const char* module, int number, const char* text,
                                     const char* const* args, int count) {
  // The low bound is excluded: 701 and 799 are within (700, 799), 700 is not.
  auto within = [number](int low, int high) { return number > low && number <= high; };
  int level = 255;
  if (kind == 2)
    level = 2;
  else if (within(700, 799) || within(7000, 7999) || within(800, 899) || within(8000, 8999))
    level = 0;
  const CString m = module != nullptr ? module : "";
  // Tested last, so these messages get 255 even when the kind or the number range chose another
  // level.
  if ((m == "ZKFEModelGenerate" && (number == 7004 || number == 7005 || number == 8086)) ||
      (m == "ZKFEModel" && number == 715))
    level = 255;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return 1;
  return model->report_message(level, module, number, text, args, count);
}

// ---- sizes, label, lumped masses, coordinates ----

double ZKFEModel::get_negligible_absolute_size_error(double relative_size) {
  // An absolute size that is not practically zero wins, and relative_size is then ignored.
  if (std::fabs(negligible_size_abs) > 2.2250738585072014e-303) return negligible_size_abs;
  const bool in_3d = dimension == 3;
  // A minimum above its maximum means the bounds are not known yet. They are gathered from the
  // nodes and kept in the members, so later calls can skip the loop.
  if (min_x > max_x || max_y < min_y || (in_3d && max_z < min_z)) {
    for (int i = 1; i <= nodes.GetSize(); ++i) {
      const RCV& c = nodes(i).coords;
      const int n = c.rows();
      if (n >= 1) min_x = std::min(min_x, c(1)), max_x = std::max(max_x, c(1));
      if (n >= 2) min_y = std::min(min_y, c(2)), max_y = std::max(max_y, c(2));
      if (n >= 3 && in_3d) min_z = std::min(min_z, c(3)), max_z = std::max(max_z, c(3));
      max_extent = std::max({max_extent, max_x - min_x, max_y - min_y, in_3d ? max_z - min_z : 0.0});
    }
  }
  // The shortest side decides: a 3D model of 10 by 4 by 0.5 with a relative size of 1e-6 gives
  // 5e-7.
  double range = std::min(max_x - min_x, max_y - min_y);
  if (in_3d) range = std::min(range, max_z - min_z);
  // A model without nodes has no extent yet: nothing is negligible.
  if (!(range > 0.0)) range = 0.0;
  return std::max(negligible_size_rel, relative_size) * range;
}

CString ZKFEModel::label() {
  CString text;
  if (ZKObject::load_ResourceString(305, text, "ZKFEModel") < 1) return CString();
  return text;
}

// Moves the lumped masses out of rhs_bcs in their order. The index stays put after a removal
// because the next entry slides into the same place.
void ZKFEModel::move_lumped_masses_from_load() {
  AO<ZKRhsBC>* masses = nullptr;
  for (int i = 1; i <= rhs_bcs.GetSize();) {
    if (rhs_bcs(i).type != ZKRhsBC::LUMPED_MASS) {
      ++i;
      continue;
    }
    // The target list is looked up or created at the first lumped mass only, so a call that finds
    // none leaves an earlier list as it was.
    if (masses == nullptr) {
      int index = 0;
      ZKObject* held = get_object_ptr(global_data_heap, "LUMPED_MASSES", index, -1, 0);
      masses = dynamic_cast<AO<ZKRhsBC>*>(held);
      if (masses == nullptr) {
        masses = new AO<ZKRhsBC>;
        if (index > 0) {
          global_data_heap(index) = masses;
        } else {
          global_data_heap.SetSize(global_data_heap.GetSize() + 1, -1);
          Op_UM<ZKObject*>& entry = global_data_heap(global_data_heap.GetSize());
          entry = masses;
          entry.data_note("LUMPED_MASSES");
        }
      }
      // Masses from an earlier call are dropped, so the new ones replace them.
      masses->RemoveAll();
    }
    // The entry is stored in the target list before its removal from rhs_bcs, which would
    // otherwise lose it.
    masses->SetAtGrowF(masses->GetSize() + 1, rhs_bcs(i));
    rhs_bcs.RemoveAtC(i - 1, 1);
  }
}

namespace {

// An unknown node or a component outside 1 to the number of rows gives 0.0, which a caller cannot
// tell from a real zero coordinate.
double coord_of(AO<ZKNode>& nodes, SIdM<int, int>& map, int node_id, int component) {
  const int i = map.get_id(node_id, -1, 1);
  if (i < 1 || i > nodes.GetSize()) return 0.0;
  const RCV& c = nodes(i).coords;
  if (component < 1 || component > c.rows()) return 0.0;
  return c(component);
}

}  // namespace

double ZKFEModel::get_node_coords(int node_id, int component) {
  return coord_of(nodes, nodes_smart_ids_map, node_id, component);
}

// Uses the same id map as the current nodes, so reference_nodes must keep the order of nodes.
double ZKFEModel::get_node_ref_coords(int node_id, int component) {
  return coord_of(reference_nodes, nodes_smart_ids_map, node_id, component);
}

double ZKFEModel::get_mnode_coords(int mnode_id, int component) {
  // Loads and creates the generator first; 323 when there is none.
  ZKObject* g = get_generator_ptr(0);
  const auto hook = zk_fe_model_generator_hooks().mnode_coord;
  if (hook == nullptr) throw_zk(ZKException, 303, "the macro nodes are available (the generator library is not loaded)");
  int found = 0;
  const double v = hook(g, mnode_id, component, found);
  return found ? v : 0.0;
}

// The estimate starts from the dimension and only grows: dimension 2 with d = 3 gives 3, and a
// later call with 0 still returns 3.
int ZKFEModel::max_coords_dim_estimate(int d) {
  if (max_coords_dim == 0) max_coords_dim = dimension;
  max_coords_dim = std::max(max_coords_dim, d);
  return max_coords_dim;
}
