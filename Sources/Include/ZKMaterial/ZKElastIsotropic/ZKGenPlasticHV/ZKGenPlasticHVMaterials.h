// The plasticity materials offered to the MATERIAL command: the five instances of GP
// (registered under "def_" names) and the named classes derived from three of them.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV.h"

// The first four instances share the yield type F3 and differ in the hardening rule or the return
// direction; the fifth has its own yield type and direction. The names without "_Base" are left
// free for the classes made below.
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DLin, SRD_3P, 3, 3> GP3D_3P_Base;
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3> GP3D_3Pn_Base;
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3> GP3D_3Pu_Base;
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3> GP3D_Pap_Base;
typedef GP<Sig3D, EEps3D, SEEps<3, 3, 1>, DP_3D, HR1_3DLin, SRD_DPF_3D, 3, 3> GP3D_DP_Base;

// The constructor takes its argument types from F3_or_DP<Base>, so name and base are enough here.
// F3_or_DP is defined further down, which works because a macro is expanded where it is used; it
// must stay above the first use.
#define ZK_NAMED_PLASTIC_MATERIAL(Name, Base)                                                       \
  class Name : public Base {                                                                        \
    ZK_DECLARE_OBJECT(Name, Base)                                                                   \
                                                                                                    \
   public:                                                                                          \
    Name() : Base(0) {}                                                                             \
    Name(double e, double nu, double density, double expansion, const F3_or_DP<Base>::F& f,          \
         const F3_or_DP<Base>::HR& hr, const F3_or_DP<Base>::SRD& srd)                               \
        : Base(e, nu, density, expansion, f, hr, srd) {}                                            \
    Name(const Name& src) : Base(src) {}                                                            \
    ~Name() override = default;                                                                     \
    virtual Name& operator=(const Name& src) {                                                      \
      Base::operator=(src);                                                                         \
      return *this;                                                                                 \
    }                                                                                               \
  };

// The component types of a template instance.
template <class G>
struct F3_or_DP;
// Matches a GP instance itself, not a class derived from it. For another Base the primary template
// has no definition, so a wrong use of the macro fails to compile.
template <class Sig, class Eps, class SEps, class F_, class HR_, class SRD_, int n, int m>
struct F3_or_DP<GP<Sig, Eps, SEps, F_, HR_, SRD_, n, m>> {
  typedef F_ F;
  typedef HR_ HR;
  typedef SRD_ SRD;
};

// Base must be one of the typedefs above: a template written out would be split at its commas.
ZK_NAMED_PLASTIC_MATERIAL(GP3D_3P, GP3D_3P_Base)
ZK_NAMED_PLASTIC_MATERIAL(GP3D_3Pn, GP3D_3Pn_Base)
ZK_NAMED_PLASTIC_MATERIAL(GP3D_DP, GP3D_DP_Base)

extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DLin, SRD_3P, 3, 3>;
// Keep these lists equal to the typedefs at the top. A list that differs declares another type,
// and the one in use is then instantiated in each source file that needs it.
extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3>;
extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3>;
extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;
extern template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, DP_3D, HR1_3DLin, SRD_DPF_3D, 3, 3>;
