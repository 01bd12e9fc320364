// ZKOutputRegister: the model's catalogue of result quantities. Entry i owns the data
// attribute whose data id is i; its note is the attribute's label at registration. A
// hash index keyed by (label, location type) answers look-ups with one probe; on a key
// hit the entry's label and location are checked too, so two items whose keys collide
// stay two items. Registering may add derived items (element-node and nodal
// interpolations of integration-point items, principal values of symmetric tensors).
//
// Invariants: entry i's attribute has data id i; the index holds, for every registered
// (label, location), the id of the first entry with that label and location.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKUtils/ZKObject.h"

typedef AOp<Op<ZKDataAttr*>, Op<ZKDataAttr*>&> ZKOutputRegisterEntries;

class ZKOutputRegister : public ZKOutputRegisterEntries {
  ZK_DECLARE_OBJECT(ZKOutputRegister, ZKOutputRegisterEntries)

 public:
  // Named helper objects shared by the data items of the model ("ElemNodesInGlobalNodesMap").
  AOp_UM<Op_UM<ZKObject*>> object_cache;

  ZKOutputRegister() = default;
  ZKOutputRegister(const ZKOutputRegister& src);
  ~ZKOutputRegister() override = default;
  ZKOutputRegister& operator=(const ZKOutputRegister& src);

  // Entries, then the object cache only while bit 0 of ZKObject::info_for_object is set.
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // Takes ownership of attribute (and of linked). With id >= 1 on entry nothing is
  // registered: both objects are deleted and id is returned unchanged.
  int register_data(ZKDataAttr* attribute, int& id, ZKDataAttr* linked, ZKOutputRegister* linked_register,
                    int derive);
  // Id of the item (name, location) or -1; an unknown location name raises 303 "loc_type > 0".
  int find_data_attr(const char* name, const char* location_name, int hint, int thread) const;
  int find_data_attr(const char* name, unsigned int loc_type, int hint) const;
  // First entry after `after` whose note contains a match of the ECMAScript pattern and
  // which lives at the location; a matching hint in (after, count] is answered first.
  int find_regex_data_attr(const char* pattern, const char* location_name, int after, int hint) const;
  int find_regex_data_attr(const char* pattern, unsigned int loc_type, int after, int hint) const;
  // Next "SELECTION_IDS_" item at "OUTPUT_DATA" after id (id := it, or 0).
  int find_next_data_selection_id(int& id) const;
  // Removes the item unless another item derives from it; renumbers the entries above.
  int remove_data(const char* name, unsigned int loc_type, int hint);

  static uint64_t hash_data_attrib(const char* name, int loc_type);
  // Name hash of notes: h = h * 131 + c over signed characters, bit 31 cleared.
  static int32_t hash_name(const char* name);
  void rebuild_registered_hash_data_attribs();

  // The attribute with data id `id`, or null outside 1..count.
  ZKDataAttr* data_attr(int id) const;

  // Per-id accessors: 0 (location type 0, parent -1, label "Unknown") outside 1..count.
  int data_format(int id) const;
  int get_loc_dim(int id) const;
  int identification(int id) const;
  int interpolateable(int id) const;
  int post_processing_flag(int id) const;
  unsigned int get_loc_type(int id) const;
  int parent_data_type(int id) const;
  CString label(int id) const;
  CString get_loc_label(int id, int component) const;

 private:
  // Index keys may repeat: colliding (label, location) pairs keep one id each.
  typedef std::unordered_multimap<uint64_t, int32_t> HashIndex;
  HashIndex hash_index;

  bool entry_is(int id, const char* name, unsigned int loc_type) const;
  void index_entry(int id, const char* name, unsigned int loc_type);
  void register_derived_location_items(int id, unsigned int loc_type, const CString& name);
  // The linked attribute and the counterparts of the derived entries id+1 .. last.
  void register_linked_items(int id, int last, ZKDataAttr* linked, ZKOutputRegister* linked_register);
  void remove_from_requests(int removed);
};

// The calling thread's model's register; ZKAllocExc 401 when there is no current model.
ZKOutputRegister& zk_current_output_register();
