// The macro-element base: what every macro-element kind shares (own id, name, shape,
// decoration, principal nodes, element group, property names and the smart ids of what
// it generated), the common keywords, the common check, the removal of what it
// generated and the assignment of generated nodes and elements to named lists. It
// generates nothing by itself.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKFEModelGenerate;
class ZKElement;
class ZKElementGroup;
class ZKNode;
class ZKVMESHPostProcess;

class ZKMacroElement : public ZKData {
  ZK_DECLARE_OBJECT(ZKMacroElement, ZKData)

 public:
  SId<int, int, ZKElementGroup> group_id;
  ZKMacroElementSmartId id;  // own id
  CString name;
  int32_t shape = 0;        // 1 BAR, 3 QUAD, 4 BRICK, ...
  uint32_t decoration = 0;  // bit k-1: position k of the decoration string
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> principal_nodes;
  AB_UM<unsigned, unsigned> node_flags;
  CString elem_prop;
  AO_UM<CString, CString&> node_prop_names;  // sorted, 1-based
  AB_UM<int, int> node_props;                // per principal-node position: name position, 0 none
  AO<SId<int, int, ZKNode>> generated_nodes;
  AO<SId<int, int, ZKElement>> generated_elements;

  ZKMacroElement() = default;
  ZKMacroElement(const ZKMacroElement& src);
  ~ZKMacroElement() override = default;
  ZKMacroElement& operator=(const ZKMacroElement& src);
  void Serialize(CArchive& ar) override;

  // Output items: name, class name, decoration and shape name.
  CString description() const override { return CString("Macro element data"); }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 4; }

  // The common keywords from zkinp: the number consumed.
  virtual int read();
  virtual void delete_contents();
  // Registers result items and puts generated nodes and elements into named lists.
  virtual int generate_elements(ZKFEModel* model);
  virtual int reconnect_nodes(ZKFEModel* /*model*/) { return 0; }
  virtual void check();
  // Drawing hook of the post-processor: index is the macro-element's index in the
  // generator's container, points a scratch array of two points. The base draws nothing.
  virtual int draw_macro_element(int /*index*/, ZKVMESHPostProcess* /*drawer*/, ZKFEModel* /*model*/,
                                 double (*/*points*/)[4], int /*flags*/) {
    return 0;
  }

  CString label(ZKFEModelGenerate* generator);
  void output_nodeprop(int node_id, const char* list_name);
  void output_elemprop(int element_id, const char* list_name);

  // "x" for a set bit, "_" for a clear one, up to the highest set bit.
  static CString decoration_string(uint32_t bits);
  static int count_bits(uint32_t bits);
  // The shape's name as the output shows it.
  static const char* shape_name(int shape);
  // The user id of the macro-element (0 when unbound).
  int user_id() const;
};

// Adds the id to the model's named integer list `name` (created when missing); with
// `unique` an id already listed is not added again. Returns 1 when it was added.
int zk_macro_add_to_named_list(ZKFEModel& model, const char* name, int id, int unique);

// The model's output attribute `name` at `location`, looked up with the cached index as
// a hint and created by its class name and registered when missing; the index found or
// assigned goes back into the cache. Classes no loaded module registers are left out.
void zk_macro_ensure_output_attr(ZKFEModel& model, const char* name, const char* location, const char* class_name,
                                 int32_t& cached);
