#include <cblas.h>
#include <dirent.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "ModelFixture.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"

namespace {

// Thread counts from the command line, for P processors of this machine:
// "/num_threads=n" gives min(n, P); "/num_unused_threads=k" gives P - k, and 0 when
// that is negative; a non-digit gives 0; no switch gives 0.
TEST_F(FEModelTest, ThreadSwitchesAreClampedToTheProcessors) {
  const int p = omp_get_num_procs();
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    int threads;
  };
  const Case cases[] = {
      {"three threads", {"/num_threads=3"}, std::min(3, p)},
      {"more than the processors", {"/num_threads=640"}, p},
      {"non-digit", {"/num_threads=x4"}, 0},
      {"unused beyond the processors", {"/num_unused_threads=" + std::to_string(p + 2)}, 0},
      {"one unused", {"/num_unused_threads=1"}, p - 1},
      {"no switch", {}, 0},
  };
  for (const Case& c : cases) {
    auto model = model_with_switches(c.switches);
    EXPECT_EQ(model->num_threads, c.threads) << c.name;
    EXPECT_EQ(omp_get_max_threads(), std::max(c.threads, 1)) << c.name;
  }
}

TEST_F(FEModelTest, MinChunkSwitchWinsOverItersPerThread) {
  auto both = model_with_switches({"/num_iters_per_thread=7", "/min_chunk_size_per_thread=5"});
  EXPECT_EQ(both->min_chunk_size_per_thread, 5);
  both.reset();
  auto iters = model_with_switches({"/num_iters_per_thread=7"});
  EXPECT_EQ(iters->min_chunk_size_per_thread, 7);
}

// NUM_THREADS n: min(n, P); NUM_UNUSED_THREADS k passes -k: P - k, or 0 with one
// runtime thread below zero; a negative chunk is stored as 0.
TEST_F(FEModelTest, SetThreadsUseFollowsTheCommands) {
  const int p = omp_get_num_procs();
  auto model = model_with_switches({});
  struct Case {
    int threads, chunk, expected_threads, expected_chunk;
  } cases[] = {{4, 2, std::min(4, p), 2}, {p + 12, 0, p, 0}, {0, -3, 0, 0}, {-1, 1, p - 1, 1}, {-(p + 2), 0, 0, 0}};
  for (const Case& c : cases) {
    model->set_threads_use(c.threads, c.chunk);
    EXPECT_EQ(model->num_threads, c.expected_threads) << c.threads;
    EXPECT_EQ(model->min_chunk_size_per_thread, c.expected_chunk) << c.threads;
    EXPECT_EQ(omp_get_max_threads(), std::max(c.expected_threads, 1)) << c.threads;
  }
}

int threads_of_this_process() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) n += e->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

// A worker of the main program is a fork: the mathematics library's thread pool is gone
// in it. One engine thread keeps none (idle pool threads would spin beside the other
// workers); more threads bring it back, and a threaded product ends with the right sums.
TEST_F(FEModelTest, AForkedWorkerRunsTheLibrarysThreadsOnlyWhenGivenThreads) {
  auto model = model_with_switches({});
  model->set_threads_use(1, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // a product waiting for a pool that is gone would hang
    model->set_threads_use(1, 0);
    if (threads_of_this_process() != 1) _exit(2);
    model->set_threads_use(4, 0);
    const int n = 400;
    std::vector<double> a(n * n, 1.0), b(n * n, 0.5), c(n * n, 0.0);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    if (std::any_of(c.begin(), c.end(), [&](double v) { return v != 0.5 * n; })) _exit(3);
    model->set_threads_use(1, 0);
    _exit(threads_of_this_process() == 1 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A model that goes is no longer the thread's current one (a material made next reads the
// current model's units); another model stays current.
TEST_F(FEModelTest, AModelGoneIsNoLongerCurrent) {
  auto kept = model_with_switches({});
  auto gone = model_with_switches({});
  FE_Model_Ptr.set(kept.get());
  gone.reset();
  EXPECT_EQ(FE_Model_Ptr.get(), kept.get());
  FE_Model_Ptr.set(kept.get());
  kept.reset();
  EXPECT_EQ(FE_Model_Ptr.get(), nullptr);
}

TEST_F(FEModelTest, ConstructorDefaults) {
  auto model = model_with_switches({});
  EXPECT_EQ(model->task_name, "Zelto");
  EXPECT_EQ(model->serialize_flags, 0x700u);
  EXPECT_EQ(model->units[ZK_UNITS_FORCE].name, "MN");
  EXPECT_EQ(model->units[ZK_UNITS_MASS].id, 3);
  EXPECT_EQ(model->load_cases_smart_ids_map.ref_id_counter, 10000);
  EXPECT_EQ(model->zip_executable, "c:\\Program Files\\7-Zip/7z.exe");
  // 9.80665 m/s^2 in m and sec stays 9.80665.
  EXPECT_DOUBLE_EQ(model->gravity_accel, 9.80665);
  EXPECT_DOUBLE_EQ(model->gravity_vector(3), -1.0);
  EXPECT_EQ(FE_Model_Ptr.get(), model.get());
}

TEST_F(FEModelTest, DataAttrLocationsAreBuiltOncePerModel) {
  auto model = model_with_switches({});
  EXPECT_EQ(model->set_data_attr_locations(0), 0);  // the constructor made it current
  ZKDataAttrLocations& list = ZKDataAttr::data_attr_locations;
  ASSERT_EQ(list.GetSize(), 10);
  const char* names[] = {"GLOBAL", "OUTPUT_DATA", "NODES", "ELEMENTS", "ELEMENT_IPS",
                         "ELEMENT_NODES", "LOAD_CASES", "MATERIALS", "GEOMETRIES", "ELEMENT_TYPES"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list(i + 1)->name, names[i]);
  ZKDataAttrLocation* ips = list(5);
  ASSERT_EQ(ips->component_classes.GetSize(), 3);
  EXPECT_EQ(ips->component_maps(3), nullptr);
  EXPECT_EQ(ips->component_classes(3), list(2)->component_classes(1));
  EXPECT_EQ(ips->component_maps(2), model->get_element_groups_ptr());
}

TEST_F(FEModelTest, LastModelEmptiesTheLocationList) {
  const int before = ZKDataAttr::data_attr_locations_usage_count;
  auto first = model_with_switches({});
  auto second = std::make_unique<ZKFEModel>();
  EXPECT_EQ(ZKDataAttr::data_attr_locations_usage_count, before + 2);
  second.reset();
  // The list is kept, and now describes the survivor.
  ZKDataAttrLocations& list = ZKDataAttr::data_attr_locations;
  ASSERT_EQ(list.GetSize(), 10);
  const int nodes = ZKDataAttrLocation::find_location(list, "NODES", 0);
  ASSERT_GE(nodes, 1);
  EXPECT_EQ(list(nodes)->component_maps(1), static_cast<void*>(first->get_nodes_smart_ids_map_ptr()));
  first.reset();
  if (before == 0) EXPECT_EQ(list.GetSize(), 0);
}

// The younger of two models goes while the older one lives: every map of the location
// list must be one of the older model's (the old code kept the dead model's maps, which
// a lookup then read after they were freed).
TEST_F(FEModelTest, SurvivorOfTwoModelsKeepsUsableLocations) {
  int cell_of_7 = 0;  // registered in the first model's node map; outlives the model
  auto first = model_with_switches({});
  ASSERT_GT(first->nodes_smart_ids_map.allocate_id_ptr(7, &cell_of_7), 0);
  auto second = std::make_unique<ZKFEModel>();
  second.reset();
  ZKDataAttrLocations& list = ZKDataAttr::data_attr_locations;
  ASSERT_EQ(list.GetSize(), 10);
  std::vector<void*> own = {first->get_nodes_smart_ids_map_ptr(), first->get_element_groups_smart_ids_map_ptr(),
                            first->get_element_groups_ptr(), first->get_load_cases_smart_ids_map_ptr(),
                            first->get_materials_smart_ids_map_ptr(), first->get_geometries_smart_ids_map_ptr(),
                            first->get_element_types_smart_ids_map_ptr()};
  for (int i = 1; i <= list.GetSize(); ++i)
    for (int c = 1; c <= list(i)->component_maps.GetSize(); ++c) {
      void* map = list(i)->component_maps(c);
      if (map != nullptr)
        EXPECT_NE(std::find(own.begin(), own.end(), map), own.end()) << list(i)->name.GetString() << " " << c;
    }
  // Reference id 7 is the first model's only node: internal id 1.
  AB_UM<int, int> ids;
  ids.SetSize(1, -1);
  ids(1) = 7;
  EXPECT_EQ(list(ZKDataAttrLocation::find_location(list, "NODES", 0))->get_id(ids, 1), 1);
  first->nodes_smart_ids_map.remove_id_ptr(7, &cell_of_7);
}

TEST_F(FEModelTest, CopyAndAssignmentCarryTheGuid) {
  auto model = model_with_switches({});
  model->check();
  ZKFEModel copy(*model);
  EXPECT_EQ(copy.analysis_guid, model->analysis_guid);
  EXPECT_EQ(copy.progress_report, nullptr);
  ZKFEModel other;
  other = *model;
  EXPECT_EQ(other.analysis_guid, model->analysis_guid);
}

TEST_F(FEModelTest, DimensionAndSpaceType) {
  auto model = model_with_switches({});
  model->set_dimension(2);
  model->set_dimension(3);  // differs: dimension 0
  EXPECT_EQ(model->dimension, 0);
  model->set_dimension(3);
  EXPECT_EQ(model->dimension, 3);
  EXPECT_EQ(model->space_type, 3);
  EXPECT_EQ(model->get_elements_ptr(), model->get_element_groups_ptr());
}

}  // namespace
