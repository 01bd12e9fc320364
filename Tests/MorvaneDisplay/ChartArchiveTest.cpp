// The chart's serial form, read from bytes laid out field by field and written back the
// same; a series of schema 1 has no presence word for its carried value.
#include <gtest/gtest.h>

#include "Charts/MvGraph.h"
#include "ProjectTestSupport.h"

namespace {

using namespace mv_test;
using zk_test::Bytes;
using zk_test::cat;
using zk_test::u32;

// The class library's narrow string form of a short text: its length byte, the bytes.
Bytes narrow(const std::string& text) {
  // The length goes into a single byte, and 255 marks a longer form in the library's format, so
  // texts here must stay shorter than that; the longest used, PUSHOVER_ANALYSIS, takes 17.
  Bytes b = {static_cast<unsigned char>(text.size())};
  for (char c : text) b.push_back(static_cast<unsigned char>(c));
  return b;
}

Bytes series_bytes(unsigned schema, bool with_value) {
  Bytes b = cat({u32(schema), wtext("LD"), f64(1000.0), f64(-1.0), narrow("Time"), narrow("PUSHOVER_ANALYSIS"),
                 i32(1), i32(12), i32(0), f64(0.5), f64(0.25), i32(1)});
  // Schema 1 ends at the sort mode whatever with_value says. Schema 2 adds a presence word: 0
  // alone without a value, or 1 followed by 77.
  if (schema >= 2) b = cat({b, i32(with_value ? 1 : 0)});
  if (schema >= 2 && with_value) b = cat({b, i32(77)});
  return b;
}

Bytes colour_bytes() {
  Bytes b;
  // Each entry is a different multiple, from 0x010203 up to 0x14283C, so a table read one entry
  // off gives a wrong last colour.
  for (int i = 0; i < 20; ++i) b = cat({b, i32(0x010203 * (i + 1))});
  return b;
}

// A chart of one series: the chart's and ZKObject's schemas, then the fields in order.
Bytes chart_bytes(const Bytes& series) {
  // The order is not the intuitive one: the y title (Force) comes before the x title (Displ), and
  // the upper x limit 25 before the lower limit -5. Fields carry no tags, so one missing or extra
  // word shifts all that follow.
  return cat({u32(2), u32(2), i32(2), i32(20), i32(5), i32(1), series, i32(0), i32(0), wtext("Force"),
              wtext("Displ"), i32(300), i32(60), i32(250), i32(500), i32(12), i32(12), i32(12), i32(28), i32(14),
              i32(3), i32(0), i32(0), i32(1), i32(0), i32(1), i32(0), f64(10.0), f64(25.0), f64(900.0),
              f64(-5.0), f64(0.0), i32(1), i32(1), i32(0), i32(1), i32(1), colour_bytes(), i32(1), wtext("Title"),
              i32(1), i32(2), f64(1.0)});
}

TEST(ChartArchive, ReadsTheLaidOutFieldsAndWritesThemBackTheSame) {
  const Bytes bytes = chart_bytes(series_bytes(2, true));
  CGraph chart;
  // Two series are there beforehand so that appending would leave three and fail the size check
  // below.
  chart.add_series("old one", "", "", 1, 1);
  chart.add_series("old two", "", "", 1, 1);
  int sentinel = 0;
  // The sentinel right after the chart shows that Serialize consumed exactly the chart's bytes,
  // neither fewer nor more.
  zk_test::load_bytes(cat({bytes, i32(kSentinel)}), [&](CArchive& ar) {
    chart.Serialize(ar);
    ar >> sentinel;
  });
  EXPECT_EQ(sentinel, kSentinel);
  EXPECT_EQ(chart.monitor_set, 2);
  ASSERT_EQ(chart.series.size(), 1u) << "the stored series replace the old ones";
  const CGraphSerie& s = *chart.series[0];
  EXPECT_EQ(s.label.toStdString(), "LD");
  EXPECT_DOUBLE_EQ(s.x_factor, 1000.0);
  EXPECT_DOUBLE_EQ(s.y_factor, -1.0);
  EXPECT_EQ(s.x_name, "Time");
  EXPECT_EQ(s.y_name, "PUSHOVER_ANALYSIS");
  EXPECT_EQ(s.y_component, 12);
  EXPECT_DOUBLE_EQ(s.y_time, 0.25);
  EXPECT_EQ(s.sort_mode, 1);
  ASSERT_TRUE(s.extra_value.has_value());
  EXPECT_EQ(*s.extra_value, 77);
  EXPECT_EQ(chart.y_title.toStdString(), "Force");
  EXPECT_EQ(chart.x_title.toStdString(), "Displ");
  EXPECT_EQ(chart.plot_width, 500);
  EXPECT_EQ(chart.title_font_height, 28);
  EXPECT_EQ(chart.legend_position, 3);
  EXPECT_EQ(chart.y_min_fixed, 1);
  EXPECT_EQ(chart.keep_last_window, 1);
  EXPECT_EQ(chart.keep_first_window, 0);
  EXPECT_DOUBLE_EQ(chart.window_width, 10.0);
  EXPECT_DOUBLE_EQ(chart.x_max, 25.0);
  EXPECT_DOUBLE_EQ(chart.x_min, -5.0);
  EXPECT_EQ(chart.legend_shown, 1);
  EXPECT_EQ(chart.colours[19], 0x010203u * 20);
  EXPECT_EQ(chart.title.toStdString(), "Title");
  EXPECT_EQ(chart.line_width, 2);
  // Comparing all the bytes also covers the stored fields that have no expectation of their own
  // above.
  EXPECT_EQ(zk_test::store(chart), bytes);
}

TEST(ChartArchive, SeriesOfSchemaOneHasNoCarriedValue) {
  const Bytes series = series_bytes(1, false);
  const Bytes bytes = chart_bytes(series);
  CGraph chart;
  int sentinel = 0;
  zk_test::load_bytes(cat({bytes, i32(kSentinel)}), [&](CArchive& ar) {
    chart.Serialize(ar);
    ar >> sentinel;
  });
  // A reader that wrongly expected a presence word would take the chart's next word, a 0, and
  // still leave the value empty; the sentinel and the title are what reveal the shift.
  EXPECT_EQ(sentinel, kSentinel);
  ASSERT_EQ(chart.series.size(), 1u);
  EXPECT_FALSE(chart.series[0]->extra_value.has_value());
  EXPECT_EQ(chart.series[0]->y_name, "PUSHOVER_ANALYSIS");
  EXPECT_EQ(chart.title.toStdString(), "Title");
}

TEST(ChartArchive, ChartsCarryTheirClassNamesAndCopyTheirSeries) {
  CGraph chart;
  EXPECT_STREQ(chart.ClassName(), "CGraph");
  EXPECT_STREQ(CGraphSerie().ClassName(), "CGraphSerie");
  // A copy of a chart owns copies of its series.
  chart.add_series("a", "x", "y", 1, 2);
  CGraph copy(chart);
  ASSERT_EQ(copy.series.size(), 1u);
  // Equal pointers would mean both charts share one series, so that a change through one would
  // show in the other.
  EXPECT_NE(copy.series[0].get(), chart.series[0].get());
  EXPECT_EQ(copy.series[0]->y_component, 2);
}

}  // namespace
