// ZKElementState: the element's single entry for everything that concerns its material.
// It owns one material point per integration point, creates them run by run of points
// with the same material, and drives each point's response: incrementally (the model's
// initial-strain mode 1: the point keeps its accepted state) or totally (mode 0: every
// computation starts from a re-initialised state with the sum of the accepted strain
// increments, kept in "EpsIniOldHeap"). It also answers a point's stress in any
// idealisation, named data of a point's state, and imposed initial strains.
//
// ZKElementStateWithVirtualPoints adds integration points without material points: a
// virtual point borrows the secant stiffness of one of the element's real points.
//
// Registered names "ZKElementState" and "ZKElementStateWithVirtualPoints", schema 1.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKElement;
class ZKElementGroup;

// Names of the element state's own heap objects.
inline constexpr const char* ZK_EPS_INI_OLD_HEAP_NAME = "EpsIniOldHeap";  // accepted increments, per point
inline constexpr const char* ZK_DEPS_INI_HEAP_NAME = "DEpsIniHeap";       // latest increment, per point
inline constexpr const char* ZK_D_EPS_INI_NAME = "dEPS_INI";              // imposed initial strain increment
inline constexpr const char* ZK_EPS_INI_NAME = "EPS_INI";                 // sum of the accepted imposed increments

class ZKElementState : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElementState, ZKObject)

 public:
  AOp_UM<Op_UM<ZKObject*>> data_heap;  // the initial-strain vectors, by name
  AOp<Op<ZKMaterPoint*>> mater_points;  // 1-based by integration point; an entry may be empty

  ZKElementState();
  ZKElementState(const ZKElementState& src);
  ~ZKElementState() override;

  void Serialize(CArchive& ar) override;

  virtual ZKElementState& operator=(const ZKElementState& src);
  // Creates or re-uses the points of the interval after the material has accepted the
  // element's idealisation (ZKFEModelExc 343 otherwise, nothing changed).
  virtual void create_mater_points(ZKInterval<int> interval, const ZKElementGroup* group, ZKElement* element,
                                   ZKMaterial& material, int mode);
  // The response of point ip by the model's initial-strain mode; strain is changed in
  // place (it holds the strain the material saw). b and c serve the virtual points.
  virtual double calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment,
                                    ZKMaterial::UpdateFlag flag, RCV& stress, int b, int c);
  // calculate_response (b 1, c 0) and predictor_stiff with what the element computation
  // found once for all its points; a state of a derived class answers as without them.
  double calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment, ZKMaterial::UpdateFlag flag,
                            RCV& stress, const ZKPointConstants& constants);
  void predictor_stiff(int ip, ZKMaterial& material, RM& D, unsigned int request, const ZKPointConstants& constants);
  // The point's stress in idealisation ideal; 1 when written, 0 when the material offers
  // no stress (out then zero).
  virtual int get_element_sigma(ZKMaterial& material, ZKMaterPoint& point, RCV& out,
                                ZKStressIdealisationParams::IdealParam ideal);
  virtual int get_element_sigma(ZKMaterial& material, int ip, RCV& out, ZKStressIdealisationParams::IdealParam ideal);
  // The point's state's object named name (n > 0: by its first n characters), or null.
  virtual ZKObject* get_data(int ip, const char* name, int n);
  virtual void transform_state(int ip, ZKMaterial& material, const RM& transformation);
  // Bits 14 and 15 of request: tangent (0x4000), secant (0x8000) or elastic (neither).
  virtual void predictor_stiff(int ip, ZKMaterial& material, RM& D, unsigned int request);
  // Imposes the initial strain increment v on the element.
  virtual void add_initial_field_variable(int ip, const RCV& v, ZKMaterial::UpdateFlag flag);
  // Re-initialises every point and forgets the initial-strain vectors.
  virtual void reset();

  int get_num_mpoints() const { return mater_points.GetSize(); }
  ZKMaterPoint* get_mater_point(int ip) {
    return ip >= 1 && ip <= mater_points.GetSize() ? static_cast<ZKMaterPoint*>(mater_points.GetAtF(ip)) : nullptr;
  }

 protected:
  // The calling thread's model and its initial-strain mode (0 or 1).
  static int initial_strain_mode();
  // The per-point vectors of a heap object named name, made (zero, rows each) when missing.
  AO_RM<RCV, RCV&>& point_vectors(const char* name, int rows, int& hint);
  // Of this library only, so that the entries of its own file take it without a call.
  __attribute__((visibility("hidden"))) double point_response(ZKMaterial& material, int ip, RCV& strain,
                                                              RCV& increment, ZKMaterial::UpdateFlag flag,
                                                              RCV& stress, const ZKPointConstants* constants = nullptr);
};

class ZKElementStateWithVirtualPoints : public ZKElementState {
  ZK_DECLARE_OBJECT(ZKElementStateWithVirtualPoints, ZKElementState)

 public:
  int32_t virtual_points = 0;  // virtual integration points, after the real ones

  ZKElementStateWithVirtualPoints();
  ZKElementStateWithVirtualPoints(const ZKElementStateWithVirtualPoints& src);
  ~ZKElementStateWithVirtualPoints() override;

  void Serialize(CArchive& ar) override;
  void set(int n) { virtual_points = n; }

  ZKElementState& operator=(const ZKElementState& src) override;
  // Real points only: the interval's last number is lowered by virtual_points.
  void create_mater_points(ZKInterval<int> interval, const ZKElementGroup* group, ZKElement* element,
                           ZKMaterial& material, int mode) override;
  // Real points as the plain state, with their strain corrected by the accepted
  // increments; a virtual point ip > n answers the secant stiffness of real point |b|
  // (refreshed when b > 0) times its strain, and 0.0. c: the last point of the pass (0:
  // all points), after which the increments are accepted.
  double calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment, ZKMaterial::UpdateFlag flag,
                            RCV& stress, int b, int c) override;
  virtual ZKElementStateWithVirtualPoints& operator=(const ZKElementStateWithVirtualPoints& src);
};
