// The model archive: the header (signature, program version text, analysis GUID, model
// class) and the model body with the schema gate of every field added after the first
// release, written and read by one Serialize.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKFEModel/ZKNode.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// ---- version texts and suffixes ----

CString zk_archive_version_number(const CString& version_text) {
  std::string text(version_text.GetString(), version_text.GetLength());
  for (const char* word : {"ZeltoWin64", "ZeltoWin", "2D", "3D"}) {
    const std::size_t n = std::strlen(word);
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + n))
      text.replace(at, n, n, ' ');
  }
  const std::size_t first = text.find_first_of("0123456789");
  if (first == std::string::npos) return CString();
  const std::size_t end = text.find_first_not_of("0123456789.", first);
  return CString(text.substr(first, end == std::string::npos ? std::string::npos : end - first).c_str());
}

int zk_compare_version_numbers(const char* a, const char* b) {
  // One part: its digits as a number (no digits: 0), then past the dot.
  auto next_part = [](const char*& p) {
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
      if (v < 100000000000ULL) v = v * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
    if (*p == '.') ++p;
    return v;
  };
  const char* p = a != nullptr ? a : "";
  const char* q = b != nullptr ? b : "";
  while (*p != '\0' || *q != '\0') {
    const char* p0 = p;
    const char* q0 = q;
    const unsigned long long x = next_part(p);
    const unsigned long long y = next_part(q);
    if (x != y) return x < y ? -1 : 1;
    // Characters that are neither digits nor dots end the number.
    if (p == p0 && *p != '\0') p += std::strlen(p);
    if (q == q0 && *q != '\0') q += std::strlen(q);
  }
  return 0;
}

int zk_archive_name_suffix(const CString& name, CString& plain) {
  plain = name;
  for (int i = 0; i < ZKFEModel::NUM_ARCHIVE_EXTS; ++i) {
    const char* ext = ZKFEModel::archive_exts[i];
    const int n = static_cast<int>(std::strlen(ext));
    if (name.GetLength() <= n) continue;
    CString end = name.Right(n);
    end.MakeLower();
    if (end == ext) {
      plain = name.Left(name.GetLength() - n);
      return i;
    }
  }
  return -1;
}

namespace {

// ---- field helpers ----

template <class T>
void io(CArchive& ar, T& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

// A field present from schema `from` on; older archives give it the fixed default.
template <class T>
void gated(CArchive& ar, int schema, int from, T& value, const T& absent) {
  if (ar.IsStoring() || schema >= from)
    io(ar, value);
  else
    value = absent;
}

// A field present from schema `from` on; older archives leave it as it was.
template <class T>
void gated_kept(CArchive& ar, int schema, int from, T& value) {
  if (ar.IsStoring() || schema >= from) io(ar, value);
}

void gated_object(CArchive& ar, bool present, ZKObject& object) {
  if (ar.IsStoring() || present) object.Serialize(ar);
}

bool all_zero(const std::array<unsigned char, 16>& guid) {
  return std::all_of(guid.begin(), guid.end(), [](unsigned char c) { return c == 0; });
}

// What the loading side knows once the header is read.
struct ArchiveVersion {
  CString text;    // the header's version text
  CString number;  // its version number
  bool at_least(const char* v) const { return zk_compare_version_numbers(number, v) >= 0; }
  // The old short version texts ("2.1.1"); longer ones are always recent enough.
  bool short_text_below(const char* v) const { return text.GetLength() <= 5 && !at_least(v); }
};

// Index of name in the table (without regard to case), or -1.
int unit_index(const CString& name, const char* const* table, int count) {
  for (int i = 0; i < count; ++i)
    if (name.CompareNoCase(table[i]) == 0) return i;
  return -1;
}

}  // namespace

// ---- header ----

namespace {

// Signature and version text; a file too short for them, or one that is no model
// archive at all, is reported as an archive of an unreadable version.
ArchiveVersion read_header_texts(CArchive& ar) {
  CString signature;
  ArchiveVersion v;
  try {
    ar >> signature >> v.text;
  } catch (CArchiveException* e) {
    e->Delete();
    throw_zk(ZKFEModelExc, 321, ZK_ARCHIVE_PROGRAM_VERSION, v.text);
  }
  v.number = zk_archive_version_number(v.text);
  if (v.number.IsEmpty() || signature != ZK_ARCHIVE_SIGNATURE || v.short_text_below("2.1.0"))
    throw_zk(ZKFEModelExc, 321, ZK_ARCHIVE_PROGRAM_VERSION, v.text);
  return v;
}

// A model that already has a GUID takes another only when the user agrees.
void accept_guid(ZKFEModel& model, const std::array<unsigned char, 16>& read) {
  if (!all_zero(model.analysis_guid) && model.analysis_guid != read) {
    if (zk_command_line_contains("/silent")) throw_zk(ZKFEModelExc, 326);
    if (AfxMessageBox("Attempt to read incompatible archive. Continue? ", MB_YESNOCANCEL) != IDYES)
      throw_zk(ZKFEModelExc, 326);
    zk_issue_message("ZKFEModel", 711);
  }
  model.analysis_guid = read;
}

}  // namespace

// ---- the step snapshot's form ----

namespace {
thread_local int snapshot_step_index = 0;
}  // namespace

ZKStepSnapshotForm::ZKStepSnapshotForm(int step_index) : previous_(snapshot_step_index) {
  if (step_index < 1) throw_zk(ZKException, 303, "snapshot step index > 0");
  snapshot_step_index = step_index;
}

ZKStepSnapshotForm::~ZKStepSnapshotForm() { snapshot_step_index = previous_; }

int ZKStepSnapshotForm::step_index() { return snapshot_step_index; }

// ---- the archive in a block ----

namespace {

// The archive's buffer is the caller's block itself: the archive writes the image where
// it stays. Only what the buffer has to give up before the end (an image larger than the
// block) is copied aside, and the block is then filled from there.
class ImageSink : public CFile {
 public:
  explicit ImageSink(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  ULONGLONG GetPosition() const override { return written_; }
  ULONGLONG GetLength() const override { return written_; }
  void Write(const void* data, UINT count) override {
    const auto* p = static_cast<const unsigned char*>(data);
    if (closing_ && written_ == 0 && p == bytes_.data()) {
      in_place_ = count;
    } else {
      // The image outgrows the block (by a little, as a model's results grow from step to
      // step): room for a larger block is taken once, and the bytes gather there.
      if (spill_.capacity() == 0) spill_.reserve(larger_room(bytes_.size()));
      spill_.insert(spill_.end(), p, p + count);
    }
    written_ += count;
  }
  UINT Read(void*, UINT) override { return 0; }
  ULONGLONG Seek(LONGLONG, UINT) override { throw_zk(ZKException, 303, "a block archive is written in one pass"); }
  void SetLength(ULONGLONG) override { throw_zk(ZKException, 303, "a block archive is written in one pass"); }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}
  // The next write is the archive's last: the bytes it passes from the block's start stay there.
  void closing() { closing_ = true; }
  // The block holds the image alone; one that had to grow keeps room for the larger
  // images that follow (a model's results grow from step to step), so that it need not
  // grow at each.
  void finish() {
    if (spill_.empty()) {
      bytes_.resize(in_place_);
      return;
    }
    // The gathered bytes become the block where their room leaves enough for the images
    // of the next steps; otherwise they move into a block of more room.
    if (spill_.capacity() >= spill_.size() + spill_.size() / 8) {
      bytes_.swap(spill_);
      return;
    }
    bytes_.clear();
    bytes_.reserve(larger_room(spill_.size()));
    bytes_.assign(spill_.begin(), spill_.end());
  }

 private:
  static std::size_t larger_room(std::size_t size) { return size + size / 4 + 4096; }

  std::vector<unsigned char>& bytes_;
  std::vector<unsigned char> spill_;
  std::size_t in_place_ = 0;
  std::size_t written_ = 0;
  bool closing_ = false;
};

// A memory file whose reader may take the block itself for its buffer: then the bytes
// asked for are where they are read to.
class ImageFile : public CMemFile {
 public:
  ImageFile(BYTE* data, UINT size) : CMemFile(data, size, 0) {}
  UINT Read(void* buffer, UINT count) override {
    if (buffer != m_lpBuffer + m_nPosition || m_nPosition >= m_nFileSize) return CMemFile::Read(buffer, count);
    const SIZE_T n = std::min<SIZE_T>(count, m_nFileSize - m_nPosition);
    m_nPosition += n;
    return static_cast<UINT>(n);
  }
};

constexpr std::size_t least_block_room = 1 << 16;
constexpr std::size_t most_block_room = 1u << 30;

}  // namespace

void zk_write_archive_to_block(std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& write) {
  try {
    bytes.resize(std::min(std::max(bytes.capacity(), least_block_room), most_block_room));
    ImageSink sink(bytes);
    CArchive ar(&sink, CArchive::store, static_cast<int>(bytes.size()), bytes.data());
    try {
      write(ar);
      sink.closing();
      ar.Close();
    } catch (...) {
      ar.Abort();
      throw;
    }
    sink.finish();
  } catch (...) {
    bytes.clear();
    throw;
  }
}

void zk_read_archive_from_block(const std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& read) {
  BYTE* data = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(bytes.data()));
  ImageFile file(data, static_cast<UINT>(bytes.size()));
  // A block too small for an archive's buffer is read through one of the archive's own.
  const bool whole = bytes.size() >= 128 && bytes.size() <= most_block_room;
  CArchive ar(&file, CArchive::load, whole ? static_cast<int>(bytes.size()) : 1 << 16, whole ? data : nullptr);
  try {
    read(ar);
    ar.Close();
  } catch (...) {
    ar.Abort();
    throw;
  }
}

// ---- the step snapshot's kept parts ----

namespace {

// The class maps of an archive of its own while one stands: the outer archive's maps
// come back untouched, so its later class tags and schema blocks read as they were
// written.
class OwnArchiveMaps {
 public:
  OwnArchiveMaps() : versions_(ZKObject::class_version_heap_ptr), names_(ZKObject::class_name_heap_ptr) {
    ZKObject::class_version_heap_ptr = &own_versions_;
    ZKObject::class_name_heap_ptr = &own_names_;
  }
  ~OwnArchiveMaps() {
    ZKObject::class_version_heap_ptr = versions_;
    ZKObject::class_name_heap_ptr = names_;
  }
  OwnArchiveMaps(const OwnArchiveMaps&) = delete;
  OwnArchiveMaps& operator=(const OwnArchiveMaps&) = delete;

 private:
  ZKClassVersionMap* versions_;
  ZKClassNameMap* names_;
  ZKClassVersionMap own_versions_;
  ZKClassNameMap own_names_;
};

// The part through an archive of its own, into bytes or from them.
void part_to_bytes(std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& part) {
  const OwnArchiveMaps maps;
  zk_write_archive_to_block(bytes, part);
}

void part_from_bytes(const std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& part) {
  const OwnArchiveMaps maps;
  zk_read_archive_from_block(bytes, part);
}

}  // namespace

namespace {

// The part's bytes as the snapshot holds them.
void read_held_part(CArchive& ar, std::vector<unsigned char>& held) {
  uint32_t size = 0;
  ar >> size;
  if (!zk_archive_holds(ar, size)) throw_zk(ZKException, 303, "kept part size <= archive bytes left");
  held.resize(size);
  if (size > 0) ar.EnsureRead(held.data(), size);
}

void write_held_part(CArchive& ar, const std::vector<unsigned char>& held) {
  ar << static_cast<uint32_t>(held.size());
  if (!held.empty()) ar.Write(held.data(), static_cast<UINT>(held.size()));
}

// True when the part's bytes now are the held ones; otherwise it is read from them.
bool keep_or_read_part(std::vector<unsigned char>& held, const std::vector<unsigned char>& now,
                       const std::function<void(CArchive&)>& part) {
  if (now == held) return true;
  part_from_bytes(held, part);
  return false;
}

bool keep_or_read_part(std::vector<unsigned char>& held, const std::function<void(CArchive&)>& part) {
  thread_local std::vector<unsigned char> now;
  part_to_bytes(now, part);
  return keep_or_read_part(held, now, part);
}

}  // namespace

bool zk_snapshot_kept_part(CArchive& ar, const std::function<void(CArchive&)>& part) {
  thread_local std::vector<unsigned char> now;
  part_to_bytes(now, part);
  return zk_snapshot_kept_part(ar, now, part);
}

bool zk_snapshot_kept_part(CArchive& ar, const std::vector<unsigned char>& now,
                           const std::function<void(CArchive&)>& part) {
  if (ar.IsStoring()) {
    write_held_part(ar, now);
    return false;
  }
  thread_local std::vector<unsigned char> held;
  read_held_part(ar, held);
  return keep_or_read_part(held, now, part);
}

void zk_snapshot_part_bytes(std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& part) {
  part_to_bytes(bytes, part);
}

namespace {

// What the requests' bytes of the last step snapshot were written from: the requests'
// edit count, the objects with their names' hashes, and their flags, which a step's
// solution sets and the step driver clears again, compared by value.
struct RequestsState {
  uint64_t edits = 0;
  std::vector<const ZKObject*> objects;
  std::vector<int32_t> notes;
  std::vector<uint32_t> flags;
  bool operator==(const RequestsState&) const = default;
};

// The request an output slot holds, if any: slots hold requests of the one class, which
// the look at the type settles without the cast.
ZKOutputRequest* request_in(ZKObject* object) {
  if (object != nullptr && typeid(*object) == typeid(ZKOutputRequest)) return static_cast<ZKOutputRequest*>(object);
  return dynamic_cast<ZKOutputRequest*>(object);
}

void take_requests_state(ZKFEModel& m, RequestsState& state) {
  state.edits = ZKOutputRequest::edits();
  const int n = m.output_requests.GetSize();
  state.objects.resize(static_cast<size_t>(n));
  state.notes.resize(static_cast<size_t>(n));
  state.flags.resize(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    ZKObject* object = m.output_requests(i);
    const ZKOutputRequest* request = request_in(object);
    state.objects[static_cast<size_t>(i) - 1] = object;
    state.notes[static_cast<size_t>(i) - 1] = m.output_requests(i).get_hash_note();
    state.flags[static_cast<size_t>(i) - 1] = request != nullptr ? request->flags : 0u;
  }
}

// The requests' bytes of one model's last step snapshot on this thread and what they
// were written from: while that stands, the requests would write the same bytes again.
// The snapshot holds the number of the bytes, which stay here (another model reads them).
struct KeptRequests {
  const ZKFEModel* model = nullptr;
  RequestsState state;
  std::vector<unsigned char> bytes;
  uint64_t taken = 0;         // the number of the snapshot that holds the bytes
  bool valid = false;         // the bytes are those of the snapshot taken
  bool state_holds = false;   // and the requests were not read since
  bool stands(ZKFEModel& m, RequestsState& now) const {
    take_requests_state(m, now);
    return valid && state_holds && model == &m && state == now;
  }
};

// Two models' requests on one thread; a third takes the slot taken longest ago.
KeptRequests& requests_slot(const ZKFEModel& m, KeptRequests (&slots)[2]) {
  for (KeptRequests& k : slots)
    if (k.model == &m) return k;
  return slots[slots[0].taken <= slots[1].taken ? 0 : 1];
}

// Steps mostly leave the output requests alone; a request holds no more than its archive
// gives back besides its one-entry cache, emptied here as a read empties it (the register
// it points into is read anew). Their bytes are written anew only after an edit.
void serialize_snapshot_requests(ZKFEModel& m, CArchive& ar) {
  thread_local KeptRequests slots[2];
  thread_local uint64_t taken = 0;
  thread_local RequestsState now;
  const auto part = [&m](CArchive& a) { m.output_requests.Serialize(a); };
  if (ar.IsStoring()) {
    // The bytes keep their number while they stay the same: snapshots of the same
    // requests hold the same bytes.
    KeptRequests& kept = requests_slot(m, slots);
    if (!kept.stands(m, now)) {
      thread_local std::vector<unsigned char> written;
      part_to_bytes(written, part);
      if (!kept.valid || kept.model != &m || written != kept.bytes) {
        kept.valid = false;
        kept.bytes.swap(written);
        kept.taken = ++taken;
      }
      kept.model = &m;
      kept.state = now;
      kept.state_holds = true;
      kept.valid = true;
    }
    ar << kept.taken;
    return;
  }
  KeptRequests& kept = zk_snapshot_kept_slot(ar, slots, "the output requests of the step snapshot are kept");
  bool unchanged = kept.stands(m, now);
  if (!unchanged) {
    unchanged = keep_or_read_part(kept.bytes, part);
    // Read or not, the requests were written or read through their archive since.
    kept.state_holds = false;
  }
  if (!unchanged) return;
  for (int i = 1; i <= m.output_requests.GetSize(); ++i)
    if (ZKOutputRequest* request = request_in(m.output_requests(i)))
      request->forget_cached_attribute();
}

}  // namespace

// ---- the model body ----

namespace {

void serialize_units(ZKFEModel& m, CArchive& ar, int n) {
  ZKModelUnit* u = m.units;
  for (int t : {ZK_UNITS_FORCE, ZK_UNITS_LENGTH, ZK_UNITS_STRESS, ZK_UNITS_TEMPERATURE}) io(ar, u[t].name);
  if (ar.IsStoring() || n >= 9) {
    io(ar, u[ZK_UNITS_MASS].name);
    io(ar, u[ZK_UNITS_TIME].name);
    for (int t : {ZK_UNITS_FORCE, ZK_UNITS_LENGTH, ZK_UNITS_TEMPERATURE, ZK_UNITS_MASS, ZK_UNITS_TIME, ZK_UNITS_STRESS})
      io(ar, u[t].id);
    if (ar.IsStoring()) return;
    // The ids index the unit tables.
    const struct {
      int type, count;
      const char* expression;
    } tables[] = {
        {ZK_UNITS_FORCE, ZKFEModel::NUM_FORCE_UNITS, "units.force_units_id<NUMBER_OF_FORCE_UNITS"},
        {ZK_UNITS_LENGTH, ZKFEModel::NUM_LENGTH_UNITS, "units.length_units_id<NUMBER_OF_LENGTH_UNITS"},
        {ZK_UNITS_TEMPERATURE, ZKFEModel::NUM_TEMPERATURE_UNITS,
         "units.temperature_units_id<NUMBER_OF_TEMPERATURE_UNITS"},
        {ZK_UNITS_MASS, ZKFEModel::NUM_MASS_UNITS, "units.mass_units_id<NUMBER_OF_MASS_UNITS"},
        {ZK_UNITS_TIME, ZKFEModel::NUM_TIME_UNITS, "units.time_units_id<NUMBER_OF_TIME_UNITS"},
        {ZK_UNITS_STRESS, ZKFEModel::NUM_STRESS_UNITS, "units.stress_units_id<NUMBER_OF_STRESS_UNITS"},
    };
    for (const auto& table : tables)
      if (u[table.type].id < 0 || u[table.type].id >= table.count) throw_zk(ZKException, 303, table.expression);
    return;
  }
  // Archives before schema 9 name four units only: the ids come from the names.
  u[ZK_UNITS_MASS].name = "ton";
  u[ZK_UNITS_TIME].name = "sec";
  u[ZK_UNITS_FORCE].id = unit_index(u[ZK_UNITS_FORCE].name, ZKFEModel::FORCE_UNITS, ZKFEModel::NUM_FORCE_UNITS);
  if (u[ZK_UNITS_FORCE].id < 0) throw_zk(ZKException, 303, "units.force_units_id!=NUMBER_OF_FORCE_UNITS");
  u[ZK_UNITS_LENGTH].id = unit_index(u[ZK_UNITS_LENGTH].name, ZKFEModel::LENGTH_UNITS, ZKFEModel::NUM_LENGTH_UNITS);
  if (u[ZK_UNITS_LENGTH].id < 0) throw_zk(ZKException, 303, "units.length_units_id!=NUMBER_OF_LENGTH_UNITS");
  ZKModelUnit& temperature = u[ZK_UNITS_TEMPERATURE];
  temperature.id = -1;
  for (int i = 0; i < ZKFEModel::NUM_TEMPERATURE_UNITS && temperature.id < 0; ++i) {
    const char* whole = ZKFEModel::TEMPERATURE_UNITS[i];
    if (temperature.name.CompareNoCase(whole) == 0) {
      temperature.id = i;
    } else if (whole[0] != '\0' && temperature.name.CompareNoCase(whole + 1) == 0) {
      temperature.id = i;
      temperature.name = whole;
    }
  }
  if (temperature.id < 0) throw_zk(ZKException, 303, "units.temperature_units_id!=NUMBER_OF_TEMPERATURE_UNITS");
  u[ZK_UNITS_MASS].id = 1;
  u[ZK_UNITS_TIME].id = 0;
  m.update_units();
  m.solve_lhs_bcs = 1;
}

void serialize_work_directory(ZKFEModel& m, CArchive& ar, int n) {
  if (ar.IsStoring()) {
    ar << m.work_directory;
    return;
  }
  if (n < 20) return;
  CString restored;
  ar >> restored;
  CString a = m.work_directory, b = restored;
  if (a.MakeUpper() != b.MakeUpper()) zk_issue_message("ZKFEModel", 718, m.work_directory, restored);
}

// Pairs go to the archive as they lie in memory: their padding is made zero first, so
// that equal models store equal bytes (the step snapshot compares them).
void clear_pair_padding(AB_UM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>& pairs) {
  for (int k = 1; k <= pairs.GetSize(); ++k) {
    const ZKMasterSlavePair<int, double> kept = pairs(k);
    std::memset(static_cast<void*>(&pairs(k)), 0, sizeof kept);
    pairs(k).master_val = kept.master_val;
    pairs(k).slave_val = kept.slave_val;
  }
}

void serialize_basics_scalars(ZKFEModel& m, CArchive& ar, int n, const ArchiveVersion& v, uint32_t flags) {
  const bool storing = ar.IsStoring();
  const bool v570 = storing || v.at_least("5.7.0");
  if (storing || (n >= 46 && v570))
    io(ar, m.model_tag);
  else
    m.model_tag = 0;
  io(ar, m.task_title);
  io(ar, m.task_name);
  io(ar, m.current_step_id);
  io(ar, m.current_iteration);
  io(ar, m.undeformed_coords);
  io(ar, m.current_time);
  io(ar, m.time_increment);
  io(ar, m.last_time_increment);
  io(ar, m.second_last_time_increment);
  io(ar, m.dimension);
  // The node reader sizes coordinates by the dimension.
  if (!ar.IsStoring() && (m.dimension < 0 || m.dimension > ZK_MAX_NODE_COORDS))
    throw_zk(ZKException, 303, "dimension >= 0 && dimension <= max_node_coords");
  io(ar, m.space_type);
  io(ar, m.analysis_type);
  io(ar, m.displacement_error_rel);
  io(ar, m.displacement_error_abs);
  io(ar, m.energy_error);
  io(ar, m.solver);
  io(ar, m.solution_method);
  io(ar, m.residual_error_rel);
  io(ar, m.residual_error_abs);
  io(ar, m.newmark_beta);
  io(ar, m.newmark_gamma);
  io(ar, m.damping_mass_coeff);
  io(ar, m.damping_stiffness_coeff);
  io(ar, m.time_integration_theta);
  uint32_t scheme = static_cast<uint32_t>(m.time_integration_scheme);
  io(ar, scheme);
  m.time_integration_scheme = static_cast<int32_t>(scheme);
  gated(ar, n, 13, m.hughes_alpha, -0.05);
  gated(ar, n, 37, m.wilson_theta, 1.4);
  io(ar, m.iterations);
  gated(ar, n, 10, m.slap_iterations, 0);
  gated(ar, n, 10, m.slap_saved_vectors, -1);
  io(ar, m.optimize_flags);
  io(ar, m.strain_update_mode);
  gated(ar, n, 14, m.fatigue_cycles, 0);
  gated(ar, n, 38, m.fatigue_cycles_recorded, 0);
  gated(ar, n, 38, m.fatigue_cycles_applied, 0);
  gated(ar, n, 19, m.fatigue_task, 0);
  gated_kept(ar, n, 19, m.fatigue_max_fract_strain_mult);
  gated(ar, n, 22, m.fatigue_cod_load_coeff, 1.0);
  gated(ar, n, 15, m.solver_block_size, 0);
  gated(ar, n, 15, m.extend_accuracy_factor, 2.0);
  gated(ar, n, 24, m.building_code, 0);
  serialize_units(m, ar, n);
  gated(ar, n, 11, m.solve_lhs_bcs, 1);
  gated_object(ar, n >= 3 || (flags & 1u) != 0, m.supports);
  gated_object(ar, n >= 12, m.execution_time);
  // The pair list: the load cases applied so far with their accumulated multipliers, so
  // that a step tried again from its archive starts from those before it.
  if (storing) clear_pair_padding(m.lc_contributions);
  gated_object(ar, n >= 17, m.lc_contributions);
  double* step_stops[] = {&m.step_stop_displacement_rel, &m.step_stop_displacement_abs, &m.step_stop_energy,
                          &m.step_stop_residual_rel, &m.step_stop_residual_abs};
  double* iter_stops[] = {&m.iter_stop_displacement_rel, &m.iter_stop_displacement_abs, &m.iter_stop_energy,
                          &m.iter_stop_residual_rel, &m.iter_stop_residual_abs};
  for (double* s : step_stops) gated(ar, n, 16, *s, 10.0);
  for (double* s : iter_stops) gated(ar, n, 16, *s, 1000.0);
  gated(ar, n, 30, m.negligible_size_rel, 1e-10);
  gated(ar, n, 30, m.negligible_size_abs, 1e-4);
  gated(ar, n, 29, m.negligible_displacement_rel, 1e-10);
  gated(ar, n, 29, m.negligible_displacement_abs, 1e-10);
  if (!storing && n >= 29 && n <= 33) {
    int32_t obsolete = 0;
    ar >> obsolete;
  }
  gated(ar, n, 29, m.negligible_residual_rel, 1e-10);
  gated(ar, n, 29, m.negligible_residual_abs, 1e-10);
  gated(ar, n, 39, m.negligible_time_fraction, 10.0);
  if (storing || (n >= 45 && v570))
    io(ar, m.negligible_element_contribution_coeff);
  else
    m.negligible_element_contribution_coeff = 0.0;
  serialize_work_directory(m, ar, n);
  gated(ar, n, 26, m.report_task_disabled, 0);
  gated(ar, n, 26, m.report_location_disabled, 0);
  gated(ar, n, 28, m.report_location_step, 0);
  gated(ar, n, 31, m.report_after_input_lines, 0);
  gated(ar, n, 27, m.pardiso_required_accuracy, 0.0);
  gated(ar, n, 42, m.pardiso_request_pos_def_solver, 0);
  gated(ar, n, 32, m.best_iteration_criteria, 0);
  gated(ar, n, 33, m.step_load_reduction_allowance, 0);
  gated(ar, n, 51, m.step_load_add_execs_allowance, 0);
  gated(ar, n, 33, m.reduce_step_load_coeff, 0.5);
  gated(ar, n, 36, m.min_lhs_bcs_master_node_coeff, 1e-6);
  gated(ar, n, 40, m.min_lhs_bcs_slave_node_coeff, m.min_lhs_bcs_master_node_coeff);
  gated(ar, n, 40, m.min_lhs_bcs_solution_coeff, m.min_lhs_bcs_master_node_coeff);
  gated(ar, n, 41, m.sparse_map_indexing, 1);
  gated(ar, n, 35, m.store_file_name, CString());
  gated(ar, n, 35, m.store_each, 0);
  gated(ar, n, 35, m.periodic_archive_unit, 0);
  gated(ar, n, 49, m.zip_executable, CString("c:\\Program Files\\7-Zip/7z.exe"));
  gated(ar, n, 49, m.zip_options, CString());
  if (storing || n >= 50)
    m.step_time_function_id.Serialize(ar);
  else
    m.step_time_function_id = SId<int, int, ZKFunction>();
  int32_t strategy = static_cast<int32_t>(ZKDataAttr::merge_continuous_domains_strategy);
  if (storing || (n >= 44 && v570))
    io(ar, strategy);
  else
    strategy = 5;
  if (strategy < ZKDataAttrRecord::NO_MERGING || strategy > ZKDataAttrRecord::OPTIMIZE_IM_SPEED)
    throw_zk(ZKException, 303, "merge_continuous_domains_strategy <= OPTIMIZE_IM_SPEED");
  ZKDataAttr::merge_continuous_domains_strategy =
      static_cast<ZKDataAttrRecord::MergeContinuousDomainsStrategy>(strategy);
}

void serialize_generator(ZKFEModel& m, CArchive& ar) {
  if (ar.IsStoring()) {
    m.get_generator_ptr(0);
  } else {
    // The archived generator replaces the model's own, created first as always.
    m.get_generator_ptr(1);
    m.generator = static_cast<ZKObject*>(nullptr);
  }
  m.generator.Serialize(ar);
}

// Archives before schema 43 hold the two dependence lists as id maps; the model keeps
// ordered sets, where the first record of a key wins.
void convert_old_dependence_lists(AOp_UM<Op_UM<ZKObject*>>& heap) {
  for (const char* name : {"ELIM_MASTER_SLAVE_DEPS", "FIXED_MASTER_SLAVE_DEPS"}) {
    int index = 0;
    auto* old = dynamic_cast<ZKIdsObjectMap<ZKMasterSlaveDeps>*>(get_object_ptr(heap, name, index, -1, 0));
    if (old == nullptr) continue;
    auto* set = new ZKMasterSlaveDepsSet;
    for (int i = 1; i <= old->GetSize(); ++i) set->wrapped.insert((*old)(i));
    heap.GetAtF(index) = set;
  }
}

// The step snapshot's steps: their count, the index of the step being computed and that
// step; the others stay as they are.
void serialize_snapshot_step(ZKFEModel& m, CArchive& ar, int index) {
  int32_t count = m.steps.GetSize();
  int32_t at = index;
  io(ar, count);
  io(ar, at);
  if (count != m.steps.GetSize() || at != index || at < 1 || at > count)
    throw_zk(ZKException, 303, "snapshot step == current step");
  m.steps(at).Serialize(ar);
}

// What a step's solution leaves as it is: the id maps, the generator, the geometries,
// load cases, materials, functions and element types. The step snapshot holds none of
// them, and of the steps only the one computed.
void serialize_basics_objects(ZKFEModel& m, CArchive& ar, int n, uint32_t flags) {
  const int snapshot_step = ZKStepSnapshotForm::step_index();
  if (snapshot_step == 0) {
    SIdM<int, int>* maps[] = {&m.geometries_smart_ids_map,    &m.nodes_smart_ids_map,
                              &m.load_cases_smart_ids_map,    &m.steps_smart_ids_map,
                              &m.materials_smart_ids_map,     &m.functions_smart_ids_map,
                              &m.element_types_smart_ids_map, &m.element_groups_smart_ids_map};
    for (SIdM<int, int>* map : maps) map->Serialize(ar);
    serialize_generator(m, ar);
  }
  m.output_register.Serialize(ar);
  m.constraint_heap.Serialize(ar);
  if (!ar.IsStoring() && n < 43) convert_old_dependence_lists(m.constraint_heap);
  m.reference_nodes.Serialize(ar);
  if (snapshot_step == 0) {
    m.geometries.Serialize(ar);
    m.load_cases.Serialize(ar);
    m.steps.Serialize(ar);
    m.materials.Serialize(ar);
    m.functions.Serialize(ar);
    m.element_types.Serialize(ar);
  } else {
    serialize_snapshot_step(m, ar, snapshot_step);
  }
  if ((flags & 1u) != 0) {
    m.mapping_heap.Serialize(ar);
    m.rhs_bcs.Serialize(ar);
    m.global_data_heap.Serialize(ar);
  }
  m.arc_length.Serialize(ar);
  if (snapshot_step == 0)
    m.output_requests.Serialize(ar);
  else
    serialize_snapshot_requests(m, ar);
  if (snapshot_step == 0) {
    m.monitor_1.Serialize(ar);
    gated_object(ar, n >= 7, m.monitor_2);
  } else {
    m.monitor_1.serialize_snapshot(ar);
    m.monitor_2.serialize_snapshot(ar);
  }
  m.calc_control.Serialize(ar);
}

void empty_basics_containers(ZKFEModel& m) {
  m.geometries.SetSize(0, -1);
  m.nodes.SetSize(0, -1);
  m.load_cases.SetSize(0, -1);
  m.steps.SetSize(0, -1);
  m.materials.SetSize(0, -1);
  m.functions.SetSize(0, -1);
  m.element_types.SetSize(0, -1);
  m.element_groups.SetSize(0, -1);
}

// Extents of the node coordinates; a node out of its place is reported and skipped.
void update_extents(ZKFEModel& m) {
  for (int i = 1; i <= m.nodes.GetSize(); ++i) {
    ZKNode& node = m.nodes(i);
    if (static_cast<int>(node.node_id) != i) {
      zk_issue_message("ZKFEModel", 729, node.label(&m));
      continue;
    }
    const int count = node.coords.GetSize();
    auto coord = [&](int k) { return k <= count ? node.coords(k) : 0.0; };
    m.min_x = std::min(m.min_x, coord(1)), m.max_x = std::max(m.max_x, coord(1));
    m.min_y = std::min(m.min_y, coord(2)), m.max_y = std::max(m.max_y, coord(2));
    if (m.dimension == 3) m.min_z = std::min(m.min_z, coord(3)), m.max_z = std::max(m.max_z, coord(3));
  }
  m.max_extent = std::max(m.max_x - m.min_x, m.max_y - m.min_y);
  if (m.dimension == 3) m.max_extent = std::max(m.max_extent, m.max_z - m.min_z);
}

}  // namespace

void ZKFEModel::Serialize(CArchive& ar) {
  const bool storing = ar.IsStoring();
  ArchiveVersion version;
  if (storing) {
    ar << CString(ZK_ARCHIVE_SIGNATURE) << CString(ZK_ARCHIVE_PROGRAM_VERSION);
    ar.Write(analysis_guid.data(), static_cast<UINT>(analysis_guid.size()));
    ar << CString(GetRuntimeClass()->m_lpszClassName);
    version.text = ZK_ARCHIVE_PROGRAM_VERSION;
    version.number = zk_archive_version_number(version.text);
  } else {
    version = read_header_texts(ar);
    const bool recent = version.text.GetLength() > 5;
    std::array<unsigned char, 16> guid{};
    if (recent || version.at_least("2.1.1")) ar.EnsureRead(guid.data(), static_cast<UINT>(guid.size()));
    accept_guid(*this, guid);
    archive_class_name.Empty();
    if (recent || version.at_least("2.1.2")) ar >> archive_class_name;
    if ((serialize_flags & 0x8000u) != 0) return;
    const CString running = GetRuntimeClass()->m_lpszClassName;
    if (!archive_class_name.IsEmpty() && archive_class_name != running) {
      zk_issue_message("ZKFEModel", 335, archive_class_name, running);
      return;
    }
    // Read nodes and records carry the numbering they were stored with.
    zk_forget_element_dofs_maps(this);
  }

  ZKObject::Serialize(ar);
  FE_Model_Ptr.set(this);
  // A load that fails after the header leaves no half-read objects behind: the
  // containers are emptied (the settings read so far stay); a header error leaves the
  // model as it was.
  struct PartialLoad {
    ZKFEModel& model;
    const bool loading;
    const int exceptions = std::uncaught_exceptions();
    ~PartialLoad() {
      if (!loading || std::uncaught_exceptions() <= exceptions) return;
      try {
        model.empty_containers();
      } catch (ZKException* e) {
        e->Delete();
      } catch (...) {
      }
    }
  } partial{*this, !storing};
  const int n = storing ? static_cast<int>(ZKFEModel::GetThisClass()->m_wSchema)
                        : ZKObject::get_archive_version_id(ZKFEModel::GetThisClass());
  if (n < 1) throw_zk(ZKException, 303, "archive_version_id > 0");

  gated(ar, n, 25, model_state, 0);
  if (storing || n >= 47) {
    eval_assignments.Serialize(ar);
    if (!storing) {
      for (int i = 1; i <= eval_assignments.GetSize(); ++i) {
        CString text = eval_assignments(i);
        evaluate_zkstring(text);
      }
    }
  }
  io(ar, serialize_flags);
  gated_kept(ar, n, 8, identifier_mode);
  const uint32_t flags = serialize_flags;

  if ((flags & 0x100u) != 0) {
    // The step snapshot reads back into the objects that are there.
    if (!storing && ZKStepSnapshotForm::step_index() == 0) empty_basics_containers(*this);
    serialize_basics_scalars(*this, ar, n, version, flags);
    serialize_basics_objects(*this, ar, n, flags);
  }
  {
    // The step snapshot reads the nodes and element groups back into their objects.
    const zk_object_ptr_detail::ZKReadInPlace in_place(ZKStepSnapshotForm::step_index() != 0);
    if ((flags & 0x200u) != 0) {
      nodes.Serialize(ar);
      global_forces.Serialize(ar);
      global_external_loads.Serialize(ar);
      extra_rhs_bcs.Serialize(ar);
    }
    if ((flags & 0x400u) != 0) element_groups.Serialize(ar);
  }

  model_state = 1;
  update_extents(*this);
  gated_object(ar, n >= 48, gravity_vector);
  gated_kept(ar, n, 48, gravity_accel);
}
