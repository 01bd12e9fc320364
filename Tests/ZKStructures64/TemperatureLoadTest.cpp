// Temperature and humidity loads read from LOAD items, the history file interpolated to
// an interval, the thermal strain records, NODAL TEMPERATURE / HUMIDITY and the imported
// geometry coefficients.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKElementLoad/ZKElemMPHumidTemper.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"

namespace {

// One history record: time and (id, humidity, temperature) entries.
struct Entry {
  int32_t id;
  double humidity, temperature;
};
struct HistoryRecord {
  double time;
  std::vector<Entry> entries;
};

void write_history(const std::string& path, const std::vector<HistoryRecord>& records, size_t cut = 0) {
  std::string bytes;
  auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  for (const HistoryRecord& r : records) {
    put(&r.time, 8);
    const int32_t n = static_cast<int32_t>(r.entries.size());
    put(&n, 4);
    for (const Entry& e : r.entries) {
      put(&e.id, 4);
      put(&e.humidity, 8);
      put(&e.temperature, 8);
    }
  }
  if (cut > 0) bytes.resize(bytes.size() - cut);
  std::ofstream(path, std::ios::binary) << bytes;
}

class TemperatureLoadTest : public StructuresInputTest {
 protected:
  void SetUp() override {
    StructuresInputTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("zk_temperature_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    StructuresInputTest::TearDown();
  }
  template <class T = ZKElementTemperatureLoad>
  T* load(int i = 1) {
    if (model->load_cases.GetSize() < 1) return nullptr;
    ZKLoadCase& c = model->load_cases(1);
    if (i < 1 || i > c.loads.GetSize()) return nullptr;
    return dynamic_cast<T*>(static_cast<ZKLoad*>(c.loads(i)));
  }
  zk_test::Raised read(const std::string& items, const char* kind = "TEMPERATURE") {
    return run(std::string(kModel) + "LOAD CASE 1 LOAD " + kind + " GROUP 1 " + items + "\n");
  }
  std::vector<double> node_values(const ZKElementNodalFieldLoad& l, bool reference = false) {
    auto& v = const_cast<AB_UM<double, double>&>(reference ? l.ref_node_values : l.node_values);
    std::vector<double> out;
    for (int i = 1; i <= v.GetSize(); ++i) out.push_back(v(i));
    return out;
  }
  std::vector<int> node_user_ids(const ZKElementNodalFieldLoad& l) {
    std::vector<int> out;
    auto& ids = const_cast<AO<SId<int, int, ZKNode>>&>(l.node_ids);
    for (int i = 1; i <= ids.GetSize(); ++i) out.push_back(ids(i).get_ref_id());
    return out;
  }
  std::string file(const char* name) { return (folder / name).string(); }

  static constexpr const char* kModel = "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n";
  std::filesystem::path folder;
};

// A bare number right after the element selection is the uniform value; listed nodes get
// their values and reference values 0 until REF_NODE_VALUE.
TEST_F(TemperatureLoadTest, UniformAndNodeValues) {
  ASSERT_EQ(read("25").number, -1);
  ASSERT_NE(load(), nullptr);
  EXPECT_EQ(load()->value, 25.0);
  TearDown();
  SetUp();
  ASSERT_EQ(read("NODE_ID 1 NODE_VALUE 10 NODE_ID 3 NODE_VALUE 20 REF_NODE_VALUE 4 REF_VALUE 2").number, -1);
  ZKElementTemperatureLoad* t = load();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(node_user_ids(*t), (std::vector<int>{1, 3}));
  EXPECT_EQ(node_values(*t), (std::vector<double>{10, 20}));
  EXPECT_EQ(node_values(*t, true), (std::vector<double>{0, 4}));
  EXPECT_EQ(t->ref_value, 2.0);
}

// AUTOMATIC refuses a value given before or after it (309; humidity 314); VALUE 0 before
// it is accepted; NODE_VALUE before any NODE_ID and an unknown time unit are syntax errors.
TEST_F(TemperatureLoadTest, InputErrors) {
  struct Case {
    const char* kind;
    const char* items;
    int number;
  };
  const Case cases[] = {
      {"TEMPERATURE", "AUTOMATIC VALUE 1", 309},
      {"TEMPERATURE", "VALUE 1 AUTOMATIC", 309},
      {"TEMPERATURE", "NODE_ID 1 AUTOMATIC", 309},
      {"TEMPERATURE", "TARGET 3 AUTOMATIC", 309},
      {"HUMIDITY", "VALUE 0.5 AUTOMATIC", 314},
      {"HUMIDITY", "AUTOMATIC VALUE 0.5", 314},
      {"TEMPERATURE", "VALUE 0 AUTOMATIC", -1},
      {"TEMPERATURE", "NODE_VALUE 3", 501},
      {"TEMPERATURE", "VALUE 1 TIME_UNITS \"week\"", 501},
      {"TEMPERATURE", "X", 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    EXPECT_EQ(read(c.items, c.kind).number, c.number);
  }
}

// A results file that does not exist: 517 naming it after RESULTS; after a bare IMPORT
// the manual import at once fails to open it (341 naming it).
TEST_F(TemperatureLoadTest, MissingHistoryFile) {
  const zk_test::Raised r = read("IMPORT RESULTS \"" + file("none.bin") + "\"");
  EXPECT_EQ(r.number, 517);
  EXPECT_NE(r.text.find("none.bin"), std::string::npos) << r.text;
  TearDown();
  SetUp();
  const zk_test::Raised s = read("IMPORT \"" + file("none.bin") + "\"");
  EXPECT_EQ(s.number, 341);
  EXPECT_NE(s.text.find("none.bin"), std::string::npos) << s.text;
}

// Records at t = 0, 10 and 20 (nodes 1 and 3; node 2 only from t = 10). The interval
// (R, T] is read as the Part gives: T_R between the records around R, T_T between those
// around T, both clamped to the first or last record outside the file's range.
//   node 1: 0 -> 10 -> 30, node 3: 100 -> 110 -> 130 (temperatures),
//   node 2 at t = 0: the record's mean (0 + 100) / 2 = 50, then 60, 80.
TEST_F(TemperatureLoadTest, HistoryInterpolatedInTime) {
  write_history(file("h.bin"), {{0.0, {{1, 0.1, 0.0}, {3, 0.3, 100.0}}},
                                {10.0, {{1, 0.2, 10.0}, {2, 0.5, 60.0}, {3, 0.4, 110.0}}},
                                {20.0, {{1, 0.4, 30.0}, {2, 0.6, 80.0}, {3, 0.8, 130.0}}}});
  struct Case {
    const char* name;
    double reference, target;
    std::vector<double> change, start;  // nodes 1, 2, 3
  };
  const Case cases[] = {
      // R 5 between 0 and 10: 5, 55, 105; T 15 between 10 and 20: 20, 70, 120.
      {"between", 5.0, 15.0, {15, 15, 15}, {5, 55, 105}},
      // R and T at records: exactly their values.
      {"at records", 10.0, 20.0, {20, 20, 20}, {10, 60, 110}},
      // T beyond the last record keeps the last values; R before the first the first.
      {"beyond", -0.5, 40.0, {30, 30, 30}, {0, 50, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    write_history(file("h.bin"), {{0.0, {{1, 0.1, 0.0}, {3, 0.3, 100.0}}},
                                  {10.0, {{1, 0.2, 10.0}, {2, 0.5, 60.0}, {3, 0.4, 110.0}}},
                                  {20.0, {{1, 0.4, 30.0}, {2, 0.6, 80.0}, {3, 0.8, 130.0}}}});
    // A negative reference time means "not given": one step length before T.
    const std::string times = c.reference >= 0.0 ? "REFERENCE " + std::to_string(c.reference) + " " : "";
    ASSERT_EQ(read("IMPORT RESULTS \"" + file("h.bin") + "\" MANUAL " + times + "TARGET " +
                   std::to_string(c.target))
                  .number,
              -1);
    ZKElementTemperatureLoad* t = load();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(node_user_ids(*t), (std::vector<int>{1, 2, 3}));
    const std::vector<double> change = node_values(*t), start = node_values(*t, true);
    ASSERT_EQ(change.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      if (c.reference >= 0.0) {
        EXPECT_NEAR(change[i], c.change[i], 1e-9) << i;
        EXPECT_NEAR(start[i], c.start[i], 1e-9) << i;
      } else {
        // R = T - 1 = 39: the last record both times.
        EXPECT_NEAR(change[i], 0.0, 1e-9) << i;
        EXPECT_NEAR(start[i], (std::vector<double>{30, 80, 130})[i], 1e-9) << i;
      }
    }
  }
}

// The humidity load takes the first value of every entry: 0.2 -> 0.4 at node 1 between
// t = 10 and 20.
TEST_F(TemperatureLoadTest, HumidityTakesTheFirstValue) {
  write_history(file("h.bin"), {{10.0, {{1, 0.2, 10.0}}}, {20.0, {{1, 0.4, 30.0}}}});
  ASSERT_EQ(read("IMPORT RESULTS \"" + file("h.bin") + "\" REFERENCE 10 TARGET 20", "HUMIDITY").number, -1);
  auto* h = load<ZKElementHumidityLoad>();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(node_values(*h).size(), 1u);
  EXPECT_NEAR(node_values(*h)[0], 0.2, 1e-12);
  EXPECT_NEAR(node_values(*h, true)[0], 0.2, 1e-12);
}

// An id that is no node of the model is skipped; a file without records drops the load.
TEST_F(TemperatureLoadTest, UnknownIdsAndEmptyFiles) {
  write_history(file("h.bin"), {{0.0, {{1, 0.0, 1.0}, {99, 0.0, 5.0}}}, {1.0, {{1, 0.0, 3.0}, {99, 0.0, 5.0}}}});
  ASSERT_EQ(read("IMPORT RESULTS \"" + file("h.bin") + "\" REFERENCE 0 TARGET 1").number, -1);
  ASSERT_NE(load(), nullptr);
  EXPECT_EQ(node_user_ids(*load()), (std::vector<int>{1}));
  EXPECT_EQ(node_values(*load()), (std::vector<double>{2.0}));
  TearDown();
  SetUp();
  write_history(file("e.bin"), {});
  ASSERT_EQ(read("IMPORT RESULTS \"" + file("e.bin") + "\" REFERENCE 0 TARGET 1").number, -1);
  EXPECT_EQ(load(), nullptr);
}

// A record cut short is an error naming the file and the record; nothing is kept.
TEST_F(TemperatureLoadTest, TruncatedHistoryFile) {
  write_history(file("t.bin"), {{0.0, {{1, 0.0, 1.0}}}, {1.0, {{1, 0.0, 3.0}}}}, 4);
  const zk_test::Raised r = read("IMPORT RESULTS \"" + file("t.bin") + "\" REFERENCE 0 TARGET 1");
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("record 2"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("t.bin"), std::string::npos) << r.text;
  EXPECT_EQ(load(), nullptr);
  // A value that is no number is refused the same way.
  TearDown();
  SetUp();
  write_history(file("n.bin"), {{0.0, {{1, 0.0, std::nan("")}}}});
  const zk_test::Raised n = read("IMPORT RESULTS \"" + file("n.bin") + "\" REFERENCE 0 TARGET 1");
  EXPECT_EQ(n.number, 303);
  EXPECT_NE(n.text.find("record 1"), std::string::npos) << n.text;
  EXPECT_EQ(load(), nullptr);
}

// Recording the thermal strain twice at one point within a step leaves the current row
// at the latest value and the total changed by it only (both stored negated).
TEST_F(TemperatureLoadTest, RecordingTwiceCorrectsTheTotal) {
  AOp_UM<Op_UM<ZKObject*>> current, total;
  auto* step_copy = new ZKElementTemperatureLoad;
  auto* total_copy = new ZKElementTemperatureLoad;
  current.GetAtGrowF(1) = static_cast<ZKObject*>(step_copy);
  total.GetAtGrowF(1) = static_cast<ZKObject*>(total_copy);
  total_copy->record_eps_T_ini(2, 0.0, 1, current, total, 1);  // a total with row 2
  step_copy->record_eps_T_ini(2, 1e-4, 2, current, total, 1);
  step_copy->record_eps_T_ini(2, 3e-4, 2, current, total, 1);
  ASSERT_GE(step_copy->eps_T_ini.GetSize(), 2);
  EXPECT_DOUBLE_EQ(step_copy->eps_T_ini(2)(1), -3e-4);
  EXPECT_DOUBLE_EQ(step_copy->eps_T_ini(2)(2), -3e-4);
  EXPECT_DOUBLE_EQ(total_copy->eps_T_ini(2)(1), -3e-4);
  EXPECT_DOUBLE_EQ(total_copy->eps_T_ini(2)(2), -3e-4);
  // Without a total temperature load the record is an internal error.
  AOp_UM<Op_UM<ZKObject*>> none;
  EXPECT_EQ(zk_test::raised_by([&] { step_copy->record_eps_T_ini(1, 1.0, 1, current, none, 1); }).number, 303);
}

// The archive keeps the eleven fields; a schema 2 image loads with the defaults.
TEST_F(TemperatureLoadTest, ArchiveRoundTrip) {
  ASSERT_EQ(read("NODE_ID 1 NODE_VALUE 10 REF_NODE_VALUE 3 TIME_UNITS \"day\"").number, -1);
  ZKElementTemperatureLoad* t = load();
  ASSERT_NE(t, nullptr);
  ZKElementTemperatureLoad back;
  zk_test::load(zk_test::store(*t), back);
  EXPECT_EQ(node_values(back), (std::vector<double>{10}));
  EXPECT_EQ(node_values(back, true), (std::vector<double>{3}));
  EXPECT_EQ(back.time_units, 1);
  EXPECT_EQ(back.automatic, 0);
}

// The creep materials' humidity and temperature result: made by its class name, two
// items; without a creep material a point answers none.
TEST_F(TemperatureLoadTest, HumidityAndTemperatureAtPoints) {
  std::unique_ptr<ZKObject> made(
      ZKObject::create_object_of_kind("ZKData_CURRENT_ELEM_MP_HUMID_TEMPER", ZKDataAttr::GetThisClass(), 1));
  auto* attribute = dynamic_cast<ZKData_CURRENT_ELEM_MP_HUMID_TEMPER*>(made.get());
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(std::string(attribute->label().GetString()), "ELEM_MP_HUMID_TEMPER");
  EXPECT_EQ(attribute->number_of_items(), 2);
  EXPECT_EQ(std::string(attribute->item_label(1).GetString()), "Humidity");
  EXPECT_EQ(std::string(attribute->item_label(2).GetString()), "Temper.");
  AB_UM<int, int> ids;
  ids.AddF(5);
  unsigned status = 9, depth = 0;
  EXPECT_EQ(attribute->access_data(ids, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(depth, 1u);
}

// ---- NODAL TEMPERATURE and NODAL HUMIDITY ----

class NodalFieldTest : public StructuresInputTest {
 protected:
  std::vector<double> field(bool temperature = true) {
    AB_UM<double, double>& v = temperature ? model->nodal_temperatures : model->nodal_humidities;
    std::vector<double> out;
    for (int i = 1; i <= v.GetSize(); ++i) out.push_back(v(i));
    return out;
  }
  static constexpr const char* kModel =
      "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0  2 1 0 2  3 2 0 4\nSELECTION \"all\" LIST 1 2 3 7 ;\n";
};

// NODE 3 then TEMPERATURE 20.5 grows the array with zeros; BASE_TEMPERATURE sets the base.
TEST_F(NodalFieldTest, NodeValuesGrowTheField) {
  ASSERT_EQ(run(std::string(kModel) + "NODAL TEMPERATURE NODE 3 TEMPERATURE 20.5 BASE_TEMPERATURE 4\n").number, -1);
  EXPECT_EQ(field(), (std::vector<double>{0, 0, 20.5}));
  EXPECT_EQ(model->base_temperature, 4.0);
  ASSERT_EQ(run("NODAL HUMIDITY NODE 2 HUMIDITY 0.6 BASE_HUMIDITY 0.5\n").number, -1);
  EXPECT_EQ(field(false), (std::vector<double>{0, 0.6}));
  EXPECT_EQ(model->base_humidity, 0.5);
}

// CONST 10, COEFF_Z 2, VALUE 0.5: (10 + 2 z) 0.5 at every listed node; id 7 names no node
// (warning 722, the others are set). VALUE without a number keeps the factor 1.
TEST_F(NodalFieldTest, GeneratedFromTheCoordinates) {
  ASSERT_EQ(run(std::string(kModel) +
                "NODAL TEMPERATURE CONST 10 COEFF_Z 2 VALUE 0.5 SELECTION \"all\" GENERATE_TEMPERATURE\n")
                .number,
            -1);
  EXPECT_EQ(field(), (std::vector<double>{5, 7, 9}));
  EXPECT_NE((msg.str() + err.str() + out.str()).find("node_id"), std::string::npos);
  ASSERT_EQ(run("NODAL HUMIDITY VALUE CONST 0.25 SELECTION \"all\" GENERATE_HUMIDITY\n").number, -1);
  EXPECT_EQ(field(false), (std::vector<double>{0.25, 0.25, 0.25}));
}

// Errors: GENERATE without SELECTION 511, NODE 0 504, an unknown list 501, and a value
// before any NODE an input error naming the command.
TEST_F(NodalFieldTest, InputErrors) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {{"NODAL HUMIDITY GENERATE_HUMIDITY\n", 511},
                        {"NODAL TEMPERATURE NODE 0\n", 504},
                        {"NODAL TEMPERATURE SELECTION \"none\"\n", 501},
                        {"NODAL TEMPERATURE TEMPERATURE 3\n", 506},
                        {"NODAL HUMIDITY HUMIDITY 0.3\n", 506}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const zk_test::Raised r = run(std::string(kModel) + c.text);
    EXPECT_EQ(r.number, c.number);
    if (c.number == 506) EXPECT_NE(r.text.find("before NODE"), std::string::npos) << r.text;
  }
}

// ---- imported geometry ----

// The geometry file: 8 header bytes, the points (id, coordinates), then the elements
// (cell count, shape, cells of point positions).
void write_geometry(const std::string& path, int dim, const std::vector<std::pair<int32_t, std::vector<double>>>& points,
                    const std::vector<std::pair<int32_t, std::vector<int32_t>>>& quads) {
  std::string bytes(8, 'G');
  auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const int32_t P = static_cast<int32_t>(points.size()), d = dim;
  put(&P, 4);
  put(&d, 4);
  for (const auto& p : points) {
    put(&p.first, 4);
    for (double x : p.second) put(&x, 8);
  }
  if (!quads.empty()) {
    const int32_t M = static_cast<int32_t>(quads.size());
    put(&M, 4);
    for (const auto& q : quads) {
      const int32_t cells = 1, n = static_cast<int32_t>(q.second.size());
      put(&cells, 4);
      put(&q.first, 4);
      put(&n, 4);
      for (int32_t k : q.second) put(&k, 4);
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

typedef std::vector<std::vector<std::pair<int, double>>> Coeffs;

// The nodes lie on the line y = 0 (a node box without height: the grid still has cells).
// One imported quadrilateral (-1, -1)..(3, 1) around them: a node takes the four corner
// points with the bilinear weights; node 2 at (1, 0) is the centre: 1/4 each, node 1 at
// (0, 0) (xi = -1/2): 3/8, 1/8, 1/8, 3/8 for the corners (-1,-1), (3,-1), (3,1), (-1,1).
TEST_F(TemperatureLoadTest, ElementMappingOfAFlatNodeBox) {
  write_geometry(file("g.bin"), 2, {{21, {-1, -1}}, {22, {3, -1}}, {23, {3, 1}}, {24, {-1, 1}}}, {{3, {1, 2, 3, 4}}});
  ASSERT_EQ(run(kModel).number, -1);
  Coeffs coeffs;
  CString name = file("g.bin").c_str();
  ASSERT_EQ(zk_test::raised_by([&] { model->calculate_imported_geometry_coeffs(name, coeffs); }).number, -1);
  ASSERT_EQ(coeffs.size(), 3u);
  ASSERT_EQ(coeffs[0].size(), 4u);
  ASSERT_EQ(coeffs[1].size(), 4u);
  const double expected[4] = {0.375, 0.125, 0.125, 0.375};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(coeffs[0][i].first, 21 + i);
    EXPECT_NEAR(coeffs[0][i].second, expected[i], 1e-9) << i;
    EXPECT_EQ(coeffs[1][i].first, 21 + i);
    EXPECT_NEAR(coeffs[1][i].second, 0.25, 1e-9) << i;
  }
}

// A point file: a node on an imported point takes it alone with weight 1; points of
// another dimension are an internal error.
TEST_F(TemperatureLoadTest, PointMappingAndDimensionCheck) {
  write_geometry(file("p.bin"), 2, {{7, {0, 0}}, {8, {1, 0}}, {9, {2, 0}}}, {});
  ASSERT_EQ(run(kModel).number, -1);
  Coeffs coeffs;
  CString name = file("p.bin").c_str();
  ASSERT_EQ(zk_test::raised_by([&] { model->calculate_imported_geometry_coeffs(name, coeffs); }).number, -1);
  ASSERT_EQ(coeffs.size(), 3u);
  for (int u = 0; u < 3; ++u) {
    ASSERT_EQ(coeffs[u].size(), 1u);
    EXPECT_EQ(coeffs[u][0].first, 7 + u);
    EXPECT_EQ(coeffs[u][0].second, 1.0);
  }
  write_geometry(file("p3.bin"), 3, {{7, {0, 0, 0}}}, {});
  CString other = file("p3.bin").c_str();
  const zk_test::Raised r = zk_test::raised_by([&] { model->calculate_imported_geometry_coeffs(other, coeffs); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("import_dim==problem_dim"), std::string::npos) << r.text;
}

// Points only: node 2 at (1, 0) lies in the triangle (0.5, -1), (1.5, -1), (1, 1) and
// takes its barycentric weights, 1/2 for the apex and 1/4 for each base point (the
// nearest point first, equal distances in file order); nodes 1 and 3 lie outside the
// points' box and take their nearest point alone.
TEST_F(TemperatureLoadTest, PointMappingTakesTheEnclosingTriangle) {
  write_geometry(file("t.bin"), 2, {{31, {0.5, -1}}, {32, {1.5, -1}}, {33, {1, 1}}}, {});
  ASSERT_EQ(run(kModel).number, -1);
  Coeffs coeffs;
  CString name = file("t.bin").c_str();
  ASSERT_EQ(zk_test::raised_by([&] { model->calculate_imported_geometry_coeffs(name, coeffs); }).number, -1);
  ASSERT_EQ(coeffs.size(), 3u);
  ASSERT_EQ(coeffs[1].size(), 3u);
  const std::pair<int, double> expected[3] = {{33, 0.5}, {31, 0.25}, {32, 0.25}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(coeffs[1][i].first, expected[i].first) << i;
    EXPECT_NEAR(coeffs[1][i].second, expected[i].second, 1e-12) << i;
  }
  ASSERT_EQ(coeffs[0].size(), 1u);
  EXPECT_EQ(coeffs[0][0].first, 31);
  ASSERT_EQ(coeffs[2].size(), 1u);
  EXPECT_EQ(coeffs[2][0].first, 32);
}

// In space: the one node (1/4, 1/4, 1/4) (a node box that is a single point) inside the
// unit tetrahedron of the points takes 1/4 from each corner.
TEST_F(TemperatureLoadTest, PointMappingTakesTheEnclosingTetrahedron) {
  write_geometry(file("q.bin"), 3, {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}, {4, {0, 0, 1}}}, {});
  ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0.25 0.25 0.25\n").number, -1);
  Coeffs coeffs;
  CString name = file("q.bin").c_str();
  ASSERT_EQ(zk_test::raised_by([&] { model->calculate_imported_geometry_coeffs(name, coeffs); }).number, -1);
  ASSERT_EQ(coeffs.size(), 1u);
  ASSERT_EQ(coeffs[0].size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(coeffs[0][i].first, i + 1);
    EXPECT_NEAR(coeffs[0][i].second, 0.25, 1e-12) << i;
  }
}

// A history of the imported points mapped through the geometry: node 2 (the centre)
// takes (10 + 20 + 30 + 40) / 4 = 25 as its change, node 1 3/8 (10 + 40) + 1/8 (20 + 30)
// = 25 too; the start is 0.
TEST_F(TemperatureLoadTest, HistoryThroughTheGeometry) {
  write_geometry(file("g.bin"), 2, {{21, {-1, -1}}, {22, {3, -1}}, {23, {3, 1}}, {24, {-1, 1}}}, {{3, {1, 2, 3, 4}}});
  write_history(file("h.bin"), {{0.0, {{21, 0, 0}, {22, 0, 0}, {23, 0, 0}, {24, 0, 0}}},
                                {1.0, {{21, 0, 10}, {22, 0, 20}, {23, 0, 30}, {24, 0, 40}}}});
  ASSERT_EQ(read("IMPORT GEOMETRY \"" + file("g.bin") + "\" RESULTS \"" + file("h.bin") +
                 "\" REFERENCE 0 TARGET 1")
                .number,
            -1);
  ZKElementTemperatureLoad* t = load();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(node_values(*t).size(), 3u);
  EXPECT_NEAR(node_values(*t)[1], 25.0, 1e-9);
  EXPECT_NEAR(node_values(*t, true)[1], 0.0, 1e-12);
}

}  // namespace
