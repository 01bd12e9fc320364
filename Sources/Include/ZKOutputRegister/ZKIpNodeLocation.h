// Where an item carried from integration points to element nodes is asked for: the
// parent item, the element group, the element and its node, as the ids name them.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKOutputRegister/ZKResultDataItem.h"

class ZKDataAttr;
class ZKElement;
class ZKElementType;
class ZKElementGroup;
class ZKFEModel;

struct ZKIpNodeLocation {
  ZKFEModel* model = nullptr;
  ZKDataAttr* parent = nullptr;
  ZKElementGroup* group = nullptr;
  ZKElement* element = nullptr;
  int group_index = 0, element_index = 0, node = 0;
};

// Resolves ids (group, element, node) of the current model; a parent id below 0 is set
// to the item default_parent ("STRESS") at "ELEMENT_IPS" first. Sets status and depth as
// access_data reports them: false for a missing or inactive location (status says which).
bool zk_locate_ip_node(int32_t& parent_id, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth,
                       ZKIpNodeLocation& at, const char* default_parent = "STRESS");

// The parent's values at the element's first integration point with data, copied to every
// element node into `nodes` and smoothed there by the element type's recovery method into
// `item` (copies only while the database is assessed); false when no point has data.
bool zk_smooth_ip_values_to_nodes(const ZKIpNodeLocation& at, ZKElementType* type, ZKDataAttr& item,
                                  ZKNamedObjectList& nodes, bool assess_only);
