// A smart id class for the tests, bound to one smart-ids map and to a data heap of named
// objects kept at the same positions, as a model keeps its containers beside their maps.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"

typedef ZKSmartIdBase<int, int> TestSmartIdBase;

class TestSmartId : public TestSmartIdBase {
  ZK_DECLARE_OBJECT(TestSmartId, TestSmartIdBase)

 public:
  static SIdM<int, int>* bound_map;
  static std::vector<std::string>* bound_heap;

  TestSmartId() : data_id_ptr(new int(0)) {}
  TestSmartId(const TestSmartId& src) : TestSmartIdBase(src), data_id_ptr(new int(0)) { copy_from(src); }
  ~TestSmartId() override {
    detach();
    delete data_id_ptr;
  }
  TestSmartId& operator=(const TestSmartId& src) {
    if (this != &src) {
      detach();
      copy_from(src);
    }
    return *this;
  }

  operator int() const override { return *data_id_ptr; }
  // A new reference id gets a cell and an object at the cell's position.
  void set_ref_id(const int& ref_id, int hint) override {
    detach();
    if (ref_id == 0) return;
    const int r = bound_map->allocate_id_ptr(ref_id, data_id_ptr, hint, 1);
    if (r > 0 && bound_heap != nullptr)
      bound_heap->insert(bound_heap->begin() + (r - 1), "object " + std::to_string(ref_id));
    *data_id_ptr = std::abs(r);
  }
  void data_available() override { *data_id_ptr = std::abs(*data_id_ptr); }
  void data_not_available() override { *data_id_ptr = -std::abs(*data_id_ptr); }
  int get_ref_id() const override { return *data_id_ptr > 0 ? bound_map->get_ref_id(*data_id_ptr) : 0; }
  int get_ref_id(int id) const override { return bound_map->get_ref_id(id); }
  int is_referenced() override {
    return *data_id_ptr != 0 && (*bound_map)(std::abs(*data_id_ptr)).number_of_id_ptrs() > 1 ? 1 : 0;
  }
  void attach_id(int id) override {
    detach();
    if (id == 0) return;
    bound_map->allocate_id_ptr_from_cell(id, data_id_ptr, 1);
    *data_id_ptr = id;
  }
  int get_id_ptr(int ref_id, int hint) override { return bound_map->get_id_ptr(ref_id, data_id_ptr, hint, 1); }
  int get_id(int ref_id, int hint) override { return bound_map->get_id(ref_id, hint, 1); }
  SIdM<int, int>* smart_ids_map_ptr() const override { return bound_map; }

 private:
  int* data_id_ptr;  // the address the map's cell records

  void copy_from(const TestSmartId& src) {
    const int v = *src.data_id_ptr;
    if (v == 0) return;
    bound_map->allocate_id_ptr_from_cell(std::abs(v), data_id_ptr, 1);
    *data_id_ptr = v;
  }
  // Leaves the cell; a cell that goes takes its object with it.
  void detach() {
    if (*data_id_ptr == 0) return;
    const int r = bound_map->remove_id_ptr_from_cell(std::abs(*data_id_ptr), data_id_ptr, 1);
    if (r > 0 && bound_heap != nullptr) bound_heap->erase(bound_heap->begin() + (r - 1));
    *data_id_ptr = 0;
  }
};

// Binds TestSmartId to a fresh map and data heap for one test.
class TestSmartIdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSmartId::bound_map = &map;
    TestSmartId::bound_heap = &heap;
  }
  void TearDown() override {
    TestSmartId::bound_map = nullptr;
    TestSmartId::bound_heap = nullptr;
  }
  const std::vector<std::string>& objects() const { return heap; }

  // Declared before the smart ids of a test so that it outlives them.
  SIdM<int, int> map;
  std::vector<std::string> heap;
};
