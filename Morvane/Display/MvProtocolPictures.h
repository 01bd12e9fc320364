// The protocol's pictures as the display draws them: the building view's 600 x 400
// picture of the model. The batch run starts the display only when the protocol asks
// for its first picture, so a batch run without "/rtf" never needs one.
#pragma once

#include <QImage>

#include <memory>

#include "Protocol/MvProtocolBuilder.h"

class QApplication;
class Mv_OpenGL_View;

class Mv_View_ProtocolPictures : public Mv_Protocol_Pictures {
 public:
  explicit Mv_View_ProtocolPictures(Mv_OpenGL_View& view) : view(view) {}
  // The model alone (no mesh, labels, pointer lines, deformation or result colours) with
  // textures; the view is reset before and after.
  bool building_picture(Mv_RtfPicture& picture) override;

 private:
  Mv_OpenGL_View& view;
};

class Mv_BatchPictures : public Mv_Protocol_Pictures {
 public:
  // no_textures: the program's "/notextures" flag, read when the first picture is drawn.
  Mv_BatchPictures(int argc, char** argv, const int* no_textures);
  ~Mv_BatchPictures() override;
  bool building_picture(Mv_RtfPicture& picture) override;

 private:
  int argc;
  char** argv;
  const int* no_textures;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Mv_OpenGL_View> view;
};

// The image as the protocol keeps a picture (PNG); empty for a null image.
Mv_RtfPicture mv_picture_of(const QImage& image);
