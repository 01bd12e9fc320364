// SIdSG<int,int,X>: the smart id of the structural generator's reinforcement records.
//
// It follows the model smart id (SId): it stores the internal id of its target (the
// 1-based position of the target's cell in the smart-ids map, which is also the record's
// position in the data heap; negative while the record is marked not available, 0 null)
// in an integer of its own on the heap, whose address the map's cell keeps. Its map and
// data heap belong to the current model's structural generator and are found anew at
// every call through three accessors of the generator that its set_ids_mapping installs
// (setup). Without a structural generator, or before the accessors are installed, the
// id is a plain integer.
//
// The record at a position holds its own id first (its member `id`); that own id never
// changes position and, when destroyed, takes its cell with it.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKObject.h"

class ZKStructuresGenerate;
class ZKDiscreteReinforcement;

template <class TYPE, class ARG_TYPE, class X>
class SIdSG : public ZKSmartIdBase<TYPE, ARG_TYPE> {
  typedef ZKSmartIdBase<TYPE, ARG_TYPE> base_id;
  ZK_DECLARE_TEMPLATE_OBJECT(SIdSG, base_id)

 public:
  typedef ZKObject* (ZKStructuresGenerate::*data_heap_fnc)();
  typedef SIdM<int, int>* (ZKStructuresGenerate::*smart_ids_map_fnc)();
  typedef void (ZKStructuresGenerate::*extra_data_setup_fnc)(int);

  SIdSG();
  SIdSG(const SIdSG& src);
  ~SIdSG() override;

  // ---- the slots of ZKSmartIdBase ----
  using base_id::operator=;
  operator TYPE() const override { return *data_id_ptr; }
  void set_ref_id(const TYPE& ref_id, int hint) override;
  void data_available() override;
  void data_not_available() override;
  int is_referenced() override;
  using base_id::attach_id;
  void attach_id(int id) override;
  int get_id_ptr(TYPE ref_id, int hint) override;
  int get_id(TYPE ref_id, int hint) override;
  SIdM<int, int>* smart_ids_map_ptr() const override;
  ZKObject* data_heap_ptr() const override;
  // ---- the slots SIdSG adds ----
  virtual SIdSG& operator=(const SIdSG& src);
  TYPE get_ref_id() const override;
  TYPE get_ref_id(int id) const override;

  void Serialize(CArchive& ar) override;

  int get_data_id_value() const { return *data_id_ptr; }
  // The map's next reference id (0 without a map).
  int generate_next_ref_id(int reset = 0);

  // Installs the generator's accessors (its set_ids_mapping calls this).
  static void setup(data_heap_fnc heap, smart_ids_map_fnc map, extra_data_setup_fnc extra);

  static data_heap_fnc data_heap_ptr_fnc_ptr;
  static smart_ids_map_fnc smart_ids_map_ptr_fnc_ptr;
  static extra_data_setup_fnc extra_data_setup_ptr_fnc_ptr;

 private:
  int* data_id_ptr;

  // The map while the current model's structural generator binds this kind, else null.
  SIdM<int, int>* bound_map() const;
  // The record heap of that generator (null as above).
  ZKObject* bound_heap() const;
  int heap_size() const;
  // The own id of the record at that position, or null.
  SIdSG* own_id_at(int id) const;
  bool is_from_data_heap() const;
  void extra_setup(int a) const;
  // Leaves the cell at that position; a cell removed with it runs the extra setup.
  int leave_cell(SIdM<int, int>& map, int id);
  // Registers in the cell at that position; a cell created by it gets a default record.
  void join_cell(SIdM<int, int>& map, int id);
  void insert_default_record(int id);
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE, class X>), (SIdSG<TYPE, ARG_TYPE, X>), SIdSG,
                             (ZKSmartIdBase<TYPE, ARG_TYPE>), 1, "SIdSG<TYPE, ARG_TYPE, X>::classSIdSG")

class ZKDiscreteReinforcementME;
extern template class SIdSG<int, int, ZKDiscreteReinforcementME>;
