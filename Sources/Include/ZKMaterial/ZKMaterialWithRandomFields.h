// ZKMaterialWithRandomFields: a material without mechanics of its own that names a base
// material of the model and a random-field file. Every integration point takes, once,
// the parameter values of the file point nearest to it; before each operation at a
// point these values are set into the base material, which then does the work. Without
// fields for the base material it behaves exactly like the base.
//
//   MATERIAL ID 2 TYPE "ZKMaterialWithRandomFields" BASE 1 FILENAME "field.txt"
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKMaterial/ZKParameterWrapperMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// A vector of parameter values kept per point.
class ZKStoredMaterialParameters : public RCVD {
  ZK_DECLARE_OBJECT(ZKStoredMaterialParameters, RCVD)

 public:
  ZKStoredMaterialParameters() : RCVD(1) {}
  ZKStoredMaterialParameters(const ZKStoredMaterialParameters& src) : RCVD(src) {}
  ~ZKStoredMaterialParameters() override = default;
  ZKStoredMaterialParameters& operator=(const ZKStoredMaterialParameters& src);
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Stored Material Parameters"; }
  CString item_label(int item) const override;
  unsigned int data_format() const override { return 1; }
};

// The random-field values of one point with the parameter names.
class ZKFieldValues : public ZKStoredMaterialParameters {
  ZK_DECLARE_OBJECT(ZKFieldValues, ZKStoredMaterialParameters)

 public:
  AO_UM<CString, CString&> names;  // 1-based

  ZKFieldValues() = default;
  ZKFieldValues(const ZKFieldValues& src);
  ~ZKFieldValues() override = default;
  ZKFieldValues& operator=(const ZKFieldValues& src);
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Random Field Values"; }
  CString item_label(int item) const override;
};

// Whether a point has taken its values from the file (1) or not yet (0).
class ZKFieldLoad : public ZKData {
  ZK_DECLARE_OBJECT(ZKFieldLoad, ZKData)

 public:
  int32_t status = 0;

  ZKFieldLoad() = default;
  explicit ZKFieldLoad(int s) : status(s) {}
  ZKFieldLoad(const ZKFieldLoad& src) = default;
  ~ZKFieldLoad() override = default;
  ZKFieldLoad& operator=(const ZKFieldLoad& src);
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Field Load Status"; }
  int type_of_items() const override { return 3; }
  CString item_label(int) const override { return "Loaded status"; }
  unsigned int data_format() const override { return 1; }
  void* item_ptr(int item) const override { return item == 1 ? const_cast<int32_t*>(&status) : nullptr; }
  int number_of_items() const override { return 1; }
};

// The wrapper's names are the n parameters of the file.
class ZKMaterialWithRandomFields : public ZKParameterWrapperMaterial {
  ZK_DECLARE_OBJECT(ZKMaterialWithRandomFields, ZKMaterial)

 public:
  RM coordinates;  // P x 3
  RM table;        // P x n

  ZKMaterialWithRandomFields();
  ZKMaterialWithRandomFields(const ZKMaterialWithRandomFields& src);
  ~ZKMaterialWithRandomFields() override = default;
  ZKMaterialWithRandomFields& operator=(const ZKMaterialWithRandomFields& src);
  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override { return "Material with random fields."; }
  int type_of_items() const override { return 2; }
  CString item_label(int) const override { return "Parameter"; }
  int item_type(int) const override { return 2; }
  unsigned int data_format() const override { return 1; }
  CString item_units(int) const override { return "None"; }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return names.GetSize(); }

  void write() const override;
  int read() override;
  void delete_contents() override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  void register_output_data(const CString& suffix) const override;

  // 0 done (with or without fields), 2 wrong type/subtype/version line, 3 cannot open.
  int read_fields(const char* file_name);
  int& get_field_load_state(ZKMaterState& state) const;
  ZKFieldValues& get_field_values(ZKMaterState& state) const;
  void get_mp_coordinates(ZKMaterPoint& point, double& x, double& y, double& z) const;
  int get_mpr_index(ZKMaterPoint& point) const;
  double get_mpr_par_value(const CString& name, ZKMaterPoint& point) const;

  // The point's values set into the base material; the base.
  ZKMaterial& set_base(ZKMaterPoint& point) const;

 protected:
  ZKMaterial& prepared_base(ZKMaterPoint& point) const override { return set_base(point); }
};
