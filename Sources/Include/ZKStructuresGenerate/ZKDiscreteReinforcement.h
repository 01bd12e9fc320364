// ZKDiscreteReinforcement: the record of one discrete reinforcement bar as an older
// archive generation stored it in the structural generator. Current inputs make bar
// macro-elements directly; a record exists only while such an archive is loaded.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStructuresGenerate/SIdSG.h"
#include "ZKStructuresGenerate/ZKNodeId.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateContainers.h"
#include "ZKUtils/ZKObject.h"

class ZKDiscreteReinforcementME;

class ZKDiscreteReinforcement : public ZKObject {
  ZK_DECLARE_OBJECT(ZKDiscreteReinforcement, ZKObject)

 public:
  SIdSG<int, int, ZKDiscreteReinforcementME> id;  // own id
  CString name;
  AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> macro_nodes;  // the bar's principal nodes
  double minimum_node_distance = 0.0;
  AB_UM<int, int> node_counts;
  SId<int, int, ZKElementGroup> element_group;
  ZKIdsObjectMapSG<ZKNodeId, ZKNodeId&> bar_nodes;  // kept in the order the bar made them
  SId<int, int, ZKLoadCase> load_case_id;
  ZKArraySmartIdIntervalHeap<int> embedding_intervals;
  int32_t tiny = 0;
  AO<SId<int, int, ZKElement>, SId<int, int, ZKElement>&> elements;
  AB_UM<unsigned int, unsigned int> node_flags;

  ZKDiscreteReinforcement();
  ZKDiscreteReinforcement(const ZKDiscreteReinforcement& src);
  ~ZKDiscreteReinforcement() override = default;
  // Every field; the own id takes over the other's availability only.
  ZKDiscreteReinforcement& operator=(const ZKDiscreteReinforcement& src);

  // Schema 3; schema 1 has no minimum node distance, schema 2 no node flags.
  void Serialize(CArchive& ar) override;
  // Hands everything over to a new bar macro-element and empties the record; the bar's
  // own id is set by the caller.
  void move_to_ZKDiscreteReinforcementME(ZKDiscreteReinforcementME* bar);
};

// A record of schema 1 takes at least its own, group and load-case ids, a one-byte name
// length, tiny, the counts of its five arrays, the node map's counter and the host
// intervals' current one.
constexpr unsigned long long zk_archive_least_bytes(const ZKDiscreteReinforcement*) { return 35; }
