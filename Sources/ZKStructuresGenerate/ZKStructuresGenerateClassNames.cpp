// Registered names of the structural generator library's template instances, entered in
// the library's class list at load.
#include "ZKStructuresGenerate/SIdSG.h"
#include "ZKStructuresGenerate/ZKDiscreteReinforcement.h"
#include "ZKStructuresGenerate/ZKNodeId.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateContainers.h"

// Ties a fixed text name to each template instance that the library registers, among them two
// kinds of container and the smart id of the reinforcement bars. The typedef keeps the long smart
// id type in one place for the entries that use it.
typedef SIdSG<int, int, ZKDiscreteReinforcementME> ZKDiscreteReinforcementSmartId;

// Text and type are matched by hand, so a change to one needs the same change to the other.
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_SG<class ZKNodeId,class ZKNodeId & __ptr64>", AO_SG<ZKNodeId, ZKNodeId&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMapSG<class ZKNodeId,class ZKNodeId & __ptr64>",
                              ZKIdsObjectMapSG<ZKNodeId, ZKNodeId&>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_SG<class ZKDiscreteReinforcement,class ZKDiscreteReinforcement & __ptr64>",
    AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_SG<class SIdSG<int,int,class ZKDiscreteReinforcementME>,"
    "class SIdSG<int,int,class ZKDiscreteReinforcementME> & __ptr64>",
    AO_SG<ZKDiscreteReinforcementSmartId, ZKDiscreteReinforcementSmartId&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SIdSG<int,int,class ZKDiscreteReinforcementME>", ZKDiscreteReinforcementSmartId)
