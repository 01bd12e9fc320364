// Result items of the crack records: the crack record of an integration point in element
// axes, the crack widths of the points and their values smoothed to the element nodes,
// the cracking status at the element nodes and the crack points of layered shells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// "CRACK_ATTRIBUTES" at "ELEMENT_IPS": the point's record with its normals in element axes
// when the element has an average transformation.
class ZKData_ElemIntPoint_CRACK_ATTR : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ElemIntPoint_CRACK_ATTR, ZKElemIntPointDataAttr)

 public:
  ZKData_ElemIntPoint_CRACK_ATTR() = default;
  ZKData_ElemIntPoint_CRACK_ATTR(CString name, Identification identification, PostProcessingFlag flag,
                                 int interpolateable, unsigned int data_format)
      : ZKElemIntPointDataAttr(name, identification, flag, interpolateable, data_format) {}
  ZKData_ElemIntPoint_CRACK_ATTR(const ZKData_ElemIntPoint_CRACK_ATTR& src) : ZKElemIntPointDataAttr(src) {}
  ~ZKData_ElemIntPoint_CRACK_ATTR() override = default;
  ZKData_ElemIntPoint_CRACK_ATTR& operator=(const ZKData_ElemIntPoint_CRACK_ATTR& src) {
    ZKElemIntPointDataAttr::operator=(src);
    return *this;
  }

  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  void transform_data(RM& T, void* from, void* to) override;

 private:
  std::unique_ptr<ZKCrackAttr> rotated;  // not copied: the last answer only
};

// "CRACK_WIDTH" at "ELEMENT_IPS": the openings of the point's cracks and the largest one.
class ZKData_ElemIntPoint_CRACK_COD : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ElemIntPoint_CRACK_COD, ZKElemIntPointDataAttr)

 public:
  ZKCrackAttr* current_crack_record = nullptr;  // not owned

  ZKData_ElemIntPoint_CRACK_COD();
  ZKData_ElemIntPoint_CRACK_COD(const ZKData_ElemIntPoint_CRACK_COD& src) : ZKElemIntPointDataAttr(src) {}
  ~ZKData_ElemIntPoint_CRACK_COD() override = default;
  ZKData_ElemIntPoint_CRACK_COD& operator=(const ZKData_ElemIntPoint_CRACK_COD& src) {
    ZKElemIntPointDataAttr::operator=(src);
    current_crack_record = nullptr;
    return *this;
  }

  CString description() const override { return "Crack width"; }
  CString label() const override { return "CRACK_WIDTH"; }
  int type_of_items() const override { return 5; }
  int item_type(int) const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  mutable double zero_item = 0.0;
};

// An integration-point item smoothed by the element type to one real vector per element
// node, kept with the element beside a stamp of the model time and iteration.
class ZKFRSmoothedNodalAttr : public ZKElemNodalDataAttr {
 public:
  int32_t parent_id = -1;

  ZKFRSmoothedNodalAttr(const ZKFRSmoothedNodalAttr& src) : ZKElemNodalDataAttr(src), parent_id(src.parent_id) {}
  ~ZKFRSmoothedNodalAttr() override = default;
  ZKFRSmoothedNodalAttr& operator=(const ZKFRSmoothedNodalAttr& src) {
    ZKElemNodalDataAttr::operator=(src);
    parent_id = src.parent_id;
    current = nullptr;
    return *this;
  }
  void Serialize(CArchive& ar) override { ZKElemNodalDataAttr::Serialize(ar); }

  int parent_data_type() const override;
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }
  void* item_ptr(int item) const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 protected:
  ZKFRSmoothedNodalAttr() = default;
  ZKFRSmoothedNodalAttr(const char* name, unsigned identification, unsigned flag, int interpolateable)
      : ZKElemNodalDataAttr(name, identification, flag, interpolateable, 1) {}

 private:
  RCVD* current = nullptr;
};

// "CRACKING_STATUS" at "ELEMENT_NODES": the status flags smoothed to real values.
class ZKData_ElemNodes_FRDirInfo : public ZKFRSmoothedNodalAttr {
  ZK_DECLARE_OBJECT(ZKData_ElemNodes_FRDirInfo, ZKFRSmoothedNodalAttr)

 public:
  ZKData_ElemNodes_FRDirInfo() : ZKFRSmoothedNodalAttr("CRACKING_STATUS", 30, 2, 1) {}
  ZKData_ElemNodes_FRDirInfo(const ZKData_ElemNodes_FRDirInfo& src) = default;
  ~ZKData_ElemNodes_FRDirInfo() override = default;
  ZKData_ElemNodes_FRDirInfo& operator=(const ZKData_ElemNodes_FRDirInfo& src) {
    ZKFRSmoothedNodalAttr::operator=(src);
    return *this;
  }
  void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) override;
};

// "CRACK_WIDTH" at "ELEMENT_NODES".
class ZKData_ElemNodes_CRACK_COD : public ZKFRSmoothedNodalAttr {
  ZK_DECLARE_OBJECT(ZKData_ElemNodes_CRACK_COD, ZKFRSmoothedNodalAttr)

 public:
  ZKData_ElemNodes_CRACK_COD() : ZKFRSmoothedNodalAttr("CRACK_WIDTH", 24, 2, 1) {}
  ZKData_ElemNodes_CRACK_COD(const ZKData_ElemNodes_CRACK_COD& src) = default;
  ~ZKData_ElemNodes_CRACK_COD() override = default;
  ZKData_ElemNodes_CRACK_COD& operator=(const ZKData_ElemNodes_CRACK_COD& src) {
    ZKFRSmoothedNodalAttr::operator=(src);
    return *this;
  }
};

// "ELEMENT_CRACK_VOLUME": for the bricks of a layered shell, each element node with the
// point where the crack nearest to it crosses the segment to the node on the other face.
class ZKData_ELEMENT_CRACK_VOLUME : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_CRACK_VOLUME, ZKElemNodalDataAttr)

 public:
  std::vector<std::array<double, 3>> node_coordinates;
  std::vector<std::array<double, 3>> crack_points;
  int32_t cracked_points = 0;
  int32_t cached_step = 0, cached_iteration = 0, cached_group = 0, cached_element = 0;

  ZKData_ELEMENT_CRACK_VOLUME();
  ZKData_ELEMENT_CRACK_VOLUME(const ZKData_ELEMENT_CRACK_VOLUME& src);
  ~ZKData_ELEMENT_CRACK_VOLUME() override = default;
  ZKData_ELEMENT_CRACK_VOLUME& operator=(const ZKData_ELEMENT_CRACK_VOLUME& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Element Crack Volume"; }
  int type_of_items() const override { return 5; }
  int item_type(int) const override { return 5; }
  CString item_label(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 6; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  int current_node = 0;
  ZKObject* compute(int g, int e, unsigned int& status, unsigned int& depth);
};

namespace zk_fr_detail {
// The crack record of point p of element (g, e) under `name`, with the status and depth
// of the data-access protocol; null when there is none.
ZKObject* ip_record(AB_UM<int, int>& ids, const CString& name, unsigned int& status, unsigned int& depth);
// A record with its normals turned into element axes (T: the element's average
// global-to-local transformation), the element's record itself without one.
ZKCrackAttr* in_element_axes(ZKDataAttr& attr, int g, int e, ZKCrackAttr& record,
                             std::unique_ptr<ZKCrackAttr>& rotated);
// target := source with the normals multiplied by the transpose of T; L_t is not copied.
void rotate_crack_record(const RM& T, const ZKCrackAttr& source, ZKCrackAttr& target);
}  // namespace zk_fr_detail
