// States and records that earlier builds registered under other names: the name is the
// run-time type name now, the old name is no name to look up, and an archive holding the
// old name restores an object of the class and is written back under the new name.
//
// An owning holder in an archive: the schema words of the holder's class levels, its note,
// the 32-bit class tag (1 for the first class of the archive), the 32-bit length and the
// bytes of the class name, then the object as its class writes it. The old archive is the
// one the class writes while its record carries the old name, as the earlier build did.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRecords.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2State.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVState.h"
#include "ZKMaterial/ZKElastIsotropic/ZKPlaneStressSteel/ZKPlaneStressSteel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserMaterial.h"
#include "ZKStateItemClasses.h"

namespace {

typedef zk_test::NoModelTest EarlierClassNames;
using zk_test::Bytes;
using zk_test::cat;
using zk_test::u32;

struct Renamed {
  const char* old_name;
  const char* name;
  CRuntimeClass* record;
};

const std::vector<Renamed>& renamed() {
  static const std::vector<Renamed> rows = {
      {"ZKGenPlasticHVState<INST_PARAMS_LIST_ZKGenPlasticHVState>::classGPS",
       "class GPS<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", GPS_3D_Base::GetThisClass()},
      {"ZK3DGenPlasticHVState::classGPS_3D", "class GPS_3D", GPS_3D::GetThisClass()},
      {"ZKGenPlasticHV2State<INST_PARAMS_LIST_ZKGenPlasticHV2State>::classGPS2",
       "class GPS2<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", GPS2_3D_Base::GetThisClass()},
      {"ZK3DGenPlasticHV2State::classGPS2_3D", "class GPS2_3D", GPS2_3D::GetThisClass()},
      {"ZKGenPlasticHV3State<INST_PARAMS_LIST_ZKGenPlasticHV3State>::classGPS3",
       "class GPS3<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", GPS3_3D_Base::GetThisClass()},
      {"ZK3DGenPlasticHV3State::classGPS3_3D", "class GPS3_3D", GPS3_3D::GetThisClass()},
      {"ZKPlaneStressSteelState", "class ZKPlaneStressSteelState", ZKPlaneStressSteelState::GetThisClass()},
      {"ZKReinforcementState", "class ZKReinforcementState", ZKReinforcementState::GetThisClass()},
      {"ZKTARNOMaterialState", "class ZKTARNOMaterialState", ZKTARNOMaterialState::GetThisClass()},
      {"ZKUserState", "class ZKUS<3,3,class Sig3D,class EEps3D,class ZKUserStateData>",
       ZKUserState::GetThisClass()},
      {"ZKFRDirInfo", "class ZKFRDirInfo<1>", ZKFRDirInfo<1>::GetThisClass()},
  };
  return rows;
}

const char kNote[] = "POINT";

// The holder's part in front of the object: its class levels' schema words, the note, the
// tag of a first class and the class name.
Bytes holder_head(const std::string& name) {
  Bytes name_bytes(name.begin(), name.end());
  return cat({u32(Op_UM<ZKObject*>::GetThisClass()->m_wSchema), u32(ZKObject::GetThisClass()->m_wSchema),
              zk_test::short_text(kNote), u32(1), u32(static_cast<unsigned>(name.size())), name_bytes});
}

Bytes store_holder(Op_UM<ZKObject*>& holder) {
  return zk_test::store_bytes([&](CArchive& ar) { holder.Serialize(ar); });
}

// The holder of a new object of the class, as the class writes it under `name`.
Bytes written_under(const Renamed& row, const char* name) {
  Op_UM<ZKObject*> holder;
  holder.data_note(kNote);
  holder = static_cast<ZKObject*>(row.record->CreateObject());
  if (auto* status = dynamic_cast<ZKFRDirInfo<1>*>(*holder)) (*status)(1) = 6;
  const LPCSTR own = row.record->m_lpszClassName;
  row.record->m_lpszClassName = name;
  Bytes bytes;
  try {
    bytes = store_holder(holder);
  } catch (...) {
    row.record->m_lpszClassName = own;
    throw;
  }
  row.record->m_lpszClassName = own;
  return bytes;
}

Bytes head_of(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(size, bytes.size())));
}

TEST_F(EarlierClassNames, TheRunTimeTypeNameIsTheOnlyName) {
  for (const Renamed& row : renamed()) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.record->m_lpszClassName, row.name);
    EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(row.name, 1), row.record);
    EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(row.old_name, 1), nullptr);
  }
}

TEST_F(EarlierClassNames, AnArchiveOfTheOldNameRestoresAndIsWrittenUnderTheNewOne) {
  for (const Renamed& row : renamed()) {
    SCOPED_TRACE(row.name);
    const Bytes old_archive = written_under(row, row.old_name);
    const Bytes old_head = holder_head(row.old_name);
    ASSERT_EQ(head_of(old_archive, old_head.size()), old_head);

    Op_UM<ZKObject*> back;
    try {
      zk_test::load_bytes(old_archive, [&](CArchive& ar) { back.Serialize(ar); });
    } catch (ZKException* e) {
      ADD_FAILURE() << "refused: " << e->get_exception_msg().GetString();
      e->Delete();
      continue;
    }
    ASSERT_NE(*back, nullptr);
    EXPECT_EQ(back->GetRuntimeClass(), row.record);
    EXPECT_STREQ(back.data_note().GetString(), kNote);
    if (auto* state = dynamic_cast<ZKMaterState*>(*back)) {
      std::unique_ptr<CObject> made(row.record->CreateObject());
      zk_test::expect_same_item_classes(*dynamic_cast<ZKMaterState*>(made.get()), *state, "restored");
    }
    if (auto* status = dynamic_cast<ZKFRDirInfo<1>*>(*back)) EXPECT_EQ((*status)(1), 6);

    // Written again: the new name, and then the object as a new one of the class is written.
    const Bytes rewritten = store_holder(back);
    const Bytes new_head = holder_head(row.name);
    ASSERT_EQ(head_of(rewritten, new_head.size()), new_head);
    EXPECT_EQ(rewritten, written_under(row, row.name));
  }
}

}  // namespace
