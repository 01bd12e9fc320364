// The fracture-plastic concrete materials of the MATERIAL command: the instances of the
// template over the first smeared-crack material, each with its own source file.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic_ComDef.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVMaterials.h"

typedef FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS, GPS_3D> FPS_FRS_GPS;

// "ZK3DCementitiousOBSOLETE": linear softening in compression.
typedef FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3P, FRS, GPS_3D> FP_Cementitious;
// "ZK3DNonLinCementitious": nonlinear hardening; its response is no longer computed.
typedef FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3Pn, FRS, GPS_3D> FP_NonLinCementitious;

template <>
const zk_fp_detail::Kind<FP_Cementitious>& FP_Cementitious::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious>& FP_NonLinCementitious::kind();

extern template class FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS, GPS_3D>;
extern template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3P, FRS, GPS_3D>;
extern template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3Pn, FRS, GPS_3D>;
