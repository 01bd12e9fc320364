// The plan preview of the DXF import and of the ceiling editor: the walls and windows
// as their plan rectangles and each ceiling's lines, opening points and points, coloured
// by their selection and conflict marks; an opening point whose area runs out to the
// border is marked invalid, a valid one's area is hatched.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "MFC/ZKArrayObjectPtrUM_Impl.h"

// The project's owning lists (as the project document declares them).
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> Mv_ObjectList;

class Mv_Topology_Ceiling;
class Mv_Topology_Wall;

class Mv_DXF_PreviewCtrl : public QWidget {
 public:
  explicit Mv_DXF_PreviewCtrl(QWidget* parent = nullptr);
  ~Mv_DXF_PreviewCtrl() override;

  // The converter's lists, drawn as they are (none: not drawn).
  const Mv_ObjectList* wall_list = nullptr;
  const Mv_ObjectList* window_list = nullptr;
  const Mv_ObjectList* ceiling_list = nullptr;
  // Copies of the preview's own, drawn with the lists (the ceiling editor's).
  std::vector<std::unique_ptr<Mv_Topology_Wall>> walls;
  std::vector<std::unique_ptr<Mv_Topology_Ceiling>> ceilings;
  int point_labels = 0, line_labels = 0;
  // Per ceiling drawn, per opening point: found invalid by the last paint.
  std::vector<std::vector<bool>> invalid_holes;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
