/*
 * Builds the building view's toolbar from a table of buttons and runs the box in it that shows or
 * hides the storeys by their ceilings. A button only passes its command id to the callback given
 * to the constructor; texts and check marks are set afterwards from outside. In the box, bit 0 of
 * an item's data is its check mark, and a changed mark goes through on_selection_change to the
 * ceiling, the walls and windows that end at its level, and their mesh objects, followed by a
 * redraw. Item 0 is a header while the list is closed and a ceiling while it is open, so indexes
 * are valid only for the present state.
 */
#include "Frame/MvOpenGLToolBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>

#include <cmath>

#include "App/LocalizedStrings.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvTopology.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSvgIcon.h"

namespace {

// String id of the header's text, loaded both when the list is filled and when the header comes
// back on closing.
constexpr int kHeaderText = 30619;
// The place in the project's list of the ceiling an item was made for.
constexpr int kCeilingPlaceRole = Qt::UserRole + 1;
// Tops this close to a ceiling's level belong to the storey below it.
constexpr double kLevelTolerance = 0.05 + 1.0 / (1 << 23);

// The toolbar's buttons in order, 0 for a separator, with their tooltips and the names
// of their pictures in the program's resources. 32826 stands for the ceiling-layers box.
struct Button {
  int command;
  // String id of the text; 0 makes update_texts pass over the entry.
  int tooltip;
  const char* icon;
};
constexpr Button kButtons[] = {
    {32799, 30528, "view_settings"},   {32826, 0, ""},
    {0, 0, ""},                        {32829, 30809, "view_textures"},
    {0, 0, ""},                        {32900, 30904, "view_reinforcement"},
    {32913, 30940, "view_rigid_links"}, {32910, 30941, "view_walls"},
    {32911, 30942, "view_windows"},    {32912, 30943, "view_ceilings"},
    {0, 0, ""},                        {32813, 30509, "view_mesh"},
    {32897, 32875, "view_model"},      {32898, 30903, "view_wired_model"},
    {0, 0, ""},                        {32783, 30794, "view_left"},
    {32782, 30800, "view_right"},      {32779, 30795, "view_front"},
    {32781, 30796, "view_back"},       {32784, 30797, "view_top"},
    {32785, 30798, "view_bottom"},     {32790, 30799, "view_topmiddle"},
    {0, 0, ""},                        {32901, 30906, "zoom_all"},
    {32906, 30907, "zoom_in"},         {32907, 30908, "zoom_out"},
    {0, 0, ""},                        {32899, 30804, "view_axes"},
    {0, 0, ""},                        {32905, 30905, "signal_selected"}};

// The check box pictures of the list: checked or not, 16 x 16.
void draw_check_box(QPainter& painter, const QWidget* widget, int x, int y, bool checked) {
  // Used for the list's items and for the closed box, so that both show the same picture in the
  // current style.
  QStyleOptionButton option;
  option.rect = QRect(x, y, 16, 16);
  option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}

// Text from 40 pixels on, white behind it; the check box at the item's left.
class LayerItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QRect text = option.rect.adjusted(40, 0, 0, 0);
    // The option's state is not looked at, so a selected item or one under the mouse looks like
    // the others.
    painter->fillRect(option.rect, Qt::white);
    painter->setPen(Qt::black);
    painter->setFont(QApplication::font());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, index.data().toString());
    draw_check_box(*painter, option.widget, option.rect.left() + 4, option.rect.top() + 2,
                   (index.data(Qt::UserRole).toInt() & 1) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The same height by which the constructor divides 250 to get the number of visible items; the
    // two have to agree.
    return QSize(100, Mv_CeilingLayers_Combobox::ITEM_HEIGHT);
  }
};

}  // namespace

Mv_Mesh_Object* mv_find_mesh_object(CDorsellDoc& document, int id) {
  // Nodes are asked first, then elements, then rigid links, so the first kind that knows the id
  // decides.
  if (auto* node = document.find_mesh_node(id)) return node;
  if (auto* element = document.find_mesh_element(id)) return element;
  return document.find_mesh_rigid_link(id);
}

void mv_set_object_visibility(CDorsellDoc& document, Mv_Topology_Object& object, int shown) {
  // The flag is set on the object and on its mesh objects, so model and mesh display agree. Mesh
  // ids that are not found are passed over.
  object.shown = shown;
  for (int i = 0; i < object.mesh_ids.GetSize(); ++i)
    if (Mv_Mesh_Object* mesh = mv_find_mesh_object(document, object.mesh_ids[i])) mesh->visible = shown;
}

void set_ceiling_layer_visibility(CDorsellDoc& document, Mv_Topology_Ceiling* ceiling, int shown) {
  if (ceiling == nullptr) return;
  mv_set_object_visibility(document, *ceiling, shown);
  // The first outline point gives the height; the stored level serves only when the outline is
  // empty. For a ceiling at 3.0, a wall with z0 0 and height 3.0 ends at 3.0 and is switched,
  // while one standing on it from 3.0 to 6.0 is left alone. Ceilings at the same level share their
  // walls, so the last call decides.
  const Mv_Point3D* first = mv_list_at<Mv_Point3D>(ceiling->outline, 0);
  const double level = first != nullptr ? first->z : ceiling->level;
  for (int i = 0; i < document.walls.GetSize(); ++i)
    if (auto* wall = mv_list_at<Mv_Topology_Wall>(document.walls, i))
      if (std::fabs(wall->z0 + wall->height - level) <= kLevelTolerance) mv_set_object_visibility(document, *wall, shown);
  // A window is judged by its own top edge, not by the wall it sits in.
  for (int i = 0; i < document.windows.GetSize(); ++i)
    if (auto* window = mv_list_at<Mv_Topology_Window>(document.windows, i))
      if (std::fabs(window->z0 + window->height - level) <= kLevelTolerance)
        mv_set_object_visibility(document, *window, shown);
}

// ---- the ceiling-layers box ----

Mv_CeilingLayers_Combobox::Mv_CeilingLayers_Combobox(CDorsellDoc& document, QWidget* parent)
    : QComboBox(parent), document(document) {
  // A list that drops below the box, whatever the style's habit.
  setStyleSheet("QComboBox { combobox-popup: 0; }");
  // The view does not take ownership of a delegate; the box does, as its parent.
  setItemDelegate(new LayerItemDelegate(this));
  // The dropped list is 250 pixels high.
  setMaxVisibleItems(250 / ITEM_HEIGHT);
  // Mouse events of the list arrive at the view's viewport. A filter installed later runs earlier,
  // so eventFilter sees a click before the combo box's own handling closes the list.
  view()->viewport()->installEventFilter(this);
  // The activated signal comes from the user's choice only, so the setCurrentIndex(0) in
  // on_selection_change does not call it again.
  connect(this, &QComboBox::activated, this, [this](int index) { on_selection_change(index); });
}

int Mv_CeilingLayers_Combobox::item_data(int index) const { return itemData(index, Qt::UserRole).toInt(); }

void Mv_CeilingLayers_Combobox::set_item_data(int index, int data) { setItemData(index, data, Qt::UserRole); }

// Starts the list anew, with every ceiling checked whatever its present visibility. Items refer to
// ceilings by name or by place in the document's list, so the list has to be filled again when the
// ceilings change.
void Mv_CeilingLayers_Combobox::fill_layers() {
  clear();
  header_removed = false;
  addItem(QString::fromStdString(load_localized_string(kHeaderText)), 0);
  for (int i = 0; i < document.ceilings.GetSize(); ++i)
    if (const auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(document.ceilings, i)) {
      addItem(QString::fromLocal8Bit(ceiling->name.GetString()), 1);
      // The place is stored because empty entries of the document's list get no item, so an item's
      // index does not tell it.
      setItemData(count() - 1, i, kCeilingPlaceRole);
    }
  setCurrentIndex(0);
}

Mv_Topology_Ceiling* Mv_CeilingLayers_Combobox::ceiling_of(int index) const {
  // Reverses the conversion made in fill_layers, so the name is compared in the encoding the
  // document uses.
  const std::string text = itemText(index).toLocal8Bit().toStdString();
  // A ceiling without a name has no text to be found by: its item stands for the ceiling
  // it was made for (the header stands for none).
  if (text.empty()) {
    const QVariant place = itemData(index, kCeilingPlaceRole);
    auto* ceiling = place.isValid() ? mv_list_at<Mv_Topology_Ceiling>(document.ceilings, place.toInt()) : nullptr;
    // The place counts only while the ceiling there is still unnamed; otherwise the search by name
    // below decides.
    if (ceiling != nullptr && ceiling->name.IsEmpty()) return ceiling;
  }
  // Of several ceilings with the same name the first in the document's list is found.
  for (int i = 0; i < document.ceilings.GetSize(); ++i)
    if (auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(document.ceilings, i))
      if (text == ceiling->name.GetString()) return ceiling;
  return nullptr;
}

void Mv_CeilingLayers_Combobox::on_selection_change(int index) {
  // The call from eventFilter comes delayed, when the list may already have changed.
  if (index < 0 || index >= count()) return;
  set_ceiling_layer_visibility(document, ceiling_of(index), item_data(index) & 1);
  if (building_view != nullptr) building_view->redraw();
  // Returns the closed box to its header; while the list is open, item 0 is the first ceiling.
  setCurrentIndex(0);
}

void Mv_CeilingLayers_Combobox::apply_layer_visibility() {
  // The header, while the list is closed, names no ceiling.
  for (int index = header_removed ? 0 : 1; index < count(); ++index)
    set_ceiling_layer_visibility(document, ceiling_of(index), item_data(index) & 1);
  if (building_view != nullptr) building_view->redraw();
}

void Mv_CeilingLayers_Combobox::showPopup() {
  // Without ceilings the header is the only item and stays, as an empty combo box would open no
  // list.
  if (count() > 1) {
    removeItem(0);
    header_removed = true;
    // With the header gone, item 0 is the first ceiling. Its mark comes from the view's
    // floor_shown, and hidePopup writes it back there.
    set_item_data(0, building_view != nullptr && building_view->floor_shown != 0 ? 1 : 0);
  }
  QComboBox::showPopup();
}

void Mv_CeilingLayers_Combobox::hidePopup() {
  QComboBox::hidePopup();
  // A list that kept its header (no ceilings) gets no second one.
  if (!header_removed) return;
  // Cleared at once, so a second hidePopup for the same closing inserts no second header.
  header_removed = false;
  // Has to be read before the header is inserted, which moves the first ceiling to index 1.
  if (currentIndex() >= 0 && building_view != nullptr) building_view->floor_shown = item_data(0);
  insertItem(0, QString::fromStdString(load_localized_string(kHeaderText)), 0);
  setCurrentIndex(0);
}

void Mv_CeilingLayers_Combobox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws only the frame and the arrow; check box and text follow below, with the text
  // 40 pixels in as in the list.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const int index = currentIndex();
  if (index < 0) return;
  draw_check_box(painter, this, field.left(), field.top() + (field.height() - 16) / 2, (item_data(index) & 1) != 0);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(field.adjusted(40, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   itemText(index));
}

void Mv_CeilingLayers_Combobox::mousePressEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  // The check box area, pixels 3 to 35, which is the 33 pixels repainted below. A click there
  // flips the current item's mark without opening the list and switches no ceiling by itself; any
  // other click goes to the base class.
  if (event->button() == Qt::LeftButton && x >= 3 && x <= 35) {
    if (const int index = currentIndex(); index >= 0) set_item_data(index, item_data(index) ^ 1);
    update(QRect(3, 0, 33, height()));
    return;
  }
  QComboBox::mousePressEvent(event);
}

bool Mv_CeilingLayers_Combobox::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view()->viewport()) return QComboBox::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    const QModelIndex item = view()->indexAt(point);
    if (mouse->button() != Qt::LeftButton || !item.isValid()) return false;
    const QRect rect = view()->visualRect(item);
    if (point.x() >= rect.left() + 34) {
      // The text: the click selects the item and closes the list.
      swallow_button_up = false;
      return false;
    }
    const int index = item.row();
    // Up to 16 pixels from the left the mark flips. From 17 to 33 it stays, but the item's present
    // state is applied again in the same way.
    if (point.x() <= rect.left() + 16) set_item_data(index, item_data(index) ^ 1);
    view()->viewport()->update(rect);
    // Runs once the press has been handled, because on_selection_change changes the current item
    // and redraws the building view.
    QTimer::singleShot(0, this, [this, index] { on_selection_change(index); });
    // The release would close the list; holding it back lets the user switch several layers in one
    // go.
    swallow_button_up = true;
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease && swallow_button_up) return true;
  return false;
}

// ---- the toolbar ----

Mv_OpenGL_ToolBar::Mv_OpenGL_ToolBar(CDorsellDoc& document, std::function<void(int)> command, QWidget* parent)
    : QToolBar("OpenGLtoolbar", parent), layers_(new Mv_CeilingLayers_Combobox(document, this)) {
  setObjectName("OpenGLtoolbar");
  setMovable(false);
  setIconSize(QSize(21, 21));
  layers_->setObjectName("mv_ceiling_layers");
  layers_->setFixedWidth(235);
  for (const Button& b : kButtons) {
    if (b.command == 0) {
      addSeparator();
    } else if (b.command == 32826) {
      addWidget(layers_);
    } else {
      QAction* action = addAction(mv_svg_icon(QString(":/icons/%1.svg").arg(b.icon)), QString());
      action->setCheckable(false);
      const int id = b.command;
      // The callback is copied into each connection, as the constructor's parameter is gone by the
      // time a button is pressed.
      connect(action, &QAction::triggered, this, [command, id] { command(id); });
      buttons[id] = action;
    }
  }
  // The bar keeps the height of its box, as the pages below it are laid out for it.
  for (const auto& [id, action] : buttons)
    if (QWidget* button = widgetForAction(action)) button->setFixedHeight(layers_->sizeHint().height());
  // The actions were made without text, and this finds them through the buttons map, so it comes
  // after the loop.
  update_texts();
}

QAction* Mv_OpenGL_ToolBar::action_of(int command) const {
  const auto found = buttons.find(command);
  // Separators and the ceiling-layers box are not in the map and give null, like an unknown id.
  return found != buttons.end() ? found->second : nullptr;
}

// Can be called again after a change of language. The box's header is not covered here;
// fill_layers and hidePopup load it.
void Mv_OpenGL_ToolBar::update_texts() {
  for (const Button& b : kButtons)
    if (QAction* action = b.tooltip != 0 ? action_of(b.command) : nullptr) {
      // The tooltip buffer holds 79 characters.
      const QString text = QString::fromStdString(load_localized_string(b.tooltip)).left(79);
      action->setText(text);
      action->setToolTip(text);
    }
}

void Mv_OpenGL_ToolBar::update_checks(const std::function<int(int)>& state) {
  for (const auto& [id, action] : buttons) {
    const int checked = state(id);
    // A negative state marks a plain push button, which is left as it is; 0 means unchecked and a
    // positive value checked.
    if (checked < 0) continue;
    action->setCheckable(true);
    // Setting the mark does not emit triggered, so no command runs. It also replaces the mark that
    // a click on a checkable button flips by itself.
    action->setChecked(checked != 0);
  }
}
