/*
 * Turns the display's drawings into PNG pictures for the protocol: the results charts, reworded
 * for print, and the building view. Charts come from a results tab view that is kept for one
 * document at a time, then are copied out, relabelled and rendered. Mv_BatchPictures offers the
 * same pictures to a batch run: its chart and frame calls start the Qt application first, the
 * building picture starts it when it creates its view, and later calls find it running. A picture
 * that could not be made has an empty png, which is how callers recognise it.
 */
#include "Print/MvProtocolPictures.h"

#include <QApplication>
#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <iostream>

#include "Pages/MvResultsTabView.h"
#include "Project/MvDorsellDoc.h"
#include "View3D/MvOpenGLView.h"

Mv_RtfPicture mv_picture_of(const QImage& image) {
  Mv_RtfPicture picture;
  if (image.isNull()) return picture;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed save returns the picture untouched: the size is set only once the PNG bytes exist, so
  // a filled png comes with its width and height.
  if (!image.save(&buffer, "PNG")) return picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return picture;
}

Mv_ProtocolCharts::Mv_ProtocolCharts() = default;
// The unique_ptr needs the complete tab view type to delete it, and the header only declares that
// class, so the destructor has to be defined here.
Mv_ProtocolCharts::~Mv_ProtocolCharts() = default;

std::vector<CGraph> Mv_ProtocolCharts::printed_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
  // The tab view belongs to one document, compared by address: the next analysis of the same
  // document reuses it, another document replaces it.
  if (tabs == nullptr || document != &doc) {
    tabs = std::make_unique<Mv_Results_TabView>(&doc);
    tabs->OnInitialUpdate();
    document = &doc;
  }
  tabs->show_analysis(results);
  std::vector<CGraph> printed;
  for (const CGraph* chart : {&tabs->ld_chart(), &tabs->capacity_chart(), &tabs->spectrum_chart()}) {
    printed.push_back(*chart);
    mv_protocol_chart_words(printed.back(), doc.analysis_parameters.p_d);
  }
  return printed;
}

std::vector<Mv_RtfPicture> Mv_ProtocolCharts::charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
  std::vector<Mv_RtfPicture> pictures;
  for (CGraph& chart : printed_charts(doc, results)) {
    Mv_RtfPicture picture = mv_picture_of(render_chart_image(chart, kChartWidth, kChartHeight));
    // A chart that could not be drawn is left out, so the result can hold fewer than three
    // pictures and a position does not tell which chart it is.
    if (!picture.png.empty()) pictures.push_back(std::move(picture));
  }
  return pictures;
}

namespace {

// The next round number at or above x > 0 (1, 1.5, 2, 2.5, 3, 4, 5, 6, 8 times a power of
// ten), where an axis may end.
double round_up(double x) {
  // For x = 0.12 the decade is 0.1 and 1.5 x 0.1 = 0.15 is the first to reach it; for x = 93 even
  // 8 x 10 falls short and the result is 10 x 10 = 100.
  const double decade = std::pow(10.0, std::floor(std::log10(x)));
  // The factors must stay in rising order, since the first that reaches x is taken. The small
  // tolerance lets an x that rounding left a hair above a round number keep that number.
  for (double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0})
    if (m * decade >= x * (1.0 - 1e-12)) return m * decade;
  return 10.0 * decade;
}

}  // namespace

// The chart is recognised by its number of series: 6, 3 or 5, while a single series also needs
// "Static" in its title. Other charts keep their words, so a series added to a results chart needs
// its new count here.
void mv_protocol_chart_words(CGraph& chart, double p_d) {
  const std::string title = chart.title.toStdString();
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.2f", p_d);
  auto label = [&](std::size_t i, const std::string& text) {
    if (i < chart.series.size()) chart.series[i]->label = QString::fromStdString(text);
  };
  if (chart.series.size() == 6) {
    // The load-displacement chart of a pushover: the ULS target is drawn last, over the
    // DLS target that may lie close to it.
    chart.title = "Capacity curve of the building with its targets";
    chart.y_title = "Base force [kN]";
    chart.x_title = "Displacement of the control node [mm]";
    label(0, "Capacity curve");
    label(1, "Idealised curve (equal energy)");
    label(2, "Yield displacement d_y");
    label(3, "ULS target d_t");
    label(4, "DLS target d_t,DLS");
    label(5, std::string("ULS target x P_d = ") + factor);
    // The labels above were given by the old places, so the swap has to follow them. Series and
    // colours move together: place 5 now holds the ULS target, place 3 its multiple by P_d.
    std::swap(chart.series[3], chart.series[5]);
    std::swap(chart.colours[3], chart.colours[5]);
    chart.colours[3] = mv_graph_rgb(128, 0, 160);
    chart.colours[5] = mv_graph_rgb(0, 0, 0);
  } else if (chart.series.size() == 3) {
    chart.title = "Criteria of the pushover: passed while 1 or more";
    chart.y_title = "Capacity over demand [-]";
    chart.x_title = "Step [-]";
    label(0, "ULS: capacity / (P_d x target)");
    label(1, "DLS: capacity / target");
    label(2, "Largest storey drift / drift limit");
    // The line of 1 after the three curves, in a colour that prints.
    chart.colours[3] = mv_graph_rgb(0, 0, 0);
  } else if (chart.series.size() == 5) {
    chart.title = "Response spectrum and the equivalent single-degree-of-freedom system";
    chart.y_title = "Spectral acceleration [m/s2]";
    chart.x_title = "Spectral displacement [mm]";
    label(0, "Elastic response spectrum S_e");
    label(1, "Capacity curve F*/m* of the equivalent system");
    label(2, "Period T* of the equivalent system");
    label(3, "DLS target");
    label(4, "ULS target");
    // The spectrum runs on to long periods far beyond the equivalent system: the chart
    // ends a half beyond the largest displacement of the system's curve and targets.
    double reach = 0.0;
    // Starts at 1 to leave out the spectrum itself, which is series 0. Points are numbered from 1
    // to n.
    for (std::size_t i = 1; i < chart.series.size(); ++i) {
      CGraphSerie& s = *chart.series[i];
      const int n = s.update_data(chart.monitor_set);
      for (int k = 1; k <= n; ++k)
        if (double x = 0.0; s.get_x(k, x) && std::isfinite(x)) reach = std::max(reach, x);
    }
    // round_up takes a logarithm, so a reach of 0 must not get there and leaves the axis as it
    // was. A reach of 47 gives 1.5 x 47 = 70.5 and an axis that ends at 80.
    if (reach > 0.0) {
      chart.x_max = round_up(1.5 * reach);
      chart.x_max_fixed = 1;
    }
  } else if (chart.series.size() == 1 && title.find("Static") != std::string::npos) {
    chart.title = "Static analysis: vertical reactions over the vertical displacement";
    label(0, "Sum of the vertical reactions");
  }
}

bool Mv_View_ProtocolPictures::building_picture(Mv_RtfPicture& picture) {
  view.reset_view();
  view.show_topology = 1;
  view.show_mesh = view.show_labels = view.show_pointer = view.show_deformed = view.show_color_scale = 0;
  view.textures_on = 1;
  picture = mv_picture_of(view.copy_to_bitmap());
  view.reset_view();
  return !picture.png.empty();
}

Mv_BatchPictures::Mv_BatchPictures(int argc, char** argv, const int* no_textures)
    : argc(argc), argv(argv), no_textures(no_textures) {}

Mv_BatchPictures::~Mv_BatchPictures() {
  // Widgets have to be gone before their QApplication, so it is released last. It is null here
  // when the application was already running before start_display.
  charts.reset();
  view.reset();
  application.reset();
}

void Mv_BatchPictures::start_display() {
  if (QApplication::instance() != nullptr) return;
  // Without a window system the pictures are drawn on Qt's off-screen platform.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt keeps a reference to argc for the life of the application, so the member is passed and not
  // a local copy. The platform variable has to be set before this, as the constructor chooses the
  // platform.
  application = std::make_unique<QApplication>(argc, argv);
}

std::vector<Mv_RtfPicture> Mv_BatchPictures::analysis_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
  start_display();
  if (charts == nullptr) charts = std::make_unique<Mv_ProtocolCharts>();
  return charts->charts(doc, results);
}

std::vector<Mv_RtfPicture> Mv_BatchPictures::frame_pictures(CDorsellDoc& doc) {
  start_display();
  return mv_protocol_frame_pictures(doc);
}

bool Mv_BatchPictures::building_picture(Mv_RtfPicture& picture) {
  if (view == nullptr) {
    start_display();
    view = std::make_unique<Mv_OpenGL_View>();
    // Read once, together with the view: a later change of the flag does not reach a view that
    // exists. A null pointer counts as 0.
    view->scene.draw_objects.no_textures = no_textures != nullptr ? *no_textures : 0;
  }
  if (Mv_View_ProtocolPictures(*view).building_picture(picture)) return true;
  std::cerr << "Morvane: the building picture of the protocol could not be drawn (OpenGL needs a display; "
               "xvfb-run provides one).\n";
  return false;
}
