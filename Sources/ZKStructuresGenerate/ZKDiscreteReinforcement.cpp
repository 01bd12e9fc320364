// The discrete reinforcement record of older archives: construction, copy and archive.
#include "ZKStructuresGenerate/ZKDiscreteReinforcement.h"

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/ZKException.h"

// Carries the data of one reinforcement bar from an archive to the macro-element that replaces it.
// ZKStructuresGenerate::Serialize loads the records, then calls move_to_ZKDiscreteReinforcementME
// for each, which hands the contents over and leaves the lists of the record empty. The copy
// constructor, the assignment and Serialize each name the fields one by one, so a new field has to
// be added to all three.
ZK_IMPLEMENT_OBJECT(ZKDiscreteReinforcement, ZKObject, 3)

ZKDiscreteReinforcement::ZKDiscreteReinforcement() { bar_nodes.assert_sorting(0); }

ZKDiscreteReinforcement::ZKDiscreteReinforcement(const ZKDiscreteReinforcement& src)
    : ZKObject(src),
      id(src.id),
      name(src.name),
      macro_nodes(src.macro_nodes),
      minimum_node_distance(src.minimum_node_distance),
      node_counts(src.node_counts),
      element_group(src.element_group),
      bar_nodes(src.bar_nodes),
      load_case_id(src.load_case_id),
      embedding_intervals(src.embedding_intervals),
      tiny(src.tiny),
      elements(src.elements),
      node_flags(src.node_flags) {}

ZKDiscreteReinforcement& ZKDiscreteReinforcement::operator=(const ZKDiscreteReinforcement& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  id = src.id;
  name = src.name;
  macro_nodes = src.macro_nodes;
  minimum_node_distance = src.minimum_node_distance;
  node_counts = src.node_counts;
  element_group = src.element_group;
  bar_nodes = src.bar_nodes;
  load_case_id = src.load_case_id;
  embedding_intervals = src.embedding_intervals;
  tiny = src.tiny;
  elements = src.elements;
  node_flags = src.node_flags;
  return *this;
}

// The order of the calls is the archive format and must stay the same for storing and loading.
// Storing writes the layout of version 3; loading asks for the version found in the archive.
void ZKDiscreteReinforcement::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  int v = 3;
  if (!storing) {
    v = get_archive_version_id(GetThisClass());
    if (v <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  id.Serialize(ar);
  if (storing)
    ar << name;
  else
    ar >> name;
  if (storing) {
    ar << minimum_node_distance;
  } else if (v >= 2) {
    ar >> minimum_node_distance;
  } else {
    // Version 1 has no such value in the stream, so nothing may be read here; a version 1 record
    // gets 0.0.
    minimum_node_distance = 0.0;
  }
  element_group.Serialize(ar);
  load_case_id.Serialize(ar);
  if (storing) {
    ar << static_cast<int32_t>(tiny);
  } else {
    // Goes through a 32-bit integer in both directions, which fixes the width in the archive
    // whatever the type of the member.
    int32_t t = 0;
    ar >> t;
    tiny = t;
  }
  macro_nodes.Serialize(ar);
  // Flags exist from version 3 on. For older records the list is emptied, so that none from an
  // earlier use of the object stay behind.
  if (storing || v >= 3)
    node_flags.Serialize(ar);
  else
    node_flags.RemoveAll();
  bar_nodes.Serialize(ar);
  node_counts.Serialize(ar);
  embedding_intervals.Serialize(ar);
  elements.Serialize(ar);
}

// Copies first and clears afterwards. The id of the record is not passed on; the caller gives the
// bar its id after this call.
void ZKDiscreteReinforcement::move_to_ZKDiscreteReinforcementME(ZKDiscreteReinforcementME* bar) {
  bar->principal_nodes = macro_nodes;
  bar->node_flags = node_flags;
  bar->bar_nodes = bar_nodes;
  bar->node_counts = node_counts;
  bar->name = name;
  bar->minimum_node_distance = minimum_node_distance;
  bar->group_id = element_group;
  bar->load_case_id = load_case_id;
  bar->tiny = tiny;
  bar->embedding_intervals = embedding_intervals;
  bar->generated_elements = elements;
  macro_nodes.SetSize(0, -1);
  bar_nodes.SetSize(0, -1);
  node_flags.RemoveAll();
  node_counts.RemoveAll();
  embedding_intervals.RemoveAll();
  elements.RemoveAll();
  // The record lets go of its group and load case ids, so that from here on only the bar refers to
  // them on behalf of this record.
  element_group.attach_id(0);
  load_case_id.attach_id(0);
  // Rebuilt from the bar's own node list, as the record's list is empty by now. Entry i matches
  // bar node i, and only differing entries are assigned.
  bar->generated_nodes.SetSize(bar->bar_nodes.GetSize(), -1);
  for (int i = 1; i <= bar->bar_nodes.GetSize(); ++i)
    if (bar->generated_nodes(i) != bar->bar_nodes(i).node_id) bar->generated_nodes(i) = bar->bar_nodes(i).node_id;
}
