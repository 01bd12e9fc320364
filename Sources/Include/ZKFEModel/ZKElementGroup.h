// ZKElementGroup: a set of elements of one element type definition, one material and
// one geometry, with a name, an activity and a construction time. The group also holds
// the per-OpenMP-thread scratch heaps of the element classes, the dof-key rule of element
// nodes, a once-guard for data one thread computes for the whole group, and the node
// graph of the active elements.
//
//   ELEMENT GROUP [ID] id  [DELETE] [GEOMETRY n] [MATERIAL n] [NODES n] [NAME "text"]
//     [TYPE n] [ACTIVE|INACTIVE|CONSTRUCT_TIME_DEPEND_ACTIVE|CONSTRUCT_TIME_DEPEND_REDUCED]
//     [GROUP_CONSTRUCT_TIME t] [ASSOC_LC_ID n]
//
// Invariant: the element id map holds one entry per element.
#pragma once

#include <omp.h>

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKThreadContainer.h"

class ZKFEModel;
class ZKElementType;
class ZKLhsBC;
template <class T>
class ZKArraySmartIdIntervalHeap;
struct ZKNodeGraphInput;

// Keywords of the ELEMENT GROUP body, in the reader's order.
inline constexpr const char* ZK_ELEMENT_GROUP_KEYWORDS[] = {"DELETE",
                                                            "GEOMETRY",
                                                            "MATERIAL",
                                                            "NODES",
                                                            "NAME",
                                                            "TYPE",
                                                            "ACTIVE",
                                                            "INACTIVE",
                                                            "CONSTRUCT_TIME_DEPEND_ACTIVE",
                                                            "CONSTRUCT_TIME_DEPEND_REDUCED",
                                                            "GROUP_CONSTRUCT_TIME",
                                                            "ASSOC_LC_ID"};

// Names of the per-thread group heap objects, by slot of "GroupTmpHeapIndices".
inline constexpr const char* ZK_ASSOCIATED_LC_ID = "ASSOCIATED_LC_ID";
inline constexpr const char* ZK_GROUP_TMP_HEAP_INDICES = "GroupTmpHeapIndices";
inline constexpr const char* ZK_GROUP_HEAP_NAMES[] = {"ElementStiffness", "ElementMass", "ElementForces",
                                                      "DofsMap",          "BCsMap",      "NumElemDofsHeap"};

// An OpenMP simple lock, initialised with the object and destroyed with it.
class ZKOpenMPLock {
 public:
  ZKOpenMPLock() { omp_init_lock(&lock); }
  ZKOpenMPLock(const ZKOpenMPLock&) { omp_init_lock(&lock); }  // a copy gets its own lock
  ZKOpenMPLock& operator=(const ZKOpenMPLock&) { return *this; }  // keeps its own lock
  virtual ~ZKOpenMPLock() { omp_destroy_lock(&lock); }

  void set_lock() { omp_set_lock(&lock); }
  void unset_lock() { omp_unset_lock(&lock); }
  // Destroys and initialises the lock again (outside parallel regions only).
  void reset_lock() {
    omp_destroy_lock(&lock);
    omp_init_lock(&lock);
  }

  omp_lock_t lock;
};

// Once-guard: set the lock; compute and set done when it is 0; unset the lock.
class ZKOpenMPExecOnce : public ZKOpenMPLock {
 public:
  ZKOpenMPExecOnce() = default;
  ZKOpenMPExecOnce(const ZKOpenMPExecOnce& src) : ZKOpenMPLock(src), done(src.done) {}
  ZKOpenMPExecOnce& operator=(const ZKOpenMPExecOnce& src) {
    done = src.done;
    return *this;
  }
  ~ZKOpenMPExecOnce() override = default;
  // What the load-step driver does before each pass over the group.
  void reset() {
    done = 0;
    reset_lock();
  }

  int32_t done = 0;
};

typedef AOp_UM<Op_UM<ZKObject*>> ZKGroupTmpHeap;

class ZKElementGroup : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElementGroup, ZKObject)

 public:
  SId<int, int, ZKElementGroup> group_id;  // own smart id
  CString name = " ";
  SId<int, int, ZKGeometry> geometry;
  SId<int, int, ZKMaterial> material;
  SId<int, int, ZKElementTypeDef> element_type;
  SIdM<int, int> elements_map;  // before the elements: they leave it when destroyed
  AO<ZKElement> elements;       // 1-based
  AOp_UM<Op_UM<ZKObject*>> data_list;
  double construction_time = 0.0;
  int32_t activity = ZK_ACTIVE;
  ZKOpenMPExecOnce once_guard;

  ZKElementGroup() = default;
  ZKElementGroup(const ZKElementGroup& src);
  ~ZKElementGroup() override = default;
  ZKElementGroup& operator=(const ZKElementGroup& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- input, output, check ----
  // The ELEMENT GROUP body from zkinp, after the model selected the group.
  void read();
  void write(ZKFEModel* model = nullptr) const;
  void check(ZKFEModel* model);
  CString label(ZKFEModel* model) const;
  void delete_contents();

  // ---- activity (mode 0: 1 and 8 always, 4 from the construction time on) ----
  int is_active_elem_group(double time, int mode) const;
  int is_not_yet_constructed_group(double time) const;

  // ---- element type and dof keys ----
  // The stored node count of the group's element type, 0 without a type.
  int number_of_nodes(ZKFEModel* model) const;
  ZKElementType* get_element_type(ZKFEModel* model) const;
  // Dof key of element node `node`; a key with bits above 0xFFFFFF gives the local-dof
  // selection itself, else the type's get_element_local_dofs_cs does.
  static unsigned element_dofs_key(ZKElementType* type, int node, unsigned key);
  unsigned element_dofs_key(ZKFEModel* model, int node, unsigned key) const;

  // ---- per-thread scratch heaps ----
  static ZKThreadContainer<ZKGroupTmpHeap> threads_group_tmp_heap;
  static ZKThreadContainer<ZKGroupTmpHeap> threads_group_tmp_heap_alt1;
  static ZKThreadContainer<ZKGroupTmpHeap> threads_group_tmp_heap_alt2;
  // The container selected by entry 258 of the thread's integer heap (thread < 1: the
  // calling thread).
  static ZKThreadContainer<ZKGroupTmpHeap>& get_threads_group_tmp_heap(int thread = 0);
  // Finds or creates the calling thread's group objects in the selected container; their
  // indices always end at position 1, where the element code reads them.
  static void set_ZKElementGroup();
  // The indices at position 1 of the heap, null when something else sits there.
  static AB_UM<int, int>* get_group_tmp_heap_indices(ZKGroupTmpHeap& heap);
  static AB_UM<int, int>* get_number_of_element_dofs_heap(ZKGroupTmpHeap& heap);
  // Gives each of the three containers at least one heap per thread (outside parallel
  // regions; growing empties the heaps).
  static void prepare_threads_group_tmp_heaps(int threads);
  // Empties every thread's heap of the three containers (a released model leaves none of
  // its scratch to the next one); the thread counts stay.
  static void release_threads_group_tmp_heaps();

  // ---- element sizes ----
  // The largest squared bounding-box diagonal of an element of the groups (null or empty:
  // all groups), over current (current != 0) or reference coordinates. The per-group
  // values are computed once per model and kept as "GROUP_MAX_ELEMENT_SIZE2".
  static double get_max_element_size2(int current, ZKArraySmartIdIntervalHeap<int>* groups);

  // Search hint of GEOMETRY: the geometry index found last by any group.
  static int last_geometry_index;

 private:
  void read_material(int n);
  void set_assoc_lc_id(int n);
  void copy_fields(const ZKElementGroup& src);
};

// Its four ids, the name's length and the counts of the elements and the data.
constexpr unsigned long long zk_archive_least_bytes(const ZKElementGroup*) { return 21; }

// Two node lists of a constraint record whose nodes are coupled pairwise in the node graph.
struct ZKNodeGraphLink {
  const AO<SId<int, int, ZKNode>>* first = nullptr;
  const AO<SId<int, int, ZKNode>>* second = nullptr;
};

// Node graph of the equation renumbering over nodes 1..n: the node pairs of every active
// element (mode 0 at time) and of every link. starts(i) is the 1-based start of node i's
// neighbours in adjacency, starts(n + 1) one past the end; adjacency is given its final
// size. 0, or -1 when adjacency (sized by the caller) cannot hold the lists.
int build_node_graph(int n, AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links,
                     double time, AB_UM<int, int>& adjacency, AB_UM<int, int>& starts);
// The graph with the model's constraint records as links (slave nodes coupled with
// master nodes), at the current model's time.
int build_node_graph(int n, AO<ZKElementGroup>& groups, AO<ZKLhsBC>& records, AB_UM<int, int>& adjacency,
                     AB_UM<int, int>& starts);
// The links of constraint records: each record's slave and master node lists.
std::vector<ZKNodeGraphLink> node_graph_links(AO<ZKLhsBC>& records);
// The same lists in the plain form that the global matrix's renumbering takes.
void build_node_graph_input(AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links,
                            double time, ZKNodeGraphInput& input);
// Room the adjacency list needs: k - 1 per node of an active element of k nodes, one per
// node of each linked pair.
int node_graph_capacity(AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links,
                        double time);

inline SId<int, int, ZKElementGroup>& zk_own_smart_id(ZKElementGroup& group) { return group.group_id; }
inline AO<ZKElement>& zk_group_elements(ZKElementGroup& group) { return group.elements; }
inline SIdM<int, int>& zk_group_elements_map(ZKElementGroup& group) { return group.elements_map; }
