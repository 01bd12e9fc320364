// A chart printed through the printer: one PDF page drawn in the print layout, and the
// screen's font heights kept for the next paint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Charts/MvGraphView.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ChartPrint, TheChartTakesOnePdfPageInThePrintLayout) {
  Mv_GraphArray x, y;
  for (int i = 0; i <= 10; ++i) {
    x.Add(i * 0.001);
    y.Add(i * i * 100.0);
  }
  CGraph chart;
  chart.title = "Load-displacement";
  chart.x_title = "d [m]";
  chart.y_title = "F [kN]";
  chart.add_series("+X", "---", "---", 1, 1)->bind_arrays(&x, &y);
  CGraphView view(&chart, nullptr);
  const int32_t title = chart.title_font_height, axis = chart.axis_title_font_height, label = chart.x_label_font_height;

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("mv_chart_print_" + std::to_string(::getpid()) + ".pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
  ASSERT_TRUE(view.print(printer));

  std::ifstream in(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(count_of(pdf, "/Type /Page") - count_of(pdf, "/Type /Pages"), 1u);
  // The page drew in the print window of 1200 x 1024 units; the screen's heights are back.
  EXPECT_EQ(chart.chart_rect, QRect(0, 0, 1200, 1024));
  EXPECT_GT(chart.plot_width, 0);
  EXPECT_EQ(chart.title_font_height, title);
  EXPECT_EQ(chart.axis_title_font_height, axis);
  EXPECT_EQ(chart.x_label_font_height, label);
}

}  // namespace
