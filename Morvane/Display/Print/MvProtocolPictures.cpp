#include "Print/MvProtocolPictures.h"

#include <QApplication>
#include <QBuffer>

#include <cstdlib>
#include <iostream>

#include "Pages/MvResultsTabView.h"
#include "View3D/MvOpenGLView.h"

Mv_RtfPicture mv_picture_of(const QImage& image) {
  Mv_RtfPicture picture;
  if (image.isNull()) return picture;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return picture;
}

Mv_ProtocolCharts::Mv_ProtocolCharts() = default;
Mv_ProtocolCharts::~Mv_ProtocolCharts() = default;

std::vector<Mv_RtfPicture> Mv_ProtocolCharts::charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
  if (tabs == nullptr || document != &doc) {
    tabs = std::make_unique<Mv_Results_TabView>(&doc);
    tabs->OnInitialUpdate();
    document = &doc;
  }
  tabs->show_analysis(results);
  std::vector<Mv_RtfPicture> pictures;
  for (CGraph* chart : {&tabs->ld_chart(), &tabs->capacity_chart(), &tabs->spectrum_chart()}) {
    Mv_RtfPicture picture = mv_picture_of(render_chart_image(*chart, 600, 400));
    if (!picture.png.empty()) pictures.push_back(std::move(picture));
  }
  return pictures;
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
  application = std::make_unique<QApplication>(argc, argv);
}

std::vector<Mv_RtfPicture> Mv_BatchPictures::analysis_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) {
  start_display();
  if (charts == nullptr) charts = std::make_unique<Mv_ProtocolCharts>();
  return charts->charts(doc, results);
}

bool Mv_BatchPictures::building_picture(Mv_RtfPicture& picture) {
  if (view == nullptr) {
    start_display();
    view = std::make_unique<Mv_OpenGL_View>();
    view->scene.draw_objects.no_textures = no_textures != nullptr ? *no_textures : 0;
  }
  if (Mv_View_ProtocolPictures(*view).building_picture(picture)) return true;
  std::cerr << "Morvane: the building picture of the protocol could not be drawn (OpenGL needs a display; "
               "xvfb-run provides one).\n";
  return false;
}
