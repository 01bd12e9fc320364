// The output monitor's copying and archive form.
#include "ZKOutputRegister/ZKOutputMonitor.h"

#include <atomic>
#include <cstdint>

#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKUtils/ZKException.h"

ZK_IMPLEMENT_OBJECT(ZKOutputMonitor, ZKObject, 7)

ZKOutputMonitor::ZKOutputMonitor(const ZKOutputMonitor& src) : ZKObject() { copy_recorded(src); }

ZKOutputMonitor::~ZKOutputMonitor() { note_row_rewrite(); }

ZKOutputMonitor& ZKOutputMonitor::operator=(const ZKOutputMonitor& src) {
  if (&src != this) copy_recorded(src);
  return *this;
}

void ZKOutputMonitor::copy_recorded(const ZKOutputMonitor& src) {
  note_row_rewrite();
  series = src.series;
  times = src.times;
  steps = src.steps;
  names = src.names;
  time_anchor_row = src.time_anchor_row;
  step_anchor_row = src.step_anchor_row;
  units = src.units;
  labels = src.labels;
  secondary_monitor = src.secondary_monitor;
  secondary_offset = src.secondary_offset;
  rebuild_name_map();
}

void ZKOutputMonitor::rebuild_name_map() {
  name_map.RemoveAll();
  for (int s = 1; s <= names.GetSize(); ++s)
    name_map.allocate_id(NameEntry{names(s).GetString(), static_cast<unsigned int>(s)}, -1, 0, 0, 1, nullptr, nullptr,
                         0);
  lookup_hint = -1;
}

int ZKOutputMonitor::find_name_id(const char* name) {
  if (name == nullptr) return 0;
  const int p = name_map.get_id(NameEntry{name, 0u}, lookup_hint, 0, 0, 1, nullptr, nullptr, 0);
  if (p < 1) return 0;
  lookup_hint = p;
  return static_cast<int>(name_map(p).slave_val);
}

namespace {

typedef ZKOutputMonitor::Texts Texts;
typedef AO_UM<Texts, Texts&> TextLists;

// The same text blocks: the strings are copy-on-write, so a block still shared with a
// kept copy holds the text it held when the copy was taken.
bool same_blocks(const Texts& a, const Texts& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 1; i <= a.GetSize(); ++i)
    if (a(i).GetString() != b(i).GetString()) return false;
  return true;
}

bool same_blocks(const TextLists& a, const TextLists& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 1; i <= a.GetSize(); ++i)
    if (!same_blocks(a(i), b(i))) return false;
  return true;
}

// A monitor's labels, units and names as the step snapshot last wrote them, with copies
// that share their text blocks: while every block is the same, the texts write the same
// bytes, and a step mostly leaves them alone. One per monitor of the model.
struct WrittenTexts {
  const ZKOutputMonitor* owner = nullptr;  // the slot's monitor; the blocks alone decide
  TextLists units, labels;
  Texts names;
  std::vector<unsigned char> bytes;
  bool valid = false;
  bool holds(const ZKOutputMonitor& m) const {
    return valid && same_blocks(m.names, names) && same_blocks(m.units, units) && same_blocks(m.labels, labels);
  }
};

const std::vector<unsigned char>& texts_bytes(const ZKOutputMonitor& m, const std::function<void(CArchive&)>& part) {
  thread_local WrittenTexts kept[2];
  for (WrittenTexts& w : kept)
    if (w.holds(m)) return w.bytes;
  // The other monitor's copies stay: the two take turns in every snapshot.
  WrittenTexts& w = kept[kept[0].owner == &m || (kept[1].owner != &m && kept[0].owner == nullptr) ? 0 : 1];
  w.valid = false;
  w.owner = &m;
  zk_snapshot_part_bytes(w.bytes, part);
  w.units = m.units;
  w.labels = m.labels;
  w.names = m.names;
  w.valid = true;
  return w.bytes;
}

std::atomic<uint64_t> rewritten_rows{0};

typedef AO_UM<ZKOutputMonitor::Series, ZKOutputMonitor::Series&> SeriesList;

// A monitor's rows as the step snapshot last took them, copied in memory: while no row
// is rewritten, a snapshot brings the copy up to date by the rows added since and holds
// only the number of the copy; its restore cuts back what was added after it, or, after
// a rewrite, takes the copy's rows. One per monitor, for two models.
struct KeptRows {
  const ZKOutputMonitor* owner = nullptr;
  SeriesList rows;
  uint64_t rewrites = 0;  // the rewrite count the copy is up to date with
  uint64_t taken = 0;     // the number of the snapshot that took it
  bool valid = false;
};

thread_local KeptRows kept_rows[4];
thread_local uint64_t snapshots_taken = 0;

// The rows, series and components of now beyond those of kept, added to it; false when
// there were none.
bool add_rows(SeriesList& kept, const SeriesList& now) {
  bool added = kept.GetSize() != now.GetSize();
  kept.SetSize(now.GetSize(), -1);
  for (int s = 1; s <= now.GetSize(); ++s) {
    ZKOutputMonitor::Series& to = kept(s);
    const ZKOutputMonitor::Series& from = now(s);
    added = added || to.GetSize() != from.GetSize();
    to.SetSize(from.GetSize(), -1);
    for (int c = 1; c <= from.GetSize(); ++c) {
      ZKOutputMonitor::Component& k = to(c);
      const ZKOutputMonitor::Component& n = from(c);
      const int held = k.GetSize(), rows = n.GetSize();
      if (held == rows) continue;
      added = true;
      // The copy grows by doubling, as the series does: by the default step of four rows
      // every component of a long monitor moved at every fourth snapshot.
      k.SetSize(rows, std::max(held, 4));
      for (int r = held + 1; r <= rows; ++r) k(r) = n(r);
    }
  }
  return added;
}

// Every list of now cut to the size of kept's.
void cut_rows(SeriesList& now, const SeriesList& kept) {
  now.SetSize(kept.GetSize(), -1);
  for (int s = 1; s <= kept.GetSize(); ++s) {
    ZKOutputMonitor::Series& to = now(s);
    const ZKOutputMonitor::Series& from = kept(s);
    to.SetSize(from.GetSize(), -1);
    for (int c = 1; c <= from.GetSize(); ++c)
      if (to(c).GetSize() != from(c).GetSize()) to(c).SetSize(from(c).GetSize(), -1);
  }
}

KeptRows& rows_slot(const ZKOutputMonitor& m) {
  for (KeptRows& k : kept_rows)
    if (k.owner == &m) return k;
  for (KeptRows& k : kept_rows)
    if (k.owner == nullptr) return k;
  // A further monitor takes the slot taken longest ago.
  KeptRows* oldest = &kept_rows[0];
  for (KeptRows& k : kept_rows)
    if (k.taken < oldest->taken) oldest = &k;
  return *oldest;
}

// The copy keeps its number while it stays as it was: snapshots of the same rows hold
// the same bytes.
void store_rows(CArchive& ar, const ZKOutputMonitor& m) {
  KeptRows& k = rows_slot(m);
  const uint64_t rewrites = ZKOutputMonitor::row_rewrites();
  bool changed = true;
  if (k.valid && k.owner == &m && k.rewrites == rewrites) {
    changed = add_rows(k.rows, m.series);
  } else {
    k.valid = false;
    k.rows = m.series;
  }
  k.owner = &m;
  k.rewrites = rewrites;
  if (changed) k.taken = ++snapshots_taken;
  k.valid = true;
  ar << k.taken;
}

// Another monitor takes the copy's rows.
void restore_rows(CArchive& ar, ZKOutputMonitor& m) {
  KeptRows& k = zk_snapshot_kept_slot(ar, kept_rows, "the monitor rows of the step snapshot are kept");
  if (k.owner == &m && ZKOutputMonitor::row_rewrites() == k.rewrites) {
    cut_rows(m.series, k.rows);
    return;
  }
  m.series = k.rows;
  if (k.owner == &m) k.rewrites = ZKOutputMonitor::row_rewrites();
}

}  // namespace

void ZKOutputMonitor::note_row_rewrite() { rewritten_rows.fetch_add(1, std::memory_order_relaxed); }
uint64_t ZKOutputMonitor::row_rewrites() { return rewritten_rows.load(std::memory_order_relaxed); }

void ZKOutputMonitor::serialize_snapshot(CArchive& ar) {
  if (ar.IsStoring())
    ar << time_anchor_row << step_anchor_row << secondary_offset;
  else
    ar >> time_anchor_row >> step_anchor_row >> secondary_offset;
  if (ar.IsStoring())
    store_rows(ar, *this);
  else
    restore_rows(ar, *this);
  times.Serialize(ar);
  steps.Serialize(ar);
  const auto part = [this](CArchive& a) {
    units.Serialize(a);
    labels.Serialize(a);
    names.Serialize(a);
  };
  const bool kept = zk_snapshot_kept_part(ar, texts_bytes(*this, part), part);
  if (ar.IsStoring()) return;
  // As a read of the archive leaves it. Kept names are the strings the map's keys point
  // into, and the map holds one entry per name: a rebuild would give the same map.
  if (kept)
    lookup_hint = -1;
  else
    rebuild_name_map();
  current_series = component_counter = single_row_mode = 0;
}

void ZKOutputMonitor::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << time_anchor_row << step_anchor_row << secondary_offset;
    series.Serialize(ar);
    units.Serialize(ar);
    labels.Serialize(ar);
    times.Serialize(ar);
    steps.Serialize(ar);
    AB_UM<unsigned int, unsigned int> order;
    order.SetSize(name_map.GetSize(), -1);
    for (int p = 1; p <= name_map.GetSize(); ++p) order(p) = name_map(p).slave_val;
    order.Serialize(ar);
    names.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> time_anchor_row;
  if (s > 6)
    ar >> step_anchor_row;
  else
    step_anchor_row = time_anchor_row;
  ar >> secondary_offset;
  note_row_rewrite();
  series.Serialize(ar);
  if (s == 4) {
    int32_t skipped = 0;
    ar >> skipped;
  }
  if (s > 2) {
    units.Serialize(ar);
    labels.Serialize(ar);
  } else {
    // Old archives carry neither: generic labels, units unknown.
    units.SetSize(series.GetSize(), -1);
    labels.SetSize(series.GetSize(), -1);
    for (int i = 1; i <= series.GetSize(); ++i) {
      const int n = series(i).GetSize();
      units(i).SetSize(n, -1);
      labels(i).SetSize(n, -1);
      for (int c = 1; c <= n; ++c) {
        units(i)(c) = "N/A";
        labels(i)(c).Format("V(%i)", c);
      }
    }
  }
  if (s == 1) {
    AB_UM<double, double> plain;
    plain.Serialize(ar);
    times.RemoveAll();
    for (int r = 1; r <= plain.GetSize(); ++r) times.SetAtGrowF(r, plain(r));
  } else {
    times.Serialize(ar);
  }
  steps.Serialize(ar);
  AB_UM<unsigned int, unsigned int> order;
  order.Serialize(ar);
  names.Serialize(ar);
  // The map is rebuilt from the names; the stored order is the map's own.
  rebuild_name_map();
  current_series = component_counter = single_row_mode = 0;
}
