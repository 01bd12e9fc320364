#include "Frame/MvTreeView.h"

#include <QTimer>

#include <algorithm>
#include <functional>

#include "App/LocalizedStrings.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Pages/MvAnalysisInfo.h"
#include "Pages/MvMaterialPages.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvSvgIcon.h"

namespace {

// The order in which a text is matched to its page id.
constexpr int kSearchOrder[] = {30001, 30002, 30003, 30004, 30392, 30393, 30394, 30006, 30007, 30399, 30395,
                                30396, 30397, 30398, 30506, 30009, 30010, 30011, 30012, 30013, 30014, 30015,
                                30016, 30017, 30018, 30025, 30019, 30020, 30021, 30022, 30376, 30377, 30378,
                                30379, 30380, 30381, 30382, 30383, 30384, 30385, 30386, 30387, 30388, 30389,
                                30390, 30391, 30334, 30024};

// Group items show their first child.
int first_child_page(int id) {
  switch (id) {
    case 30001: return 30002;
    case 30004: return 30392;
    case 30392: return 30393;
    case 30399: return 30395;
    case 30009: return 30011;
    case 30014: return 30016;
    case 30021: return 30022;
    default: return 0;
  }
}

constexpr int kAnalysisKindRole = Qt::UserRole + 1;
constexpr int kAnalysisStateRole = Qt::UserRole + 2;

// The pictures of the state images 1 to 5 of the analysis items.
constexpr const char* kStateImages[5] = {":/icons/analysis_passed.svg", ":/icons/analysis_failed.svg",
                                         ":/icons/analysis_not_computed.svg", ":/icons/analysis_undecided.svg",
                                         ":/icons/analysis_other.svg"};

bool is_model_page(int id) {
  static const int pages[] = {30393, 30394, 30006, 30007, 30395, 30396, 30397, 30398, 30506, 30010, 30011, 30012, 30013};
  return std::find(std::begin(pages), std::end(pages), id) != std::end(pages);
}

}  // namespace

std::string mv_analysis_key_of_text_id(int id) {
  if (id == 30334) return MV_ANALYSIS_KINDS[MV_ANALYSIS_STATIC - 1].key;
  if (id >= 30376 && id <= 30391) return MV_ANALYSIS_KINDS[id - 30376].key;
  return std::string();
}

Mv_TreeView::Mv_TreeView(CMainFrame& frame, CDorsellDoc& document, QWidget* parent)
    : QTreeWidget(parent), frame(frame), document(document) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setMinimumWidth(0);
  QFont face = font();
  face.setFamily(QString::fromStdString(document.interface_font.GetString()));
  face.setPointSizeF(10.4);
  setFont(face);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { selection_changed(); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item == nullptr || item != currentItem() || item->data(0, kAnalysisKindRole).isValid()) return;
    on_double_click(page_id_from_text(item->text(0).toStdString()));
  });
}

// The program's string tables in the interface language.
std::string Mv_TreeView::text_of(int id) const { return ::load_localized_string(static_cast<unsigned>(id)); }

QTreeWidgetItem* Mv_TreeView::add(QTreeWidgetItem* parent, int id) {
  auto* item = parent == nullptr ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parent);
  item->setText(0, QString::fromStdString(text_of(id)));
  return item;
}

void Mv_TreeView::build_tree() {
  building = true;
  clear();
  QTreeWidgetItem* general = add(nullptr, 30001);
  for (int id : {30002, 30003, 30015}) add(general, id);
  general->setExpanded(true);
  QTreeWidgetItem* materials = add(nullptr, 30004);
  QTreeWidgetItem* basic = add(materials, 30392);
  for (int id : {30393, 30394, 30006, 30007}) add(basic, id);
  basic->setExpanded(true);
  QTreeWidgetItem* walls = add(materials, 30399);
  for (int id : {30395, 30396, 30397}) add(walls, id);
  add(materials, 30398);
  add(materials, 30506);
  materials->setExpanded(true);
  walls->setExpanded(true);
  QTreeWidgetItem* topology = add(nullptr, 30009);
  for (int id : {30010, 30011, 30012, 30013}) add(topology, id);
  topology->setExpanded(true);
  add(add(nullptr, 30014), 30016)->parent()->setExpanded(true);
  QTreeWidgetItem* mesh = add(nullptr, 30017);
  if (user_mode != 0) {
    for (int id : {30018, 30025, 30019}) add(mesh, id);
    mesh->setExpanded(true);
  }
  add(nullptr, 30020);
  QTreeWidgetItem* results = add(nullptr, 30021);
  add(results, 30022);
  add(results, 30024);
  results->setExpanded(true);
  building = false;
  if (QTreeWidgetItem* info = find_item(text_of(30002))) setCurrentItem(info);
}

int Mv_TreeView::page_id_from_text(const std::string& text) const {
  for (int id : kSearchOrder)
    if (text_of(id) == text) return id;
  return 0;
}

int Mv_TreeView::get_selected_page_id() const {
  const QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return 0;
  if (item->data(0, kAnalysisKindRole).isValid()) return 30023;
  return page_id_from_text(item->text(0).toStdString());
}

QTreeWidgetItem* Mv_TreeView::find_item(const std::string& text) const {
  const QString wanted = QString::fromStdString(text);
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (item->text(0) == wanted) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = search(item->child(i))) return found;
    return nullptr;
  };
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = search(topLevelItem(i))) return found;
  return nullptr;
}

void Mv_TreeView::selection_changed() {
  if (building) return;
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return;
  const QVariant kind = item->data(0, kAnalysisKindRole);
  if (kind.isValid()) {
    const int k = kind.toInt();
    if (k >= 1 && k <= MV_ANALYSIS_STATIC) show_analysis(MV_ANALYSIS_KINDS[k - 1].key);
    return;
  }
  const int id = page_id_from_text(item->text(0).toStdString());
  // A group hands the selection on to its first page once the click or key that chose
  // it is handled, so that the view does not take the selection back.
  if (first_child_page(id) != 0) {
    QTimer::singleShot(0, this, [this, id] { activate_page(id); });
  } else {
    user_selection = true;
    activate_page(id);
    user_selection = false;
  }
}

int Mv_TreeView::activate_page(int page_id) {
  if (frame.get_page_view(40002) == nullptr) return 0;
  // A group shows its first page.
  if (const int child = first_child_page(page_id)) return activate_page(child) != 0 ? page_id : 0;
  const std::string key = mv_analysis_key_of_text_id(page_id);
  if (page_id == 0 || (key.empty() && frame.find_page_entry(page_id) < 0)) return 0;
  if (QTreeWidgetItem* item = find_item(text_of(page_id)); item != nullptr && item != currentItem()) {
    // Selected without a second notification: the page is shown below.
    building = true;
    setCurrentItem(item);
    building = false;
  }
  if (!key.empty()) {
    show_analysis(key);
    return page_id;
  }
  Mv_OpenGL_View& view = *frame.get_building_view();
  // The project's page shows the storeys checked in the toolbar's layers box.
  if (page_id == 30002) frame.ceiling_layers()->apply_layer_visibility();
  // Pages that show no analysis clear the selected one and its result quantities; the
  // material and topology pages show the model, the mesh pages the mesh, neither with
  // the analysis' information table.
  if (page_id != 30020 && page_id != 30022 && page_id != 30024) {
    view.show_color_scale = 0;
    view.redraw();
    document.select_analysis(-1);
  }
  const bool mesh_page = page_id == 30017 || page_id == 30018 || page_id == 30025 || page_id == 30019;
  if (is_model_page(page_id) || mesh_page) view.show_info_table = 0;
  if (is_model_page(page_id)) frame.set_mesh_display(false);
  if (page_id == 30017) {
    // The mesh page shows the mesh only when the last derivation made one.
    view.show_mesh = document.mesh_result;
    if (view.show_mesh != 0 && view.show_topology != 0 && view.wireframe == 0) view.show_topology = 0;
    view.redraw();
  } else if (mesh_page) {
    frame.set_mesh_display(true);
  }
  // These pages show what the other views last changed: before the page for the bricks,
  // mortar, DXF and Calculate pages, after it for the project, parameters and nodes.
  if (page_id == 30010 || page_id == 30393 || page_id == 30394 || page_id == 30020) frame.update_all_views();
  frame.show_page_view(page_id);
  if (page_id == 30002 || page_id == 30003 || page_id == 30018) frame.update_all_views();
  // The dialog opens once the selection is drawn and the click or key that made it is
  // handled.
  if (page_id == 30010 && user_selection) QTimer::singleShot(0, this, [this] { run_dxf_import(); });
  return page_id;
}

void Mv_TreeView::run_dxf_import() {
  document.import_dxf();
  frame.update_all_views();
  frame.show_page_view(30010);
}

void Mv_TreeView::on_double_click(int page_id) {
  switch (page_id) {
    case 30002: {
      Mv_AnalysisInfo_Dialog dialog(&frame);
      dialog.take_from(document.general_info);
      if (dialog.exec() == QDialog::Accepted) {
        dialog.give_to(document.general_info);
        // Kept by the next save, and asked about on exit.
        document.set_modified();
      }
      if (auto* page = dynamic_cast<Mv_AnalysisInfo_FormView*>(frame.get_page_view(30002))) page->OnUpdate();
      frame.update_all_views();
      break;
    }
    case 30010: run_dxf_import(); break;
    // A new material of the page's kind through its dialog (the catalogue for bricks),
    // as the page's Add command makes it.
    case 30393:
    case 30006:
    case 30007:
    case 30395:
    case 30396:
    case 30397:
    case 30398:
    case 30506:
      if (auto* page = dynamic_cast<Mv_Material_FormView*>(frame.get_page_view(page_id))) page->OnAdd();
      frame.update_all_views();
      break;
    default: break;
  }
}

bool Mv_TreeView::show_analysis(const std::string& key) {
  if (frame.get_page_view(40002) == nullptr || frame.get_page_view(30023) == nullptr) return false;
  document.select_analysis(get_analysis_kind(key.c_str()));
  const Mv_Results_Analysis* results = document.get_current_results();
  document.select_result_step(results != nullptr ? std::max(0, static_cast<int>(results->current_step)) : 0);
  // The mesh with the information table of a picked object and the chosen quantity.
  Mv_OpenGL_View& view = *frame.get_building_view();
  view.show_info_table = 1;
  frame.set_mesh_display(true);
  if (view.scene.color_scale_quantity != 10) view.show_color_scale = 1;
  frame.show_page_view(key == MV_ANALYSIS_KINDS[MV_ANALYSIS_STATIC - 1].key ? -30023 : 30023);
  return true;
}

void Mv_TreeView::insert_analysis_item(int kind, const std::string& name) {
  QTreeWidgetItem* analyses = find_item(text_of(30022));
  if (analyses == nullptr) return;
  auto* item = new QTreeWidgetItem(analyses);
  item->setText(0, QString::fromStdString(name));
  item->setData(0, kAnalysisKindRole, kind);
  // Not computed until its results come.
  set_item_state(*item, 3);
  analyses->setExpanded(true);
}

void Mv_TreeView::remove_analysis_item(int kind) {
  QTreeWidgetItem* analyses = find_item(text_of(30022));
  if (analyses == nullptr) return;
  for (int i = analyses->childCount() - 1; i >= 0; --i)
    if (analyses->child(i)->data(0, kAnalysisKindRole).toInt() == kind) delete analyses->takeChild(i);
}

void Mv_TreeView::set_analysis_item_state(int kind, int state) {
  QTreeWidgetItem* analyses = find_item(text_of(30022));
  if (analyses == nullptr) return;
  for (int i = 0; i < analyses->childCount(); ++i)
    if (analyses->child(i)->data(0, kAnalysisKindRole).toInt() == kind) set_item_state(*analyses->child(i), state);
}

int Mv_TreeView::analysis_item_state(int kind) const {
  QTreeWidgetItem* analyses = find_item(text_of(30022));
  if (analyses == nullptr) return -1;
  for (int i = 0; i < analyses->childCount(); ++i)
    if (analyses->child(i)->data(0, kAnalysisKindRole).toInt() == kind)
      return analyses->child(i)->data(0, kAnalysisStateRole).toInt();
  return -1;
}

void Mv_TreeView::set_item_state(QTreeWidgetItem& item, int state) {
  item.setData(0, kAnalysisStateRole, state);
  if (state_images.empty())
    for (const char* picture : kStateImages) state_images.push_back(mv_svg_icon(picture));
  item.setIcon(0, state >= 1 && state <= 5 ? state_images[state - 1] : QIcon());
}
