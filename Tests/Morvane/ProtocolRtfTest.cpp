// The protocol's rich text: escaping, the reader of the RTF subset and the document
// written from it, the writer's formats and numbering, the tables with their flushes
// into the view, and the protocol built from a small project and from results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ClassLib/CException.h"
#include "DocumentTestSupport.h"
#include "Project/MvMesh.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvResults.h"
#include "Protocol/MvProtocolBuilder.h"
#include "Protocol/MvProtocolView.h"
#include "Protocol/MvRtfDocument.h"
#include "Protocol/MvRtfPagination.h"
#include "Protocol/MvRtfTable.h"
#include "Protocol/MvProtocolWriting.h"
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"

using namespace mv_test;

namespace {

std::vector<const Mv_RtfBlock*> rows_of(const Mv_RtfContent& content) {
  std::vector<const Mv_RtfBlock*> rows;
  for (const Mv_RtfBlock& b : content.get_blocks())
    if (b.kind == Mv_RtfBlock::TABLE_ROW) rows.push_back(&b);
  return rows;
}

Mv_RtfContent parsed(const std::string& rtf) {
  Mv_RtfContent content;
  std::string error;
  EXPECT_TRUE(mv_read_rtf(rtf, content, &error)) << error;
  return content;
}

std::string count_text(int n) { return std::to_string(n); }

// The builder's style: sizes in points, grey header.
Mv_Rtf_TableStyle protocol_style() {
  Mv_Rtf_TableStyle s;
  s.header_size = 10;
  s.body_size = 12;
  s.header_back_color = 0x969696;
  return s;
}

}  // namespace

TEST(MvRtfEscape, SpecialAndNonAsciiCharacters) {
  const struct {
    const char* text;
    const char* rtf;
  } cases[] = {
      {"plain", "plain"},
      {"a{b}c\\d", "a\\{b\\}c\\\\d"},
      {"M\xC3\xBCller", "M\\u252?ller"},                         // u umlaut
      {"\xE2\x82\xAC", "\\u8364?"},                              // euro sign
      {"\xE6\x97\xA5", "\\u26085?"},                             // above 0x7FFF: negative in 16 bits
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},               // beyond the plane: a UTF-16 pair
      {"x\ny\tz", "x\\line y\\tab z"},
      {"\xFF", "\\u-3?"},                                        // not UTF-8: the replacement character
  };
  for (const auto& c : cases) EXPECT_EQ(mv_rtf_escape(c.text), c.rtf) << c.text;
}

TEST(MvRtfReader, TextWithEscapesSurvivesWritingAndReading) {
  const std::string name = "Haus {\xC3\x84} \\ \xC3\xB6\xE2\x82\xAC \xF0\x9F\x98\x80";
  Mv_RtfContent content;
  Mv_RtfCharFormat bold;
  bold.bold = true;
  bold.face = "Tahoma";
  bold.size = 300;
  content.append_text(name + "\n", bold);
  content.append_text("second", Mv_RtfCharFormat());
  const Mv_RtfContent back = parsed(content.to_rtf(0));
  ASSERT_EQ(back.get_blocks().size(), 2u);
  EXPECT_EQ(back.get_blocks()[0].text(), name);
  ASSERT_EQ(back.get_blocks()[0].runs.size(), 1u);
  EXPECT_TRUE(back.get_blocks()[0].runs[0].format == bold);
  EXPECT_EQ(back.get_blocks()[1].text(), "second");
}

TEST(MvRtfReader, TablesAndPicturesSurviveWritingAndReading) {
  Mv_RtfContent content;
  Mv_RtfContent row_fragment;
  const std::string table =
      "{\\rtf1{\\colortbl ;\\red0\\green0\\blue0;\\red150\\green150\\blue150;}"
      "\\trowd\\trqc\\clbrdrt\\brdrs\\brdrw20\\clcbpat2\\cellx4500\\clcbpat1\\cellx9000"
      "\\pard\\intbl{\\qc a\\{\\cell b\\u228?\\cell}\\row\\pard}";
  content.insert(parsed(table));
  // Shown at 4500 x 3000 twips, not at 15 twips a pixel.
  Mv_RtfPicture picture{600, 400, 4500, 3000, std::string("\x89PNG\r\n\x1a\n\0\xff", 10)};
  content.append_picture(picture);
  const Mv_RtfContent back = parsed(content.to_rtf(238));
  const auto rows = rows_of(back);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0]->cells.size(), 2u);
  EXPECT_EQ(rows[0]->alignment, MV_RTF_CENTER);
  EXPECT_EQ(rows[0]->cells[0].text(), "a{");
  EXPECT_EQ(rows[0]->cells[1].text(), "b\xC3\xA4");
  EXPECT_EQ(rows[0]->cells[0].right_edge, 4500);
  EXPECT_EQ(rows[0]->cells[1].right_edge, 9000);
  EXPECT_EQ(rows[0]->cells[0].shading, 0x969696);
  EXPECT_EQ(rows[0]->cells[1].shading, 0);
  EXPECT_EQ(rows[0]->cells[0].borders, MV_RTF_BORDER_TOP);
  EXPECT_EQ(rows[0]->cells[0].border_width, 20);
  EXPECT_EQ(rows[0]->cells[0].alignment, MV_RTF_CENTER);
  const Mv_RtfBlock& last = back.get_blocks().back();
  ASSERT_EQ(last.runs.size(), 1u);
  ASSERT_TRUE(last.runs[0].is_picture);
  EXPECT_EQ(last.runs[0].picture.width, 600);
  EXPECT_EQ(last.runs[0].picture.height, 400);
  EXPECT_EQ(last.runs[0].picture.shown_width, 4500);
  EXPECT_EQ(last.runs[0].picture.shown_height, 3000);
  EXPECT_EQ(last.runs[0].picture.png, picture.png);
}

TEST(MvRtfReader, RefusesWhatIsNoRtfDocument) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"plain text", "does not begin"},
      {"{\\rtf1 open {group}", "open"},
      {"{\\rtf1 a}}", "closing brace"},
      {"{\\rtf1 a} b", "after the document"},
  };
  for (const auto& c : cases) {
    Mv_RtfContent content;
    std::string error;
    EXPECT_FALSE(mv_read_rtf(c.text, content, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(MvProtocolWriter, ChapterAndSectionNumbering) {
  Mv_Protocol_RichEditView view;
  EXPECT_EQ(view.chapter_number, 0);
  EXPECT_EQ(view.section_number, 0);
  EXPECT_EQ(view.heading_level, 0);
  const struct {
    char step;  // c chapter, s section
    int chapter, section, level;
  } steps[] = {{'s', 0, 1, 2}, {'c', 1, 0, 1}, {'c', 2, 0, 1}, {'s', 2, 1, 2}, {'s', 2, 2, 2}, {'c', 3, 0, 1}};
  for (const auto& s : steps) {
    s.step == 'c' ? begin_chapter(view) : begin_section(view);
    EXPECT_EQ(view.chapter_number, s.chapter);
    EXPECT_EQ(view.section_number, s.section);
    EXPECT_EQ(view.heading_level, s.level);
  }
}

TEST(MvProtocolWriter, FormatsOfTheInsertionPoint) {
  TestDorsellDoc doc;
  doc.interface_font = "Tahoma CE";
  Mv_Protocol_RichEditView view;
  view.insertion_format.italic = view.insertion_format.underline = true;
  view.insertion_format.color = 0x0000FF;
  const struct {
    void (*apply)(Mv_Protocol_RichEditView&);
    int size;
    bool bold;
  } cases[] = {{begin_chapter, 300, true}, {set_body_format, 240, false}, {begin_section, 260, true},
               {set_bold_format, 240, true}, {set_body_format, 240, false}};
  for (const auto& c : cases) {
    c.apply(view);
    EXPECT_EQ(view.insertion_format.face, "Tahoma CE");
    EXPECT_EQ(view.insertion_format.size, c.size);
    EXPECT_EQ(view.insertion_format.bold, c.bold);
    EXPECT_FALSE(view.insertion_format.italic);
    EXPECT_FALSE(view.insertion_format.underline);
    EXPECT_EQ(view.insertion_format.color, 0u);
  }
  toggle_bold(view);
  EXPECT_TRUE(view.insertion_format.bold);
  toggle_bold(view);
  EXPECT_FALSE(view.insertion_format.bold);
  set_font_face(view, "A face name much longer than thirty-one characters");
  EXPECT_EQ(view.insertion_format.face, "A face name much longer than th");
}

TEST(MvProtocolWriter, HeadingInTheProtocolFontAndCharacterSet) {
  TestDorsellDoc doc;
  doc.language = 1029;  // Czech
  doc.interface_font = "Tahoma CE";
  Mv_Protocol_RichEditView view;
  begin_chapter(view);
  insert_heading(view, "1. \xC3\x9Avod {x}");
  append_text(view, "\n");
  set_body_format(view);
  append_text(view, "Body");
  const auto& blocks = view.content.get_blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].style, 1);
  EXPECT_EQ(blocks[0].text(), "1. \xC3\x9Avod {x}");
  ASSERT_EQ(blocks[0].runs.size(), 1u);
  EXPECT_TRUE(blocks[0].runs[0].format.bold);
  EXPECT_EQ(blocks[0].runs[0].format.face, "Tahoma CE");
  EXPECT_EQ(blocks[0].runs[0].format.size, 300);
  EXPECT_EQ(blocks[1].text(), "");
  EXPECT_EQ(blocks[2].text(), "Body");
  EXPECT_FALSE(blocks[2].runs[0].format.bold);
  const std::string rtf = view.content.to_rtf(protocol_charset());
  EXPECT_NE(rtf.find("\\fcharset238\\fprq2 Tahoma CE;"), std::string::npos);
  EXPECT_NE(rtf.find("{\\s1\\b heading 1;}"), std::string::npos);
  // The saved text reads back as it was.
  EXPECT_EQ(parsed(rtf).plain_text(), view.content.plain_text());
}

TEST(MvProtocolWriter, FragmentsEmptyBrokenAndLong) {
  Mv_Protocol_RichEditView view;
  append_text(view, "kept");
  insert_rtf(view, "");
  insert_rtf(view, "{\\rtf1 unbalanced {");
  EXPECT_EQ(view.content.plain_text(), "kept\n");
  // A fragment far beyond 100000 characters arrives whole, its rows after its header.
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.begin_document();
  table.add_even_row(2, {"head", "er"});
  for (int i = 0; i < 2000; ++i) table.add_even_row(2, {"row " + count_text(i), std::string(40, 'x')});
  table.finish();
  ASSERT_GT(table.get_rtf().size(), 100000u);
  insert_rtf(view, table.get_rtf());
  const auto rows = rows_of(view.content);
  ASSERT_EQ(rows.size(), 2001u);
  EXPECT_EQ(rows[2000]->cells[0].text(), "row 1999");
  EXPECT_EQ(rows[2000]->cells[0].runs[0].format.face, "Times new roman");
}

TEST(MvRtfTable, ColumnWidthsShadingAndStyleWords) {
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.begin_document();
  table.add_even_row(7, {"a", "b", "c", "d", "e", "f", "g"});
  table.add_pair_row("label", "value");
  const std::string rtf = table.get_rtf();
  EXPECT_NE(rtf.find("{\\colortbl ;\\red0\\green0\\blue0;\\red150\\green150\\blue150;\\red0\\green0\\blue0;"
                     "\\red255\\green255\\blue255;}"),
            std::string::npos);
  EXPECT_NE(rtf.find("\\f0\\b\\fs20\\i0\\ul0\\trowd\\trgaph71\\trleft-71\\trqc"), std::string::npos);
  EXPECT_NE(rtf.find("\\f1\\b0\\fs24\\i0\\ul0"), std::string::npos);
  table.finish();
  const Mv_RtfContent content = parsed(table.get_rtf());
  const auto rows = rows_of(content);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0]->cells.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rows[0]->cells[i].right_edge, 1285 * (i + 1));
    EXPECT_EQ(rows[0]->cells[i].shading, 0x969696);
    EXPECT_EQ(rows[0]->cells[i].borders, 15);
  }
  EXPECT_EQ(rows[1]->cells[1].right_edge, 9000);
  EXPECT_EQ(rows[1]->cells[1].shading, 0xFFFFFF);
  EXPECT_TRUE(rows[0]->cells[0].runs[0].format.bold);
  EXPECT_FALSE(rows[1]->cells[0].runs[0].format.bold);

  Mv_Rtf_TableStyle no_borders = protocol_style();
  no_borders.border_top = no_borders.border_bottom = no_borders.border_left = no_borders.border_right = 0;
  Mv_Rtf_Table plain;
  plain.set_style(no_borders);
  plain.begin_document();
  plain.add_even_row(2, {"a", "b"});
  EXPECT_EQ(plain.get_rtf().find("\\clbrdr"), std::string::npos);
  EXPECT_NE(plain.get_rtf().find("\\clcbpat2\\cellx4500"), std::string::npos);
}

TEST(MvRtfTable, ValueRowsAndTooFewCells) {
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.begin_document();
  table.add_value_row(30645, 0.0123);
  table.add_count_row(30644, 42);
  EXPECT_NE(table.get_rtf().find("\\cell 0.0123\\cell"), std::string::npos);
  EXPECT_NE(table.get_rtf().find("\\cell 42\\cell"), std::string::npos);
  const std::string before = table.get_rtf();
  CInvalidArgException* thrown = nullptr;
  try {
    table.add_even_row(3, {"only", "two"});
  } catch (CInvalidArgException* e) {
    thrown = e;
  }
  ASSERT_NE(thrown, nullptr);
  thrown->Delete();
  EXPECT_EQ(table.get_rtf(), before);
}

TEST(MvRtfTable, FlushesEveryFiftyRowsIntoTheView) {
  Mv_Protocol_RichEditView view;
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.view = &view;
  table.begin_document();
  table.add_even_row(2, {"header", "h"});
  for (int i = 1; i <= 120; ++i) table.add_even_row(2, {"body " + count_text(i), "b"});
  // Two documents of 50 rows reached the view; the last 21 rows wait for the builder.
  EXPECT_EQ(rows_of(view.content).size(), 100u);
  EXPECT_EQ(rows_of(parsed(table.get_rtf() + "}")).size(), 21u);
  table.finish();
  const auto rows = rows_of(view.content);
  ASSERT_EQ(rows.size(), 121u);
  EXPECT_EQ(rows[0]->cells[0].text(), "header");
  EXPECT_EQ(rows[0]->cells[0].shading, 0x969696);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->cells[0].text(), "body " + count_text(static_cast<int>(i)));
    EXPECT_EQ(rows[i]->cells[0].shading, 0xFFFFFF) << "row " << i << " is a body row";
    EXPECT_FALSE(rows[i]->cells[0].runs[0].format.bold);
  }
}

TEST(MvRtfTable, TwoTablesFilledInTurnReachTheViewInFlushOrder) {
  Mv_Protocol_RichEditView view;
  Mv_Rtf_Table first, second;
  for (Mv_Rtf_Table* t : {&first, &second}) {
    t->set_style(protocol_style());
    t->view = &view;
    t->begin_document();
  }
  for (int i = 1; i <= 60; ++i) {
    first.add_even_row(1, {"A" + count_text(i)});
    second.add_even_row(1, {"B" + count_text(i)});
  }
  first.finish();
  second.finish();
  std::vector<std::string> expected;
  for (const auto& [table, from, to] : {std::tuple{"A", 1, 50}, {"B", 1, 50}, {"A", 51, 60}, {"B", 51, 60}})
    for (int i = from; i <= to; ++i) expected.push_back(table + count_text(i));
  std::vector<std::string> got;
  for (const Mv_RtfBlock* row : rows_of(view.content)) got.push_back(row->cells[0].text());
  EXPECT_EQ(got, expected);
}

TEST(MvRtfTable, WithoutAViewNoRowIsLost) {
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.begin_document();
  table.add_even_row(1, {"header"});
  for (int i = 1; i <= 120; ++i) table.add_even_row(1, {"body " + count_text(i)});
  table.finish();
  const Mv_RtfContent content = parsed(table.get_rtf());
  const auto rows = rows_of(content);
  ASSERT_EQ(rows.size(), 121u);
  EXPECT_EQ(rows.back()->cells[0].text(), "body 120");
}

TEST(MvProtocolBuilder, ProtocolOfAProjectWithoutResults) {
  TestDorsellDoc doc;
  doc.title = "y.mrv";
  doc.path_name = "/p/Haus {1} \\y.mrv";
  doc.general_info.description = "Wohnhaus \\ M\xC3\xBCller";
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M {a}")->weight = 1800.0;
  Mv_Topology_Wall* wall = add<Mv_Topology_Wall>(doc.walls, 1);
  wall->length = 4.0;
  wall->thickness = 0.3;
  wall->height = 3.0;
  wall->material_id = 100;
  Mv_Protocol_RichEditView view;
  append_text(view, "an older protocol");
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(doc, view, settings, nullptr);
  EXPECT_EQ(settings.finished, 1);
  EXPECT_EQ(settings.protocol, &view);
  const Mv_RtfContent back = parsed(view.content.to_rtf(0));
  const std::string text = back.plain_text();
  EXPECT_EQ(text.find("an older protocol"), std::string::npos);
  for (const char* expected : {"1. Analysis information", "2. Code basis", "3. Analysis parameters", "4. Materials",
                               "5. Topology", "5.1. Walls", "5.4. Equivalent frame",
                               "6. Ceiling loads and storey masses", "7. Results",
                               "100\tM {a}\tMasonry\t1800.000",
                               "1\t0.000\t0.000\t0.000\t4.000\t3.000\t0.300\t0.000\tM {a}"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // The project's information stands on the title page of the saved protocol, escaped.
  const Mv_RtfCompletion completion = protocol_completion(&doc, 0);
  const std::string saved = parsed(view.content.to_rtf(0, &completion)).plain_text();
  for (const char* expected : {"Project\tHaus {1} \\y.mrv", "Description\tWohnhaus \\ M\xC3\xBCller"})
    EXPECT_NE(saved.find(expected), std::string::npos) << expected;
  // The idealisation says how the numbers of the results come about: the ULS capacity at the
  // interpolated fall to P_F of the largest force, as the evaluation takes it, and the
  // short-period rule of the target.
  for (const char* expected :
       {"\xCE\x93 = m* / \xCE\xA3 m_i \xCE\xA6_i\xC2\xB2", "d_y* = 2 (d_m* - E_m* / F_y*)",
        "d_t* = d_et* / q_u (1 + (q_u - 1) T_C / T*), at least d_et*", "d_t = \xCE\x93 d_t* (B.6)",
        "falls to P_F times the largest, interpolated linearly between the last step that kept it and the first "
        "that did not"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_EQ(text.find("the last step whose base force is at least"), std::string::npos);
  // The accidental eccentricity is a share of the floor's dimension, in per cent.
  EXPECT_NE(text.find("Accidental eccentricity [%]\t"), std::string::npos);
  // The brief protocol leaves the input chapters out.
  Mv_Print_Settings brief;
  print_protocol(doc, view, brief, nullptr);
  const std::string brief_text = view.content.plain_text();
  EXPECT_NE(brief_text.find("1. Analysis information"), std::string::npos);
  EXPECT_NE(brief_text.find("2. Code basis"), std::string::npos);
  // The code basis gives the seismic values: no chapter repeats them.
  EXPECT_NE(brief_text.find("3. Results"), std::string::npos);
  EXPECT_EQ(brief_text.find("Seismic parameters"), std::string::npos);
  EXPECT_EQ(brief_text.find("Materials"), std::string::npos);
}

// A pushover whose run ended at a step without equilibrium before its displacement
// criterion was decided reads "undecided" with the step, in its verification table and in
// the summary, its capacity and alpha_u lower bounds, and the building has no verdict; one
// that ended by the stop rule says so, with its capacity a lower bound. alpha_u = MAX_AG /
// a_g = 1.9 / 2.0 and 2.4 / 2.0.
TEST(MvProtocolBuilder, VerificationNamesWhatEndedTheCurveAndTheBuildingsVerdict) {
  TestDorsellDoc doc;
  doc.seismic_parameters.ag = 2.0;
  doc.analysis_parameters.p_d = 1.5;
  doc.analyses_settings.stop_criterion = Mv_Analyses_Settings::STOP_ULS_AND_DLS;
  for (const int kind : {MV_ANALYSIS_XPOS_EXCPOS_UNI, MV_ANALYSIS_XPOS_EXCPOS_TRI}) {
    const bool unconverged = kind == MV_ANALYSIS_XPOS_EXCPOS_UNI;
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = kind;
    Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    for (int n = 1; n <= 4; ++n) {
      r->step_numbers.Add(n);
      r->ld_force.Add(10.0 * n);
      r->ld_displacement.Add(0.001 * n);
      // Undecided ULS (0x1A) at the last step of the first; both decided (0x1E) in the second.
      r->po_status.Add(unconverged || n < 4 ? 0x1A : 0x1E);
      r->po_status_with_memory.Add(unconverged || n < 4 ? 0x1A : 0x1E);
      r->uls_capacity.Add(0.001 * n);
      r->d_t.Add(unconverged ? 0.003 : 0.002);
      r->d_td.Add(0.001);
      r->dls_capacity.Add(0.001 * n);
      r->max_accel_ground.Add(unconverged ? 1.9 : 2.4);
    }
    r->last_capacity_index = 3;
    r->unconverged_step = unconverged ? 5 : 0;
  }
  Mv_Protocol_RichEditView view;
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(doc, view, settings, nullptr);
  const std::string text = parsed(view.content.to_rtf(0)).plain_text();
  for (const char* row :
       {"End of the capacity curve\tstep 5 found no equilibrium and was taken back",
        "Ultimate limit state\tundecided (step 5 found no equilibrium before the displacement criterion was "
        "decided)",
        "alpha_u = MAX_AG / a_g\tat least 0.950",
        "End of the capacity curve\tthe run stopped after both limit states were decided",
        "ULS capacity C_ULS [mm]\tat least 4.000",
        // The margins (C - demand) / C: at least -12.5 % where the curve ended without
        // equilibrium (its capacity a lower bound), at least 25 % where the run stopped while
        // the building held; the storey drift never passed its limit, so each DLS capacity
        // is a lower bound.
        "(C_ULS - P_d d_t) / C_ULS [%]\tat least -12.500", "(C_ULS - P_d d_t) / C_ULS [%]\tat least 25.000",
        "DLS capacity C_DLS [mm]\tat least 4.000",
        "alpha_u = MAX_AG / a_g\tat least 1.200",
        // The summary: demand p_d d_t 4.5 mm against 4.0 mm, then 3.0 against 4.0.
        "not verified\tverified\t3.000\t4.500\t>= 4.000\tat least 0.950\tstep 5 found no equilibrium and was taken back",
        "verified\tverified\t2.000\t3.000\t>= 4.000\tat least 1.200\tthe run stopped after both limit states "
        "were decided",
        "Building: no verdict, not every analysis was run (not run: 03, 04, 05, 06, 07, 08, 09, 10, 11, 12, 13, 14, "
        "15, 16, 17; 01 undecided); no governing analysis: the smallest alpha_u, at least 0.950 of analysis 01",
        // The code basis names the end of each curve as the summary does.
        "X+, exc. pos, uni\t4\tStep 5 found no equilibrium and was taken back.",
        "X+, exc. pos, tri\t4\tThe run stopped after both limit states were decided."})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
}

// The body carries the element tables of the analysis the summary names as governing
// (a not verified one before a verified one of a smaller ratio of capacity to demand),
// the annex those of the other.
TEST(MvProtocolBuilder, BodyTablesOfTheSummarysGoverningAnalysis) {
  TestDorsellDoc doc;
  doc.seismic_parameters.ag = 2.0;
  doc.analysis_parameters.p_d = 1.5;
  doc.analyses_settings.stop_criterion = Mv_Analyses_Settings::STOP_ULS_AND_DLS;
  for (const int kind : {MV_ANALYSIS_XPOS_EXCPOS_UNI, MV_ANALYSIS_XPOS_EXCPOS_TRI}) {
    // The first fails: the force fell at 4 mm, short of p_d d_t 6 mm; the second verified,
    // 4 mm over 3 mm.
    const bool failing = kind == MV_ANALYSIS_XPOS_EXCPOS_UNI;
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = kind;
    Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    for (int n = 1; n <= 4; ++n) {
      r->step_numbers.Add(n);
      r->ld_force.Add(10.0 * n);
      r->ld_displacement.Add(failing && n == 4 ? 0.0045 : 0.001 * n);
      r->po_status.Add(n < 4 ? 0x1A : failing ? 0x1C : 0x1E);
      r->po_status_with_memory.Add(n < 4 ? 0x1A : failing ? 0x1C : 0x1E);
      r->uls_capacity.Add(0.001 * n);
      r->d_t.Add(failing ? 0.004 : 0.002);
      r->d_td.Add(0.001);
      r->dls_capacity.Add(0.001 * n);
      r->max_accel_ground.Add(failing ? 3.8 : 2.4);
    }
    r->last_capacity_index = 3;
    Mv_Results_Node* node = mv_list_append(r->node_results, new Mv_Results_Node);
    node->node_id = 3;
    for (int n = 1; n <= 4; ++n)
      for (int c = 6; c < 12; ++c) node->series[c].Add(0.001 * n);
  }
  Mv_Protocol_RichEditView view;
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(doc, view, settings, nullptr);
  const std::string text = parsed(view.content.to_rtf(0)).plain_text();
  const std::string governing = "governing analysis 01";
  EXPECT_NE(text.find("(not run: 03, 04, 05, 06, 07, 08, 09, 10, 11, 12, 13, 14, 15, 16, 17; 01 fails); " + governing),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("The tables of the governing analysis, X+, exc. pos, uni (the summary's governing analysis)"),
            std::string::npos)
      << text;
  // Displacements of the first in the body, of the second in the annex.
  const std::size_t body = text.find(". Displacements\n"), annex = text.find(". Annex: Displacements\n");
  ASSERT_NE(body, std::string::npos);
  ASSERT_NE(annex, std::string::npos);
  const std::string chapter = text.substr(body, text.find(". Component damages\n", body) - body);
  EXPECT_NE(chapter.find(". X+, exc. pos, uni\n"), std::string::npos) << chapter;
  EXPECT_EQ(chapter.find(". X+, exc. pos, tri\n"), std::string::npos) << chapter;
  const std::string in_annex = text.substr(annex, text.find(". Annex: Component damages\n", annex) - annex);
  EXPECT_EQ(in_annex.find(". X+, exc. pos, uni\n"), std::string::npos) << in_annex;
  EXPECT_NE(in_annex.find(". X+, exc. pos, tri\n"), std::string::npos) << in_annex;
}

TEST(MvProtocolBuilder, ProtocolFileBesideTheProject) {
  const struct {
    const char* project;
    const char* protocol;
  } cases[] = {{"/a/b/House.mrv", "/a/b/House.rtf"},
               {"House.mrv", "House.rtf"},
               {"/a.b/House", "/a.b/House.rtf"},
               {"/a/Haus {1} \\x.mrv", "/a/Haus {1} \\x.rtf"}};
  for (const auto& c : cases) EXPECT_EQ(protocol_path_of(c.project), c.protocol);
}

// The chapters of results at steps, over a static analysis of three recorded steps:
// two supports, one member and the control node; the vertical load of 10 kN is raised
// over two steps and held in the third.
class MvProtocolChapters : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.vertical_load_steps = 2;
    mv_list_append(doc.node_loads[MV_LOADS_VERTICAL_STATIC], new Mv_Mesh_NodeLoad(3, -10.0, 3));
    mv_list_append(doc.node_loads[MV_LOADS_VERTICAL_STATIC], new Mv_Mesh_NodeLoad(3, 99.0, 4));  // a moment
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = MV_ANALYSIS_STATIC;
    a->is_static = 1;
    Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = MV_ANALYSIS_STATIC;
    r->control_node_id = 3;
    for (int n = 1; n <= 3; ++n) {
      r->step_numbers.Add(n);
      r->ld_force.Add(0.0);
    }
    const double fz[2][3] = {{2.0, 6.0, 4.0}, {3.0, 4.0, 6.5}};
    for (int k = 0; k < 2; ++k) {
      Mv_Results_Node* support = mv_list_append(r->reaction_results, new Mv_Results_Node);
      support->node_id = k + 1;
      for (double f : fz[k]) support->series[2].Add(f);
    }
    Mv_Results_Node* control = mv_list_append(r->node_results, new Mv_Results_Node);
    control->node_id = 3;
    for (double y : {0.001, 0.002, 0.004}) {
      control->series[6].Add(0.0);
      control->series[7].Add(y);
      control->series[8].Add(0.0);
    }
    Mv_Results_Element* member = mv_list_append(r->element_results, new Mv_Results_Element);
    member->element_id = 7;
    for (double n : {-10.0, -20.0, -30.0}) member->series[0].Add(n);
    for (double u : {100.0, 100.0, 60.0}) member->series[8].Add(u);  // ultimate Nx' at node 1
    // Nx and My limited at node 1 in the last step.
    for (double w : {0.0, 0.0, 17.0}) member->series[Mv_Results_Element::FAILURE_WORD].Add(w);
  }

  std::string protocol(bool all_steps) {
    Mv_Protocol_RichEditView view;
    Mv_Print_Settings settings;
    settings.set_complete();
    settings.flags[MV_PRINT_ALL_STEPS] = all_steps ? 1 : 0;
    print_protocol(doc, view, settings, nullptr);
    return parsed(view.content.to_rtf(0)).plain_text();
  }

  TestDorsellDoc doc;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

int count_lines(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.compare(0, start.size(), start) == 0) return true;
  return false;
}

TEST_F(MvProtocolChapters, TablesAtTheUlsTargetStep) {
  const std::vector<std::string> lines = lines_of(protocol(false));
  for (const char* heading : {"8. Forces", "9. Reactions", "10. Displacements", "11. Component damages",
                              "12. Pushover diagrams", "13. Cross section check Static",
                              "14. Vertical loads and reactions"})
    EXPECT_EQ(count_lines(lines, heading), 1) << heading;
  // The pushover section check has no analysis to show and is left out.
  EXPECT_FALSE(has_line_starting(lines, "12. Cross section check"));
  // The static analysis's target step is its last: five chapters print the step.
  EXPECT_EQ(count_lines(lines, "Step 3"), 5);
  EXPECT_EQ(count_lines(lines, "Step 1"), 0);
  EXPECT_EQ(count_lines(lines, "Sum\t0.000\t0.000\t10.500\t0.000\t0.000\t0.000"), 1);
  EXPECT_TRUE(has_line_starting(lines, "7   |\t-30.000\t"));
  // 30 kN over an ultimate 60 kN; no ultimate force gives no ratio.
  EXPECT_EQ(count_lines(lines, "7   |\tNode 1\t0.500\t-\t-\t-\t-\t-\tNx,My\tlimit\xC2\xA0reached"), 1);
  EXPECT_EQ(count_lines(lines, "7   |\tMid\t-\t-\t-\t-\t-\t-\t-\twithin\xC2\xA0limits"), 1);
  // The whole load against 10.5 kN of reactions.
  EXPECT_EQ(count_lines(lines, "Static\t3\t10.000\t10.500\t0.500\t5.000"), 1);
  // The pushover diagram lists every step: the control node's Y displacement (the name
  // "Static" selects Y) and the summed vertical reactions.
  for (const char* row : {"1\t1.000\t0.000\t0.000\t5.000\t0.000\t", "3\t4.000\t0.000\t0.000\t10.500\t0.000\t"})
    EXPECT_TRUE(has_line_starting(lines, row)) << row;
}

TEST_F(MvProtocolChapters, TablesAtEveryStep) {
  const std::vector<std::string> lines = lines_of(protocol(true));
  for (const char* step : {"Step 1", "Step 2", "Step 3"}) EXPECT_EQ(count_lines(lines, step), 5) << step;
  // Half the load at the first step, all of it from the second on.
  // One table of all the analyses' steps.
  for (const char* row : {"Static\t1\t5.000\t5.000\t0.000\t0.000", "Static\t2\t10.000\t10.000\t0.000\t0.000",
                          "Static\t3\t10.000\t10.500\t0.500\t5.000"})
    EXPECT_EQ(count_lines(lines, row), 1) << row;
  EXPECT_EQ(count_lines(lines, "7   |\tNode 1\t0.100\t-\t-\t-\t-\t-\t-\twithin\xC2\xA0limits"), 1);
}

// An analysis that is not marked for printing, or was never computed, has no section.
TEST_F(MvProtocolChapters, UnprintedAnalysesAreLeftOut) {
  mv_list_at<Mv_Analysis_Information>(doc.analyses, 0)->selected = 0;
  const std::vector<std::string> lines = lines_of(protocol(true));
  EXPECT_EQ(count_lines(lines, "Step 1"), 0);
  EXPECT_EQ(count_lines(lines, "9.1. Static"), 0);
}

namespace {

// A protocol of two chapters and a section, as the builder writes them.
Mv_RtfContent headed_content() {
  Mv_Protocol_RichEditView view;
  for (const auto& [chapter, title] : {std::pair{true, "Analysis information"}, {false, "Walls {1}"},
                                       {true, "Results"}}) {
    mv_protocol_heading(view, chapter, title);
    append_text(view, "Body\n");
  }
  return view.content;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

// The saved protocol's completion, word by word: the information group with each of its
// fields, the A4 page, the footer with the page-number fields, the title page with the
// project's information, and the contents on a page of their own as a TOC field whose
// cached result holds every heading with the page it is laid out on (the title on page
// 1, the contents on 2, the text from 3), a bookmark around every heading.
TEST(MvRtfCompletion, InformationFooterAndContentsWords) {
  Mv_RtfCompletion c;
  c.information = {"Assessment protocol", "Haus {1}.mrv", "D. Signer", "ACME \\ Co", "Two storeys", 1798558200};
  c.footer_text = "Haus {1}.mrv";
  c.contents_title = "Contents";
  c.title_rows = {{"Designer", "D. Signer"}, {"Program", "Morvane 1.2"}};
  const std::string rtf = headed_content().to_rtf(0, &c);
  const struct {
    const char* words;
    std::size_t count;
  } cases[] = {
      {"{\\info{\\title Assessment protocol}{\\subject Haus \\{1\\}.mrv}{\\author D. Signer}"
       "{\\company ACME \\\\ Co}{\\doccomm Two storeys}{\\creatim\\yr2026\\mo12\\dy29\\hr15\\min30}}",
       1},
      {"\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134", 1},
      {"{\\footer\\pard\\plain\\qc {", 1},
      {"Haus \\{1\\}.mrv - Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
       "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 3}}}\\par}",
       1},
      {"\\fs40\\b Assessment protocol}\\par", 1},
      {"\\fs22\\b Designer}\\cell", 1},
      {"\\fs22 Morvane 1.2}\\cell", 1},
      {"\\pard\\plain\\pagebb\\ql\\sl-375\\slmult0 {\\f0\\fs30\\b Contents}\\par", 1},
      {"{\\field{\\*\\fldinst TOC \\\\o \"1-2\" \\\\h \\\\z}{\\fldrslt ", 1},
      // One entry per heading: a right tab with a dotted leader to the page reference,
      // whose cached result is the page.
      {"\\pard\\plain\\tqr\\tldot\\tx9638", 3},
      {"1. Analysis information\\tab {\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 3}}", 1},
      {"\\li360", 1},
      {"1.1. Walls \\{1\\}\\tab {\\field{\\*\\fldinst PAGEREF _Toc2 \\\\h}{\\fldrslt 3}}", 1},
      {"2. Results\\tab {\\field{\\*\\fldinst PAGEREF _Toc3 \\\\h}{\\fldrslt 3}}", 1},
      {"{\\fldrslt ?}", 0},
      // The text opens its page; headings stay with what follows.
      {"\\pard\\plain\\pagebb\\s1", 1},
      {"\\keepn {\\*\\bkmkstart _Toc", 3},
      {"{\\*\\bkmkstart _Toc", 3},
      {"{\\*\\bkmkend _Toc", 3},
      {"{\\*\\bkmkstart _Toc2}{\\f0\\fs26\\b\\cf1 1.1. Walls \\{1\\}}{\\*\\bkmkend _Toc2}", 1},
  };
  for (const auto& k : cases) EXPECT_EQ(count_of(rtf, k.words), k.count) << k.words << "\n" << rtf.substr(0, 2000);
  // The information and the page come before the text, the title before the contents,
  // the contents before the first heading, the footer once.
  EXPECT_LT(rtf.find("{\\info"), rtf.find("\\pard"));
  EXPECT_LT(rtf.find("Assessment protocol}\\par"), rtf.find("fldinst TOC"));
  EXPECT_LT(rtf.find("PAGEREF _Toc3"), rtf.find("{\\*\\bkmkstart _Toc1}"));
  // Read back, the text keeps its headings; the contents are plain paragraphs with
  // their pages.
  const Mv_RtfContent back = parsed(rtf);
  std::vector<std::string> headings;
  for (const Mv_RtfBlock& b : back.get_blocks())
    if (b.style > 0) headings.push_back(b.text());
  EXPECT_EQ(headings, (std::vector<std::string>{"1. Analysis information", "1.1. Walls {1}", "2. Results"}));
  EXPECT_NE(back.plain_text().find("1.1. Walls {1}\t3"), std::string::npos);
}

// The pages the contents give: the title page, a page of contents, and the text from
// the third page on, broken where a page is full by a break of the text's own, so that
// the word processor's pages are the ones the contents name.
TEST(MvRtfCompletion, ContentsGiveThePagesOfTheLayout) {
  Mv_Protocol_RichEditView view;
  mv_protocol_heading(view, true, "First");
  // 60 lines of 12 point text at an exact 15 points (300 twips): a page holds 14170
  // twips (16838 less the margins and 400 for what the estimates miss), so the lines go
  // on to page 4, where the second chapter follows them.
  for (int i = 0; i < 60; ++i) append_text(view, "line\n");
  mv_protocol_heading(view, true, "Second");
  append_text(view, "end\n");
  Mv_RtfCompletion c;
  c.contents_title = "Contents";
  const std::string rtf = view.content.to_rtf(0, &c);
  EXPECT_EQ(count_of(rtf, "1. First\\tab {\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 3}}"), 1u) << rtf;
  EXPECT_EQ(count_of(rtf, "2. Second\\tab {\\field{\\*\\fldinst PAGEREF _Toc2 \\\\h}{\\fldrslt 4}}"), 1u) << rtf;
  EXPECT_EQ(count_of(rtf, "{\\*\\fldinst NUMPAGES}{\\fldrslt 4}"), 1u);
  // The contents, the first chapter and the line that opens page 4 begin with a break.
  EXPECT_EQ(count_of(rtf, "\\pard\\plain\\pagebb"), 3u);
  EXPECT_EQ(count_of(rtf, "\\sl-300\\slmult0\\keep {\\f0\\fs24\\cf1 line}"), 60u) << "exact line heights";
}

// The lines a paragraph takes, wrapped at its words as a word processor wraps them, by
// the widths of the widest substitute face with 3 % for rounding: at 10 point a digit is
// 0.637 em (131.2 twips), a space 0.318 em (65.5 twips), and 1320 twips hold ten digits.
// "11111 22222222 3333" is less than two lines' worth, but no two of its words share a
// line. Lines are 250 twips.
TEST(MvRtfPagination, ParagraphLinesWrapAtWords) {
  const struct {
    const char* text;
    int lines;
  } cases[] = {{"11111 22222222 3333", 3},
               {"1111 22222", 1},
               {"1111 222222", 2},
               {"1234567890123456789012345", 3},  // a word longer than a line is broken
               {"short\nshort", 2},
               {"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Mv_RtfBlock b;
    Mv_RtfCharFormat f;
    f.size = 200;
    b.runs.push_back(Mv_RtfRun{c.text, f, false, {}});
    EXPECT_EQ(mv_rtf_paragraph_height(b, 1320), c.lines * 250);
  }
}

// A heading keeps with it the text that introduces a table and the table's first rows,
// as the word processor's keeping chain does: when they do not all fit the rest of the
// page, the page breaks before the heading, not between the text and its table.
TEST(MvRtfPagination, HeadingKeepsItsTextAndTable) {
  std::vector<Mv_RtfBlock> blocks;
  Mv_RtfCharFormat f;  // 12 point: lines of 300 twips
  auto paragraph = [&](const std::string& text, int style) {
    Mv_RtfBlock b;
    b.style = style;
    b.runs.push_back(Mv_RtfRun{text, f, false, {}});
    blocks.push_back(b);
  };
  // A page holds 13770 twips: 43 lines leave 870, room for the heading and its text
  // (600) but not for them with the table (4 rows of 320).
  for (int i = 0; i < 43; ++i) paragraph("line", 0);
  paragraph("1. Heading", 1);
  paragraph("The table:", 0);
  for (int r = 0; r < 4; ++r) {
    Mv_RtfBlock row;
    row.kind = Mv_RtfBlock::TABLE_ROW;
    row.header_row = r == 0;
    Mv_RtfCell cell;
    Mv_RtfCharFormat small;
    small.size = 200;
    cell.runs.push_back(Mv_RtfRun{"value", small, false, {}});
    cell.right_edge = 3000;
    row.cells.push_back(cell);
    blocks.push_back(row);
  }
  std::vector<const Mv_RtfBlock*> order;
  for (const Mv_RtfBlock& b : blocks) order.push_back(&b);
  ASSERT_EQ(mv_rtf_row_height(blocks[45]), 310);
  const Mv_RtfPageLayout layout = mv_rtf_paginate(order, 3);
  EXPECT_EQ(layout.page_of[42], 3);
  EXPECT_EQ(layout.break_before[43], 1) << "the heading opens the page";
  for (std::size_t b = 43; b < order.size(); ++b) {
    EXPECT_EQ(layout.page_of[b], 4) << b;
    if (b > 43) EXPECT_EQ(layout.break_before[b], 0) << b;
  }
  EXPECT_EQ(layout.last_page, 4);
}

// A line that names a picture goes to the next page with it: 43 lines leave 870 twips,
// room for the line (300) but not for the picture of 3000 twips with its 300 of room.
TEST(MvRtfPagination, LineThatNamesAPictureKeepsWithIt) {
  std::vector<Mv_RtfBlock> blocks;
  Mv_RtfCharFormat f;
  for (const char* text : std::vector<const char*>(43, "line")) {
    Mv_RtfBlock b;
    b.runs.push_back(Mv_RtfRun{text, f, false, {}});
    blocks.push_back(b);
  }
  Mv_RtfBlock name, picture;
  name.runs.push_back(Mv_RtfRun{"X+, exc. pos, uni", f, false, {}});
  picture.runs.push_back(Mv_RtfRun{"", f, true, Mv_RtfPicture{600, 400, 4500, 3000, "png"}});
  blocks.push_back(name);
  blocks.push_back(picture);
  std::vector<const Mv_RtfBlock*> order;
  for (const Mv_RtfBlock& b : blocks) order.push_back(&b);
  EXPECT_EQ(mv_rtf_paragraph_height(picture, MV_RTF_PORTRAIT_TEXT_WIDTH), 3300);
  const Mv_RtfPageLayout layout = mv_rtf_paginate(order, 3);
  EXPECT_EQ(layout.break_before[43], 1);
  EXPECT_EQ(layout.page_of[43], 4);
  EXPECT_EQ(layout.page_of[44], 4);
  EXPECT_EQ(layout.break_before[44], 0);
}

// A long table's parts (the view's documents of 50 rows) read as one table, however many
// empty paragraphs lie between them, so that its header row opens each of its pages; an
// empty paragraph at the end of turned pages takes no page of its own before the break.
TEST(MvRtfCompletion, PartsOfALongTableAndTheEndOfTurnedPages) {
  Mv_Protocol_RichEditView view;
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.view = &view;
  begin_page_section(view, MV_RTF_LANDSCAPE);
  table.begin_document();
  table.add_even_row(2, {"header", "h"});
  for (int i = 1; i <= 120; ++i) table.add_even_row(2, {"body " + count_text(i), "b"});
  table.finish();
  append_text(view, "\n");
  begin_page_section(view, MV_RTF_PORTRAIT);
  append_text(view, "after\n");
  Mv_RtfCompletion c;
  const Mv_RtfContent back = parsed(view.content.to_rtf(0, &c));
  const std::vector<Mv_RtfBlock>& blocks = back.get_blocks();
  // The rows follow each other; the header row repeats at each page break of the table.
  std::size_t first = 0, last = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (blocks[b].kind == Mv_RtfBlock::TABLE_ROW) (first == 0 ? first : last) = b, last = b;
  int headers = 0;
  for (std::size_t b = first; b <= last; ++b) {
    const bool row = blocks[b].kind == Mv_RtfBlock::TABLE_ROW;
    // Between rows only the page-break paragraphs of the layout, which hold no text.
    if (!row) EXPECT_TRUE(blocks[b].text().empty()) << b;
    headers += row && blocks[b].cells[0].text() == "header" ? 1 : 0;
  }
  // 121 rows of 370 twips (12 point) on turned pages of 11906 - 2268 - 800 = 8838: 23 a
  // page, 6 pages.
  EXPECT_EQ(headers, 6);
  // What follows the table is the upright section, with no empty paragraph before it.
  std::size_t section = last + 1;
  while (section < blocks.size() && blocks[section].section == MV_RTF_NO_SECTION) {
    EXPECT_FALSE(blocks[section].kind == Mv_RtfBlock::PARAGRAPH && blocks[section].text().empty() &&
                 section + 1 < blocks.size() && blocks[section + 1].section != MV_RTF_NO_SECTION)
        << section;
    ++section;
  }
  ASSERT_LT(section, blocks.size());
  EXPECT_EQ(blocks[section].section, MV_RTF_PORTRAIT);
}

// A project without its customer, designer or company gives a draft: the mark on the
// title page and on every footer; with them, none.
TEST(MvRtfCompletion, DraftWithoutTheProjectsInformation) {
  TestDorsellDoc doc;
  doc.path_name = "/p/Haus.mrv";
  doc.general_info.designer = "D. Signer";
  Mv_RtfCompletion c = protocol_completion(&doc, 1798558200);
  EXPECT_EQ(c.draft_mark, "DRAFT: the customer and company are not given");
  EXPECT_EQ(c.footer_text, "DRAFT - Haus.mrv");
  const std::string rtf = headed_content().to_rtf(0, &c);
  EXPECT_NE(rtf.find("DRAFT: the customer and company are not given}\\par"), std::string::npos);
  EXPECT_NE(rtf.find("{\\footer"), std::string::npos);
  EXPECT_NE(rtf.find("DRAFT - Haus.mrv - Page "), std::string::npos);
  doc.general_info.customer = "M\xC3\xBCller";
  doc.general_info.company = "ACME";
  c = protocol_completion(&doc, 1798558200);
  EXPECT_TRUE(c.draft_mark.empty());
  EXPECT_EQ(c.footer_text, "Haus.mrv");
  // The title rows: one program version and the engine's, the file's time as what it is.
  std::vector<std::string> labels;
  for (const auto& [label, value] : c.title_rows) labels.push_back(label);
  for (const char* label : {"Program", "Engine", "Project file modified"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Revision"), labels.end());
  EXPECT_EQ(mv_protocol_program_version(), "Morvane Version 3.11 Build 25648");
  EXPECT_EQ(mv_protocol_engine_version(), "ZELTO x64 Version 8.0.0.25561 modif.");
}

// The contents' own pages: 33 chapter entries of 395 twips (a line of 275 and 120 above)
// under the contents' heading (675) just fill a page of 13770, so the text begins on page
// 3; a title that wraps onto a second line pushes the last entry over, and the text
// begins on page 4.
TEST(MvRtfCompletion, ContentsPagesCountTheirWrappedEntries) {
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped);
    Mv_Protocol_RichEditView view;
    for (int i = 0; i < 33; ++i)
      mv_protocol_heading(view, true, i == 5 && wrapped ? std::string(50, 'W') : "Chapter");
    append_text(view, "end\n");
    Mv_RtfCompletion c;
    c.contents_title = "Contents";
    const std::string rtf = view.content.to_rtf(0, &c);
    const std::string first = "PAGEREF _Toc1 \\\\h}{\\fldrslt ";
    const std::size_t at = rtf.find(first);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::atoi(rtf.c_str() + at + first.size()), wrapped ? 4 : 3);
  }
}

TEST(MvRtfCompletion, EmptyFieldsAndNoCompletion) {
  const Mv_RtfContent content = headed_content();
  Mv_RtfCompletion bare;  // no texts, no time, no contents
  const std::string completed = content.to_rtf(0, &bare);
  EXPECT_EQ(count_of(completed, "{\\info}"), 1u);
  for (const char* absent : {"\\title", "\\author", "\\creatim", "PAGEREF", "bkmkstart", " - Page"})
    EXPECT_EQ(completed.find(absent), std::string::npos) << absent;
  EXPECT_EQ(count_of(completed, "Page {\\field{\\*\\fldinst PAGE}"), 1u);
  // The view's own text, as the pages show it, has no completion at all.
  const std::string plain = content.to_rtf(0);
  for (const char* absent : {"\\info", "\\footer", "\\fldinst", "bkmkstart"})
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
  EXPECT_NE(plain.find("\\paperw11906"), std::string::npos);
}

TEST(MvRtfCompletion, ProjectInformationOfTheCurrentDocument) {
  TestDorsellDoc doc;
  doc.path_name = "/p/Haus.mrv";
  doc.general_info.designer = "D. Signer";
  doc.general_info.company = "ACME";
  doc.general_info.description = "Two storeys";
  doc.general_info.customer = "M\xC3\xBCller";
  const Mv_RtfCompletion c = protocol_completion(&doc, 1798558200);
  EXPECT_EQ(c.information.title, "Assessment protocol");
  EXPECT_EQ(c.information.subject, "Haus.mrv");
  EXPECT_EQ(c.information.author, "D. Signer");
  EXPECT_EQ(c.information.company, "ACME");
  EXPECT_EQ(c.information.comment, "Two storeys; Customer: M\xC3\xBCller");
  EXPECT_EQ(c.information.created, 1798558200);
  EXPECT_EQ(c.footer_text, "Haus.mrv");
  EXPECT_EQ(c.contents_title, "Contents");
}

// Turned pages: a section break with the landscape page words, read back as such.
TEST(MvRtfSections, LandscapeSectionsSurviveWritingAndReading) {
  Mv_Protocol_RichEditView view;
  append_text(view, "upright");
  EXPECT_EQ(current_text_width(view), MV_RTF_PORTRAIT_TEXT_WIDTH);
  begin_page_section(view, MV_RTF_LANDSCAPE);
  append_text(view, "turned\n");
  EXPECT_EQ(current_text_width(view), MV_RTF_LANDSCAPE_TEXT_WIDTH);
  begin_page_section(view, MV_RTF_LANDSCAPE);  // already turned: no new section
  begin_page_section(view, MV_RTF_PORTRAIT);
  append_text(view, "upright again");
  const std::string rtf = view.content.to_rtf(0);
  EXPECT_EQ(count_of(rtf, "\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn1134"), 1u);
  EXPECT_EQ(count_of(rtf, "\\sect\\sectd\\pgwsxn11906\\pghsxn16838"), 1u);
  const Mv_RtfContent back = parsed(rtf);
  std::vector<std::pair<std::string, int>> sections;
  for (const Mv_RtfBlock& b : back.get_blocks())
    if (b.section != MV_RTF_NO_SECTION) sections.emplace_back(b.text(), b.section);
  EXPECT_EQ(sections, (std::vector<std::pair<std::string, int>>{{"turned", MV_RTF_LANDSCAPE},
                                                                {"upright again", MV_RTF_PORTRAIT}}));
  EXPECT_FALSE(back.is_landscape());
}

// Columns are at least as wide as their longest word (bold header words at 0.8 em,
// body words at 0.66 em, plus 202 twips of gap and borders); 10 point type is 200
// twips to the em.
TEST(MvProtocolTables, ColumnsAsWideAsTheirWords) {
  Mv_Rtf_TableStyle style = protocol_style();
  style.header_size = style.body_size = 20;
  const struct {
    std::vector<std::string> header;
    std::vector<std::string> row;
    int page;
    std::vector<int> widths;  // empty: the words do not fit
  } cases[] = {
      // The lines fit: "Thickness [m]" 13 x 160 + 202 = 2282, "x" 160 + 202 = 362; the
      // 9000 - 2644 = 6356 left up to the usual width are shared evenly.
      {{"Thickness [m]", "x"}, {"0.300", "1"}, 9638, {2282 + 3178, 362 + 3178}},
      // The lines do not fit in 4000: "Thickness" 9 x 160 + 202 = 1642 and "Material"
      // 1482 stay; the room left (876) goes to the header line that would wrap (its line
      // 25 x 160 + 202 = 4202), none to "Material", whose line is its word.
      {{"Thickness of the wall [m]", "Material"}, {"0.300", "Brick"}, 4000, {1642 + 876, 1482}},
      // Words of 30 letters in 3 columns do not fit an upright page.
      {{std::string(30, 'W'), std::string(30, 'W'), std::string(30, 'W')}, {"1", "2", "3"}, 9638, {}},
  };
  for (const auto& c : cases) {
    const std::vector<int> widths = mv_protocol_column_widths(style, c.header, {c.row}, c.page);
    if (c.widths.empty()) {
      EXPECT_TRUE(widths.empty()) << c.header[0];
      continue;
    }
    ASSERT_EQ(widths.size(), c.widths.size()) << c.header[0];
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 2) << c.header[0] << " " << i;
  }
}

// A table too wide for upright pages gets turned pages; the next heading is upright again.
TEST(MvProtocolTables, WideTableTurnsThePagesUntilTheNextHeading) {
  Mv_Protocol_RichEditView view;
  Mv_Rtf_Table table;
  table.set_style(protocol_style());
  table.view = &view;
  mv_protocol_heading(view, true, "Chapter");
  std::vector<std::string> header, row;
  for (int c = 0; c < 14; ++c) {
    header.push_back("Column\n[kNm]");
    row.push_back("-1234.567");
  }
  mv_protocol_grid_table(table, header, {row});
  EXPECT_TRUE(view.content.is_landscape());
  EXPECT_EQ(view.turned_for_table, 1);
  int right_edge = 0;
  for (const Mv_RtfBlock* r : rows_of(view.content)) right_edge = std::max(right_edge, r->cells.back().right_edge);
  EXPECT_GT(right_edge, MV_RTF_PORTRAIT_TEXT_WIDTH);
  EXPECT_LE(right_edge, MV_RTF_LANDSCAPE_TEXT_WIDTH);
  // A narrow table on the turned pages stays there; the next heading turns them back.
  mv_protocol_grid_table(table, {"a", "b"}, {{"1", "2"}});
  EXPECT_TRUE(view.content.is_landscape());
  mv_protocol_heading(view, false, "Section");
  EXPECT_FALSE(view.content.is_landscape());
  EXPECT_EQ(view.turned_for_table, 0);
  EXPECT_EQ(view.content.get_blocks().size() > 0, true);
}

// The input chapters print what the verdict rests on: the mortar's display name, the
// weights of the materials (a lintel's that of its concrete), the assessment parameters, the masonry strengths as used, the ceiling loads with their
// factors and the storey masses.
TEST(MvProtocolBuilder, InputChaptersOfTheAssessment) {
  TestDorsellDoc doc;
  add<Mv_Material_Mortar>(doc.mortars, 302, "M5 MV_NAME_GENERALPURPOSE");
  Mv_Material_Masonry_Plain* m = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "Brick masonry");
  m->fk = 4.5;
  m->fkh = 2.0;
  m->fvk0 = 0.3;
  m->E = 4500.0;
  m->G = 1800.0;
  m->gamma_M = 2.2;
  m->fk_fmean = 0.7;
  m->mortar_id = 302;
  // A lintel weighs what its concrete weighs; one without a concrete has no weight to print.
  add<Mv_Material_Concrete>(doc.concretes, 200, "C25/30")->weight = 2500.0;
  add<Mv_Material_Lintel>(doc.lintels, 300, "Lintel 30/20")->concrete_id = 200;
  add<Mv_Material_Lintel>(doc.lintels, 301, "Lintel bare");
  Mv_AnalysisParameters& a = doc.analysis_parameters;
  a.masonry_bending_drift = 0.008;
  a.masonry_shear_drift = 0.004;
  a.masonry_damage_drift = 0.005;
  a.crack_coefficient = 0.5;
  a.importance_factor = 1.2;
  a.p_d = 1.5;
  a.p_f = 0.8;
  a.load_eccentricity = 5.0;
  a.use_mean_values = 1;
  Mv_Topology_Ceiling* ceiling = add<Mv_Topology_Ceiling>(doc.ceilings, 50, "First floor");
  Mv_CeilingLoad* load = mv_list_append(doc.ceiling_loads, new Mv_CeilingLoad);
  load->name = "Residential";
  load->ceiling_id = ceiling->id;
  load->dead_load = 3.0;
  load->permanent_load = 1.0;
  load->live_load = 2.0;
  load->snow_load = 0.0;
  load->gamma_gp = 1.0;
  load->phi_l = 0.6;
  load->psi_2l = 0.8;
  load->gamma_gs = 1.35;
  load->gamma_ql = 1.5;
  // Lateral loads at 3 m and 6 m: the storey bands are (1.5, 4.5] and (4.5, 6]; the load
  // at 1 m goes straight into the foundations.
  for (const auto& [id, z] : {std::pair{1, 3.0}, {2, 6.0}, {3, 2.0}, {4, 1.0}}) {
    Mv_Mesh_Node* n = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.0, 0.0, z));
    n->id = id;
  }
  for (int id : {1, 2}) mv_list_append(doc.node_loads[MV_LOADS_PATTERN_1], new Mv_Mesh_NodeLoad(id, 1.0, 1));
  for (const auto& [id, f] : {std::pair{1, -100.0}, {3, -20.0}, {2, -50.0}, {4, -30.0}})
    mv_list_append(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER], new Mv_Mesh_NodeLoad(id, f, 3));
  Mv_Protocol_RichEditView view;
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(doc, view, settings, nullptr);
  const std::vector<std::string> lines = lines_of(parsed(view.content.to_rtf(0)).plain_text());
  for (const char* line :
       {"302\tM5 General purpose\tMortar\t1800.000", "200\tC25/30\tConcrete\t2500.000",
        "300\tLintel 30/20\tLintel\t2500.000", "301\tLintel bare\tLintel\t-",
        // f_m = 4.5 / 0.7 = 6.429, f_m,h = 2 / 0.7 = 2.857, f_vm0 = 0.3 / 0.7 = 0.429;
        // f_d = 4.5 / 2.2 = 2.045, f_d,h = 2 / 2.2 = 0.909, f_vd0 = 0.3 / 2.2 = 0.136.
        "Brick masonry\t4.500\t2.000\t0.300\t4500.000\t1800.000\t2.200\t0.700",
        "Brick masonry\t6.429\t2.857\t0.429\t2.045\t0.909\t0.136",
        "Masonry: Bending drift lim.\t0.00800", "Masonry: Shear drift lim.\t0.00400",
        "Damage limit (storey drift, DLS)\t0.00500", "Coef. of cracks\t0.500", "Importance factor (\xCE\xB3_I)\t1.200",
        "P_d (ULS target factor)\t1.500", "P_f (force ratio of the ULS)\t0.800", "Eccentricity of load [%]\t5.000",
        "Use mean values (PushOver)\tYes",
        // Pushover 1 (3 + 1) + 0.6 x 0.8 x 2 = 4.96; static 1.35 (3 + 1) + 1.5 x 2 = 8.4.
        "Ceiling load\tResidential", "Floor\tFirst floor", "Dead load [kN/m2]\t3.000",
        "Permanent load [kN/m2]\t1.000", "Live load [kN/m2]\t2.000", "Pushover \xCE\xB3_Gp\t1.000",
        "Pushover \xCF\x86_L\t0.600", "Pushover \xCF\x88_2L\t0.800", "Static \xCE\xB3_Gs\t1.350",
        "Static \xCE\xB3_QL\t1.500",
        "Pushover load [kN/m2]\t4.960", "Static load [kN/m2]\t8.400",
        // 120 kN / 9.81 = 12.232 t at 3 m, 50 kN / 9.81 = 5.097 t at 6 m.
        "1\t3.000\t120.000\t12.232", "2\t6.000\t50.000\t5.097", "Sum\t\t170.000\t17.329"})
    EXPECT_EQ(count_lines(lines, line), 1) << line;
  for (const std::string& l : lines) EXPECT_EQ(l.find("MV_NAME"), std::string::npos) << l;
  if (HasFailure())
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

// The verification of a pushover in the page's millimetres at the last capacity step,
// magnitudes in the push direction, with the N2 values of its results; the static
// analysis names its vertical reaction.
TEST(MvProtocolBuilder, VerificationInMillimetresWithTheN2Values) {
  TestDorsellDoc doc;
  doc.analysis_parameters.p_d = 1.5;
  Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
  a->kind = MV_ANALYSIS_XNEG_EXCPOS_UNI;
  a->direction = -1;
  a->pushover_parameters.displacement_factor = a->pushover_parameters.force_factor = 1.2;
  a->pushover_parameters.normalised_mass = 100.0;
  Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
  r->kind = a->kind;
  for (double f : {0.0, -150.0, -300.0}) r->ld_force.Add(f);
  for (double d : {0.0, -0.004, -0.0213}) r->ld_displacement.Add(d);
  // Two evaluated steps; the capacity was last recorded at the first.
  for (double v : {0.0127, 0.0130}) r->d_td.Add(v), r->d_t.Add(v);
  r->dls_capacity.Add(0.0193);
  r->uls_capacity.Add(0.0193);
  r->last_capacity_index = 0;
  r->period_t_norm.Add(0.178);
  // SDOF curve (0, 0), (d_y* 2 mm, F_y*/m* 2.5 m/s2); period line (0, 0), (d_et* 5 mm,
  // S_e 6 m/s2); capacity curve (0, 0), (Gamma d_y*, Gamma F_y* = 300 kN).
  for (const auto& [line, values] : std::vector<std::pair<int, std::vector<double>>>{
           {2, {0.0, 0.002, 0.01}}, {3, {0.0, 2.5, 2.5}}, {4, {0.0, 0.005}}, {5, {0.0, 6.0}},
           {6, {0.0, 0.0024, 0.012}}, {7, {0.0, 300.0, 300.0}}})
    for (double v : values) r->chart_series[line].Add(v);
  Mv_Protocol_RichEditView view;
  Mv_Print_Settings settings;
  print_protocol(doc, view, settings, nullptr);
  const std::vector<std::string> lines = lines_of(parsed(view.content.to_rtf(0)).plain_text());
  for (const char* line : {"Max. base force [kN]\t300.000", "Control displacement at the end [mm]\t21.300",
                           "DLS target [mm]\t12.700", "DLS capacity C_DLS [mm]\t19.300",
                           "ULS target x 1.50 [mm]\t19.050", "ULS capacity C_ULS [mm]\t19.300",
                           // (19.3 - 12.7) / 19.3 and (19.3 - 19.05) / 19.3.
                           "(C_DLS - d_t,DLS) / C_DLS [%]\t34.197", "(C_ULS - P_d d_t) / C_ULS [%]\t1.295",
                           "\xCE\x93 (transformation factor)\t1.200", "m* [t]\t100.000", "T* [s]\t0.178",
                           // F_y* = 300 / 1.2 = 250 kN; q_u = 6 / 2.5 = 2.4.
                           "F_y* [kN]\t250.000", "d_y* [mm]\t2.000", "S_e(T*) [m/s2]\t6.000",
                           "q_u = S_e(T*) m* / F_y*\t2.400", "d_et* [mm]\t5.000"})
    EXPECT_EQ(count_lines(lines, line), 1) << line;

  // A uniform pattern's factor, 1 but for its last bit, reads with three decimals as its
  // neighbours do.
  a->pushover_parameters.displacement_factor = std::nextafter(1.0, 0.0);
  print_protocol(doc, view, settings, nullptr);
  EXPECT_EQ(count_lines(lines_of(parsed(view.content.to_rtf(0)).plain_text()),
                        "\xCE\x93 (transformation factor)\t1.000"),
            1);

  // The static analysis: the vertical reaction and the vertical displacement.
  a->kind = r->kind = MV_ANALYSIS_STATIC;
  a->is_static = 1;
  print_protocol(doc, view, settings, nullptr);
  const std::vector<std::string> static_lines = lines_of(parsed(view.content.to_rtf(0)).plain_text());
  EXPECT_EQ(count_lines(static_lines, "Sum of the vertical reactions, largest over the steps [kN]\t300.000"), 1);
  EXPECT_EQ(count_lines(static_lines, "Vertical displacement at the end [mm]\t-21.300"), 1);
  for (const std::string& l : static_lines) EXPECT_EQ(l.find("Max. base force"), std::string::npos);
}

// The signs of the four push directions: the verification gives the base force and the
// end displacement as magnitudes beside the page's targets and capacities, while the
// pushover diagram and the reactions keep the global signs of the page's step table,
// and both chapters say so. Supports resist the push: a push in +X gives negative X
// reactions. Three steps: gravity, 150 kN at 4 mm, 300 kN at 21.3 mm; 400 kN upwards.
TEST(MvProtocolBuilder, SignsOfThePushDirections) {
  const struct {
    int kind;
    int axis;     // 0 X, 1 Y
    double sign;  // of the push
    const char* end_row;       // pushover diagram, step 3
    const char* reaction_row;  // reactions of the support at step 3
  } cases[] = {
      {MV_ANALYSIS_XPOS_EXCPOS_UNI, 0, 1.0, "3\t21.300\t-300.000\t0.000\t400.000\t0.000120\t",
       "1\t-300.000\t0.000\t400.000\t0.000\t0.000\t0.000"},
      {MV_ANALYSIS_XNEG_EXCNEG_TRI, 0, -1.0, "3\t-21.300\t300.000\t0.000\t400.000\t0.000120\t",
       "1\t300.000\t0.000\t400.000\t0.000\t0.000\t0.000"},
      {MV_ANALYSIS_YPOS_EXCNEG_UNI, 1, 1.0, "3\t21.300\t-300.000\t0.000\t400.000\t0.000120\t",
       "1\t0.000\t-300.000\t400.000\t0.000\t0.000\t0.000"},
      {MV_ANALYSIS_YNEG_EXCPOS_TRI, 1, -1.0, "3\t-21.300\t300.000\t0.000\t400.000\t0.000120\t",
       "1\t0.000\t300.000\t400.000\t0.000\t0.000\t0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TestDorsellDoc doc;
    doc.analysis_parameters.p_d = 1.0;
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = c.kind;
    Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = c.kind;
    r->control_node_id = 3;
    Mv_Results_Node* support = mv_list_append(r->reaction_results, new Mv_Results_Node);
    support->node_id = 1;
    Mv_Results_Node* control = mv_list_append(r->node_results, new Mv_Results_Node);
    control->node_id = 3;
    const double forces[3] = {0.0, 150.0, 300.0}, displacements[3] = {0.0, 0.004, 0.0213};
    for (int s = 0; s < 3; ++s) {
      r->step_numbers.Add(s + 1);
      // No signed zero: the gravity step reads 0.000 in every direction.
      r->ld_force.Add(s == 0 ? 0.0 : c.sign * forces[s]);
      r->ld_displacement.Add(s == 0 ? 0.0 : c.sign * displacements[s]);
      for (int k = 0; k < 6; ++k)
        support->series[k].Add(k == c.axis && s > 0 ? -c.sign * forces[s] : k == 2 ? 400.0 : 0.0);
      for (int k = 6; k < 11; ++k) control->series[k].Add(k == 6 + c.axis && s > 0 ? c.sign * displacements[s] : 0.0);
      // The twist about the vertical axis, a few 1e-5 rad.
      control->series[11].Add(s == 0 ? 0.0 : s == 1 ? 2.5e-5 : 1.2e-4);
    }
    r->d_td.Add(0.0127), r->d_t.Add(0.0130), r->dls_capacity.Add(0.0193), r->uls_capacity.Add(0.0250);
    r->last_capacity_index = 0;
    Mv_Protocol_RichEditView view;
    Mv_Print_Settings settings;
    settings.set_brief();
    for (int f : {MV_PRINT_SUMMARY, MV_PRINT_REACTIONS, MV_PRINT_PUSHOVER_DIAGRAMS, MV_PRINT_ALL_STEPS})
      settings.flags[f] = 1;
    print_protocol(doc, view, settings, nullptr);
    const std::string text = parsed(view.content.to_rtf(0)).plain_text();
    const std::vector<std::string> lines = lines_of(text);
    for (const char* line : {"Max. base force [kN]\t300.000", "Control displacement at the end [mm]\t21.300",
                             "DLS target [mm]\t12.700", "DLS capacity C_DLS [mm]\t19.300",
                             "ULS target x 1.00 [mm]\t13.000", "ULS capacity C_ULS [mm]\t25.000", c.reaction_row})
      EXPECT_EQ(count_lines(lines, line), 1) << line;
    EXPECT_TRUE(has_line_starting(lines, c.end_row)) << c.end_row;
    EXPECT_TRUE(has_line_starting(lines, "1\t0.000\t0.000\t0.000\t400.000\t0.000000\t"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("2\t", 0) == 0 && l.find("\t0.000025\t") != std::string::npos;
    }));
    EXPECT_NE(text.find("[rad]"), std::string::npos);
    // The convention where the signed values stand: the reactions and the pushover diagram.
    for (const char* note : {"a push in +X gives negative X reactions", "gives negative horizontal reactions"})
      EXPECT_NE(text.find(note), std::string::npos) << note;
  }
}

// The static analysis's verification block: the sum of the vertical reactions apart from
// the largest single one, the piers and the spandrels that reached a limit at the last
// step, and the verdict, which the piers alone decide. A frame of one pier (z 0 to 3)
// and two spandrels (at z 3) over two supports.
TEST(MvProtocolBuilder, StaticBlockWithFailingSpandrels) {
  const struct {
    const char* name;
    bool pier_fails;
    int spandrels_failing;
    const char* piers_row;
    const char* spandrels_row;
    const char* verdict_row;
  } cases[] = {
      {"spandrels only", false, 2, "Piers with a limit reached\t0",
       "Spandrels and lintels marked at a limit (not checked)\t2", "Limit states\tverified"},
      {"a pier too", true, 1, "Piers with a limit reached\t1", "Spandrels and lintels marked at a limit (not checked)\t1",
       "Limit states\tnot verified"},
      {"none", false, 0, "Piers with a limit reached\t0", "Spandrels and lintels marked at a limit (not checked)\t0",
       "Limit states\tverified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    for (const auto& [id, z] : {std::pair{1, 0.0}, {2, 3.0}, {3, 3.0}, {4, 3.0}}) {
      Mv_Mesh_Node* n = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(id * 1.0, 0.0, z));
      n->id = id;
    }
    for (const auto& [id, i, j] : {std::tuple{11, 1, 2}, {12, 2, 3}, {13, 3, 4}}) {
      Mv_Mesh_Element* e = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
      e->id = id;
      e->node_i = i;
      e->node_j = j;
    }
    Mv_Analysis_Information* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = MV_ANALYSIS_STATIC;
    a->is_static = 1;
    Mv_Results_Analysis* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = MV_ANALYSIS_STATIC;
    // The curve's force is the sum of the reactions: 5 and 10.5 kN; the largest single
    // reaction is 6.5 kN at the second support's last step.
    const double fz[2][2] = {{2.0, 4.0}, {3.0, 6.5}};
    for (int s = 0; s < 2; ++s) {
      r->step_numbers.Add(s + 1);
      r->ld_force.Add(fz[0][s] + fz[1][s]);
      r->ld_displacement.Add(-0.001 * (s + 1));
    }
    for (int k = 0; k < 2; ++k) {
      Mv_Results_Node* support = mv_list_append(r->reaction_results, new Mv_Results_Node);
      support->node_id = k + 1;
      for (double f : fz[k]) support->series[2].Add(f);
    }
    // Failure words at the last step: the pier's when it fails, the spandrels' in turn.
    for (const int id : {11, 12, 13}) {
      Mv_Results_Element* e = mv_list_append(r->element_results, new Mv_Results_Element);
      e->element_id = id;
      const bool fails = id == 11 ? c.pier_fails : id - 12 < c.spandrels_failing;
      for (double w : {0.0, fails ? 17.0 : 0.0}) e->series[Mv_Results_Element::FAILURE_WORD].Add(w);
    }
    Mv_Protocol_RichEditView view;
    Mv_Print_Settings settings;
    print_protocol(doc, view, settings, nullptr);
    const std::string text = parsed(view.content.to_rtf(0)).plain_text();
    const std::vector<std::string> lines = lines_of(text);
    for (const char* row : {"Sum of the vertical reactions, largest over the steps [kN]\t10.500",
                            "Largest single vertical reaction [kN]\t6.500", "Vertical displacement at the end [mm]\t-2.000",
                            c.piers_row, c.spandrels_row, c.verdict_row})
      EXPECT_EQ(count_lines(lines, row), 1) << row << "\n" << text;
    EXPECT_EQ(text.find("Max. vertical reaction"), std::string::npos);
    // What is checked and why a spandrel's mark is none, in the summary's words.
    for (const char* note : {"it is verified when no pier's section reaches a limit, not verified otherwise",
                             "Spandrels and lintels are not part of the check",
                             "Without compression a masonry section has no compressed part and so no shear capacity"})
      EXPECT_NE(text.find(note), std::string::npos) << note;
  }
}
