// The fracture states of the reduced stress types, named as their archives name them.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineStateReduced.h"

// Instantiates the two fracture state templates for the 1D, SigPSS and SigPST stress types and
// registers the runtime class of each with MFC. The instantiations emit the template members here,
// and the static initialisers below then tie each class record to its name when the module loads.
// The two lists must stay in step: a further stress type needs an instantiation and a registration
// for each template.
template class ZKFractRankineState<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0>;
template class ZKFractRankineState<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1>;
template class ZKFractRankineState<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1>;
template class ZKFractRankineState2<Sig1D, EEps1D, SEEps<1, 0, 0>, 1, 0>;
template class ZKFractRankineState2<SigPSS, EEpsPSS, SEEps<2, 1, 0>, 2, 1>;
template class ZKFractRankineState2<SigPST, EEpsPST, SEEps<3, 1, 0>, 3, 1>;

namespace {

// The name is spelled out by hand with the short form FRS, not the template's C++ name. It serves
// as a key, so its spacing and commas matter as much as its words.
const AFX_TEMPLATE_CLASSINIT init_frs_1d(&FRS_1D_Base::classZKFractRankineState,
                                         "class FRS<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>");
const AFX_TEMPLATE_CLASSINIT init_frs_pss(&FRS_PSS_Base::classZKFractRankineState,
                                          "class FRS<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>");
const AFX_TEMPLATE_CLASSINIT init_frs_pst(&FRS_PST_Base::classZKFractRankineState,
                                          "class FRS<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>");
const AFX_TEMPLATE_CLASSINIT init_frs2_1d(&FRS2_1D_Base::classZKFractRankineState2,
                                          "class FRS2<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>");
const AFX_TEMPLATE_CLASSINIT init_frs2_pss(&FRS2_PSS_Base::classZKFractRankineState2,
                                           "class FRS2<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>");
const AFX_TEMPLATE_CLASSINIT init_frs2_pst(&FRS2_PST_Base::classZKFractRankineState2,
                                           "class FRS2<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>");

}  // namespace
