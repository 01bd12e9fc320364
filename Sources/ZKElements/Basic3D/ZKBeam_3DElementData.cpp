// Archive and copy of the 3D beam's force records and nonlinear parameters.
#include "ZKFEModel/ZKBeam_3DElementData.h"

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKUtils/ZKException.h"

// Stores both records in their newest layout only, and on loading branches on the version found in
// the archive, so that an older archive gets defaults for the fields it lacks. The last macro
// argument equals the highest version that the class's Serialize tests for, 3 for the forces and 4
// for the parameters. Values are read by position, so the storing and loading branches must keep
// one order. The file ends by building the container lookups for both record types.
ZK_IMPLEMENT_OBJECT(ZKBeam_3DElementData, ZKObject, 3)
ZK_IMPLEMENT_OBJECT(ZKBeam_3DElemNLParams, ZKObject, 4)

// ---- ZKBeam_3DElementData ----

ZKBeam_3DElementData::ZKBeam_3DElementData() : end_1(6), end_2(6), mid_section(6) {}

ZKBeam_3DElementData::ZKBeam_3DElementData(const ZKBeam_3DElementData& src)
    : ZKObject(src), end_1(src.end_1), end_2(src.end_2), mid_section(src.mid_section) {}

ZKBeam_3DElementData& ZKBeam_3DElementData::operator=(const ZKBeam_3DElementData& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  end_1 = src.end_1;
  end_2 = src.end_2;
  mid_section = src.mid_section;
  return *this;
}

void ZKBeam_3DElementData::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    end_1.Serialize(ar);
    end_2.Serialize(ar);
    mid_section.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  end_1.Serialize(ar);
  end_2.Serialize(ar);
  // Versions 1 and 2 end after the two end vectors; reading a third there would run into the data
  // that follows.
  if (archive_version_id >= 3) {
    mid_section.Serialize(ar);
  } else {
    // Older archives kept no mid-section forces.
    mid_section = RCV(6);
  }
}

// ---- ZKBeam_3DElemNLParams ----

void ZKBeam_3DElemNLParams::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << coeff_nx << coeff_my << coeff_mz << coeff_psi;
    ar << niter;
    ar << decor << mdcor << udcor;
    ar << tntst_node_2 << tntst_node_1 << tntst_mid << ntst_node_2 << ntst_node_1 << ntst_mid;
    ar << ac_a_ratio_node_2 << ac_a_ratio_node_1 << ac_a_ratio_mid;
    ar << min_ratio << increment_at_min_ratio;
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Version 1 held none of these fields, so nothing is read for them: ratios and coefficients
  // become 1.0, the rest 0.
  if (archive_version_id < 2) {
    ac_a_ratio_node_2 = ac_a_ratio_node_1 = ac_a_ratio_mid = 1.0;
    coeff_nx = coeff_my = coeff_mz = coeff_psi = 1.0;
    niter = 0;
    decor = mdcor = udcor = 0;
    tntst_node_2 = ntst_node_2 = tntst_node_1 = ntst_node_1 = tntst_mid = ntst_mid = 0;
  } else {
    ar >> coeff_nx >> coeff_my >> coeff_mz >> coeff_psi;
    ar >> niter;
    ar >> decor >> mdcor;
    // In the stream udcor sits between mdcor and the node values. A version 2 archive goes
    // straight on to tntst_node_2, so a read here would shift the values after it.
    if (archive_version_id >= 3)
      ar >> udcor;
    else
      udcor = 0;
    ar >> tntst_node_2 >> tntst_node_1;
    // From version 4 on, a mid value follows the two node values; versions 2 and 3 go on with the
    // next pair.
    if (archive_version_id >= 4)
      ar >> tntst_mid;
    else
      tntst_mid = 0;
    ar >> ntst_node_2 >> ntst_node_1;
    if (archive_version_id >= 4)
      ar >> ntst_mid;
    else
      ntst_mid = 0;
    ar >> ac_a_ratio_node_2 >> ac_a_ratio_node_1;
    if (archive_version_id >= 4)
      ar >> ac_a_ratio_mid;
    else
      ac_a_ratio_mid = 1.0;
  }
  // Outside the branch above, so that version 1 passes here too and gets zeros like version 2.
  if (archive_version_id >= 3) {
    ar >> min_ratio >> increment_at_min_ratio;
  } else {
    min_ratio = 0.0;
    increment_at_min_ratio = 0.0;
  }
}

// Find-or-create of the records by name in an element's object container, built here once.
typedef AOp_UM<Op_UM<ZKObject*>> ZKBeam_3DObjectHeap;
template int allocate_object_ptr<ZKBeam_3DObjectHeap, ZKBeam_3DElementData>(ZKBeam_3DObjectHeap&, const char*, int&,
                                                                            ZKBeam_3DElementData*&, int);
template int allocate_object_ptr<ZKBeam_3DObjectHeap, ZKBeam_3DElemNLParams>(ZKBeam_3DObjectHeap&, const char*, int&,
                                                                             ZKBeam_3DElemNLParams*&, int);
template ZKBeam_3DElementData* get_object_ptr<ZKBeam_3DObjectHeap, ZKBeam_3DElementData>(
    ZKBeam_3DObjectHeap&, const char*, int&, ZKBeam_3DElementData*&, int, int);
template ZKBeam_3DElemNLParams* get_object_ptr<ZKBeam_3DObjectHeap, ZKBeam_3DElemNLParams>(
    ZKBeam_3DObjectHeap&, const char*, int&, ZKBeam_3DElemNLParams*&, int, int);
