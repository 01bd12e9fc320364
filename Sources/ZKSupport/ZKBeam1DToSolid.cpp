// Beams and shells embedded in solids: copying, archive, input and the check after input.
#include "ZKSupport/ZKBeam1DToSolid.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMasterSlaveHelpers.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Ties beams or shells to the solids around them; both kinds share ZKEmbeddedToSolid and differ
// here in their keyword tables. read_keywords fills the settings from the input, check then tests
// the two node lists, and Serialize stores settings and cached ties. Settings that an older
// archive lacks get fixed values on loading.
ZK_IMPLEMENT_OBJECT(ZKBeam1DToSolid, ZKSupport, 8)
ZK_IMPLEMENT_OBJECT(ZKShell2DToSolid, ZKSupport, 8)

ZKEmbeddedToSolid::ZKEmbeddedToSolid() { flags = USE_CURRENT_COORDS; }

ZKEmbeddedToSolid::ZKEmbeddedToSolid(const ZKEmbeddedToSolid& src) : ZKSupport(src) { copy_fields(src); }

ZKEmbeddedToSolid::~ZKEmbeddedToSolid() = default;

ZKEmbeddedToSolid& ZKEmbeddedToSolid::operator=(const ZKEmbeddedToSolid& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  // Assignment keeps the statistics of the last assembly.
  uint32_t kept[COUNTER_COUNT];
  // copy_fields sets the counters to zero, so they are put aside before it and restored after it.
  std::copy(std::begin(statistics), std::end(statistics), kept);
  copy_fields(src);
  std::copy(std::begin(kept), std::end(kept), statistics);
  return *this;
}

// Serves both the copy constructor and the assignment, so a new field has to be added here to be
// copied at all. The counters are not taken over: a new copy starts from zero.
void ZKEmbeddedToSolid::copy_fields(const ZKEmbeddedToSolid& src) {
  master_list_name = src.master_list_name;
  slave_list_name = src.slave_list_name;
  distance = src.distance;
  search_radius = src.search_radius;
  fix_rotation_flags = src.fix_rotation_flags;
  solid_groups = src.solid_groups;
  beam_group = src.beam_group;
  skip_dofs_mask = src.skip_dofs_mask;
  rotation_arms = src.rotation_arms;
  elem_nodes_map = src.elem_nodes_map;
  master_internal_ids = src.master_internal_ids;
  current_masters = src.current_masters;
  dof_map = src.dof_map;
  cached_masters = src.cached_masters;
  cached_coefficients = src.cached_coefficients;
  reject_outside = src.reject_outside;
  outside_tolerance = src.outside_tolerance;
  search_master_group = src.search_master_group;
  search_master_groups_list = src.search_master_groups_list;
  suppress_statistics = src.suppress_statistics;
  point_cloud = src.point_cloud;
  search_tree = src.search_tree;
  std::fill(std::begin(statistics), std::end(statistics), 0u);
}

namespace {

using namespace zk_master_slave;

// The beam table; the shell's is the same without the three LM/MR/LR words.
constexpr const char* kBeamWords[] = {
    "LIST_BEAM_NODES",      "LIST_SOLID_NODES",       "MAX_DISTANCE",
    "DISTANCE",             "BEAM_GROUP",             "SOLIDS_GROUPS",
    "RESET_SOLIDS_GROUPS",  "EMBEDDED",               "FROM",
    "AT",                   "SKIP_DOFS_MASK",         "PROCESS_FLAG",
    "ROTATION_ARMS",        "SEARCH_RADIUS",          "FIX_ROTATION_BM",
    "FIX_ROTATION_MT",      "FIX_ROTATION_BT",        "FIX_ROTATION_LM",
    "FIX_ROTATION_MR",      "FIX_ROTATION_LR",        "ACCEPT_OUTSIDE_ELEMENT",
    "REJECT_OUTSIDE_ELEMENT", "SUPPRESS_REPORT_STATISTICS", "ALLOW_REPORT_STATISTICS",
    "SEARCH_MASTER_GROUP_ID", "SEARCH_MASTER_GROUPS_ID_LIST"};
// The order must match that of the beam table apart from the three missing words, since beam_word
// maps one to the other by a fixed shift.
constexpr const char* kShellWords[] = {
    "LIST_SHELL_NODES",     "LIST_SOLID_NODES",       "MAX_DISTANCE",
    "DISTANCE",             "SHELL_GROUP",            "SOLIDS_GROUPS",
    "RESET_SOLIDS_GROUPS",  "EMBEDDED",               "FROM",
    "AT",                   "SKIP_DOFS_MASK",         "PROCESS_FLAG",
    "ROTATION_ARMS",        "SEARCH_RADIUS",          "FIX_ROTATION_BM",
    "FIX_ROTATION_MT",      "FIX_ROTATION_BT",        "ACCEPT_OUTSIDE_ELEMENT",
    "REJECT_OUTSIDE_ELEMENT", "SUPPRESS_REPORT_STATISTICS", "ALLOW_REPORT_STATISTICS",
    "SEARCH_MASTER_GROUP_ID", "SEARCH_MASTER_GROUPS_ID_LIST"};

// Positions in the beam table; inserting a word there means inserting its enumerator at the same
// place.
enum Word {
  W_SLAVES, W_MASTERS, W_MAX_DISTANCE, W_DISTANCE, W_GROUP, W_SOLIDS_GROUPS, W_RESET, W_EMBEDDED, W_FROM, W_AT,
  W_SKIP, W_PROCESS, W_ARMS, W_RADIUS, W_BM, W_MT, W_BT, W_LM, W_MR, W_LR, W_ACCEPT, W_REJECT, W_SUPPRESS,
  W_ALLOW, W_SEARCH_GROUP, W_SEARCH_GROUPS
};

// A shell word index in the beam's numbering.
int beam_word(int k, bool shell) {
  // Words before W_LM (17) have the same index in both tables. Shell word 17,
  // ACCEPT_OUTSIDE_ELEMENT, becomes 20, which is W_ACCEPT.
  return shell && k >= W_LM ? k + 3 : k;
}

}  // namespace

int ZKEmbeddedToSolid::read_keywords(bool shell) {
  const char* const* table = shell ? kShellWords : kBeamWords;
  const int size = shell ? static_cast<int>(std::size(kShellWords)) : static_cast<int>(std::size(kBeamWords));
  int count = 0;
  for (;;) {
    const int k = zkinp.read_keyword(size, table);
    // The first word outside the table ends the input; the result is the number of keywords
    // handled.
    if (k < 0 || k >= size) return count;
    ++count;
    switch (beam_word(k, shell)) {
      case W_SLAVES: quoted(slave_list_name); break;
      case W_MASTERS: quoted(master_list_name); break;
      case W_MAX_DISTANCE:
      case W_DISTANCE: distance = number<double>(); break;
      case W_GROUP: beam_group.set_ref_id(number<int>(), -1); break;
      // These words set nothing themselves; the groups come with the FROM or AT words.
      case W_SOLIDS_GROUPS:
      case W_EMBEDDED: break;
      case W_RESET: solid_groups.RemoveAll(); break;
      case W_FROM:
      case W_AT: {
        // Each FROM or AT appends an entry with a single interval, so ranges add up until
        // RESET_SOLIDS_GROUPS empties the list.
        const int n = solid_groups.GetSize() + 1;
        solid_groups.SetSize(n, -1);
        ZKSmartIdIntervalHeap<int>& product = solid_groups(n);
        product.SetSize(1, -1);
        ZKSmartIdInterval<int>& interval = product(1);
        // The bounds are made as element group ids, as the interval itself knows only the general
        // id type. With nothrow a failed allocation gives null and ends in the library's own
        // exception; delete accepts the null one of the pair.
        auto* from = new (std::nothrow) SId<int, int, ZKElementGroup>();
        auto* to = new (std::nothrow) SId<int, int, ZKElementGroup>();
        if (from == nullptr || to == nullptr) {
          delete from;
          delete to;
          throw_zk(ZKException, 303, "0");
        }
        interval.from = from;
        interval.to = to;
        interval.read();
        break;
      }
      case W_SKIP: skip_dofs_mask = number<unsigned>(); break;
      case W_PROCESS: read_processing_flag(); break;
      case W_ARMS: rotation_arms = number<int>(); break;
      case W_RADIUS: search_radius = number<double>(); break;
      // Bits 1 and 2 exclude each other: BM sets 1 and clears 2, MT does the reverse, and BT
      // clears both. The last of these words wins.
      case W_BM: fix_rotation_flags = (fix_rotation_flags | 1u) & ~2u; break;
      case W_MT: fix_rotation_flags = (fix_rotation_flags | 2u) & ~1u; break;
      case W_BT: fix_rotation_flags &= ~3u; break;
      // Bits 4 and 8 work the same way, independent of the first pair. From flags 1, LM gives 5
      // and a later MR gives (5 | 8) & ~4 = 9.
      case W_LM: fix_rotation_flags = (fix_rotation_flags | 4u) & ~8u; break;
      case W_MR: fix_rotation_flags = (fix_rotation_flags | 8u) & ~4u; break;
      case W_LR: fix_rotation_flags &= ~12u; break;
      case W_ACCEPT: {
        // The number after the word is optional. Without one the former tolerance stays.
        reject_outside = 0;
        double t = 0.0;
        if ((zkinp >> t).fail()) {
          // Clearing the failed state lets the loop read the word as the next keyword. At the end
          // of the input the state is kept.
          if ((zkinp.rdstate() & std::ios::eofbit) == 0) zkinp.clear();  // the word is no tolerance
        } else {
          outside_tolerance = t;
        }
        break;
      }
      case W_REJECT: reject_outside = 1; break;
      case W_SUPPRESS: suppress_statistics = 1; break;
      case W_ALLOW: suppress_statistics = 0; break;
      case W_SEARCH_GROUP: search_master_group.set_ref_id(number<int>(), -1); break;
      case W_SEARCH_GROUPS: quoted(search_master_groups_list); break;
      default: break;
    }
  }
}

void ZKEmbeddedToSolid::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  const CString text = label(model, case_of_support);
  check_list(model, slave_list_name, "slave node_id", text);
  check_list(model, master_list_name, "master node_id", text);
}

// The order of the calls is the archive format, and version 8 is the one written. Each field added
// later is guarded by the version that brought it in, since reading it from an older stream would
// shift everything behind it.
void ZKEmbeddedToSolid::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  const bool storing = ar.IsStoring();
  const int v = storing ? 8 : ZKObject::get_archive_version_id(GetRuntimeClass());
  if (!storing && v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  io(ar, master_list_name);
  io(ar, slave_list_name);
  beam_group.Serialize(ar);
  io(ar, distance);
  if (storing || v >= 4) {
    io(ar, search_radius);
    io(ar, fix_rotation_flags);
  } else {
    // Before version 4 neither value was stored: the radius becomes so large that it hardly limits
    // anything, and no rotation bits are set.
    search_radius = 1e20;
    fix_rotation_flags = 0;
  }
  if (storing || v >= 3)
    io(ar, rotation_arms);
  else
    rotation_arms = 1;
  io(ar, skip_dofs_mask);
  if (storing || v >= 5) {
    io(ar, reject_outside);
    io(ar, outside_tolerance);
  } else {
    // Archives before version 5 load with outside points rejected.
    reject_outside = 1;
    outside_tolerance = 1e20;
  }
  if (storing || v >= 7) {
    search_master_group.Serialize(ar);
  } else {
    // Assigning a fresh id replaces any group that the object held before loading.
    SId<int, int, ZKElementGroup> none;
    search_master_group = none;
  }
  if (storing || v >= 8)
    io(ar, search_master_groups_list);
  else
    search_master_groups_list.Empty();
  // The order in the stream is not that of the versions: this version 6 field lies behind those of
  // versions 7 and 8. In a version 6 archive it directly follows outside_tolerance.
  if (storing || v >= 6)
    io(ar, suppress_statistics);
  else
    suppress_statistics = 0;
  solid_groups.Serialize(ar);
  // A version 1 archive ends with the solid groups, and the cached members then keep what they
  // held. The point cloud, the search tree and the counters are not archived here.
  if (storing || v >= 2) {
    cached_masters.Serialize(ar);
    cached_coefficients.Serialize(ar);
    current_masters.Serialize(ar);
    dof_map.Serialize(ar);
  }
}
