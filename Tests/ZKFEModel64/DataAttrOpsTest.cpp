// Data attribute operations: positioning with and without fetching, the unchanged-location
// mask, the current record and when it is looked up again, signing in at locations, the
// default item answers by kind of data object, and the output usage count.
#include <gtest/gtest.h>

#include "RealModelFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

AB_UM<int, int> ids(std::initializer_list<int> l) {
  AB_UM<int, int> a;
  for (int v : l) a.Add(v);
  return a;
}

std::vector<int> as_vector(const AB_UM<int, int>& a) {
  std::vector<int> v;
  for (int i = 1; i <= a.GetSize(); ++i) v.push_back(a(i));
  return v;
}

// A box of one interval per component.
void add_box(ZKDataAttrRecord& record, std::initializer_list<std::pair<int, int>> intervals) {
  ZKIntervalHeap<int>& box = record.domains.GetAtAdd();
  box.SetSize(static_cast<int>(intervals.size()), -1);
  int c = 1;
  for (const auto& i : intervals) {
    box(c).from = i.first;
    box(c).to = i.second;
    box(c).by = 1;
    ++c;
  }
}

// A data object with two real items of its own.
class TwoReals : public ZKData {
 public:
  mutable double values[2] = {4.5, -1.5};
  CString description() const override { return CString("Two reals"); }
  int type_of_items() const override { return 5; }
  CString item_label(int i) const override { return i == 1 ? CString("A") : CString("B"); }
  CString item_units(int) const override { return CString("kN"); }
  void* item_ptr(int i) const override { return i >= 1 && i <= 2 ? &values[i - 1] : nullptr; }
  int number_of_items() const override { return 2; }
};

// A dense matrix that is an object but none of the matrix object classes.
class DenseObject : public ZKObject, public RM {
 public:
  DenseObject() : RM(1, 2) {
    (*this)(1, 1) = 8.0;
    (*this)(1, 2) = 9.0;
  }
};

// A nodal attribute that counts how often its data object is classified and can claim
// mixed items or plain storage.
class CountingNodalAttr : public ZKNodalDataAttr {
 public:
  explicit CountingNodalAttr(const char* label) : ZKNodalDataAttr(label, 0, 0, 0, 0, 0) {}
  mutable int classified = 0;
  int mixed = 0;
  int plain = 0;
  int data_ptr_is_plain_storage() const override {
    ++classified;
    return plain;
  }
  int type_of_items() const override { return mixed ? 7 : ZKNodalDataAttr::type_of_items(); }
};

// An attribute whose data object is the attribute itself.
class SelfAttr : public ZKNodalDataAttr {
 public:
  ZKObject* access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) override {
    status = 2;
    depth = 1;
    return this;
  }
};

// An item derived from the registered item whose data id it keeps.
class DerivedAttr : public ZKNodalDataAttr {
 public:
  int parent_id = -1;
  int parent_data_type() const override { return 1; }
  int* parent_data_id_ptr() const override { return const_cast<int*>(&parent_id); }
};

// Over the model class created by its name (RealModelTest).
template <class MODEL_TEST>
class DataAttrOpsFixture : public MODEL_TEST {
 protected:
  // Node i's data object under the label.
  template <class T>
  T* give_node(int node, const char* label, T* data) {
    Op_UM<ZKObject*>& slot = this->model->nodes(node).data_objects.GetAtAdd();
    slot = data;
    slot.data_note(label);
    return data;
  }
  AB_UM<double, double>* give_reals(int node, const char* label, std::initializer_list<double> l) {
    AB_UM<double, double>* a = new AB_UM<double, double>;
    for (double v : l) a->Add(v);
    return give_node(node, label, a);
  }
};
using DataAttrOpsTest = DataAttrOpsFixture<RealModelTest>;

// Nodes 1 (no data), 2 and 3 (data); one record for nodes 1 to 3.
TEST_F(DataAttrOpsTest, SetLocationMovesOnlyWhereDataAreFound) {
  add_nodes({1, 2, 3});
  AB_UM<double, double>* at_2 = give_reals(2, "DISPLACEMENTS", {1.0, 2.0});
  AB_UM<double, double>* at_3 = give_reals(3, "DISPLACEMENTS", {3.0});
  ZKNodalDataAttr attr("DISPLACEMENTS", 0, 0, 0, 0, 0);
  attr.records.SetSize(1, -1);
  add_box(attr.records(1), {{1, 3}});

  struct Step {
    const char* what;
    int node;
    unsigned int status;
    ZKObject* data;
    ZKObject* previous;
    int location;
    bool record;
  };
  const std::vector<Step> steps = {
      {"data at node 2", 2, 2, at_2, nullptr, 2, true},
      {"node 1 holds none: pointer and record go, the location stays", 1, 1, nullptr, nullptr, 2, false},
      {"node 3: the previous pointer is the one just before (none)", 3, 2, at_3, nullptr, 3, true},
      {"node 2 again", 2, 2, at_2, at_3, 2, true},
      {"no node 7", 7, 0, nullptr, at_3, 2, false},
  };
  for (const Step& s : steps) {
    AB_UM<int, int> at = ids({s.node});
    unsigned int depth = 0;
    EXPECT_EQ(attr.set_location(at, depth), s.status) << s.what;
    EXPECT_EQ(depth, 1u) << s.what;
    EXPECT_EQ(attr.get_data_ptr(), s.data) << s.what;
    EXPECT_EQ(attr.previous_data_ptr, s.previous) << s.what;
    EXPECT_EQ(attr.get_location_id(1), s.location) << s.what;
    EXPECT_EQ(attr.current_record != nullptr, s.record) << s.what;
  }
}

// soft_set_location tests existence only: the pointers stay, the location and the record
// follow the status.
TEST_F(DataAttrOpsTest, SoftSetLocationKeepsTheDataPointers) {
  add_nodes({1, 2, 3});
  AB_UM<double, double>* at_2 = give_reals(2, "DISPLACEMENTS", {1.0, 2.0});
  give_reals(3, "DISPLACEMENTS", {3.0});
  ZKNodalDataAttr attr("DISPLACEMENTS", 0, 0, 0, 0, 0);
  attr.records.SetSize(1, -1);
  add_box(attr.records(1), {{1, 3}});
  AB_UM<int, int> at = ids({2});
  unsigned int depth = 0;
  ASSERT_EQ(attr.set_location(at, depth), 2u);
  ZKObject* previous = attr.previous_data_ptr;

  struct Step {
    int node;
    unsigned int status;
    int location;
    bool record;
  };
  // A defined node exists for the test even without data (node 1).
  for (const Step& s : std::vector<Step>{{3, 2, 3, true}, {1, 2, 1, true}, {9, 0, 1, false}}) {
    AB_UM<int, int> next = ids({s.node});
    EXPECT_EQ(attr.soft_set_location(next, depth), s.status) << s.node;
    EXPECT_EQ(attr.get_location_id(1), s.location) << s.node;
    EXPECT_EQ(attr.current_record != nullptr, s.record) << s.node;
    EXPECT_EQ(attr.get_data_ptr(), at_2) << s.node;
    EXPECT_EQ(attr.previous_data_ptr, previous) << s.node;
  }
}

TEST_F(DataAttrOpsTest, UnchangedLocationMask) {
  ZKElemIntPointDataAttr attr;
  struct Case {
    const char* what;
    std::vector<int> at;  // empty: no location
    bool none;
    uint32_t mask;
    std::vector<int> location;
  };
  // From the current location (2, 5, 7) each time.
  const std::vector<Case> cases = {
      {"first and last equal", {2, 6, 7}, false, 0x5, {2, 5, 7}},
      {"all equal", {2, 5, 7}, false, 0x7, {2, 5, 7}},
      {"none equal", {1, 1, 1}, false, 0x0, {2, 5, 7}},
      {"another size resizes to zeros", {2, 5}, false, 0x0, {0, 0}},
      {"no location zeroes the ids", {}, true, 0x0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    attr.location_id = ids({2, 5, 7});
    attr.unchanged_location_components = 0xFF;
    AB_UM<int, int> at;
    for (int v : c.at) at.Add(v);
    attr.set_unchanged_location_id(c.none ? nullptr : &at);
    EXPECT_EQ(attr.unchanged_location_components, c.mask) << c.what;
    EXPECT_EQ(as_vector(attr.location_id), c.location) << c.what;
  }
}

TEST_F(DataAttrOpsTest, UpdateCurrentRecordAnswersWhetherItWasReset) {
  ZKNodalDataAttr attr("X", 0, 0, 0, 0, 0);
  attr.records.SetSize(2, -1);
  add_box(attr.records(1), {{1, 4}});
  add_box(attr.records(2), {{5, 9}});
  attr.location_id = ids({3});
  attr.current_record = &attr.records(1);
  struct Case {
    const char* what;
    unsigned int status;
    int node;
    int answer;
    int record;  // 0 none
  };
  const std::vector<Case> cases = {
      {"same location: kept", 2, 3, 0, 1},
      {"other node: looked up", 2, 6, 1, 2},
      {"outside every record", 2, 12, 1, 0},
      {"status 1 drops it", 1, 3, 1, 0},
      {"status 0 drops it", 0, 3, 1, 0},
  };
  for (const Case& c : cases) {
    attr.current_record = &attr.records(1);
    AB_UM<int, int> at = ids({c.node});
    EXPECT_EQ(attr.update_current_data_attr_record(c.status, at), c.answer) << c.what;
    EXPECT_EQ(attr.current_record, c.record == 0 ? nullptr : &attr.records(c.record)) << c.what;
  }
}

// Record 1 covers group 1, record 2 group 2. The record made current by hand for group 1
// is record 2: it stays while the group stays, which shows that no look-up happened.
TEST_F(DataAttrOpsTest, ElementLocationsLookUpTheRecordOnlyWhenTheGroupChanges) {
  add_group(1, {1, 2});
  add_group(2, {1});
  ZKElemIntPointDataAttr points;
  ZKElemDataAttr elements;
  points.records.SetSize(2, -1);
  add_box(points.records(1), {{1, 1}, {1, 9}, {1, 9}});
  add_box(points.records(2), {{2, 2}, {1, 9}, {1, 9}});
  elements.records.SetSize(2, -1);
  add_box(elements.records(1), {{1, 1}, {1, 9}});
  add_box(elements.records(2), {{2, 2}, {1, 9}});
  struct Step {
    std::vector<int> at;
    int point_record, element_record;
  };
  points.location_id = ids({1, 1, 1});
  points.current_record = &points.records(2);
  elements.location_id = ids({1, 1});
  elements.current_record = &elements.records(2);
  const std::vector<Step> steps = {
      {{1, 1, 2}, 2, 2},  // next point of the element
      {{1, 2, 1}, 2, 2},  // next element of the group
      {{2, 1, 1}, 2, 2},  // the group changes: looked up
      {{1, 1, 3}, 1, 1},
  };
  for (const Step& s : steps) {
    AB_UM<int, int> at = ids({s.at[0], s.at[1], s.at[2]});
    AB_UM<int, int> element_at = ids({s.at[0], s.at[1]});
    unsigned int depth = 0;
    EXPECT_EQ(points.soft_set_location(at, depth), 2u);
    EXPECT_EQ(elements.soft_set_location(element_at, depth), 2u);
    EXPECT_EQ(points.current_record, &points.records(s.point_record)) << s.at[0] << s.at[1] << s.at[2];
    EXPECT_EQ(elements.current_record, &elements.records(s.element_record)) << s.at[0] << s.at[1];
  }
}

class SignInTest : public DataAttrOpsTest {
 protected:
  ZKDataAttrRecord::MergeContinuousDomainsStrategy saved = ZKDataAttr::merge_continuous_domains_strategy;
  void TearDown() override {
    ZKDataAttr::merge_continuous_domains_strategy = saved;
    DataAttrOpsTest::TearDown();
  }
  // The domains as "from-to" per box.
  static std::vector<std::string> boxes(const ZKDataAttr& attr) {
    std::vector<std::string> out;
    for (int d = 1; d <= attr.signed_in_domains.GetSize(); ++d)
      out.push_back(std::to_string(attr.signed_in_domains(d)(1).from) + "-" +
                    std::to_string(attr.signed_in_domains(d)(1).to));
    return out;
  }
};

TEST_F(SignInTest, ModesEmptyOrKeepTheDomain) {
  ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::SIMPLE_MERGING;
  ZKNodalDataAttr attr("X", 0, 0, 0, 0, 0);
  struct Step {
    const char* what;
    int node, mode;
    std::vector<std::string> boxes;
  };
  const std::vector<Step> steps = {
      {"first", 1, 2, {"1-1"}},
      {"ascending", 2, 2, {"1-2"}},
      {"ascending", 3, 2, {"1-3"}},
      {"the same again does not precede", 3, 2, {"1-3"}},
      {"preceding starts anew", 2, 2, {"2-2"}},
      {"mode 0 keeps", 1, 0, {"1-2"}},
      {"mode 3 on a preceding one empties, adds nothing", 0, 3, {}},
      {"mode 3 ascending keeps, adds nothing", 5, 3, {}},
      {"mode 1 always empties", 6, 1, {"6-6"}},
      {"mode 0 after a jump adds a box", 9, 0, {"6-6", "9-9"}},
  };
  for (const Step& s : steps) {
    AB_UM<int, int> at = ids({s.node});
    attr.sign_in_data_attr_at_location(at, s.mode);
    EXPECT_EQ(boxes(attr), s.boxes) << s.what;
    EXPECT_EQ(as_vector(attr.signed_in_location), std::vector<int>{s.node}) << s.what;
  }
  // A location of another size never continues the domain.
  AB_UM<int, int> two = ids({9, 1});
  attr.sign_in_data_attr_at_location(two, 3);
  EXPECT_EQ(attr.signed_in_domains.GetSize(), 0);
}

TEST_F(SignInTest, StrategyFiveAddsNoLocation) {
  ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::OPTIMIZE_IM_SPEED;
  ZKNodalDataAttr attr("X", 0, 0, 0, 0, 0);
  for (int node : {1, 2, 3}) {
    AB_UM<int, int> at = ids({node});
    attr.sign_in_data_attr_at_location(at, 0);
  }
  EXPECT_EQ(attr.signed_in_domains.GetSize(), 0);
  EXPECT_EQ(as_vector(attr.signed_in_location), std::vector<int>{3});
}

// Node i holds an object of the kind; the default accessors describe it.
TEST_F(DataAttrOpsTest, DefaultItemsFollowTheKindOfTheDataObject) {
  add_nodes({1, 2, 3, 4, 5, 6, 7, 8, 9});
  give_node(1, "V", new TwoReals);
  RMO* matrix = give_node(2, "V", new RMO(2, 3));
  for (int k = 1; k <= 6; ++k) matrix->get_data()[k - 1] = k;  // column-major: (2,2) is 4
  RCVO* column = give_node(3, "V", new RCVO(3));
  (*column)(3, 1) = 30.0;
  RRVO* row = give_node(4, "V", new RRVO(2));
  (*row)(1, 2) = 20.0;
  AB_UM<int, int>* ints = give_node(5, "V", new AB_UM<int, int>);
  ints->Add(7);
  ints->Add(-7);
  give_reals(6, "V", {0.25, 0.5, 0.75});
  give_node(7, "V", new DenseObject);
  give_node(8, "V", new ZKDataAttrValues);  // an object of no recognised kind

  struct Case {
    int node;
    int items;
    int type;
    int first_type;
    std::string description, first_label, first_units;
    double last;  // value of the last item
    bool ints;
  };
  const std::vector<Case> cases = {
      {1, 2, 5, 5, "Two reals", "A", "kN", -1.5, false},
      {2, 6, 5, 5, "Unknown", "", "None", 6.0, false},
      {3, 3, 5, 5, "Unknown", "", "None", 30.0, false},
      {4, 2, 5, 5, "Unknown", "", "None", 20.0, false},
      {5, 2, 3, 3, "Unknown", "", "None", -7.0, true},
      {6, 3, 5, 5, "Unknown", "", "None", 0.75, false},
      {7, 2, 5, 5, "Unknown", "", "None", 9.0, false},
      {8, 0, 0, 0, "Unknown", "", "None", 0.0, false},
  };
  ZKNodalDataAttr attr("V", 0, 0, 0, 0, 0);
  for (const Case& c : cases) {
    AB_UM<int, int> at = ids({c.node});
    unsigned int depth = 0;
    ASSERT_EQ(attr.set_location(at, depth), 2u) << c.node;
    EXPECT_EQ(attr.number_of_items(), c.items) << c.node;
    EXPECT_EQ(attr.type_of_items(), c.type) << c.node;
    EXPECT_EQ(attr.item_type(1), c.first_type) << c.node;
    EXPECT_EQ(std::string(attr.description().GetString()), c.description) << c.node;
    EXPECT_EQ(std::string(attr.item_label(1).GetString()), c.first_label) << c.node;
    EXPECT_EQ(std::string(attr.item_units(1).GetString()), c.first_units) << c.node;
    EXPECT_EQ(attr.item_ptr(0), nullptr) << c.node;
    EXPECT_EQ(attr.item_ptr(c.items + 1), nullptr) << c.node;
    if (c.items == 0) continue;
    void* last = attr.item_ptr(c.items);
    ASSERT_NE(last, nullptr) << c.node;
    EXPECT_EQ(c.ints ? *static_cast<int*>(last) : *static_cast<double*>(last), c.last) << c.node;
  }
  AB_UM<int, int> at_matrix = ids({2});
  unsigned int depth = 0;
  attr.set_location(at_matrix, depth);
  EXPECT_EQ(*static_cast<double*>(attr.item_ptr(4)), 4.0);  // entry (2, 2) in storage order
}

TEST_F(DataAttrOpsTest, NoDataAnswersTheDefaults) {
  add_nodes({1});
  ZKNodalDataAttr attr("V", 0, 0, 0, 0, 0);
  AB_UM<int, int> at = ids({1});
  unsigned int depth = 0;
  ASSERT_EQ(attr.set_location(at, depth), 1u);
  EXPECT_EQ(attr.number_of_items(), 0);
  EXPECT_EQ(attr.type_of_items(), 0);
  EXPECT_EQ(attr.item_type(1), 0);
  EXPECT_STREQ(attr.description().GetString(), "Unknown");
  EXPECT_STREQ(attr.item_label(1).GetString(), "");
  EXPECT_STREQ(attr.item_units(1).GetString(), "None");
  EXPECT_EQ(attr.item_ptr(1), nullptr);
}

// The attribute as its own data object is not asked about its items (it would ask itself).
TEST_F(DataAttrOpsTest, TheAttributeItselfIsNoDataObject) {
  SelfAttr attr;
  AB_UM<int, int> at = ids({1});
  unsigned int depth = 0;
  ASSERT_EQ(attr.set_location(at, depth), 2u);
  EXPECT_EQ(attr.number_of_items(), 0);
  EXPECT_STREQ(attr.description().GetString(), "Unknown");
  EXPECT_EQ(attr.item_ptr(1), nullptr);
}

TEST_F(DataAttrOpsTest, KindIsFoundOncePerPositioning) {
  add_nodes({1, 2});
  give_reals(1, "V", {1.0, 2.0});
  give_reals(2, "V", {3.0});
  CountingNodalAttr attr("V");
  AB_UM<int, int> at = ids({1});
  unsigned int depth = 0;
  attr.set_location(at, depth);
  EXPECT_EQ(attr.number_of_items(), 2);
  EXPECT_EQ(attr.type_of_items(), 5);
  EXPECT_EQ(*static_cast<double*>(attr.item_ptr(2)), 2.0);
  EXPECT_EQ(attr.classified, 1);
  EXPECT_EQ(attr.data_kind, 6u);
  AB_UM<int, int> other = ids({2});
  attr.set_location(other, depth);
  EXPECT_EQ(attr.number_of_items(), 1);
  EXPECT_EQ(attr.item_type(1), 5);
  EXPECT_EQ(attr.classified, 2);
  attr.soft_set_location(at, depth);  // the pointer stays: no new classification
  EXPECT_EQ(attr.number_of_items(), 1);
  EXPECT_EQ(attr.classified, 2);
}

// Mixed items of the attribute itself give no type for an object of another class;
// plain storage is never taken for an object.
TEST_F(DataAttrOpsTest, MixedAttributeAndPlainStorage) {
  add_nodes({1});
  give_reals(1, "V", {1.0});
  CountingNodalAttr attr("V");
  attr.mixed = 1;
  AB_UM<int, int> at = ids({1});
  unsigned int depth = 0;
  attr.set_location(at, depth);
  EXPECT_EQ(attr.item_type(1), 0);

  static double storage[2] = {1.0, 2.0};
  CountingNodalAttr plain("V");
  plain.plain = 1;
  plain.data_ptr = reinterpret_cast<ZKObject*>(storage);
  EXPECT_EQ(plain.number_of_items(), 0);
  EXPECT_EQ(plain.item_ptr(1), nullptr);
  EXPECT_EQ(plain.type_of_items(), 0);
}

// The count lives on the registered attribute (the model's register entry x); a derived
// item counts on its parent (entry p) first.
TEST_F(DataAttrOpsTest, OutputUsageCount) {
  ZKNodalDataAttr* registered = new ZKNodalDataAttr("X", 0, 0, 0, 0, 0);
  model->output_register.GetAtAdd() = registered;
  registered->set_data_id(model->output_register.GetSize());
  ZKNodalDataAttr* parent = new ZKNodalDataAttr("P", 0, 0, 0, 0, 0);
  model->output_register.GetAtAdd() = parent;
  const int p = model->output_register.GetSize();
  parent->set_data_id(p);

  ZKNodalDataAttr copy(*registered);
  struct Step {
    int delta, set, answer;
    uint32_t count;
  };
  const std::vector<Step> steps = {{1, 0, 1, 1}, {2, 0, 2, 2}, {-1, 0, 1, 1}, {-1, 0, 0, 0},
                                   {-1, 0, 0, 0}, {5, 1, 1, 1}, {0, 1, 1, 0},  {-4, 1, 1, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(copy.allocate_output_data(s.delta, s.set), s.answer) << s.delta << " " << s.set;
    EXPECT_EQ(registered->output_data_allocation_count, s.count) << s.delta << " " << s.set;
    EXPECT_EQ(copy.output_data_allocation_count, 0u);
  }

  DerivedAttr child;
  child.parent_id = p;
  EXPECT_EQ(child.allocate_output_data(1, 0), 1);  // unregistered: its own count
  EXPECT_EQ(child.allocate_output_data(1, 0), 2);
  EXPECT_EQ(parent->output_data_allocation_count, 2u);
  child.allocate_output_data(-1, 0);
  EXPECT_EQ(parent->output_data_allocation_count, 1u);
}

// Nodes 1 and 2 keep caches of "X" and of its parent "P"; clearing "X" (through a copy of
// the registered item) throws away the stamps of both, keeps the caches and empties the
// databases. At a location without caches only the database is emptied.
TEST_F(DataAttrOpsTest, ClearingTheStampsOfCachedData) {
  add_nodes({1, 2});
  for (int node : {1, 2})
    for (const char* name : {"X", "XTSTAMP", "P", "PTSTAMP", "Q"}) give_reals(node, name, {1.0});
  ZKOutputRegister& reg = model->output_register;
  const int x = reg.GetSize() + 1, p = reg.GetSize() + 2;
  DerivedAttr* registered = new DerivedAttr;
  registered->label_text = "X";
  registered->set_data_id(x);
  registered->parent_id = p;
  registered->database_stamps[0] = registered->database_stamps[1] = 1;
  reg.GetAtAdd() = registered;
  ZKNodalDataAttr* parent = new ZKNodalDataAttr("P", 0, 0, 0, 0, 0);
  parent->set_data_id(p);
  parent->records.SetSize(1, -1);
  parent->database_stamps[0] = 1;
  reg.GetAtAdd() = parent;

  DerivedAttr copy(*registered);
  copy.records.SetSize(2, -1);
  copy.current_record = &copy.records(1);
  copy.global_values.number_of_items = 3;
  copy.database_stamps[0] = copy.database_stamps[1] = 1;
  copy.clear_data_stamps_for_cached_data();

  for (int node : {1, 2}) {
    const auto& list = model->nodes(node).data_objects;
    EXPECT_GE(list.FindNoteF("X"), 1) << node;
    EXPECT_LT(list.FindNoteF("XTSTAMP"), 1) << node;
    EXPECT_GE(list.FindNoteF("P"), 1) << node;
    EXPECT_LT(list.FindNoteF("PTSTAMP"), 1) << node;
    EXPECT_GE(list.FindNoteF("Q"), 1) << node;
  }
  EXPECT_EQ(copy.records.GetSize(), 0);
  EXPECT_EQ(copy.current_record, nullptr);
  EXPECT_EQ(copy.global_values.number_of_items, 0);
  EXPECT_EQ(copy.database_stamps[0], -1);
  EXPECT_EQ(registered->database_stamps[0], -1);
  EXPECT_EQ(registered->database_stamps[1], -1);
  EXPECT_EQ(parent->records.GetSize(), 0);
  EXPECT_EQ(parent->database_stamps[0], -1);

  // "OUTPUT_DATA": the walk stops after the database.
  give_reals(1, "PTSTAMP", {1.0});
  class OutputChild : public ZKOutputDataAttr {
   public:
    int parent_id = 0;
    int parent_data_type() const override { return 1; }
    int* parent_data_id_ptr() const override { return const_cast<int*>(&parent_id); }
  } output;
  output.parent_id = p;
  output.records.SetSize(1, -1);
  output.clear_data_stamps_for_cached_data();
  EXPECT_EQ(output.records.GetSize(), 0);
  EXPECT_GE(model->nodes(1).data_objects.FindNoteF("PTSTAMP"), 1);
}

}  // namespace
