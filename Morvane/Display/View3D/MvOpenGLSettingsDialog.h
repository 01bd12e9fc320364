// The view settings dialog of the building view: a live editor in three tabs (what is
// drawn and by which result it is coloured, the information table's rows, the colours
// and sizes). Every change goes straight into the view, its scene and draw objects;
// "Default" restores the scene's defaults and leaves the dialog open.
#pragma once

#include <QDialog>

#include <array>

class Mv_Color_Ctrl;
class Mv_OpenGL_View;
class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Mv_OpenGLSettings_Dialog : public QDialog {
 public:
  // analysis_page: the tree shows an analysis, so the colour-scale choice is open.
  Mv_OpenGLSettings_Dialog(Mv_OpenGL_View& view, bool analysis_page, QWidget* parent = nullptr);

  // ---- the display page ----
  void click_mesh();
  void click_model();
  void click_wire();
  // Applies a colour-scale quantity (0..10) as a click on its choice button does.
  void choose_quantity(int quantity);
  void toggle_damage_class(int bit);
  void toggle_user_scale();
  void on_default();
  // Shows the settings in every control.
  void load_pages();

  QTabWidget* tabs = nullptr;
  QCheckBox *mesh = nullptr, *model = nullptr, *wire = nullptr, *deformed = nullptr, *scale_visible = nullptr,
            *labels = nullptr, *info = nullptr, *axes = nullptr, *textures = nullptr, *undeformed = nullptr,
            *user_scale = nullptr, *node_labels = nullptr, *element_labels = nullptr;
  QLineEdit* deformation_scale = nullptr;
  std::array<QRadioButton*, 11> quantities{};
  std::array<QCheckBox*, 5> damage_classes{};
  QGroupBox *scale_group = nullptr, *damage_group = nullptr;
  std::array<QCheckBox*, 19> info_rows{};
  QGroupBox *node_group = nullptr, *element_group = nullptr;  // of the information page
  std::array<QPushButton*, 8> swatches{};
  std::array<Mv_Color_Ctrl*, 8> swatch_colours{};  // the colour inside each button
  std::array<QLineEdit*, 5> sizes{};
  QGroupBox *topology_group = nullptr, *mesh_group = nullptr;  // of the colour page
  QPushButton *ok = nullptr, *defaults = nullptr;

 private:
  QWidget* make_display_page();
  QWidget* make_info_page();
  QWidget* make_colour_page();
  // The check boxes' states into the view and scene, then a redraw.
  void store_display_page();
  // A size field's text after a change: normalised (an emptied field shows "0"
  // selected), then, unless it is a lone "-", all five sizes are stored in order up to
  // the first that does not read as a number, which is refused.
  void size_edited(int k);
  void store_sizes();
  // The deformation scale likewise, stored with the display page.
  void deformation_scale_edited();
  // Normalises a number field's text, keeping the caret; false for a lone "-".
  static bool normalize_typed_number(QLineEdit& edit);
  // Focus in normalises a number field; focus out with a lone "-" shows the stored
  // values again, and the deformation scale stores any other text.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void show_sizes();
  void pick_colour(int swatch);
  void show_swatches();

  Mv_OpenGL_View& view;
  bool loading = false;
};

// The position of a colour-scale quantity among the choice buttons; 10 ("None") for others.
int mv_quantity_position(int quantity);
