// Result attributes of the beam section checks: the cached M-N diagrams of every element
// group ("BEAM_CHECK_M_N_DATA" at "OUTPUT_DATA", one record per diagram), the nonlinear
// parameters of the beam elements at their end nodes ("BEAM_NL_PARAMS" at
// "ELEMENT_NODES") and the midpoint forces with their resistances and counters
// ("BEAM_NL_MIDPOINT_PARAMS" at "ELEMENTS"). The first beam section material of a model
// registers one of each. Each keeps the record of its last access; one reader at a time.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKBeam_3DElemNLParams;
class ZKBeam_3DElementData;
class ZKFEModel;

class ZKData_BEAM_CHECK_M_N_DATA : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_BEAM_CHECK_M_N_DATA, ZKOutputDataAttr)

 public:
  int32_t group_id = 0;
  double values[22] = {};

  ZKData_BEAM_CHECK_M_N_DATA();
  ZKData_BEAM_CHECK_M_N_DATA(const ZKData_BEAM_CHECK_M_N_DATA& src);
  ~ZKData_BEAM_CHECK_M_N_DATA() override = default;
  ZKData_BEAM_CHECK_M_N_DATA& operator=(const ZKData_BEAM_CHECK_M_N_DATA& src);

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 23; }
  // Key 1: the diagram number over all groups in model order.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_BEAM_ELEM_NL_PARAMS : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_BEAM_ELEM_NL_PARAMS, ZKElemNodalDataAttr)

 public:
  int32_t hint = -1;

  ZKData_BEAM_ELEM_NL_PARAMS();
  ZKData_BEAM_ELEM_NL_PARAMS(const ZKData_BEAM_ELEM_NL_PARAMS& src);
  ~ZKData_BEAM_ELEM_NL_PARAMS() override = default;
  ZKData_BEAM_ELEM_NL_PARAMS& operator=(const ZKData_BEAM_ELEM_NL_PARAMS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 12; }
  // The element's records are no data items: the attribute's own class and items.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  // Keys: group, element, node of the element (1: the first end's counters, 2: the second's).
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  ZKBeam_3DElemNLParams* current = nullptr;
  int node = 0;
  mutable int32_t zero = 0;
  mutable double cf_damage = 1.0;
};

class ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS, ZKElemDataAttr)

 public:
  int32_t hints[3] = {-1, -1, -1};

  ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS();
  ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS(const ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& src);
  ~ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS() override = default;
  ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& operator=(const ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 15; }
  // The element's records are no data items: the attribute's own class and items.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  // Keys: group, element.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  ZKBeam_3DElementData* forces = nullptr;
  ZKBeam_3DElementData* ultimate = nullptr;
  ZKBeam_3DElemNLParams* params = nullptr;
};

// Registers the three attributes in the model's output register, each unless present.
void zk_register_beam_result_data(ZKFEModel* model);
