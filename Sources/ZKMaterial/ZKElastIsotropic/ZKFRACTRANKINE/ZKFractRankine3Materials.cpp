// The third smeared-crack material's instances over the shear and softening laws with
// their registered names, and its named Kabele, TARNO and user-function classes.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine3/ZKFractRankine3.h"

template class FR3<KSS, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR3<KoSS, TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR3<SSF, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_kabele(&FR3_Kabele::classFR3, "def_ZK3DFractRankine3_Kabele");
const AFX_TEMPLATE_CLASSINIT init_tarno(&FR3_Tarno::classFR3, "def_ZK3DFractRankine3_TARNO");
const AFX_TEMPLATE_CLASSINIT init_user(&FR3_User::classFR3, "def_ZK3DFractRankine3_wUser");

struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
const RecordName name_kb(&FRH3_KB::classFRH3_KB, "ZK3DFractRankine3_Kabele");
const RecordName name_tn(&FRH3_TN::classFRH3_TN, "ZK3DFractRankine3_TARNO");
const RecordName name_user(&FRH3_3D::classFRH3_3D, "ZK3DFractRankine3_wUser");

}  // namespace

ZK_IMPLEMENT_OBJECT(FRH3_KB, FR3_Kabele, 5)
ZK_IMPLEMENT_OBJECT(FRH3_TN, FR3_Tarno, 6)
ZK_IMPLEMENT_OBJECT(FRH3_3D, FR3_User, 7)

// Kabele's material fixes its cracks by the largest crack strain.
template <class SL, class TSL, int n, int m, class Sig, class Eps, class SEps>
bool FR3<SL, TSL, n, m, Sig, Eps, SEps>::is_kabele() const {
  return this->IsKindOf(FRH3_KB::GetThisClass()) != 0;
}
template bool FR3_Kabele::is_kabele() const;
template bool FR3_Tarno::is_kabele() const;
template bool FR3_User::is_kabele() const;

void FRH3_3D::Serialize(CArchive& ar) {
  FR3_User::Serialize(ar);
  if (!ar.IsStoring() && ZKObject::get_archive_version_id(GetRuntimeClass()) < 6) {
    agg_interlock = 0;
    return;
  }
  shear_law.strength_function.Serialize(ar);
}
