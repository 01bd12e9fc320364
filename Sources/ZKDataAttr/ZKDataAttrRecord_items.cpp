// ZKDataAttrRecord: matching a layout's items to the global item list, the inverse map
// and the reordering of the global list to a layout's order.
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Per-thread hints of map_items: the last global item matched and its local item.
constexpr int kGlobalItemHintSlot = 197;
constexpr int kLocalItemHintSlot = 198;

// Items are numbered from 1, while words and bits count from 0. Item 32 is bit 31 of word 0, and
// item 33 is bit 0 of word 1.
bool is_used(const AB_UM<unsigned int, unsigned int>& used, int k) {
  return (used[(k - 1) / 32] >> ((k - 1) % 32) & 1u) != 0;
}
void mark_used(AB_UM<unsigned int, unsigned int>& used, int k) { used[(k - 1) / 32] |= 1u << ((k - 1) % 32); }

// Grows the bitset but does not shrink it, so a caller can reuse one buffer over many layouts.
// Zero must follow the resize, because marks of the previous layout would otherwise hide items of
// this one. For no items, (0 - 1) / 32 truncates to 0, which still gives one word.
void prepare_used(AB_UM<unsigned int, unsigned int>& used, int local_count) {
  const int words = (local_count - 1) / 32 + 1;
  if (used.GetSize() < words) used.SetSize(words, -1);
  used.Zero();
}

// Appends every untaken local item as a new global item; the new global count.
int append_untaken(AB_UM<int, int>& items_map, const AB_UM<unsigned int, unsigned int>& used, int global_count,
                   int local_count) {
  // SetAtGrow counts from 0, so index global_count is the first slot behind the mapped global
  // items. The map must have exactly global_count entries here.
  int g = global_count;
  for (int k = 1; k <= local_count; ++k)
    if (!is_used(used, k)) items_map.SetAtGrow(g++, k);
  return g;
}

}  // namespace

// Entry j of items_map becomes the local item holding global label j, or -1 where this layout
// lacks it; untaken local items follow at the end. For global A, B, C and local B, D the map is
// -1, 1, -1, 2 and the result 4. A local item is taken at most once, so repeated labels pair with
// different local items. The global labels themselves are not extended here; the caller does that
// from the returned count.
int ZKDataAttrRecord::map_items(AO_UM<CString, CString&>& local_labels, AO_UM<CString, CString&>& global_labels,
                                AB_UM<unsigned int, unsigned int>& used) {
  const int local_count = local_labels.GetSize();
  prepare_used(used, local_count);
  // Passing the same list twice means the layout is the global list, so the identity needs no
  // label comparison.
  if (&local_labels == &global_labels) {
    items_map.SetSize(local_count, -1);
    for (int k = 1; k <= local_count; ++k) items_map(k) = k;
    return local_count;
  }
  const int global_count = global_labels.GetSize();
  items_map.SetSize(global_count, -1);
  ZKTLSIntHeap& heap = get_TLS_Global_IntHeap();
  // These are references into the thread's heap, so the hint survives from one call to the next.
  // It may come from a different layout and is therefore checked in full before use.
  int& j0 = *heap.get_element(kGlobalItemHintSlot, 0);
  int& k0 = *heap.get_element(kLocalItemHintSlot, 0);
  for (int j = 1; j <= global_count; ++j) {
    // With global item 4 last matched to local item 2, global item 5 first tries local item 3.
    int k = k0 + j - j0;  // runs of items in the same order match at once
    if (k < 1) k = 1;
    // The range test must come first, since the bitset was sized for local_count items and a stale
    // hint can point beyond them.
    if (!(k <= local_count && !is_used(used, k) && local_labels(k) == global_labels(j))) {
      k = 0;
      for (int i = 1; i <= local_count; ++i) {
        if (!is_used(used, i) && local_labels(i) == global_labels(j)) {
          k = i;
          break;
        }
      }
    }
    if (k > 0) {
      items_map(j) = k;
      mark_used(used, k);
      j0 = j;
      k0 = k;
    } else {
      items_map(j) = -1;
    }
  }
  const int result = append_untaken(items_map, used, global_count, local_count);
  // invert_items_map returns a non-empty inverse unchanged, so the inverse of the former map has
  // to go.
  inverse_items_map.RemoveAll();
  return result;
}

// Same mapping with labels read from the data object, without the thread's hints. Null data counts
// as a layout without items: the whole map becomes -1 and the global count comes back unchanged.
int ZKDataAttrRecord::map_items(ZKData* data, AO_UM<CString, CString&>& global_labels,
                                AB_UM<unsigned int, unsigned int>& used) {
  const int local_count = data != nullptr ? data->number_of_items() : 0;
  prepare_used(used, local_count);
  const int global_count = global_labels.GetSize();
  items_map.SetSize(global_count, -1);
  for (int j = 1; j <= global_count; ++j) {
    items_map(j) = -1;
    for (int k = 1; k <= local_count; ++k) {
      if (!is_used(used, k) && data->item_label(k) == global_labels(j)) {
        items_map(j) = k;
        mark_used(used, k);
        break;
      }
    }
  }
  return append_untaken(items_map, used, global_count, local_count);
}

// Builds the inverse on first use and returns the number of local items. The map -1, 1, -1, 2
// gives the inverse 2, 4. Code that changes items_map must clear or rewrite the inverse, or the
// old one is returned.
int ZKDataAttrRecord::invert_items_map() {
  if (inverse_items_map.GetSize() > 0) return inverse_items_map.GetSize();
  int positive = 0;
  for (int g = 1; g <= items_map.GetSize(); ++g)
    if (items_map(g) > 0) ++positive;
  inverse_items_map.SetSizeAndZero(positive, -1);
  for (int g = 1; g <= items_map.GetSize(); ++g) {
    const int k = items_map(g);
    // The upper bound keeps the write inside the inverse when a local number exceeds the count of
    // positive entries. Slots that receive nothing stay 0, which readers take as no global item.
    if (k > 0 && k <= positive) inverse_items_map(k) = g;
  }
  return positive;
}

// Makes this record's item order the global one, rewriting the other records' maps and the global
// lists to match. Returns 0 when the order already agrees and 1 after a change. join_record calls
// it when the layout has at least as many items as the global list.
int ZKDataAttrRecord::reorder_mapping(AO<ZKDataAttrRecord>& records, ZKDataAttrValues& values) {
  const int global_count = values.number_of_items;
  bool identity = items_map.GetSize() == global_count;
  for (int g = 1; identity && g <= global_count; ++g) identity = items_map(g) == g;
  if (identity) return 0;

  invert_items_map();
  // A copy, because the member is overwritten with the identity at the end.
  const AB_UM<int, int> order = inverse_items_map;  // new global item j = old global item order(j)
  auto old_index = [&](int j) { return j <= order.GetSize() ? order(j) : 0; };

  for (int r = 1; r <= records.GetSize(); ++r) {
    ZKDataAttrRecord& other = records(r);
    if (&other == this) continue;
    AB_UM<int, int> remapped;
    remapped.SetSize(global_count, -1);
    for (int j = 1; j <= global_count; ++j) {
      const int g = old_index(j);
      // With order 2, 1, 3 another record's map 1, 2 becomes 2, 1, -1, and the trailing -1 is then
      // cut off.
      remapped(j) = (g >= 1 && g <= other.items_map.GetSize()) ? other.items_map(g) : -1;
    }
    int n = global_count;
    while (n > 0 && remapped(n) < 1) --n;
    remapped.SetSize(n, -1);
    other.items_map = remapped;
    // The other record's inverse still names old global numbers; it is rebuilt on the next
    // request.
    other.inverse_items_map.RemoveAll();
  }

  // The lists are permuted in place, so the sources must be copies; otherwise a later item could
  // read an entry already replaced.
  const AO_UM<CString, CString&> labels = values.item_labels;
  const AO_UM<CString, CString&> units = values.item_units;
  const AB_UM<int, int> types = values.item_types;
  const bool mixed = values.type_of_items == ZK_ITEMS_MIXED;
  for (int i = 1; i <= global_count; ++i) {
    const int g = old_index(i);
    if (g >= 1 && g <= labels.GetSize()) values.item_labels(i) = labels(g);
    if (g >= 1 && g <= units.GetSize()) values.item_units(i) = units(g);
    if (mixed && g >= 1 && g <= types.GetSize()) values.item_types(i) = types(g);
  }

  items_map.SetSize(global_count, -1);
  inverse_items_map.SetSize(global_count, -1);
  for (int i = 1; i <= global_count; ++i) items_map(i) = inverse_items_map(i) = i;
  return 1;
}
