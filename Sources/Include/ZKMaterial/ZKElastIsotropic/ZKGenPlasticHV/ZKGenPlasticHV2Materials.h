// The rate-dependent and confinement plasticity materials offered to the MATERIAL
// command: the three instances of GP2 and the one of GP4 (registered under "def_" names)
// and the named classes held by the fracture-plastic concrete materials.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV4/ZKGenPlasticHV4.h"

// The four bases share the stress, strain and yield types and differ in the hardening rule and the
// return direction; the last is built on GP4 instead of GP2. The typedefs also let the macro below
// take a base as one argument: written out, the commas of the template argument list would split
// it.
typedef GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3> GP3D2_3Pn_Base;
typedef GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3> GP3D2_3Pu_Base;
typedef GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3> GP3D2_Pap_Base;
typedef GP4<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3> GP3D4_CNF_Base;

// HRType and SRDType must match Base's own template arguments, since the long constructor hands hr
// and srd straight on. SERIALIZE is pasted into the class body: left empty, the class inherits
// Base's Serialize; given a declaration, the class overrides it and needs a definition in a source
// file.
#define ZK_NAMED_RATE_MATERIAL(Name, Base, HRType, SRDType, SERIALIZE)                                     \
  class Name : public Base {                                                                                \
    ZK_DECLARE_OBJECT(Name, Base)                                                                           \
                                                                                                            \
   public:                                                                                                  \
    Name() : Base(0) {}                                                                                     \
    Name(double e, double nu, double density, double expansion, const F3& f, const HRType& hr,              \
         const SRDType& srd, int rate, double cr2, double cr1, double scr, double viscosity)                \
        : Base(e, nu, density, expansion, f, hr, srd, rate, cr2, cr1, scr, viscosity) {}                    \
    Name(const Name& src) : Base(src) {}                                                                    \
    ~Name() override = default;                                                                             \
    virtual Name& operator=(const Name& src) {                                                              \
      Base::operator=(src);                                                                                 \
      return *this;                                                                                         \
    }                                                                                                       \
    SERIALIZE                                                                                               \
  };

// The trailing comma passes an empty SERIALIZE.
ZK_NAMED_RATE_MATERIAL(GP3D2_3Pn, GP3D2_3Pn_Base, HR1_3DNLin, SRD_3P, )
ZK_NAMED_RATE_MATERIAL(GP3D2_3Pu, GP3D2_3Pu_Base, HR1_3DUsrF, SRD_3P, void Serialize(CArchive& ar) override;)
ZK_NAMED_RATE_MATERIAL(GP3D4_CNF, GP3D4_CNF_Base, HR2_3DNLin, NRD_3P, )

extern template class GPS2<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
extern template class GPS3<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
// These argument lists must stay equal to those of the typedefs above. If one differs, it names
// another type, and the instance really used is instantiated again in each source file that
// includes this header.
extern template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3>;
extern template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3>;
extern template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;
extern template class GP4<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;

// The von Mises steels: isotropic hardening (the template) and cyclic kinematic hardening.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV3/ZKGenPlasticHV3.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKSteelHardening.h"

// Both steels take the same arguments, and GP3 derives from GP with its own arguments, so this
// type is the direct base class of GP3D_CyclicVonMises.
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3> GP3D_VonMises;
typedef GP3<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3> GP3D_CyclicVonMises;

// GP3's members call this GP instance, so both need an explicit instantiation in some source file.
extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3>;
extern template class GP3<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3>;
