// ZKLoadCase::split_lists: a named node list cut into level lists.
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Cuts a named node list into level lists called name$1, name$2 and so on. A node's level value,
// its third coordinate or the result of the level equation, is scaled from the range between
// min_level and max_level to a level number. The ids are gathered per level first; then the levels
// that received nodes are stored as named selections and registered for output. The result is 0
// only when the list is not found, and a coordinate beyond the stored ones counts as 0.
double coordinate(const RCV& x, int i) { return i <= x.rows() ? x(i) : 0.0; }

// The level value of a node: z, or the level equation at the node.
double level_value(const RCV& x, const CString& equation, EvalParser& parser) {
  if (equation.IsEmpty()) return coordinate(x, 3);
  return parser.evaluate(equation.GetString(), 3, "x", coordinate(x, 1), "y", coordinate(x, 2), "z",
                         coordinate(x, 3));
}

}  // namespace

int ZKLoadCase::split_lists(const CString& list_name, double min_level, double max_level, int levels,
                            const CString& level_equation, unsigned int flags, ZKFEModel* model) {
  AB_UM<int, int>* list = zk_list_node::find_list(model, list_name);
  if (list == nullptr) return 0;
  AO<ZKNode>& nodes = (flags & 1u) != 0 ? model->nodes : model->reference_nodes;
  // A count below 1 makes no level list, yet the result is still 1.
  const int n = levels > 0 ? levels : 0;
  std::vector<std::vector<int>> level_ids(static_cast<std::size_t>(n));

  EvalParser own_parser;
  EvalParser* stream_parser = ZKZeltoStreams::zkinp_ptr() != nullptr ? zkinp.eval_parser_ptr : nullptr;
  EvalParser& parser = stream_parser != nullptr ? *stream_parser : own_parser;
  for (int i = 1; i <= list->GetSize(); ++i) {
    const int user_id = (*list)(i);
    const int p = model->nodes_smart_ids_map.get_id(user_id, -1, 1);
    if (p < 1 || p > nodes.GetSize()) continue;
    const double v = level_value(nodes(p).coords, level_equation, parser);
    // With bounds 0 and 10 and 11 levels, the value 3 gives 3 * 10 / 10 = 3, which is slot 3 and
    // so list $4.
    const double k_real = (v - min_level) * (n - 1) / (max_level - min_level);
    if (!std::isfinite(k_real)) continue;  // equal bounds: no level
    const int k = zkreal_to_zkint(k_real);
    // Values that land outside levels 1 to n are dropped, which also keeps the index inside
    // level_ids.
    if (k + 1 >= 1 && k + 1 <= n) level_ids[static_cast<std::size_t>(k)].push_back(user_id);
  }

  AOp_UM<Op_UM<ZKObject*>>& store = *zk_named_selections(model);
  for (int level = 1; level <= n; ++level) {
    const std::vector<int>& ids = level_ids[static_cast<std::size_t>(level - 1)];
    if (ids.empty()) continue;
    CString name = list_name;
    name += "$";
    name += zkint_to_zkstring(level, 0);
    int index = 0;
    // A selection that already has this name is left as it is, so splitting the same list again
    // does not change it.
    if (get_object_ptr(store, name.GetString(), index, -1, 0) != nullptr) continue;
    auto* level_list = new AB_UM<int, int>;
    for (int id : ids) level_list->Add(id);
    store.SetSize(store.GetSize() + 1, -1);
    Op_UM<ZKObject*>& entry = store(store.GetSize());
    entry = level_list;
    entry.data_note(name.GetString());
    zk_register_list_ids_item(model->output_register, name.GetString());
  }
  return 1;
}
