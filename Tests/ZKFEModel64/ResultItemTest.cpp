// The result data item pattern on the coordinates of integration points: statuses and
// depths, values served from the element's cache until the model time or iteration
// changes, stamps thrown away by clear_data_stamps_for_cached_data, caches freed with
// the last user, the assess-only mode, the class by name and its archive.
#include <gtest/gtest.h>

#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// A 2-node bar with two integration points at the thirds of its length.
class ZKTestIPCoordsBar_2D : public ZKElementType {
  // The input in SetUp names this class as a string after ELEMENT TYPE, so the class has to be
  // declared here and implemented below under exactly that name.
  ZK_DECLARE_OBJECT(ZKTestIPCoordsBar_2D, ZKElementType)

 public:
  // These three are static because the element type object is made by the input reader and the
  // tests hold no pointer to it. They outlive a test, so SetUp has to put them back.
  static int computations;       // element computations with request 64
  static unsigned set_up_request;
  static bool stores;            // false: request 64 leaves the cache as it is

  ZKTestIPCoordsBar_2D() {
    number_of_nodes = 2;
    number_of_integ_points = 2;
    for (AB_UM<unsigned int, unsigned int>* dofs : {&node_dofs, &node_local_dofs}) {
      dofs->SetSize(2, -1);
      (*dofs)(1) = (*dofs)(2) = 0x3;  // the two displacements at each node
    }
  }
  ZKTestIPCoordsBar_2D(const ZKTestIPCoordsBar_2D&) = default;
  ZKTestIPCoordsBar_2D& operator=(const ZKTestIPCoordsBar_2D&) = default;

  void preset_finite_element(unsigned) override {}
  // Keeps the request the item sets the element up with, so that CoordinatesOfThePoints can
  // compare it with the one calculate_element answers.
  void set_finite_element(ZKElementGroup*, unsigned request, int) override { set_up_request = request; }
  // Writes the coordinates of both points into the matrix noted as IP_COORDS in the element's data
  // list. The matrix is looked up and resized here, not created, so the caller must have put one
  // there before it asks for this request. Other requests return before they are counted.
  void calculate_element(ZKElementGroup*, ZKElement* element, ZKGlobalVector*, unsigned request) override {
    if (request != ZKData_IP_COORDS::REQUEST_IP_COORDS) return;
    ++computations;
    // The call is already counted at this point, so a computation that stores nothing still shows
    // in computations.
    if (!stores) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const int i = element->data_list().FindNoteF("IP_COORDS");
    RMO* coords = dynamic_cast<RMO*>(static_cast<ZKObject*>(element->data_list()(i)));
    // Rows are directions and columns are points. For bar 11, from (3,6) to (6,0), column 1
    // becomes 3 + 3 * 1 / 3 = 4 and 6 - 6 * 1 / 3 = 4.
    coords->resize(2, 2);
    for (int k = 1; k <= 2; ++k)
      for (int d = 1; d <= 2; ++d) {
        const double a = model->nodes(static_cast<int>(element->incidences(1))).coords(d);
        const double b = model->nodes(static_cast<int>(element->incidences(2))).coords(d);
        (*coords)(d, k) = a + (b - a) * k / 3.0;
      }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestIPCoordsBar_2D, ZKElementType, 1)

// An item derived from a registered coordinates item: its coordinates doubled, read
// through the parent's set_location.
class ZKTestDoubledIPCoords : public ZKElemIntPointDataAttr {
 public:
  // Id of the parent in the output register. It must be set before the first access, since
  // access_data looks the parent up with it.
  int32_t parent_id = -1;
  // The doubled coordinates of the point read last. Each successful access overwrites them, so a
  // pointer from item_ptr shows the latest point and not the one it was taken for. They are
  // mutable because the const item_ptr hands out writable pointers.
  mutable double values[2] = {0.0, 0.0};
  ZKTestDoubledIPCoords()
      : ZKElemIntPointDataAttr("DOUBLED_IP_COORDINATES", NO_IDENTIFICATION, NO_POST_PROCESSING, 0, 2) {}
  int parent_data_type() const override { return parent_id; }
  // The const_cast is needed because a const method has to return a writable pointer. Writing
  // through it is well defined as long as the item itself was not created const.
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }
  int type_of_items() const override { return 5; }
  int number_of_items() const override { return 2; }
  // Items are counted from 1, the array from 0; an index outside 1 to 2 gives null.
  void* item_ptr(int i) const override { return i >= 1 && i <= 2 ? &values[i - 1] : nullptr; }
  int data_ptr_is_plain_storage() const override { return 1; }
  // Sends the parent to the same location and passes its status and depth on unchanged. The parent
  // does the computing and caching; this item only doubles what it reads, so values is left as it
  // was when the parent has no data.
  ZKObject* access_data(AB_UM<int, int>& at, unsigned int& status, unsigned int& depth) override {
    ZKDataAttr* parent = zk_current_output_register().data_attr(parent_id);
    status = parent->set_location(at, depth);
    if (status != 2) return nullptr;
    // The parent's items may be read only now: its set_location has just answered 2 and placed it
    // at this point.
    for (int i = 1; i <= 2; ++i) values[i - 1] = 2.0 * *static_cast<double*>(parent->item_ptr(i));
    // The result is the address of two doubles in the guise of a ZKObject pointer. It may be cast
    // back or compared with null, but a virtual call or dynamic_cast on it would be undefined.
    return reinterpret_cast<ZKObject*>(values);
  }
};
int ZKTestIPCoordsBar_2D::computations = 0;
unsigned ZKTestIPCoordsBar_2D::set_up_request = 0;
bool ZKTestIPCoordsBar_2D::stores = true;

namespace {

// Builds a location in the order group, element, point, each counted from 1.
AB_UM<int, int> ids(std::initializer_list<int> l) {
  AB_UM<int, int> a;
  for (int v : l) a.Add(v);
  return a;
}

// Group 1 with the bars 10 (nodes 1-2) and 11 (nodes 2-3).
class ResultItemTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    // The initializer of a local static runs once per process, so the module is registered by the
    // first test and not again by the later ones.
    static const bool registered = [] {
      zk_register_calling_module("ZKResultItemTestHost");
      return true;
    }();
    (void)registered;
    ZKTestIPCoordsBar_2D::computations = 0;
    ZKTestIPCoordsBar_2D::set_up_request = 0;
    ZKTestIPCoordsBar_2D::stores = true;
    // Each joint is an id followed by x and y: 1 at (0,0), 2 at (3,6), 3 at (6,0). The differences
    // along the bars are multiples of 3, so their thirds are whole numbers and the tests can
    // compare doubles for equality.
    const Outcome r = run(
        "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 3 6 3 6 0\n"
        "ELEMENT TYPE ID 1 TYPE \"ZKTestIPCoordsBar_2D\"\n"
        "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 10 1 2 11 2 3\n");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can index group 1
    // and elements 1 and 2 without checking again.
    ASSERT_EQ(r.number, -1) << r.text;
    ASSERT_EQ(model->element_groups.GetSize(), 1);
    ASSERT_EQ(model->element_groups(1).elements.GetSize(), 2);
  }
  // Takes the index within the group, not the id from the input: 1 is bar 10 and 2 is bar 11.
  ZKElement& element(int e) { return model->element_groups(1).elements(e); }
  bool has(int e, const char* name) { return element(e).data_list().FindNoteF(name) >= 1; }
  // The coordinates the item answers at the point, empty without data.
  std::vector<double> coords_at(ZKData_IP_COORDS& item, int e, int p) {
    AB_UM<int, int> at = ids({1, e, p});
    unsigned int depth = 0;
    std::vector<double> out;
    // set_location has to come first, as it moves the item to the point that item_ptr then reads.
    // A status other than 2 means there is nothing to read.
    if (item.set_location(at, depth) != 2) return out;
    for (int i = 1; i <= item.number_of_items(); ++i) out.push_back(*static_cast<double*>(item.item_ptr(i)));
    return out;
  }
};

// IP k of a bar from a to b lies at a + (b - a) k / 3:
// bar 10 (0,0)-(3,6): (1,2), (2,4); bar 11 (3,6)-(6,0): (4,4), (5,2).
TEST_F(ResultItemTest, CoordinatesOfThePoints) {
  ZKData_IP_COORDS item;
  struct Case {
    int element, point;
    std::vector<double> coords;
  };
  const std::vector<Case> cases = {
      {1, 1, {1.0, 2.0}}, {1, 2, {2.0, 4.0}}, {2, 1, {4.0, 4.0}}, {2, 2, {5.0, 2.0}}};
  for (const Case& c : cases) EXPECT_EQ(coords_at(item, c.element, c.point), c.coords) << c.element << c.point;
  EXPECT_EQ(ZKTestIPCoordsBar_2D::set_up_request, 64u);
  EXPECT_STREQ(item.description().GetString(), "Element integration point coordinates");
  EXPECT_EQ(item.type_of_items(), 5);
  EXPECT_EQ(item.item_type(2), 5);
  EXPECT_STREQ(item.item_label(2).GetString(), "Coord.(2)");
  EXPECT_STREQ(item.item_units(1).GetString(), "m");
  EXPECT_EQ(item.data_format(), 2u);
  EXPECT_STREQ(item.get_loc_label(3).GetString(), "IP");
}

TEST_F(ResultItemTest, StatusAndDepth) {
  element(2).state_word = 0;  // inactive
  // depth tells at which index the answer was decided: 1 group, 2 element, 3 point. Here status 0
  // goes with an index that does not exist, 1 with an inactive element and 2 with data.
  struct Case {
    const char* what;
    std::vector<int> at;
    unsigned int status, depth;
  };
  const std::vector<Case> cases = {
      {"no group 2", {2, 1, 1}, 0, 1},        {"no element 3", {1, 3, 1}, 0, 2},
      {"point 0", {1, 1, 0}, 0, 3},           {"point 3 of 2", {1, 1, 3}, 0, 3},
      {"inactive element", {1, 2, 1}, 1, 2}, {"data", {1, 1, 2}, 2, 3},
  };
  ZKData_IP_COORDS item;
  for (const Case& c : cases) {
    AB_UM<int, int> at = ids({c.at[0], c.at[1], c.at[2]});
    // No case expects 9, so a call that left the status unset would be noticed.
    unsigned int status = 9, depth = 0;
    ZKObject* data = item.access_data(at, status, depth);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(depth, c.depth) << c.what;
    EXPECT_EQ(data != nullptr, c.status == 2) << c.what;
  }
  // The group decides before the element is looked at: element 1 is still active, yet the answer
  // is status 1 at depth 1.
  model->element_groups(1).activity = ZK_INACTIVE;
  AB_UM<int, int> at = ids({1, 1, 1});
  unsigned int status = 9, depth = 0;
  EXPECT_EQ(item.access_data(at, status, depth), nullptr);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(depth, 1u);
}

TEST_F(ResultItemTest, ComputedOnceUntilTimeOrIterationChanges) {
  ZKData_IP_COORDS item;
  // computations is the running total since SetUp, not the count of the step, so the rows depend
  // on their order.
  struct Step {
    const char* what;
    int element, point;
    double time;
    int iteration;
    int computations;
  };
  // The cache belongs to the element, not to the point: the second point of element 1 adds
  // nothing, while element 2 brings the total to 2. A new iteration or time recomputes just the
  // element that is asked for, which gives 3 and then 4.
  const std::vector<Step> steps = {
      {"first point", 1, 1, 1.0, 0, 1},
      {"second point of the same element", 1, 2, 1.0, 0, 1},
      {"other element", 2, 1, 1.0, 0, 2},
      {"first element again", 1, 2, 1.0, 0, 2},
      {"within the relative time tolerance", 1, 1, 1.0 + 1e-14, 0, 2},
      {"new iteration", 1, 1, 1.0, 1, 3},
      {"same iteration", 1, 2, 1.0, 1, 3},
      {"new time", 1, 2, 1.5, 1, 4},
  };
  for (const Step& s : steps) {
    model->current_time = s.time;
    model->current_iteration = s.iteration;
    EXPECT_EQ(coords_at(item, s.element, s.point).size(), 2u) << s.what;
    EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, s.computations) << s.what;
  }
  // The stamp holds the time and iteration of the last computation.
  const int i = element(1).data_list().FindNoteF("IP_COORDSTSTAMP");
  ASSERT_GE(i, 1);
  AB_UM<double, double>* stamp = dynamic_cast<AB_UM<double, double>*>(static_cast<ZKObject*>(element(1).data_list()(i)));
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ((*stamp)(1), 1.5);
  EXPECT_EQ((*stamp)(2), 1.0);
}

TEST_F(ResultItemTest, ClearedStampsForceARecomputation) {
  ZKData_IP_COORDS item;
  coords_at(item, 1, 1);
  coords_at(item, 2, 1);
  ASSERT_EQ(ZKTestIPCoordsBar_2D::computations, 2);
  // One call takes the stamps off both elements. Without a stamp the values no longer count as
  // current, so the next access to element 1 computes again although time and iteration are the
  // same: 2 + 1 = 3.
  item.clear_data_stamps_for_cached_data();
  EXPECT_FALSE(has(1, "IP_COORDSTSTAMP"));
  EXPECT_FALSE(has(2, "IP_COORDSTSTAMP"));
  EXPECT_EQ(item.database_stamps[0], -1);
  EXPECT_EQ(coords_at(item, 1, 2), (std::vector<double>{2.0, 4.0}));
  EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, 3);
}

TEST_F(ResultItemTest, LastUserFreesTheCaches) {
  ZKData_IP_COORDS item;
  // The answer is the number of users after the call, here 1, 2, 1, 0. The caches stay while it is
  // above 0 and go from both elements when it reaches 0.
  EXPECT_EQ(item.allocate_output_data(1, 0), 1);
  EXPECT_EQ(item.allocate_output_data(1, 0), 2);
  coords_at(item, 1, 1);
  coords_at(item, 2, 2);
  EXPECT_EQ(item.allocate_output_data(-1, 0), 1);
  EXPECT_TRUE(has(1, "IP_COORDS") && has(2, "IP_COORDSTSTAMP"));  // still used
  EXPECT_EQ(item.allocate_output_data(-1, 0), 0);
  for (int e : {1, 2}) {
    EXPECT_FALSE(has(e, "IP_COORDS")) << e;
    EXPECT_FALSE(has(e, "IP_COORDSTSTAMP")) << e;
  }
}

TEST_F(ResultItemTest, AssessOnlyModeComputesNothing) {
  ZKData_IP_COORDS item;
  // In this mode status 2 says that the location could give data, but the pointer is null and no
  // cache is made. Code that runs with the flag set must not take status 2 as leave to use the
  // pointer.
  item.database_in_creation = 1;
  AB_UM<int, int> at = ids({1, 1, 1});
  unsigned int status = 9, depth = 0;
  EXPECT_EQ(item.access_data(at, status, depth), nullptr);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, 0);
  EXPECT_FALSE(has(1, "IP_COORDS"));
}

// An element type that does not store the coordinates leaves the point without data.
TEST_F(ResultItemTest, NothingStoredGivesNoData) {
  ZKTestIPCoordsBar_2D::stores = false;
  ZKData_IP_COORDS item;
  AB_UM<int, int> at = ids({1, 1, 1});
  unsigned int depth = 0;
  EXPECT_EQ(item.set_location(at, depth), 1u);
  // The failed set_location leaves the item without a data pointer, so values of an earlier point
  // cannot be taken for those of this one.
  EXPECT_EQ(item.get_data_ptr(), nullptr);
  EXPECT_EQ(item.number_of_items(), 2);  // the model's dimension
  ZKTestIPCoordsBar_2D::stores = true;
  EXPECT_EQ(item.set_location(at, depth), 2u);  // tried again: no stamp was kept
  EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, 2);
}

TEST_F(ResultItemTest, CreatedByNameAndArchived) {
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr("ZKData_IP_COORDS", 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_wSchema, 1u);
  // The unique_ptr owns the created object; item below is only a typed view of it and must not be
  // deleted.
  std::unique_ptr<ZKObject> made(ZKObject::create_default_object(record));
  ZKData_IP_COORDS* item = dynamic_cast<ZKData_IP_COORDS*>(made.get());
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->label().GetString(), "IP_COORDINATES");
  EXPECT_EQ(item->identification(), 2u);
  EXPECT_EQ(item->post_processing_flag(), 0u);
  EXPECT_EQ(item->interpolateable(), 0);
  EXPECT_EQ(item->get_loc_type(), ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENT_IPS", 0));

  // This id has to come back both from the archive and from the copy made further down.
  item->set_data_id(4);
  // The stored bytes begin with one 4-byte schema number per class level, the most derived class
  // first. A changed schema number or an added level therefore shows in the first 12 bytes.
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { item->Serialize(ar); });
  // Schema levels: ZKData_IP_COORDS 1, ZKElemIntPointDataAttr 2, ZKDataAttr 2.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 12), zk_test::cat({zk_test::u32(1), zk_test::u32(2), zk_test::u32(2)}));
  ZKData_IP_COORDS loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.get_data_id(), 4);
  EXPECT_STREQ(loaded.label().GetString(), "IP_COORDINATES");

  // The copy function returns an object that belongs to the caller, hence the delete at the end.
  ZKObject* copy = item->get_copy_constructor_ptr()(*item);
  ASSERT_NE(dynamic_cast<ZKData_IP_COORDS*>(copy), nullptr);
  EXPECT_EQ(static_cast<ZKData_IP_COORDS*>(copy)->get_data_id(), 4);
  delete copy;
}

// The registration idiom: look up by label and location, register only when absent.
TEST_F(ResultItemTest, RegisteredOncePerModel) {
  ZKOutputRegister& reg = model->output_register;
  // The elements registered the item already; the idiom is shown on a register without it.
  reg.remove_data("IP_COORDINATES", ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENT_IPS", 0), 0);
  // The size is taken after the removal, so the increase by 1 is due to the registration below
  // alone.
  const int before = reg.GetSize();
  int id = -1;
  ASSERT_GE(zk_register_result_item<ZKData_IP_COORDS>(reg, "IP_COORDINATES", "ELEMENT_IPS", id), 1);
  EXPECT_EQ(reg.GetSize(), before + 1);  // no item derives from coordinates
  EXPECT_EQ(reg.data_attr(id)->get_data_id(), id);
  EXPECT_NE(dynamic_cast<ZKData_IP_COORDS*>(reg.data_attr(id)), nullptr);
  int again = -1;
  // The second call finds the item by its label and location: it answers the id given out before
  // and leaves the size as it was.
  EXPECT_EQ(zk_register_result_item<ZKData_IP_COORDS>(reg, "IP_COORDINATES", "ELEMENT_IPS", again), id);
  EXPECT_EQ(reg.GetSize(), before + 1);
}

// The derived item reads its parent's values, counts its users on the parent and clears
// the parent's stamps with its own.
TEST_F(ResultItemTest, DerivedItemReadsThroughItsParent) {
  int parent_id = -1;
  model->output_register.register_data(new ZKData_IP_COORDS, parent_id, nullptr, nullptr, 0);
  ASSERT_GE(parent_id, 1);
  ZKDataAttr* parent = model->output_register.data_attr(parent_id);
  // This item is not registered itself. It reaches its parent through the current output register,
  // so the parent must be registered and its id stored here before the first set_location.
  ZKTestDoubledIPCoords derived;
  derived.parent_id = parent_id;
  struct Case {
    int element, point;
    double x, y;  // twice the coordinates of the bars
  };
  // Three reads touch two elements. For element 2, point 2, the parent reads (5,2) and the item
  // doubles it to (10,4).
  for (const Case& c : std::vector<Case>{{2, 2, 10.0, 4.0}, {2, 1, 8.0, 8.0}, {1, 1, 2.0, 4.0}}) {
    AB_UM<int, int> at = ids({1, c.element, c.point});
    unsigned int depth = 0;
    ASSERT_EQ(derived.set_location(at, depth), 2u);
    EXPECT_EQ(*static_cast<double*>(derived.item_ptr(1)), c.x) << c.element << c.point;
    EXPECT_EQ(*static_cast<double*>(derived.item_ptr(2)), c.y) << c.element << c.point;
  }
  EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, 2);  // one per element

  // Each item has its own count: adding a user here takes the derived item to 1 and its parent to
  // 1 too, and the parent's count is what keeps the caches.
  EXPECT_EQ(derived.allocate_output_data(1, 0), 1);
  EXPECT_EQ(parent->output_data_allocation_count, 1u);

  derived.clear_data_stamps_for_cached_data();
  EXPECT_FALSE(has(1, "IP_COORDSTSTAMP"));
  EXPECT_FALSE(has(2, "IP_COORDSTSTAMP"));
  // Both stamps are gone but only element 2 is read again, so the total rises from 2 to 3. The
  // read also leaves fresh coordinates in element 2, which the release below then has to free.
  AB_UM<int, int> at = ids({1, 2, 2});
  unsigned int depth = 0;
  ASSERT_EQ(derived.set_location(at, depth), 2u);
  EXPECT_EQ(ZKTestIPCoordsBar_2D::computations, 3);

  EXPECT_EQ(derived.allocate_output_data(-1, 0), 0);
  EXPECT_EQ(parent->output_data_allocation_count, 0u);
  EXPECT_FALSE(has(2, "IP_COORDS"));  // the parent's last user has gone
}

}  // namespace
