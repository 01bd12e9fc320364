// ZKMaterPoint: the material's view of one integration point of one element. It owns the
// point's material state, knows its element group, element and integration point, and
// is the only way in which elements ask a material for a response or a stiffness.
//
// Update modes (update_mode): 0, the material itself honours the update flag and no copy
// is kept; 1 and 2, the material always commits into the current state and the point
// keeps the accepted state as stored copy 1, so that every trial (flag 1) restarts from
// it, while a computation with flag 0 accepts the result (mode 2: the next computation
// first saves it as the new copy 1). Around every material call four parameters of the
// material are scaled by the element's alkali-silica-reaction factors and put back.
//
// Registered names "ZKMaterPoint" and "ZKSimpleMaterPoint" (a point without element or
// group, with a size of its own), schema 1. The element and group are found through the
// smart ids in the calling thread's current model.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKElement;
class ZKElementGroup;
class ZKFEModel;

// Bits of a stiffness request that choose the predictor's kind (neither: elastic).
inline constexpr unsigned int ZK_TANGENT_STIFFNESS_REQUEST = 0x4000u;
inline constexpr unsigned int ZK_SECANT_STIFFNESS_REQUEST = 0x8000u;
// Bits of the answer of apply_ASR_coeffs: the parameters that were scaled.
inline constexpr unsigned int ZK_ASR_SCALED_E = 1u;
inline constexpr unsigned int ZK_ASR_SCALED_FT = 2u;
inline constexpr unsigned int ZK_ASR_SCALED_GF = 4u;
inline constexpr unsigned int ZK_ASR_SCALED_FC = 8u;

// What every point of one element computation shares, found once by the element rather
// than by each point at each call: the element's "ASR" factors, its type's idealisation
// and the model's initial-strain mode. A point takes the first two only for a call that
// hands them, and only when they are its own element's (its group and element indices).
struct ZKPointConstants {
  int group = 0;                               // the element's group index
  int element = 0;                             // the element's index within the group
  const AB_UM<double, double>* asr = nullptr;  // the element's "ASR" factors; null: none
  int element_ideal = 0;                       // the group's element idealisation
  int strain_update_mode = -1;                 // the model's initial-strain mode; -1: not found

  // The constants of element (by index) of group in model, found as a point finds them.
  static ZKPointConstants of(ZKFEModel* model, int group, int element);
};

class ZKMaterPoint : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMaterPoint, ZKObject)

 public:
  Op<ZKMaterState*> state;                  // the current state, owned
  int32_t integ_point = 0;                  // integration point within the element, 1-based
  SId<int, int, ZKElementGroup> group_id;   // the point's element group
  SId<int, int, ZKElement> element_id;      // the point's element (with its group's id)
  AOp_UM<Op_UM<ZKObject*>> stored_states;   // saved copies of the state, 1-based; copy 1 is the accepted state
  int32_t update_mode = 1;                  // 0, 1 or 2

  ZKMaterPoint();
  // state from the material's create_state.
  ZKMaterPoint(const ZKMaterial& material, const SId<int, int, ZKElementGroup>& group,
               const SId<int, int, ZKElement>& element, int ip, int mode);
  ZKMaterPoint(const ZKMaterPoint& src);
  ~ZKMaterPoint() override;

  // The stored copies only under deep archiving (bit 0 of ZKObject::info_for_object).
  void Serialize(CArchive& ar) override;

  virtual ZKMaterPoint& operator=(const ZKMaterPoint& src);
  // The larger of the element type's integration-point size (direction v, cap a) and b.
  virtual double size(const RCV& v, double a, double b);
  virtual double max_size(double a, double b);

  // The response protocol; answers the material's result.
  double calculate_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material, RCV& stress);
  // The same with the constants of the point's element computation.
  double calculate_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material, RCV& stress,
                            const ZKPointConstants& constants);
  // Saves the current state as copy k; 1 when saved.
  int store_state(int k);
  // Makes the current state equal to copy k; 0 (nothing changed) when there is none.
  int restore_state(int k);
  // The point's material re-initialises the current state and every stored copy.
  void reset();
  // Scales E, FT, GF and FC of the material by the element's "ASR" factors (element null:
  // the point's own); the four values read before scaling come back in the references
  // and the answer tells which were scaled (ZK_ASR_SCALED_...).
  unsigned int apply_ASR_coeffs(ZKElement* element, ZKMaterial& material, double& E, double& FT, double& GF,
                                double& FC);
  // Puts back exactly the scaled parameters.
  void revert_ASR_coeffs(unsigned int flags, ZKMaterial& material, double E, double FT, double GF, double FC);
  // The stiffness kind that bits 14 and 15 of the request choose, with the ASR factors.
  void predictor_stiff(ZKMaterial& material, RM& D, unsigned int request);
  void predictor_stiff(ZKMaterial& material, RM& D, unsigned int request, const ZKPointConstants& constants);
  // The constants of the call the point is answering, when it was handed its own; else null.
  const ZKPointConstants* element_constants() const { return constants_; }

  void elast_stiff(ZKMaterial& material, RM& D) { material.elast_stiff(*this, D); }
  void tangent_stiff(ZKMaterial& material, RM& D) { material.tangent_stiff(*this, D); }
  void secant_stiff(ZKMaterial& material, RM& D) { material.secant_stiff(*this, D); }
  void transform_state(ZKMaterial& material, const RM& transformation) { material.transform_state(transformation, *this); }

  // Static sizes for callers that hold the element shape themselves.
  static double size(const RCV& v, double a, double b, double gamma_ref, double gamma_coeff, int shape,
                     double thickness, RMO* coords);
  static double max_size(double a, double b, double gamma_ref, double gamma_coeff, int shape, double thickness,
                         RMO* coords);

  int get_group_index() const { return group_id; }
  int get_element_index() const { return element_id; }

 protected:
  void copy_fields(const ZKMaterPoint& src);
  // The point's element in the current model (ZKAllocExc 401 without a model).
  ZKElement* own_element() const;
  // The response of the material with the ASR factors applied around it.
  double scaled_response(const RCV& strain, ZKMaterial::UpdateFlag flag, ZKMaterial& material, RCV& stress);

 private:
  friend class ZKPointConstantsScope;
  // Set for the length of one call only: never copied nor archived.
  const ZKPointConstants* constants_ = nullptr;
};

class ZKSimpleMaterPoint : public ZKMaterPoint {
  ZK_DECLARE_OBJECT(ZKSimpleMaterPoint, ZKMaterPoint)

 public:
  double fixed_size = 0.0;  // what size and max_size answer
  // Shape arguments of the static size functions, used when use_size_params is set.
  double size_gamma_ref = 1.0;
  double size_gamma_coeff = 1.0;
  double size_thickness = 1.0;
  int32_t size_shape = 0;
  RMO* size_coords = nullptr;  // not owned
  int32_t use_size_params = 0;

  ZKSimpleMaterPoint();
  explicit ZKSimpleMaterPoint(int ignored);
  ZKSimpleMaterPoint(const ZKMaterial& material, double size);
  // Copies fixed_size and the shape arguments; use_size_params starts cleared.
  ZKSimpleMaterPoint(const ZKSimpleMaterPoint& src);
  ~ZKSimpleMaterPoint() override;
  // Also copies use_size_params.
  ZKSimpleMaterPoint& operator=(const ZKSimpleMaterPoint& src);
  ZKMaterPoint& operator=(const ZKMaterPoint& src) override;

  void Serialize(CArchive& ar) override;
  double size(const RCV& v, double a, double b) override;
  double max_size(double a, double b) override;
};
