// Per-element records of the 3D beam, kept in the element's object container: the end and
// mid-section force vectors ("BEAM_FORCES", "ULTIMATE_BEAM_FORCES") and the nonlinear
// parameters ("BEAM_NL_PARAMS"). The beam section materials read and write these fields
// too; they reach them through the inline cast helpers below (a virtual class lookup and
// a static cast), so the material library needs no link to the element library. The
// header lives with the model so that both libraries include it from below; the classes
// themselves belong to the 3D element library.
#pragma once

#include <cstdint>
#include <cstring>

#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKBeam_3DElementData : public ZKObject {
  ZK_DECLARE_OBJECT(ZKBeam_3DElementData, ZKObject)

 public:
  RCV end_1;        // 6 rows: N, Vy, Vz, Mx, My, Mz of element node 1 (force on the node)
  RCV end_2;        // 6 rows, element node 2
  RCV mid_section;  // 6 rows, section forces (end_2 - end_1) / 2 or ultimate mid-section values

  ZKBeam_3DElementData();
  ZKBeam_3DElementData(const ZKBeam_3DElementData& src);
  ~ZKBeam_3DElementData() override = default;
  ZKBeam_3DElementData& operator=(const ZKBeam_3DElementData& src);

  void Serialize(CArchive& ar) override;
};

class ZKBeam_3DElemNLParams : public ZKObject {
  ZK_DECLARE_OBJECT(ZKBeam_3DElemNLParams, ZKObject)

 public:
  double ac_a_ratio_node_2 = 1.0;
  double ac_a_ratio_node_1 = 1.0;
  double ac_a_ratio_mid = 1.0;
  double coeff_nx = 1.0;   // of the cross-section area in the beam stiffness
  double coeff_my = 1.0;   // of Iy
  double coeff_mz = 1.0;   // of Iz
  double coeff_psi = 1.0;  // not changed by the beam
  int32_t niter = 0;       // iterations of the last force reduction
  uint32_t decor = 0;      // status word of the last section checks
  uint32_t mdcor = 0;      // status word of the last computation with the drift limits
  uint32_t udcor = 0;      // union of mdcor over the committed steps
  int32_t tntst_node_2 = 0;
  int32_t ntst_node_2 = 0;
  int32_t tntst_node_1 = 0;
  int32_t ntst_node_1 = 0;
  int32_t tntst_mid = 0;
  int32_t ntst_mid = 0;
  double min_ratio = 1.0;               // smallest reduced / elastic increment ratio so far
  double increment_at_min_ratio = 1.0;  // the elastic increment where min_ratio was met

  ZKBeam_3DElemNLParams() = default;
  ZKBeam_3DElemNLParams(const ZKBeam_3DElemNLParams& src) = default;
  ~ZKBeam_3DElemNLParams() override = default;
  ZKBeam_3DElemNLParams& operator=(const ZKBeam_3DElemNLParams& src) = default;

  void Serialize(CArchive& ar) override;
};

// The record when obj is one (by its registered class name), else null. Inline and free of
// the classes' own symbols, for libraries that do not link the element library.
inline ZKBeam_3DElementData* zk_as_beam_3d_element_data(ZKObject* obj) {
  if (obj == nullptr || std::strcmp(obj->GetRuntimeClass()->m_lpszClassName, "ZKBeam_3DElementData") != 0)
    return nullptr;
  return static_cast<ZKBeam_3DElementData*>(obj);
}

inline ZKBeam_3DElemNLParams* zk_as_beam_3d_elem_nl_params(ZKObject* obj) {
  if (obj == nullptr || std::strcmp(obj->GetRuntimeClass()->m_lpszClassName, "ZKBeam_3DElemNLParams") != 0)
    return nullptr;
  return static_cast<ZKBeam_3DElemNLParams*>(obj);
}
