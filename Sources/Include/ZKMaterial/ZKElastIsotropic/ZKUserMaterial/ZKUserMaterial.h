// ZK3DUserMaterial: a 3D continuum material whose response, tangent and state transform
// come from a library the user names:
//
//   MATERIAL ... TYPE "ZK3DUserMaterial" E e MU nu UserMaterialDLL "path" name value ...
//
// The user parameter names are the library's and are keywords only after the library
// keyword. ZKUserState is the integration-point state: stress, strain and the library's
// state variables under "USER_STATE_VARS".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserLibrary.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// The values of a user library's state variables, item i labelled with the name of
// variable i. Assignment copies the values only; a copy (the copy factory) also the names.
class ZKUserStateData : public RCVD {
  ZK_DECLARE_OBJECT(ZKUserStateData, RCVD)

 public:
  std::vector<CString> state_var_names;

  ZKUserStateData() : RCVD(1) {}
  ZKUserStateData(int m, const std::vector<CString>& names) : RCVD(m), state_var_names(names) {}
  ZKUserStateData(const ZKUserStateData& src) = default;
  ~ZKUserStateData() override = default;
  ZKUserStateData& operator=(const ZKUserStateData& src) {
    RCVD::operator=(src);
    return *this;
  }
  void Serialize(CArchive& ar) override;

  CString description() const override { return "User Material State Data"; }
  unsigned int data_format() const override { return 1; }
  CString item_label(int item) const override;
};

class ZKUserState : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(ZKUserState, base_state)

 public:
  int32_t user_data_index = 0;  // item number of "USER_STATE_VARS", 0 before set-up

  ZKUserState() : base_state(0, 0) {}
  ZKUserState(const ZKUserState& src) = default;
  ~ZKUserState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKUserState& operator=(const ZKUserState& src);
  void Serialize(CArchive& ar) override;

  // Adds the state-variable record with the library's names.
  void CreateDefaultZKUserState(const ZKUserLibrary& library);
  // Zero stress and strain, then the library's initial state variables.
  void reset(const ZKUserLibrary& library, double E, double mu, double* params);
  ZKUserStateData& get_user_material_state_data();
  // ZKException 303 "usd" without a record, "0" for a name no variable bears.
  double& get_user_state_data_by_name(const CString& name);
};

class ZK3DUserMaterial : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;

 private:
  ZK_DECLARE_OBJECT(ZK3DUserMaterial, elastic)

 public:
  static constexpr int kScratchSlot = 298;

  mutable std::atomic<int32_t> transform_enabled{1};
  std::shared_ptr<const ZKUserLibrary> library;
  CString library_path;
  int32_t param_count = 0;
  int32_t state_var_count = 0;
  std::vector<CString> param_names{CString("UserMaterialDLL")};
  std::vector<double> param_values{0.0};

  ZK3DUserMaterial();
  ZK3DUserMaterial(const ZK3DUserMaterial& src);
  ~ZK3DUserMaterial() override = default;
  virtual ZK3DUserMaterial& operator=(const ZK3DUserMaterial& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "User defined 3D material"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return elastic::number_of_items() + 1 + param_count; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;

  void write() const override;
  int read() override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  // Only real values can be changed; a text or an integer value is refused.
  int change_parameter(const CString& name, CString& value) override;
  int change_parameter(const CString& name, int& value) override;
  int change_parameter(const CString& name, double& value) override;

  int LoadUserMaterialDLLandFunctions();
  virtual int UserArrayInit();

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void elast_stiff(RM& K) override;
  void elast_stiff(ZKMaterPoint& point, RM& K) override;
  void transform_state(const RM& T, ZKMaterPoint& point) const override;
  void register_output_data(const CString& suffix) const override;

 private:
  const ZKUserLibrary& bound() const;
  static ZKUserState& user_state(ZKMaterPoint& point);
  RCVD& state_vars(ZKUserState& state) const;  // ZKException 303 "usd" for another count
  // The 6 x 6 matrix of a library's 36 values (row by row), copied or reduced into K
  // for the idealisation t.
  void place_stiffness(const double* values, RM& K, int t) const;
  void elastic_stiffness_for(RM& K, int t);
  int user_parameter(const CString& name) const;  // k from 1, 0 when none
};
