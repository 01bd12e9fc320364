// The results of an eigenvalue analysis as items: "EIGENVALUES" at "OUTPUT_DATA" (one
// location per eigenvalue: omega^2, omega, frequency) and "EIGENVECTORS_<n>" at "NODES"
// (mode n at every node). They read the step objects "EigenVals" (an RCVO) and
// "EigenVecs" (owning ZKGlobalVector pointers) at every access.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKData_EIGENVALUES : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_EIGENVALUES, ZKOutputDataAttr)

 public:
  ZKData_EIGENVALUES();
  ZKData_EIGENVALUES(const ZKData_EIGENVALUES& src) : ZKOutputDataAttr(src) { data_ptr = nullptr; }
  ~ZKData_EIGENVALUES() override = default;
  ZKData_EIGENVALUES& operator=(const ZKData_EIGENVALUES& src);
  void Serialize(CArchive& ar) override { ZKOutputDataAttr::Serialize(ar); }

  CString description() const override { return CString("Eigenvalues"); }
  int type_of_items() const override { return 5; }
  int number_of_items() const override { return 3; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_EIGENVECTORS : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_EIGENVECTORS, ZKNodalDataAttr)

 public:
  RCV values;
  int32_t mode = 0;

  ZKData_EIGENVECTORS();  // "EIGENVECTORS", mode 0
  explicit ZKData_EIGENVECTORS(int mode);
  ZKData_EIGENVECTORS(const ZKData_EIGENVECTORS& src) : ZKNodalDataAttr(src), values(src.values), mode(src.mode) {
    data_ptr = nullptr;
  }
  ~ZKData_EIGENVECTORS() override = default;
  ZKData_EIGENVECTORS& operator=(const ZKData_EIGENVECTORS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("Nodal coordinates change"); }
  int type_of_items() const override { return 5; }
  int number_of_items() const override { return data_ptr != nullptr ? values.rows() : 0; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};
