// register_data: adds an item with its derived location items, its principal values and,
// for a secondary model that mirrors this one, the linked counterparts.
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKLinkedDataAttr.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_IP_TO_NODES>", ZKLinkedDataAttr<ZKData_IP_TO_NODES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_ELEMENT_NODES_TO_GLOBAL_NODES>",
                              ZKLinkedDataAttr<ZKData_ELEMENT_NODES_TO_GLOBAL_NODES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_INTEG_IP_TO_NODES>",
                              ZKLinkedDataAttr<ZKData_INTEG_IP_TO_NODES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_SHELL_MEMBRANE_STRAIN>",
                              ZKLinkedDataAttr<ZKData_SHELL_MEMBRANE_STRAIN>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_PRINCIPAL_VALUES>",
                              ZKLinkedDataAttr<ZKData_PRINCIPAL_VALUES>)

namespace {

// An unknown location gives 0 here instead of an exception, so registration can go on without the
// derived items.
unsigned int location_type(const char* name) {
  const int t = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, name, 0);
  return t > 0 ? static_cast<unsigned int>(t) : 0u;
}

// The linked counterpart of a derived entry; other classes have none.
ZKDataAttr* linked_counterpart(ZKDataAttr* entry, const ZKDataAttr& linked) {
  const char* prefix = linked.get_preffix_str();
  ZKFEModel* secondary = linked.get_secondary_model_ptr();
  const int model_id = linked.get_model_id();
  // The exact class is compared. Whoever lets register_derived_location_items create a further
  // class must add it here too, or registering a linked item ends in exception 303.
  const CRuntimeClass* c = entry->GetRuntimeClass();
  if (c == ZKData_IP_TO_NODES::GetThisClass())
    return new ZKLinkedDataAttr<ZKData_IP_TO_NODES>(entry, prefix, secondary, model_id);
  if (c == ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::GetThisClass())
    return new ZKLinkedDataAttr<ZKData_ELEMENT_NODES_TO_GLOBAL_NODES>(entry, prefix, secondary, model_id);
  if (c == ZKData_PRINCIPAL_VALUES::GetThisClass())
    return new ZKLinkedDataAttr<ZKData_PRINCIPAL_VALUES>(entry, prefix, secondary, model_id);
  throw_zk(ZKException, 303, "0");
}

}  // namespace

// An id of 1 or more means that the item is registered already: both objects are deleted and the
// id is returned unchanged. The caller must therefore hand over objects it no longer needs and
// start with an id below 1 for a new item.
int ZKOutputRegister::register_data(ZKDataAttr* attribute, int& id, ZKDataAttr* linked,
                                    ZKOutputRegister* linked_register, int derive) {
  if (id >= 1) {
    delete attribute;
    delete linked;
    return id;
  }
  if (attribute == nullptr) {
    delete linked;
    throw_zk(ZKException, 303, "data_attr_ptr != NULL");
  }
  const unsigned int t = static_cast<unsigned int>(attribute->get_loc_type());
  const CString name = attribute->label();

  id = GetSize() + 1;
  SetSize(id, -1);
  // This reference is used only up to the assignment of the attribute. The calls further down add
  // entries to the same register, so it should not be used after them.
  Op<ZKDataAttr*>& entry = (*this)(id);
  entry.data_note(name);
  entry = attribute;
  attribute->set_data_id(id);
  index_entry(id, name, t);

  if (derive != 0 && attribute->interpolateable() == 1) register_derived_location_items(id, t, name);

  if (attribute->get_loc_dim() == 0) {
    AB_UM<int, int> none;
    unsigned int depth = 0;
    attribute->set_location(none, depth);
  }

  // GetSize() is read here, after the derived items were added and before the item's own principal
  // values are, so the range behind id holds just the entries that came from the derivation.
  if (linked != nullptr && linked_register != nullptr)
    register_linked_items(id, GetSize(), linked, linked_register);
  else
    delete linked;

  if (derive != 0 && attribute->data_format() == 3) {
    const CString principal = CString("PRINCIPAL_") + name;
    // The look-up keeps a second registration under the same name and location from adding the
    // principal values twice. They are registered with derive 0, so nothing is derived from them
    // in turn.
    if (find_data_attr(principal, t, -1) < 1) {
      int principal_id = -1;
      register_data(new ZKData_PRINCIPAL_VALUES(id, *attribute), principal_id, nullptr, nullptr, 0);
    }
  }
  return id;
}

// Works down a chain from integration points to element nodes to nodes, skipping each step that
// has an item of that name. If an item gets id 5 and no principal values are involved, the
// element-node item becomes 6, and its own registration, made with derive 1, adds the nodal one as
// 7.
void ZKOutputRegister::register_derived_location_items(int id, unsigned int t, const CString& name) {
  const unsigned int ips = location_type("ELEMENT_IPS");
  const unsigned int enodes = location_type("ELEMENT_NODES");
  const unsigned int nodes = location_type("NODES");
  // A location missing from the table also gives 0, so without this test an item of type 0 could
  // be taken for one at the integration points.
  if (t == 0) return;
  if (t == ips) {
    int enode_id = find_data_attr(name, enodes, -1);
    if (enode_id < 1) {
      enode_id = -1;
      register_data(new ZKData_IP_TO_NODES(id, *data_attr(id)), enode_id, nullptr, nullptr, 1);
    }
    // The element-node item's own registration normally made the nodal one already.
    if (find_data_attr(name, nodes, -1) < 1) {
      int node_id = -1;
      register_data(new ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(enode_id, *data_attr(enode_id)), node_id, nullptr,
                    nullptr, 1);
    }
  } else if (t == enodes) {
    if (find_data_attr(name, nodes, -1) < 1) {
      int node_id = -1;
      register_data(new ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(id, *data_attr(id)), node_id, nullptr, nullptr, 1);
    }
  }
}

void ZKOutputRegister::register_linked_items(int id, int last, ZKDataAttr* linked,
                                             ZKOutputRegister* linked_register) {
  int linked_id = -1;
  // Registered with derive 0 because the loop below makes the counterparts of the derived entries
  // itself. The id passed is -1, so register_data keeps the object and it can still be used
  // afterwards.
  linked_register->register_data(linked, linked_id, nullptr, nullptr, 0);
  linked->set_linked_data_id(id);
  for (int k = id + 1; k <= last; ++k) {
    ZKDataAttr* entry = data_attr(k);
    ZKDataAttr* counterpart = linked_counterpart(entry, *linked);
    int counterpart_id = -1;
    linked_register->register_data(counterpart, counterpart_id, nullptr, nullptr, 0);
    // Both ids set here are numbers in this register, not in linked_register: they lead from the
    // counterpart back to the entry it mirrors and to that entry's parent.
    counterpart->set_linked_data_id(entry->get_data_id());
    counterpart->set_linked_parent_data_id(entry->parent_data_type());
  }
}
