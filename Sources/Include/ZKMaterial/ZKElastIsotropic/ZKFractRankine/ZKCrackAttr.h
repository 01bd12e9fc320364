// ZKCrackAttr: the cracks of one integration point ("CRACK_ATTRIBUTES"): their number,
// the spatial dimension d and, per crack, a block of d + 5 values: the normal, the size,
// the opening (COD), the normal and shear stress on the crack plane and the band L_t.
// ZKData_ELEMENT_CRACK_ATTR gives the element average of its points' records at
// "ELEMENTS", which the durability loads read for their crack term.
#pragma once

#include <memory>

#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKData.h"

class ZKCrackAttr : public ZKData {
  ZK_DECLARE_OBJECT(ZKCrackAttr, ZKData)

 public:
  RCV values;
  int32_t number_of_cracks = 0;
  int32_t dimension = 2;
  mutable int32_t attribute_count = 5;

  explicit ZKCrackAttr(int d = 2) : dimension(d) {}
  ZKCrackAttr(const ZKCrackAttr& src)
      : ZKData(src), values(src.values), number_of_cracks(src.number_of_cracks), dimension(src.dimension) {}
  ~ZKCrackAttr() override = default;
  ZKCrackAttr& operator=(const ZKCrackAttr& src);
  void Serialize(CArchive& ar) override;

  // n cracks of dimension d, all values 0 (the storage is kept for n <= 0).
  void set(int n, int d);
  void set_dimension(int d) { set(number_of_cracks, d); }
  void set_number_of_cracks(int n) { set(n, dimension); }
  int get_dimension() const { return dimension; }
  int get_number_of_cracks() const { return number_of_cracks; }
  int get_number_of_attributes() const { return 5; }
  int block() const { return dimension + 5; }
  // Value p (1-based) of crack c's block.
  double& at(int c, int p) { return values((c - 1) * block() + p); }
  // The named values of crack c (no bounds test).
  double& crack_normal(int c, int k) { return at(c, k); }
  double& crack_size(int c) { return at(c, dimension + 1); }
  double& crack_cod(int c) { return at(c, dimension + 2); }
  double& crack_sigma_n(int c) { return at(c, dimension + 3); }
  double& crack_sigma_t(int c) { return at(c, dimension + 4); }
  double& crack_L_t(int c) { return at(c, dimension + 5); }

  CString description() const override { return "Crack Attributes"; }
  int type_of_items() const override { return 7; }
  int number_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  unsigned int data_format() const override { return 1; }
  void zero() override;
};

class ZKData_ELEMENT_CRACK_ATTR : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_CRACK_ATTR, ZKElemDataAttr)

 public:
  ZKCrackAttr element_record;
  int32_t reserved = -1;

  // The name is "CRACK_ATTRIBUTES" followed by the registrant's suffix.
  explicit ZKData_ELEMENT_CRACK_ATTR(const char* suffix = nullptr);
  ZKData_ELEMENT_CRACK_ATTR(const ZKData_ELEMENT_CRACK_ATTR& src)
      : ZKElemDataAttr(src), element_record(src.element_record), reserved(src.reserved) {}
  ~ZKData_ELEMENT_CRACK_ATTR() override = default;
  ZKData_ELEMENT_CRACK_ATTR& operator=(const ZKData_ELEMENT_CRACK_ATTR& src) {
    ZKElemDataAttr::operator=(src);
    element_record = src.element_record;
    reserved = src.reserved;
    return *this;
  }
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Element Crack Attributes"; }
  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  void transform_data(RM& T, void* from, void* to) override;

 private:
  std::unique_ptr<ZKCrackAttr> rotated;  // the last answer in element axes
};
