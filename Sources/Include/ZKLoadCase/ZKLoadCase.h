// ZKLoadCase: a numbered, named group of supports and loads. The LOAD CASE command
// resolves or creates the load case, deletes its contents, sets its id and hands the
// rest of the input to `read`:
//
//   LOAD CASE [ID] n  NAME "..."  SUPPORT ...  LOAD ...  (items in any order)
//
// The model keeps its load cases by value, 1-based by internal id; the load case owns
// its supports and loads. Invariant: support i has `id` i, load i has `id` i.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKMasterSlaveNodes;
class ZKSupport;
class ZKLoad;

// The item keywords of LOAD CASE, in the order of the reader's table.
inline constexpr const char* ZK_LOAD_CASE_ITEM_KEYWORDS[] = {
    "LOAD",       "NAME",             "SUPPORT",          "MASTER",           "RIGID_BODY", "INVERSE_RIGID_BODY",
    "BEAM_NL_CONNECTION", "SHELL_2D_TO_SOLID", "BEAM_1D_TO_SOLID", "SOLID_TO_SOLID"};
// The LOAD item.
inline constexpr const char* ZK_LOAD_CASE_LOAD_KEYWORDS[] = {"COMPLEX",   "SIMPLE", "ELEMENT", "FUNCTION",
                                                             "INCREMENT", "TOTAL",  "TYPE"};
// The SUPPORT item.
inline constexpr const char* ZK_LOAD_CASE_SUPPORT_KEYWORDS[] = {"COMPLEX", "SIMPLE", "FUNCTION",       "INCREMENT",
                                                                "TOTAL",   "TYPE",   "OUTPUT_REACTION"};
// The kinds of a SIMPLE item.
inline constexpr const char* ZK_LOAD_CASE_SIMPLE_KEYWORDS[] = {"NODE", "SELECTION"};

class ZKLoadCase : public ZKObject {
  ZK_DECLARE_OBJECT(ZKLoadCase, ZKObject)

 public:
  SId<int, int, ZKLoadCase> load_case_id;  // own smart id: position in the model's load cases
  CString name;
  AOp<Op<ZKSupport*>> supports;  // owned; 1-based
  AOp<Op<ZKLoad*>> loads;        // owned; 1-based

  ZKLoadCase() = default;  // the placeholder load case
  ZKLoadCase(const ZKLoadCase& src);
  ~ZKLoadCase() override;
  ZKLoadCase& operator=(const ZKLoadCase& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- own slots, in this order ----
  // The LOAD CASE items until a word that is none of them (it stays in the input).
  virtual void read(ZKFEModel* model);
  // "Supports:" and "Loads:" with each object's own text, on the current output.
  virtual void write() const;
  // No data any more: the id not available, no name, no supports or loads.
  virtual void delete_contents();

  // The LOAD and SUPPORT items.
  void read_load(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_support(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  // The tie items, whose support kinds are not part of this library: a syntax error.
  void read_master_slave(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_rigid_body(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_inverse_rigid_body(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_beam_nl_connection(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_shell_2D_to_solid(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);
  void read_beam_1D_to_solid(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id);

  // Splits the named node list into the level lists "name$1" ... "name$n" by the node's
  // z (or the level equation in x, y, z) between the minimum and maximum level, with the
  // current coordinates when bit 1 of flags is set; level lists that exist already stay.
  // 1 when the list was split, 0 when there is no such integer list.
  // The level copies of a master/slave list tie after SPLIT_LISTS.
  void split_master_slave_lists(ZKFEModel* model, ZKMasterSlaveNodes& tie);
  int split_lists(const CString& list_name, double min_level, double max_level, int levels,
                  const CString& level_equation, unsigned int flags, ZKFEModel* model);

  // Ids and load cases of every load and support, then their own checks (ZKFEModelExc 301).
  void check(ZKFEModel* model);
  // "load case id: %1, name: %2" (message 307 of "ZKFEModel").
  CString label(ZKFEModel* model) const;

  int number_of_supports() const { return supports.GetSize(); }
  int number_of_loads() const { return loads.GetSize(); }
  // Takes ownership: the support gets id = number of supports + 1 and this load case.
  void append_support(ZKSupport* support);
  void append_load(ZKLoad* load);
};

// Its id, the name's length and the counts of the supports and the loads.
constexpr unsigned long long zk_archive_least_bytes(const ZKLoadCase*) { return 9; }

inline SId<int, int, ZKLoadCase>& zk_own_smart_id(ZKLoadCase& l) { return l.load_case_id; }

#include "ZKLoad/ZKLoad.h"
#include "ZKSupport/ZKSupport.h"
