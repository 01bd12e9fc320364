// The protocol's pictures as the display draws them: the building view's 600 x 400
// picture of the model and the charts of each pushover as the results tabs draw them.
// The batch run starts the display only when the protocol asks for its first picture,
// so a batch run without "/rtf" never needs one.
#pragma once

#include <QImage>

#include <memory>
#include <vector>

#include "Charts/MvGraph.h"
#include "Protocol/MvProtocolBuilder.h"

class QApplication;
class Mv_OpenGL_View;
class Mv_Results_TabView;

// A results chart as the protocol prints it: titles, axes with their units and legends
// in words, the ULS target over the DLS target and the line of 1 in a colour that prints.
void mv_protocol_chart_words(CGraph& chart, double p_d);

// The three charts of an analysis drawn by a results tab view of its own, which is
// never shown.
class Mv_ProtocolCharts {
 public:
  Mv_ProtocolCharts();
  ~Mv_ProtocolCharts();
  // The load-displacement, criteria and spectrum charts in the protocol's words.
  std::vector<CGraph> printed_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results);
  // The same as pictures of kChartWidth x kChartHeight.
  std::vector<Mv_RtfPicture> charts(CDorsellDoc& doc, const Mv_Results_Analysis& results);
  static constexpr int kChartWidth = 600, kChartHeight = 400;

 private:
  CDorsellDoc* document = nullptr;
  std::unique_ptr<Mv_Results_TabView> tabs;
};

// The frame in an oblique view and a plan of each storey with its wall and opening ids,
// drawn from the project's mesh and topology.
std::vector<Mv_RtfPicture> mv_protocol_frame_pictures(const CDorsellDoc& doc);

class Mv_View_ProtocolPictures : public Mv_Protocol_Pictures {
 public:
  explicit Mv_View_ProtocolPictures(Mv_OpenGL_View& view) : view(view) {}
  // The model alone (no mesh, labels, pointer lines, deformation or result colours) with
  // textures; the view is reset before and after.
  bool building_picture(Mv_RtfPicture& picture) override;
  std::vector<Mv_RtfPicture> analysis_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) override {
    return charts.charts(doc, results);
  }
  std::vector<Mv_RtfPicture> frame_pictures(CDorsellDoc& doc) override { return mv_protocol_frame_pictures(doc); }

 private:
  Mv_OpenGL_View& view;
  Mv_ProtocolCharts charts;
};

class Mv_BatchPictures : public Mv_Protocol_Pictures {
 public:
  // no_textures: the program's "/notextures" flag, read when the first picture is drawn.
  Mv_BatchPictures(int argc, char** argv, const int* no_textures);
  ~Mv_BatchPictures() override;
  bool building_picture(Mv_RtfPicture& picture) override;
  std::vector<Mv_RtfPicture> analysis_charts(CDorsellDoc& doc, const Mv_Results_Analysis& results) override;
  std::vector<Mv_RtfPicture> frame_pictures(CDorsellDoc& doc) override;

 private:
  // The application of the widgets, on the off-screen platform without a window system.
  void start_display();

  int argc;
  char** argv;
  const int* no_textures;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Mv_OpenGL_View> view;
  std::unique_ptr<Mv_ProtocolCharts> charts;
};

// The image as the protocol keeps a picture (PNG); empty for a null image.
Mv_RtfPicture mv_picture_of(const QImage& image);
