// ZKMacroNodeSmartId and ZKMacroElementSmartId: smart ids bound to the macro-node and
// macro-element maps of the generator of the thread's current model. The value lives
// on the heap so that its address stays registered in its cell for the id's whole life:
// 0 unbound, +k bound to cell k with data, -k bound to cell k whose object is a
// placeholder.
#pragma once

#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"

class ZKFEModelGenerate;

class ZKMacroNodeSmartId : public ZKSmartIdBase<int, int> {
  ZK_DECLARE_OBJECT(ZKMacroNodeSmartId, ZKSmartIdBase)

 public:
  ZKMacroNodeSmartId();
  ZKMacroNodeSmartId(const ZKMacroNodeSmartId& src);
  ~ZKMacroNodeSmartId() override;
  void Serialize(CArchive& ar) override;

  using ZKSmartIdBase<int, int>::operator=;
  operator int() const override { return *value; }
  void set_ref_id(const int& ref_id, int hint) override;
  void data_available() override;
  void data_not_available() override;
  using ZKSmartIdBase<int, int>::get_ref_id;
  int get_ref_id() const override;
  int get_ref_id(int id) const override;
  using ZKSmartIdBase<int, int>::attach_id;
  void attach_id(int id) override;
  int is_referenced() override;
  using ZKSmartIdBase<int, int>::get_id;
  int get_id(int ref_id, int hint) override;
  SIdM<int, int>* smart_ids_map_ptr() const override;
  ZKObject* data_heap_ptr() const override;
  virtual ZKMacroNodeSmartId& operator=(const ZKMacroNodeSmartId& src);
  // The next free reference id of the macro-node map (restart as the map takes it).
  int generate_next_ref_id(int restart);

  int* get_data_id_ptr() const { return value; }

 private:
  int* value;
};

class ZKMacroElementSmartId : public ZKSmartIdBase<int, int> {
  ZK_DECLARE_OBJECT(ZKMacroElementSmartId, ZKSmartIdBase)

 public:
  ZKMacroElementSmartId();
  ZKMacroElementSmartId(const ZKMacroElementSmartId& src);
  ~ZKMacroElementSmartId() override;
  void Serialize(CArchive& ar) override;

  using ZKSmartIdBase<int, int>::operator=;
  operator int() const override { return *value; }
  void set_ref_id(const int& ref_id, int hint) override;
  void data_available() override;
  void data_not_available() override;
  using ZKSmartIdBase<int, int>::get_ref_id;
  int get_ref_id() const override;
  int get_ref_id(int id) const override;
  using ZKSmartIdBase<int, int>::attach_id;
  void attach_id(int id) override;
  int is_referenced() override;
  using ZKSmartIdBase<int, int>::get_id;
  int get_id(int ref_id, int hint) override;
  SIdM<int, int>* smart_ids_map_ptr() const override;
  ZKObject* data_heap_ptr() const override;
  virtual ZKMacroElementSmartId& operator=(const ZKMacroElementSmartId& src);
  // The next free reference id of the macro-element map (restart as the map takes it).
  int generate_next_ref_id(int restart);

  int* get_data_id_ptr() const { return value; }

 private:
  int* value;
};
