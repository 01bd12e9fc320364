/*
 * Moves values both ways between the dialog's controls and the view it edits: load_pages fills the
 * controls from the view and its scene, and the handlers write user input back. The handlers hang
 * on clicked and textEdited, which setChecked and setText do not emit, so filling the controls
 * does not set them off. The pages must exist before choose_quantity or load_pages runs, since
 * both reach into the controls. The tables at the top tie a control's position to a quantity code,
 * damage bit or row switch.
 */
#include "View3D/MvOpenGLSettingsDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvFormView.h"
#include "Widgets/MvSmallControls.h"

namespace {

QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

// Choice buttons in their order: the string and the quantity code of each.
struct Choice {
  int text, quantity;
};
// Position and code part ways after the fourth button: code 8 sits at position 4, code 4 at
// position 6. Code 10 has to stay last, because mv_quantity_position searches the first ten
// entries and answers 10 for anything else.
constexpr Choice kChoices[11] = {{30518, 0}, {30519, 1}, {30520, 2}, {30521, 3}, {30526, 8}, {30938, 9},
                                 {30522, 4}, {30523, 5}, {30524, 6}, {30525, 7}, {30875, 10}};
constexpr int kDamageBits[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
constexpr int kDamageTexts[5] = {30944, 30945, 30946, 30947, 30948};

// Information rows in the page's order: text and switch index.
struct InfoRow {
  int text, index;
};
// The page splits this table by position: entries 0 to 6 go to the node group, 7 to 18 to the
// element group. The second number indexes scene.info_rows, so the entry at position 7 drives
// switch 2. Each index from 0 to 18 occurs once, so no two boxes share a switch.
constexpr InfoRow kInfoRows[19] = {{30532, 1}, {30533, 3}, {30534, 4}, {30535, 5}, {30536, 6}, {30537, 7},
                                   {30538, 8}, {30539, 2}, {30540, 0}, {30518, 9}, {30519, 10}, {30520, 11},
                                   {30521, 12}, {30522, 13}, {30523, 14}, {30524, 15}, {30525, 16},
                                   {30526, 17}, {30527, 18}};

// The box is made without a parent; the widget that the layout belongs to becomes its parent and
// deletes it.
QCheckBox* check_box(QLayout* layout, int text) {
  auto* box = new QCheckBox(text_of(text));
  layout->addWidget(box);
  return box;
}

// A setting's component shown as a byte: the single-precision product truncated, its low
// eight bits kept (0.5 shows 127).
int to_byte(float c) { return static_cast<int>(c * 255.0f) & 0xFF; }
QColor to_qcolor(float r, float g, float b) { return QColor(to_byte(r), to_byte(g), to_byte(b)); }

}  // namespace

// The result is a valid index into kChoices and quantities for any input: 8 gives 4, while 10 and
// an unknown 99 both give 10.
int mv_quantity_position(int quantity) {
  for (int p = 0; p < 10; ++p)
    if (kChoices[p].quantity == quantity) return p;
  return 10;
}

Mv_OpenGLSettings_Dialog::Mv_OpenGLSettings_Dialog(Mv_OpenGL_View& building_view, bool analysis_page,
                                                   QWidget* parent)
    : QDialog(parent), view(building_view) {
  setWindowTitle(text_of(30559));
  auto* layout = new QVBoxLayout(this);
  tabs = new QTabWidget;
  tabs->addTab(make_display_page(), text_of(30825));
  tabs->addTab(make_info_page(), text_of(30826));
  tabs->addTab(make_colour_page(), text_of(30827));
  layout->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  defaults = new QPushButton(text_of(30558));
  ok = new QPushButton("OK");
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(defaults);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(defaults, &QPushButton::clicked, this, [this] { on_default(); });
  // The handlers of the information rows, the sizes and the user scale switch write the scene
  // without drawing, so OK redraws before closing.
  connect(ok, &QPushButton::clicked, this, [this] {
    view.redraw();
    accept();
  });

  // Opening shows every damage class and applies the current quantity again.
  view.scene.damage_filter = 0x1F;
  // The trip through the position turns an unknown code into 10. The filter is set first because
  // choose_quantity copies it to the draw objects when the quantity is 9.
  choose_quantity(kChoices[mv_quantity_position(view.scene.color_scale_quantity)].quantity);
  load_pages();
  scale_group->setEnabled(analysis_page);
  // choose_quantity has just enabled this group if the quantity is 9, so the line has to come
  // after that call to keep the group closed without an analysis.
  if (!analysis_page) damage_group->setEnabled(false);
}

QWidget* Mv_OpenGLSettings_Dialog::make_display_page() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* view_group = new QGroupBox(text_of(30528));
  auto* view_grid = new QGridLayout(view_group);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  view_grid->addLayout(left, 0, 0);
  view_grid->addLayout(right, 0, 1);
  model = check_box(left, 32875);
  mesh = check_box(left, 30509);
  deformed = check_box(left, 30510);
  scale_visible = check_box(left, 30511);
  wire = check_box(right, 32876);
  labels = check_box(right, 30512);
  info = check_box(right, 30513);
  axes = check_box(right, 30804);
  textures = check_box(right, 30809);
  layout->addWidget(view_group);

  auto* deformation_group = new QGroupBox(text_of(30529));
  auto* deformation_layout = new QGridLayout(deformation_group);
  undeformed = new QCheckBox(text_of(30514));
  user_scale = new QCheckBox(text_of(30515));
  deformation_scale = new QLineEdit;
  deformation_layout->addWidget(undeformed, 0, 0);
  deformation_layout->addWidget(user_scale, 1, 0);
  deformation_layout->addWidget(deformation_scale, 1, 1);
  layout->addWidget(deformation_group);

  auto* label_group = new QGroupBox(text_of(30530));
  auto* label_layout = new QVBoxLayout(label_group);
  node_labels = check_box(label_layout, 30516);
  element_labels = check_box(label_layout, 30517);
  layout->addWidget(label_group);

  scale_group = new QGroupBox(text_of(30531));
  auto* scale_grid = new QGridLayout(scale_group);
  for (int p = 0; p < 11; ++p) {
    quantities[p] = new QRadioButton(text_of(kChoices[p].text));
    // Six buttons on the left, the moments and "None" on the right.
    scale_grid->addWidget(quantities[p], p < 6 ? p : (p == 10 ? 5 : p - 6), p < 6 ? 0 : 1);
    const int quantity = kChoices[p].quantity;
    connect(quantities[p], &QRadioButton::clicked, this, [this, quantity] { choose_quantity(quantity); });
  }
  layout->addWidget(scale_group);

  damage_group = new QGroupBox(text_of(30939));
  auto* damage_grid = new QGridLayout(damage_group);
  for (int k = 0; k < 5; ++k) {
    damage_classes[k] = new QCheckBox(text_of(kDamageTexts[k]));
    damage_grid->addWidget(damage_classes[k], k % 3, k / 3);
    const int bit = kDamageBits[k];
    connect(damage_classes[k], &QCheckBox::clicked, this, [this, bit] { toggle_damage_class(bit); });
  }
  layout->addWidget(damage_group);
  layout->addStretch();

  connect(mesh, &QCheckBox::clicked, this, [this] { click_mesh(); });
  connect(model, &QCheckBox::clicked, this, [this] { click_model(); });
  connect(wire, &QCheckBox::clicked, this, [this] { click_wire(); });
  connect(user_scale, &QCheckBox::clicked, this, [this] { toggle_user_scale(); });
  for (QCheckBox* box : {deformed, scale_visible, labels, info, axes, textures, undeformed, node_labels,
                         element_labels})
    connect(box, &QCheckBox::clicked, this, [this] { store_display_page(); });
  connect(deformation_scale, &QLineEdit::textEdited, this, [this] { deformation_scale_edited(); });
  deformation_scale->installEventFilter(this);
  return page;
}

QWidget* Mv_OpenGLSettings_Dialog::make_info_page() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  node_group = new QGroupBox(text_of(30541));
  auto* node_layout = new QGridLayout(node_group);
  element_group = new QGroupBox(text_of(30542));
  auto* element_layout = new QGridLayout(element_group);
  for (int k = 0; k < 19; ++k) {
    info_rows[k] = new QCheckBox(text_of(kInfoRows[k].text));
    // The first box stands alone on top, and the other six node boxes fill two columns of three: k
    // = 5 lands in row 2, column 1. The element boxes fill two columns of six: k = 13 lands in row
    // 0, column 1.
    if (k < 7)
      node_layout->addWidget(info_rows[k], k == 0 ? 0 : (k - 1) % 3 + 1, k == 0 ? 0 : (k - 1) / 3);
    else
      element_layout->addWidget(info_rows[k], (k - 7) % 6, (k - 7) / 6);
    const int index = kInfoRows[k].index;
    connect(info_rows[k], &QCheckBox::clicked, this,
            [this, index](bool on) { view.scene.info_rows[index] = on ? 1 : 0; });
  }
  layout->addWidget(node_group);
  layout->addWidget(element_group);
  layout->addStretch();
  return page;
}

QWidget* Mv_OpenGLSettings_Dialog::make_colour_page() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // The background above the two groups: the building's colours, then the mesh's colours
  // and sizes in the order of the template.
  auto* background = new QGridLayout;
  topology_group = new QGroupBox(text_of(30556));
  auto* topology = new QGridLayout(topology_group);
  mesh_group = new QGroupBox(text_of(30557));
  auto* mesh_grid = new QGridLayout(mesh_group);
  // A swatch index means the same colour here, in pick_colour and in show_swatches: 0 the
  // background, 1 to 3 the building, 4 to 7 the mesh. A new order has to be made in all three.
  const int swatch_texts[8] = {30543, 30544, 30545, 30546, 30547, 30548, 30551, 30554};
  for (int k = 0; k < 8; ++k) {
    swatches[k] = new QPushButton;
    swatches[k]->setFixedSize(40, 18);
    swatches[k]->setObjectName(QString("swatch_%1").arg(k));
    // The swatch shows the colour; the button around it takes the click.
    swatch_colours[k] = new Mv_Color_Ctrl(swatches[k]);
    swatch_colours[k]->setGeometry(4, 3, 32, 12);
    swatch_colours[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(swatches[k], &QPushButton::clicked, this, [this, k] { pick_colour(k); });
  }
  // show_sizes and store_sizes rely on this order: two node radii, two element radii, the link
  // width.
  const int size_texts[5] = {30549, 30550, 30552, 30553, 30555};
  for (int k = 0; k < 5; ++k) {
    sizes[k] = new QLineEdit;
    connect(sizes[k], &QLineEdit::textEdited, this, [this, k] { size_edited(k); });
    sizes[k]->installEventFilter(this);
  }
  auto row = [](QGridLayout* grid, int at, int text, QWidget* field) {
    grid->addWidget(new QLabel(text_of(text)), at, 0);
    grid->addWidget(field, at, 1);
  };
  row(background, 0, swatch_texts[0], swatches[0]);
  for (int k = 1; k <= 3; ++k) row(topology, k - 1, swatch_texts[k], swatches[k]);
  // Selection, node colour and radii, element colour and radii, link colour and size.
  row(mesh_grid, 0, swatch_texts[4], swatches[4]);
  row(mesh_grid, 1, swatch_texts[5], swatches[5]);
  row(mesh_grid, 2, size_texts[0], sizes[0]);
  row(mesh_grid, 3, size_texts[1], sizes[1]);
  row(mesh_grid, 4, swatch_texts[6], swatches[6]);
  row(mesh_grid, 5, size_texts[2], sizes[2]);
  row(mesh_grid, 6, size_texts[3], sizes[3]);
  row(mesh_grid, 7, swatch_texts[7], swatches[7]);
  row(mesh_grid, 8, size_texts[4], sizes[4]);
  // The widgets in this grid have no parent until the layout is attached to the page here.
  layout->addLayout(background);
  layout->addWidget(topology_group);
  layout->addWidget(mesh_group);
  layout->addStretch();
  return page;
}

void Mv_OpenGLSettings_Dialog::load_pages() {
  // Disabling the deformation field while it has the focus sends it a focus-out event, on which
  // eventFilter would store the page from boxes not yet filled. The flag makes store_display_page
  // return at once.
  loading = true;
  Mv_OpenGL_Scene& s = view.scene;
  mesh->setChecked(view.show_mesh != 0);
  model->setChecked(view.show_topology != 0);
  wire->setChecked(view.wireframe != 0);
  deformed->setChecked(view.show_deformed != 0);
  scale_visible->setChecked(view.color_scale_visible != 0);
  labels->setChecked(view.show_labels != 0);
  info->setChecked(view.show_info_table != 0);
  axes->setChecked(view.show_axes != 0);
  textures->setChecked(view.textures_on != 0);
  undeformed->setChecked(s.show_undeformed != 0);
  user_scale->setChecked(s.user_deformation_scale != 0);
  deformation_scale->setEnabled(s.user_deformation_scale != 0);
  deformation_scale->setText(QString::number(s.deformation_scale));
  node_labels->setChecked(s.show_node_labels != 0);
  element_labels->setChecked(s.show_element_labels != 0);
  // The radio buttons share one parent and exclude each other, so checking one clears the rest.
  quantities[mv_quantity_position(s.color_scale_quantity)]->setChecked(true);
  for (int k = 0; k < 5; ++k) damage_classes[k]->setChecked((s.damage_filter & kDamageBits[k]) != 0);
  for (int k = 0; k < 19; ++k) info_rows[k]->setChecked(s.info_rows[kInfoRows[k].index] != 0);
  show_sizes();
  show_swatches();
  loading = false;
  view.redraw();
}

// The mesh, model, wire and user scale boxes are not read here, because their own handlers keep
// those flags. The other boxes are stored before the number is checked, so a refused text does not
// undo them.
void Mv_OpenGLSettings_Dialog::store_display_page() {
  if (loading) return;
  Mv_OpenGL_Scene& s = view.scene;
  view.show_deformed = deformed->isChecked() ? 1 : 0;
  view.color_scale_visible = scale_visible->isChecked() ? 1 : 0;
  view.show_labels = labels->isChecked() ? 1 : 0;
  view.show_info_table = info->isChecked() ? 1 : 0;
  view.show_axes = axes->isChecked() ? 1 : 0;
  view.textures_on = textures->isChecked() ? 1 : 0;
  s.show_undeformed = undeformed->isChecked() ? 1 : 0;
  s.show_node_labels = node_labels->isChecked() ? 1 : 0;
  s.show_element_labels = element_labels->isChecked() ? 1 : 0;
  // A text that is no number is refused: the scale keeps its value and nothing is drawn.
  double value = 0.0;
  if (!mv_read_whole_number(deformation_scale->text().toStdString(), value)) {
    if (CDorsellDoc* doc = CDorsellDoc::get_document()) doc->show_message_box("Please enter a number.", MV_MB_EXCLAMATION);
    deformation_scale->setFocus();
    return;
  }
  s.deformation_scale = value;
  view.redraw();
}

void Mv_OpenGLSettings_Dialog::show_sizes() {
  const Mv_OpenGL_DrawObjects& d = view.scene.draw_objects;
  const double values[5] = {d.node_radius, d.selected_node_radius, d.element_radius, d.selected_element_radius,
                            d.rigid_link_width};
  for (int k = 0; k < 5; ++k) sizes[k]->setText(QString::number(values[k]));
}

bool Mv_OpenGLSettings_Dialog::normalize_typed_number(QLineEdit& edit) {
  const std::string typed = edit.text().toStdString();
  // Without a selection both ends equal the caret, so one pair describes either case. Three
  // characters selected from position 2 give 2 and 5.
  int start = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
  int end = edit.hasSelectedText() ? start + static_cast<int>(edit.selectedText().size()) : start;
  CString out;
  normalize_number_text(CString(typed.c_str()), out, start, end);
  // setText moves the caret and drops the selection, so it runs only when the text differs, and
  // the place is set again afterwards. It does not emit textEdited, so the edit handlers are not
  // entered again.
  if (typed != out.GetString()) {
    edit.setText(QString::fromUtf8(out.GetString()));
    if (start == end)
      edit.setCursorPosition(start);
    else
      edit.setSelection(start, end - start);
  }
  // A lone "-" waits for the digits.
  return out != "-";
}

void Mv_OpenGLSettings_Dialog::size_edited(int k) {
  if (normalize_typed_number(*sizes[k])) store_sizes();
}

void Mv_OpenGLSettings_Dialog::deformation_scale_edited() {
  if (normalize_typed_number(*deformation_scale)) store_display_page();
}

void Mv_OpenGLSettings_Dialog::store_sizes() {
  Mv_OpenGL_DrawObjects& d = view.scene.draw_objects;
  // Four targets serve five fields: the link width is a float, not a double, and is stored apart
  // with a cast.
  double* targets[4] = {&d.node_radius, &d.selected_node_radius, &d.element_radius, &d.selected_element_radius};
  for (int k = 0; k < 5; ++k) {
    double value = 0.0;
    if (!mv_read_whole_number(sizes[k]->text().toStdString(), value)) {
      if (CDorsellDoc* doc = CDorsellDoc::get_document())
        doc->show_message_box("Please enter a number.", MV_MB_EXCLAMATION);
      sizes[k]->setFocus();
      // Sizes before k are already stored, and the rest keep their old values: if field 2 does not
      // read, both node radii are new while the element radii and link width stay.
      return;
    }
    if (k < 4)
      *targets[k] = value;
    else
      d.rigid_link_width = static_cast<float>(value);
  }
}

bool Mv_OpenGLSettings_Dialog::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = dynamic_cast<QLineEdit*>(watched);
  const bool size_field = std::find(sizes.begin(), sizes.end(), edit) != sizes.end();
  if (edit == nullptr || (!size_field && edit != deformation_scale))
    return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    const std::string typed = edit->text().toStdString();
    int start = 0, end = 0;
    CString out;
    normalize_number_text(CString(typed.c_str()), out, start, end);
    if (typed != out.GetString()) edit->setText(QString::fromUtf8(out.GetString()));
  } else if (event->type() == QEvent::FocusOut) {
    // A lone "-" goes back to the stored number; the scale stores any other text.
    if (edit->text() == "-")
      size_field ? show_sizes() : load_pages();
    else if (!size_field)
      store_display_page();
  }
  // The base class gives the result whatever was done above, so the filter itself does not hold
  // the focus event back from the field.
  return QDialog::eventFilter(watched, event);
}

// Mesh and solid model exclude each other, but the mesh may go with the wireframe. Turning the
// mesh on over a solid model switches the model off; over a wireframe both stay. The flags are
// toggled from the view's state, not the box's, and load_pages then sets the boxes to match.
void Mv_OpenGLSettings_Dialog::click_mesh() {
  const bool was_off = view.show_mesh == 0;
  view.show_mesh = was_off ? 1 : 0;
  if (was_off && view.show_topology != 0 && view.wireframe == 0) view.show_topology = 0;
  load_pages();
}

// Any click ends the wireframe. From mesh with wireframe, where the model flag is 1 too, only the
// mesh is left; from the mesh alone, the solid model replaces it.
void Mv_OpenGLSettings_Dialog::click_model() {
  const bool was_off = view.show_topology == 0;
  view.show_topology = was_off ? 1 : 0;
  view.wireframe = 0;
  if (view.show_mesh != 0 && was_off) view.show_mesh = 0;
  load_pages();
}

// The wireframe is a way of drawing the model, so turning it on turns the model on. Turning it off
// leaves the solid model if the mesh is hidden, and the mesh alone if it is shown.
void Mv_OpenGLSettings_Dialog::click_wire() {
  const bool was_on = view.wireframe != 0;
  view.wireframe = was_on ? 0 : 1;
  view.show_topology = 1;
  if (view.show_mesh != 0 && was_on) view.show_topology = 0;
  load_pages();
}

void Mv_OpenGLSettings_Dialog::choose_quantity(int quantity) {
  Mv_OpenGL_Scene& s = view.scene;
  const int on = quantity == 10 ? 0 : 1;
  // The draw objects keep a damage filter of their own, which is brought up to date for quantity 9
  // alone.
  if (quantity == 9) s.draw_objects.damage_filter = s.damage_filter;
  // The view's flag has to change with the other two, because the next draw copies it over both of
  // them. Code 10 turns all three off.
  view.show_color_scale = s.show_color_scale = s.draw_objects.show_results = on;
  s.color_scale_quantity = s.draw_objects.result_quantity = quantity;
  s.update_color_scale();
  damage_group->setEnabled(quantity == 9);
  view.redraw();
}

void Mv_OpenGLSettings_Dialog::toggle_damage_class(int bit) {
  // Exclusive or flips one class: 0x1F with 0x08 gives 0x17, and a second click gives 0x1F again.
  // The call that follows carries the new filter to the draw objects.
  view.scene.damage_filter = static_cast<uint8_t>(view.scene.damage_filter ^ bit);
  choose_quantity(9);
}

// The field can be edited only while the user's own scale is on, the rule load_pages applies too.
void Mv_OpenGLSettings_Dialog::toggle_user_scale() {
  Mv_OpenGL_Scene& s = view.scene;
  s.user_deformation_scale = s.user_deformation_scale != 0 ? 0 : 1;
  deformation_scale->setEnabled(s.user_deformation_scale != 0);
}

void Mv_OpenGLSettings_Dialog::on_default() {
  view.scene.set_default_settings();
  load_pages();
}

void Mv_OpenGLSettings_Dialog::pick_colour(int swatch) {
  Mv_OpenGL_Scene& s = view.scene;
  Mv_OpenGL_DrawObjects& d = s.draw_objects;
  // Entry 0 is null because the background is kept as three floats in an array, not as an
  // Mv_Color3. The tests for swatch 0 below keep the null from being followed.
  Mv_Color3* colours[8] = {nullptr,         &d.wall_color,    &d.window_color,  &d.ceiling_color,
                           &d.selected_mesh_color, &d.node_color, &d.element_color, &d.rigid_link_color};
  const QColor current = swatch == 0 ? to_qcolor(s.background_color[0], s.background_color[1], s.background_color[2])
                                     : to_qcolor(colours[swatch]->r, colours[swatch]->g, colours[swatch]->b);
  const QColor chosen = QColorDialog::getColor(current, this);
  // Cancelling the colour dialog returns an invalid colour, and nothing is changed.
  if (!chosen.isValid()) return;
  // The chosen bytes over 255, in double precision, stored as float.
  const float r = static_cast<float>(chosen.red() / 255.0), g = static_cast<float>(chosen.green() / 255.0),
              b = static_cast<float>(chosen.blue() / 255.0);
  if (swatch == 0) {
    s.background_color[0] = r;
    s.background_color[1] = g;
    s.background_color[2] = b;
  } else {
    *colours[swatch] = {r, g, b};
  }
  show_swatches();
  view.redraw();
}

void Mv_OpenGLSettings_Dialog::show_swatches() {
  const Mv_OpenGL_Scene& s = view.scene;
  const Mv_OpenGL_DrawObjects& d = s.draw_objects;
  const QColor colours[8] = {to_qcolor(s.background_color[0], s.background_color[1], s.background_color[2]),
                             to_qcolor(d.wall_color.r, d.wall_color.g, d.wall_color.b),
                             to_qcolor(d.window_color.r, d.window_color.g, d.window_color.b),
                             to_qcolor(d.ceiling_color.r, d.ceiling_color.g, d.ceiling_color.b),
                             to_qcolor(d.selected_mesh_color.r, d.selected_mesh_color.g, d.selected_mesh_color.b),
                             to_qcolor(d.node_color.r, d.node_color.g, d.node_color.b),
                             to_qcolor(d.element_color.r, d.element_color.g, d.element_color.b),
                             to_qcolor(d.rigid_link_color.r, d.rigid_link_color.g, d.rigid_link_color.b)};
  for (int k = 0; k < 8; ++k) {
    swatch_colours[k]->color = colours[k];
    swatch_colours[k]->update();
  }
}
