// The DXF reader over drawings written group by group: the layer table and the layer
// numbers of the entities, the four entity kinds, the decimal comma, and the refusal of
// damaged drawings (cut off, a count or line beyond the bounds, a code or coordinate
// that is no number), which leaves what was read before untouched.
#include <gtest/gtest.h>

#include <string>

#include "Dxf/MvDXFReader.h"
#include "DocumentTestSupport.h"
#include "DxfTestSupport.h"
#include "ZKArchiveBytes.h"

using namespace mv_test;

namespace {

const DxfGroups kHeader = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
const DxfGroups kEntities = {{0, "SECTION"}, {2, "ENTITIES"}};
const DxfGroups kEnd = {{0, "ENDSEC"}, {0, "EOF"}};

DxfGroups drawing(const DxfGroups& entities, const std::vector<std::string>& layers = {"0", "WALLS", "Windows"}) {
  DxfGroups g = kHeader;
  dxf_append(g, dxf_layer_table(layers));
  dxf_append(g, kEntities);
  dxf_append(g, entities);
  dxf_append(g, kEnd);
  return g;
}

bool read(Mv_DXF_Reader& reader, const std::string& bytes) {
  DxfFile file(bytes);
  return reader.open(file.path.c_str()) && reader.read();
}

Mv_DXF_Entity_Line* line_at(Mv_DXF_Reader& r, int i) { return mv_list_at<Mv_DXF_Entity_Line>(r.lines, i); }
Mv_DXF_Entity_PolyLine* polyline_at(Mv_DXF_Reader& r, int i) { return mv_list_at<Mv_DXF_Entity_PolyLine>(r.polylines, i); }

}  // namespace

TEST(DxfReader, AHeaderAloneGivesFourEmptyLists) {
  Mv_DXF_Reader reader;
  DxfGroups g = kHeader;
  g.push_back({0, "EOF"});
  ASSERT_TRUE(read(reader, dxf_text(g))) << reader.error;
  EXPECT_EQ(reader.points.GetSize() + reader.lines.GetSize() + reader.polylines.GetSize() + reader.layers.GetSize(), 0);
  EXPECT_STREQ(reader.error, "");
}

TEST(DxfReader, EntitiesTakeTheNumberOfTheirLayerByExactName) {
  Mv_DXF_Reader reader;
  DxfGroups e = dxf_line("Windows", 0, 0, 1, 1);
  dxf_append(e, dxf_line("windows", 0, 0, 1, 1));
  dxf_append(e, dxf_line("NOT THERE", 0, 0, 1, 1));
  dxf_append(e, {{0, "POINT"}, {8, "WALLS"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}});
  // Line ends of another system are read alike.
  ASSERT_TRUE(read(reader, dxf_text(drawing(e), "\r\n"))) << reader.error;
  ASSERT_EQ(reader.layers.GetSize(), 3);
  EXPECT_STREQ(mv_list_at<Mv_DXF_Entity_Layer>(reader.layers, 2)->name, "Windows");
  ASSERT_EQ(reader.lines.GetSize(), 3);
  EXPECT_EQ(line_at(reader, 0)->layer, 3);
  EXPECT_EQ(line_at(reader, 1)->layer, -1) << "letter case counts";
  EXPECT_EQ(line_at(reader, 2)->layer, -1);
  EXPECT_DOUBLE_EQ(line_at(reader, 0)->end.y, 1.0);
  ASSERT_EQ(reader.points.GetSize(), 1);
  const auto* p = mv_list_at<Mv_DXF_Entity_Point>(reader.points, 0);
  EXPECT_EQ(p->layer, 2);
  EXPECT_DOUBLE_EQ(p->position.x, 1.5);
  EXPECT_DOUBLE_EQ(p->position.z, 3.5);
  // Serial numbers tell the entities apart.
  EXPECT_NE(line_at(reader, 0)->serial, line_at(reader, 1)->serial);
  EXPECT_EQ(reader.find_layer("WALLS")->serial, 2);
  EXPECT_EQ(reader.find_layer("walls"), nullptr);
  // The layer counter runs on in a second reading.
  ASSERT_TRUE(read(reader, dxf_text(drawing(e))));
  EXPECT_EQ(line_at(reader, 0)->layer, 6);
}

TEST(DxfReader, ADecimalCommaReadsAsTheSameNumber) {
  Mv_DXF_Reader reader;
  ASSERT_TRUE(read(reader, dxf_text(drawing({{0, "LINE"}, {8, "0"}, {10, "2,75"}, {20, "-0,5"}, {11, "-"}, {21, "4.25"}}))))
      << reader.error;
  const auto* l = line_at(reader, 0);
  EXPECT_DOUBLE_EQ(l->start.x, 2.75);
  EXPECT_DOUBLE_EQ(l->start.y, -0.5);
  EXPECT_DOUBLE_EQ(l->end.x, 0.0) << "a lone minus is 0";
  EXPECT_DOUBLE_EQ(l->end.y, 4.25);
}

TEST(DxfReader, PolylinesKeepTheirVerticesInFileOrder) {
  Mv_DXF_Reader reader;
  DxfGroups e = {{0, "POLYLINE"}, {8, "WALLS"}, {66, "1"}, {70, "1"}};
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {5, 1}, {0, 1}})
    dxf_append(e, {{0, "VERTEX"}, {8, "WALLS"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "2"}});
  dxf_append(e, {{0, "SEQEND"}});
  // A lightweight one at an elevation lies at z 0; an x without its y adds no vertex, and
  // the group after it is passed over.
  dxf_append(e, {{0, "LWPOLYLINE"}, {8, "Windows"}, {90, "3"}, {38, "7.5"}, {10, "1"}, {20, "2"},
                 {10, "3"}, {42, "0.5"}, {10, "4"}, {20, "5"}});
  ASSERT_TRUE(read(reader, dxf_text(drawing(e)))) << reader.error;
  ASSERT_EQ(reader.polylines.GetSize(), 2);
  const auto* p = polyline_at(reader, 0);
  EXPECT_EQ(p->layer, 2);
  ASSERT_EQ(p->vertices.GetSize(), 4);
  EXPECT_DOUBLE_EQ(p->vertex(1)->x, 5.0);
  EXPECT_DOUBLE_EQ(p->vertex(2)->y, 1.0);
  EXPECT_DOUBLE_EQ(p->vertex(3)->z, 2.0);
  const auto* lw = polyline_at(reader, 1);
  EXPECT_EQ(lw->layer, 3);
  ASSERT_EQ(lw->vertices.GetSize(), 2);
  EXPECT_DOUBLE_EQ(lw->vertex(0)->z, 0.0);
  EXPECT_DOUBLE_EQ(lw->vertex(1)->x, 4.0);
  EXPECT_DOUBLE_EQ(lw->vertex(1)->y, 5.0);
}

// Each damage is refused with a text that says what and where; the lists of the drawing
// read before stay as they were.
TEST(DxfReader, RefusesDamagedDrawingsAndKeepsWhatWasRead) {
  const std::string good = dxf_text(drawing(dxf_line("WALLS", 0, 0, 5, 0.3)));
  // Up to the last coordinate of the line, before the group that ends its section.
  const std::string cut = good.substr(0, good.find("  0\nENDSEC", good.find("ENTITIES")));
  DxfGroups long_polyline = {{0, "LWPOLYLINE"}, {8, "0"}};
  for (int i = 0; i <= Mv_DXF_Reader::MAX_VERTICES; ++i) long_polyline.insert(long_polyline.end(), {{10, "1"}, {20, "2"}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"too many vertices", dxf_text(drawing(long_polyline)), "more than 100000 vertices in one polyline"},
      {"cut off before EOF", cut, "before its EOF marker"},
      {"code without value", good.substr(0, good.rfind("EOF")), "group code without its value"},
      {"empty file", "", "before its EOF marker"},
      {"huge vertex count", dxf_text(drawing({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4000000000"}, {10, "1"}, {20, "1"}})),
       "count 4000000000 is beyond the limit of 100000"},
      {"negative vertex count", dxf_text(drawing({{0, "LWPOLYLINE"}, {8, "0"}, {90, "-3"}})), "beyond the limit"},
      {"huge layer count", dxf_text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "99999999999"},
                                     {0, "ENDTAB"}, {0, "EOF"}}),
       "count 99999999999 is beyond"},
      {"bad coordinate", dxf_text(drawing({{0, "LINE"}, {8, "0"}, {10, "1.2.3"}})), "value \"1.2.3\" is no number"},
      {"coordinate not finite", dxf_text(drawing({{0, "POINT"}, {8, "0"}, {20, "nan"}})), "value \"nan\" is no number"},
      // A wall from it would be of infinite length.
      {"coordinate beyond the limit", dxf_text(drawing({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1e300"}})),
       "value 1e300 is beyond the limit of 10000000000"},
      {"negative coordinate beyond the limit", dxf_text(drawing({{0, "POINT"}, {8, "0"}, {10, "-2e15"}})),
       "value -2e15 is beyond the limit"},
      // Walls joined out there lose every digit of their lengths.
      {"coordinate beyond a building's scale", dxf_text(drawing({{0, "LINE"}, {8, "0"}, {10, "1e15"}, {20, "0"}})),
       "value 1e15 is beyond the limit of 10000000000"},
      {"bad group code", "  0\nSECTION\nabc\nHEADER\n  0\nEOF\n", "line 3: the group code \"abc\" is no number"},
      {"no group code", "  0\nSECTION\n  99999\nHEADER\n  0\nEOF\n", "line 3: 99999 is no DXF group code"},
      {"overlong line", "  0\nSECTION\n  2\n" + std::string(5000, 'A') + "\n  0\nEOF\n", "line 4 is longer than 4096"},
      {"overlong layer name", dxf_text(drawing({}, {std::string(300, 'L')})), "layer name is longer than 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mv_DXF_Reader reader;
    ASSERT_TRUE(read(reader, good)) << reader.error;
    const int layer_counter = reader.layer_counter;
    EXPECT_FALSE(read(reader, c.bytes));
    EXPECT_NE(std::string(reader.error.GetString()).find("The DXF file is damaged: "), std::string::npos) << reader.error;
    EXPECT_NE(std::string(reader.error.GetString()).find(c.says), std::string::npos) << reader.error;
    ASSERT_EQ(reader.lines.GetSize(), 1);
    EXPECT_DOUBLE_EQ(line_at(reader, 0)->end.y, 0.3);
    EXPECT_EQ(reader.layers.GetSize(), 3);
    EXPECT_EQ(reader.layer_counter, layer_counter);
  }
}

TEST(DxfReader, DeletesTheFileItRead) {
  DxfFile file(dxf_text(drawing({})));
  Mv_DXF_Reader reader;
  ASSERT_TRUE(reader.open(file.path.c_str()));
  ASSERT_TRUE(reader.read());
  EXPECT_TRUE(reader.delete_file());
  EXPECT_FALSE(std::filesystem::exists(file.path));
  EXPECT_FALSE(reader.delete_file());
  EXPECT_FALSE(reader.open("/nonexistent/drawing.dxf"));
}

// The entities are stored like every object of the system and read back whole (as the
// project's records are, with a document).
TEST(DxfEntities, AreStoredAndReadBack) {
  TestDorsellDoc doc;
  Mv_DXF_Entity_Layer layer;
  layer.name = "Wände";
  layer.serial = 4;
  Mv_DXF_Entity_Line line;
  line.layer = 4, line.used = 1, line.serial = 9;
  line.start = Mv_Point3D(1.5, -2.0, 0.25, 0.01);
  line.end = Mv_Point3D(6.0, 3.0, 0.0, 0.01);
  Mv_DXF_Entity_PolyLine polyline;
  polyline.layer = 2;
  for (double x : {0.0, 5.0, 5.0}) mv_list_append(polyline.vertices, new Mv_Point3D(x, x / 5.0, 0.0, 0.01));

  Mv_DXF_Entity_Layer layer_back;
  zk_test::load(zk_test::store(layer), layer_back);
  EXPECT_STREQ(layer_back.name, "Wände");
  EXPECT_EQ(layer_back.serial, 4);
  EXPECT_EQ(layer_back.layer, -1);
  Mv_DXF_Entity_Line line_back;
  zk_test::load(zk_test::store(line), line_back);
  EXPECT_EQ(line_back.layer, 4);
  EXPECT_EQ(line_back.used, 1);
  EXPECT_EQ(line_back.serial, 9);
  EXPECT_DOUBLE_EQ(line_back.start.z, 0.25);
  EXPECT_DOUBLE_EQ(line_back.end.y, 3.0);
  Mv_DXF_Entity_PolyLine polyline_back;
  zk_test::load(zk_test::store(polyline), polyline_back);
  ASSERT_EQ(polyline_back.vertices.GetSize(), 3);
  EXPECT_DOUBLE_EQ(polyline_back.vertex(2)->y, 1.0);
  // Copies are whole objects of their own.
  Mv_DXF_Entity_PolyLine copy(polyline);
  copy.vertex(0)->x = 7.0;
  EXPECT_DOUBLE_EQ(polyline.vertex(0)->x, 0.0);
}
