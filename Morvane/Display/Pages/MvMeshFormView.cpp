/*
 * Puts the settings and counts of the project's mesh generator on a page and starts or discards a
 * mesh derivation. One table of check boxes drives their creation, captions, data exchange,
 * enabling and toggling. UpdateData(false) shows the generator's values and UpdateData(true)
 * stores what the controls hold, both through DoDataExchange. A change by the user first asks the
 * document through confirm_input_change, and a refusal brings the stored value back on screen. The
 * connection box lies outside that exchange and is reloaded by select_stored_connection.
 */
#include "Pages/MvMeshFormView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cfloat>
#include <cstdlib>

#include "Calculate/MvApplicationServices.h"
#include "Mesh/MvMeshGenerator.h"
#include "Pages/MvInputPages.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Tables/MvMeshTables.h"

namespace {

// Labels of the page: control, string id (0: the template's own text), ":" appended.
struct Label {
  int id, string_id;
  bool colon;
  const char* text;
};
const Label kLabels[] = {
    {1151, 30226, false, ""}, {1152, 30227, false, ""}, {1153, 30228, false, ""},
    {1656, 30829, true, ""},  {1657, 30831, true, ""},  {1662, 30365, true, ""},
    {1660, 0, false, "Le/Lf:"},
};
// Check boxes: control, caption, analyses only, member, the controls that follow it.
struct Check {
  // analyses_only goes unchanged to confirm_input_change when the box is clicked; only the XY
  // smart row sets it.
  int id, string_id, analyses_only;
  int32_t Mv_Mesh_Generator::*member;
  // These controls are enabled only while the member is not 0; an unused place holds 0.
  int dependent[2];
};
// The constructor gives row i the rectangle check_places[i], so the two lists must keep the same
// order.
const Check kChecks[] = {
    {MV_CTRL_MESH_RIGID_SHORT_BEAMS, 30850, 0, &Mv_Mesh_Generator::rigid_short_beams, {1660, MV_CTRL_MESH_LE_LF}},
    {MV_CTRL_MESH_LINK_TO_ELEMENT, 30998, 0, &Mv_Mesh_Generator::change_rigid_link_to_element,
     {1662, MV_CTRL_MESH_LINK_MODULUS}},
    {MV_CTRL_MESH_CEILINGS_WITHOUT_BENDING, 30851, 0, &Mv_Mesh_Generator::ceiling_without_bending_stiffness, {0, 0}},
    {MV_CTRL_MESH_CONVERT_TO_RM, 30909, 0, &Mv_Mesh_Generator::change_pm_rc_to_rm, {MV_CTRL_MESH_XY_SMART, 0}},
    {MV_CTRL_MESH_XY_SMART, 30910, 1, &Mv_Mesh_Generator::xy_smart_reinforcement, {0, 0}},
};
// The position in this list is the value stored in inter_storey_connection, 0 to 2.
constexpr int kConnections[] = {30832, 30833, 30834};

// The typed text read as the normaliser reads it; 0 for no number.
double typed_number(const QLineEdit* edit) {
  // strtod takes the longest leading number: "12x" gives 12, while "-", "0." and an empty field
  // all give 0.
  return edit != nullptr ? std::strtod(edit->text().toStdString().c_str(), nullptr) : 0.0;
}

}  // namespace

// The page keeps references to the services and to their generator, not copies, so it must not
// outlive them.
Mv_Mesh_FormView::Mv_Mesh_FormView(Mv_ApplicationServices& services_, CDorsellDoc* document_, QWidget* parent)
    : Mv_FormView(340, document_, parent), services(services_), generator(services_.mesh_generator()) {
  setObjectName("mv_mesh_page");
  // The commands come first in the keyboard's order.
  auto* generate = add_control(MV_CTRL_MESH_GENERATE, new QPushButton("Generate mesh"));
  generate->setObjectName("mv_generate_mesh");
  auto* erase = add_control(MV_CTRL_MESH_ERASE, new QPushButton("Erase mesh"));
  connect(generate, &QPushButton::clicked, this, [this] { OnGenerate(); });
  connect(erase, &QPushButton::clicked, this, [this] { OnErase(); });
  add_control(MV_CTRL_MESH_GROUP, new QGroupBox)->setGeometry(7, 4, 300, 100);
  for (const Label& l : kLabels) add_control(l.id, new QLabel(l.text));
  const int counts[] = {MV_CTRL_MESH_NODES, MV_CTRL_MESH_ELEMENTS, MV_CTRL_MESH_LINKS};
  // The labels 1151 to 1153 are found by counting up, so their order must be that of counts:
  // nodes, elements, links. Row i lies at 24 + 25 * i, which puts the links at 74.
  for (int i = 0; i < 3; ++i) {
    auto* edit = add_control(counts[i], new QLineEdit);
    edit->setReadOnly(true);
    edit->setObjectName(QString("mv_mesh_count_%1").arg(counts[i]));
    item<QLabel>(1151 + i)->setGeometry(17, 24 + 25 * i, 180, 22);
    edit->setGeometry(200, 24 + 25 * i, 90, 22);
  }
  add_number_edit(MV_CTRL_MESH_OVERLAP)->setGeometry(535, 10, 60, 22);
  item<QLabel>(1656)->setGeometry(320, 10, 212, 22);
  connection = add_control(MV_CTRL_MESH_CONNECTION, new QComboBox);
  connection->setGeometry(535, 37, 100, 24);
  item<QLabel>(1657)->setGeometry(320, 37, 212, 22);
  // Qt emits activated only for a choice by the user, so setting the index from code does not ask
  // the document again.
  connect(connection, &QComboBox::activated, this, [this](int) { OnConnectionChange(); });
  // Rigid short beams, link to element, ceilings, CM to RM, XY smart.
  const QRect check_places[] = {{320, 189, 240, 22}, {320, 64, 240, 22}, {320, 114, 280, 22}, {320, 139, 280, 22},
                                {340, 164, 260, 22}};
  for (int i = 0; i < 5; ++i) {
    auto* box = add_control(kChecks[i].id, new QCheckBox);
    box->setGeometry(check_places[i]);
    const int id = kChecks[i].id;
    // clicked, unlike toggled, stays silent when code sets the box, so showing stored values
    // cannot run OnCheck. The id is captured by value because the loop's variable is gone when the
    // click comes.
    connect(box, &QCheckBox::clicked, this, [this, id] { OnCheck(id); });
  }
  add_number_edit(MV_CTRL_MESH_LINK_MODULUS)->setGeometry(555, 89, 80, 22);
  item<QLabel>(1662)->setGeometry(490, 89, 62, 22);
  // The rigid-short-beam setting keeps its value but is out of the user's reach.
  item<QCheckBox>(MV_CTRL_MESH_RIGID_SHORT_BEAMS)->hide();
  item<QCheckBox>(MV_CTRL_MESH_RIGID_SHORT_BEAMS)->setEnabled(false);
  add_number_edit(MV_CTRL_MESH_LE_LF)->hide();
  item<QLabel>(1660)->hide();
}

void Mv_Mesh_FormView::DoDataExchange(Mv_DataExchange& dx) {
  Mv_Mesh_Generator& g = generator;
  // The counts use the whole int range, so no limit applies to them; the overlap is held to 0 to 1
  // and Le/Lf to 0.1 to 0.5.
  dx.text(MV_CTRL_MESH_NODES, g.node_count, INT32_MIN, INT32_MAX);
  dx.text(MV_CTRL_MESH_ELEMENTS, g.member_count, INT32_MIN, INT32_MAX);
  dx.text(MV_CTRL_MESH_LINKS, g.link_count, INT32_MIN, INT32_MAX);
  dx.text(MV_CTRL_MESH_OVERLAP, g.minimum_relative_overlapping, 0.0, 1.0);
  dx.text(MV_CTRL_MESH_LE_LF, g.le_lf, 0.1, 0.5);
  dx.text(MV_CTRL_MESH_LINK_MODULUS, g.link_modulus, -DBL_MAX, DBL_MAX);
  for (int id : {MV_CTRL_MESH_RIGID_SHORT_BEAMS, MV_CTRL_MESH_CEILINGS_WITHOUT_BENDING, MV_CTRL_MESH_CONVERT_TO_RM,
                 MV_CTRL_MESH_LINK_TO_ELEMENT, MV_CTRL_MESH_XY_SMART})
    for (const Check& c : kChecks)
      if (c.id == id) dx.check(id, g.*c.member);
}

void Mv_Mesh_FormView::OnInitialUpdate() {
  Mv_FormView::OnInitialUpdate();
  update_texts();
}

void Mv_Mesh_FormView::update_texts() {
  set_control_text(MV_CTRL_MESH_GROUP, load_text(30229));
  set_control_text(MV_CTRL_MESH_GENERATE, load_text(30230));
  set_control_text(MV_CTRL_MESH_ERASE, load_text(30701));
  for (const Label& l : kLabels)
    if (l.string_id != 0) set_control_text(l.id, load_text(l.string_id) + (l.colon ? ":" : ""));
  for (const Check& c : kChecks) set_control_text(c.id, load_text(c.string_id));
  // Clearing and refilling the list moves its current index, so signals stay blocked and the
  // stored choice is selected again afterwards. The blocker inside select_stored_connection
  // restores the blocked state it found, so it does not end this one early.
  const QSignalBlocker block(connection);
  connection->clear();
  for (int id : kConnections) connection->addItem(QString::fromStdString(load_text(id)));
  select_stored_connection();
  enable_dependent_controls();
}

// A stored value outside the list shows "Direct".
void Mv_Mesh_FormView::select_stored_connection() {
  // Only the display falls back: with 5 stored the box shows entry 0, and the generator keeps 5
  // until the user picks an entry.
  const int stored = generator.inter_storey_connection;
  const QSignalBlocker block(connection);
  connection->setCurrentIndex(stored >= 0 && stored <= 2 ? stored : 0);
}

void Mv_Mesh_FormView::enable_dependent_controls() {
  // Reads the generator and not the boxes, so a setting must be stored before this call for its
  // followers to change.
  for (const Check& c : kChecks)
    for (int id : c.dependent)
      if (QWidget* w = GetDlgItem(id)) w->setEnabled(generator.*c.member != 0);
}

void Mv_Mesh_FormView::showEvent(QShowEvent* event) {
  Mv_FormView::showEvent(event);
  UpdateData(false);
}

void Mv_Mesh_FormView::OnSize(int type, int cx, int cy) {
  Mv_FormView::OnSize(type, cx, cy);
  QWidget* generate = GetDlgItem(MV_CTRL_MESH_GENERATE);
  if (generate == nullptr) return;
  // The commands keep to the right edge: for cx = 800 they run from 553 to 793, which leaves a
  // margin of 7.
  generate->setGeometry(cx - 247, 7, 240, 25);
  generate->show();
  GetDlgItem(MV_CTRL_MESH_ERASE)->setGeometry(cx - 247, 37, 240, 25);
  GetDlgItem(MV_CTRL_MESH_ERASE)->show();
}

void Mv_Mesh_FormView::OnGenerate() {
  // An existing mesh must be erased first.
  if (document->mesh_result != 0) return;
  if (show_all_storeys) show_all_storeys();
  // A result of 0 means that no mesh came about; the counts, the stored settings and the other
  // views are then left alone.
  if (services.generate_mesh() == 0) return;
  if (mesh_changed) mesh_changed();
  // The counts are taken from the document's lists and must be set before UpdateData(false), which
  // shows the generator's fields.
  generator.node_count = document->mesh_nodes.GetSize();
  generator.member_count = document->mesh_elements.GetSize();
  generator.link_count = document->mesh_rigid_links.GetSize();
  services.store_generator_settings();
  UpdateData(false);
  // With an error or a warning the page is not brought back.
  if (generator.error_count == 0 && generator.error_or_warning_count == 0 && show_mesh_page) show_mesh_page();
}

void Mv_Mesh_FormView::OnErase() {
  const bool erased = document->discard_mesh();
  // The page is reloaded even when the discard did not happen; the other views are told only when
  // it did.
  UpdateData(false);
  if (erased && mesh_changed) mesh_changed();
}

void Mv_Mesh_FormView::OnConnectionChange() {
  if (!document->confirm_input_change(0)) {
    // The box already shows the user's new choice, so a refusal has to put the stored one back.
    select_stored_connection();
    return;
  }
  const int index = connection->currentIndex();
  if (index < 0) return;
  // The choice is found by its text in the current language; if two entries read alike, the first
  // one is stored.
  const std::string text = connection->itemText(index).toStdString();
  for (int i = 0; i < 3; ++i)
    if (text == load_text(kConnections[i])) {
      generator.inter_storey_connection = i;
      break;
    }
  UpdateData(false);
}

void Mv_Mesh_FormView::OnCheck(int id) {
  for (const Check& c : kChecks) {
    if (c.id != id) continue;
    if (document->confirm_input_change(c.analyses_only)) {
      int32_t& member = generator.*c.member;
      // The stored value is flipped, not the box's state copied. Stored 0 and a click that ticks
      // the box give 1 if the document agrees. If it refuses, the value stays 0 and the UpdateData
      // below unticks the box.
      member = member == 0 ? 1 : 0;
      enable_dependent_controls();
    }
    UpdateData(false);
    return;
  }
}

void Mv_Mesh_FormView::store_typed_value(int id) {
  // A text that reads as 0 waits in E and Le/Lf until the field is left.
  if ((id == MV_CTRL_MESH_LINK_MODULUS || id == MV_CTRL_MESH_LE_LF) && typed_number(item<QLineEdit>(id)) == 0.0)
    return;
  // Noted before the question, because confirm_input_change may discard the mesh, and only the
  // comparison afterwards tells whether it did.
  const bool had_mesh = document->mesh_result != 0;
  const bool allowed = document->confirm_input_change(0);
  // Discarding the mesh cleared the generator, which reloaded the page: what is stored
  // then is the value shown, the previous one.
  UpdateData(allowed && !(had_mesh && document->mesh_result == 0));
}

void Mv_Mesh_FormView::on_edit_kill_focus(int id) {
  auto* edit = item<QLineEdit>(id);
  if (edit == nullptr) return;
  // A lone minus sign is an unfinished number, so the stored value comes back without asking the
  // document.
  if (edit->text() == "-") {
    UpdateData(false);
    return;
  }
  // Zero is no longer held back here as it is during typing: once the field is left, the text is
  // stored if the document agrees, or else replaced by the stored value.
  UpdateData(document->confirm_input_change(0));
}
