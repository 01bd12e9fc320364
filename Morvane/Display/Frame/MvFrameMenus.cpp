// The frame's menus in the interface language, and the switch of that language: the
// Settings menu lists the languages whose string tables the program folder holds; a
// switch relabels the menus, the tree, the toolbar, every page and the tab views at once.
#include <QActionGroup>
#include <QMenuBar>
#include <QSignalBlocker>

#include <filesystem>

#include "App/LocalizedStrings.h"
#include "Calculate/MvApplicationServices.h"
#include "Calculate/MvProgramPages.h"
#include "Charts/MvGraphView.h"
#include "Dialogs/MvAboutDialog.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Frame/MvViewCommands.h"
#include "Pages/MvCalculateTextTabView.h"
#include "Pages/MvResultsTabView.h"
#include "Platform/Process.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvDorsellDoc.h"
#include "View3D/MvOpenGLView.h"
#include "Widgets/MvFormView.h"

// The labels are fixed text: relabel_menus() only moves the check mark among them. The table
// serves twice, to build the menu and, in language_action(), to tell a language command from any
// other.
const Mv_LanguageCommand mv_language_commands[16] = {
    {32840, "&Български"},         {32914, "&Bosanski"},         {32831, "&Česky"},   {32833, "Deutsch (&Austrian)"},
    {32834, "Deutsch (&German)"},  {32832, "&English"},          {32838, "&Français"}, {32839, "&Ελληνικά"},
    {32858, "&Hrvatski"},          {32837, "&Italiano"},         {32835, "&Magyar"},   {32836, "&Română"},
    {32855, "&Slovenščina"},       {32842, "&Slovenčina"},       {32915, "Sr&pski"},   {32843, "Numbers of strings"}};

// Language 1026, for example, needs "MorvaneStrings_1026.txt" in the program folder. The overload
// with an error code does not throw, so a file that cannot be looked at simply counts as missing.
bool mv_language_shipped(int language) {
  std::error_code error;
  return std::filesystem::is_regular_file(
      zk::platform::program_folder() + "MorvaneStrings_" + std::to_string(language) + ".txt", error);
}

namespace {

// The items that the relabelling names: command, string, and the letter of its key in
// the menu (underlined at its first place in the text, none when the text lacks it).
struct MenuText {
  int command;
  unsigned string_id;
  char key;
};
// A key letter has to be unique only within its own menu: 's' serves Save in the File menu and the
// simple mode in the user mode menu. An entry whose command is not in menu_items is passed over by
// relabel_menus().
constexpr MenuText kMenuTexts[] = {
    {MV_CMD_FILE_NEW, 30787, 'n'},       {MV_CMD_FILE_OPEN, 30406, 'o'},        {MV_CMD_FILE_SAVE, 30405, 's'},
    {MV_CMD_FILE_SAVE_AS, 30786, 'a'},   {MV_CMD_OPEN_EXAMPLES, 30902, 'e'},    {MV_CMD_APP_EXIT, 30788, 'x'},
    {MV_CMD_EDIT_UNDO, 30995, 'u'},      {MV_CMD_EDIT_REDO, 30996, 'r'},        {MV_CMD_USER_MODE_SIMPLE, 30812, 's'},
    {MV_CMD_USER_MODE_STANDARD, 30813, 't'}, {MV_CMD_DOCUMENTATION, 30771, 'd'}, {MV_CMD_CONTACT_SUPPORT, 30916, 'c'},
    {MV_CMD_APP_ABOUT, 30756, 'a'}};

// The text with "&" before the first place of the key letter.
QString with_key(const std::string& text, char key) {
  QString label = QString::fromStdString(text);
  // The ampersands of the text itself are doubled before the key's mark goes in; in the other
  // order the mark would be doubled as well and shown as a character.
  label.replace("&", "&&");
  // The search ignores case: "Exit" with 'x' becomes "E&xit", "Open" with 'o' becomes "&Open". A
  // key of 0 or a letter that the text lacks gives -1, and the label stays without a mark.
  const int at = key != 0 ? label.indexOf(QChar(key), 0, Qt::CaseInsensitive) : -1;
  if (at >= 0) label.insert(at, '&');
  return label;
}

QString localized(unsigned id, char key) { return with_key(::load_localized_string(id), key); }

}  // namespace

// Most menus and items are made with empty texts and get them from relabel_menus() at the end, so
// creation and a later language switch share one path. The local helper files its action in
// menu_items under the command id, where the relabelling finds it; an item added with
// add_command() alone keeps its fixed text.
void CMainFrame::create_menus() {
  auto command = [this](QMenu* menu, int id, const QKeySequence& keys = QKeySequence()) {
    QAction* action = add_command(menu, QString(), id, keys);
    menu_items[id] = action;
    return action;
  };
  file_menu = menuBar()->addMenu(QString());
  command(file_menu, MV_CMD_FILE_NEW, QKeySequence("Ctrl+N"));
  command(file_menu, MV_CMD_FILE_OPEN, QKeySequence("Ctrl+O"));
  command(file_menu, MV_CMD_OPEN_EXAMPLES);
  command(file_menu, MV_CMD_FILE_SAVE, QKeySequence("Ctrl+S"));
  command(file_menu, MV_CMD_FILE_SAVE_AS);
  file_menu->addSeparator();
  add_command(file_menu, "&Print...", MV_CMD_FILE_PRINT, QKeySequence("Ctrl+P"));
  add_command(file_menu, "Print Pre&view", MV_CMD_FILE_PRINT_PREVIEW);
  file_menu->addSeparator();
  recent_menu = file_menu->addMenu("Recent &Files");
  file_menu->addSeparator();
  command(file_menu, MV_CMD_APP_EXIT);
  edit_menu = menuBar()->addMenu(QString());
  undo_action = command(edit_menu, MV_CMD_EDIT_UNDO, QKeySequence("Ctrl+Z"));
  // setShortcuts() replaces the key given one line above, so Ctrl+Z has to be named again beside
  // the second one.
  undo_action->setShortcuts({QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
  redo_action = command(edit_menu, MV_CMD_EDIT_REDO, QKeySequence("Ctrl+Y"));
  settings_menu = menuBar()->addMenu(QString());
  language_menu = settings_menu->addMenu(QString());
  language_menu->setObjectName("mv_language_menu");
  // An action group is exclusive unless told otherwise, so one language at a time carries the
  // check mark.
  auto* languages = new QActionGroup(this);
  for (const Mv_LanguageCommand& entry : mv_language_commands) {
    // A language without its string table gets no action and no place in menu_items;
    // language_action() then gives null for it, and on_command() does not take its id as a
    // language switch.
    if (!mv_language_shipped(language_for_command(static_cast<unsigned>(entry.command)))) continue;
    QAction* action = add_command(language_menu, QString::fromUtf8(entry.text), entry.command);
    action->setCheckable(true);
    languages->addAction(action);
    menu_items[entry.command] = action;
  }
  settings_menu->addSeparator();
  user_mode_menu = settings_menu->addMenu(QString());
  simple_mode_action = command(user_mode_menu, MV_CMD_USER_MODE_SIMPLE);
  standard_mode_action = command(user_mode_menu, MV_CMD_USER_MODE_STANDARD);
  simple_mode_action->setCheckable(true);
  standard_mode_action->setCheckable(true);
  settings_menu->addSeparator();
  // No string of the table names it: its text is fixed, as the languages' are.
  menu_items[MV_CMD_SET_VIEWS] = add_command(settings_menu, "Set &views...", MV_CMD_SET_VIEWS);
  help_menu = menuBar()->addMenu(QString());
  command(help_menu, MV_CMD_DOCUMENTATION);
  command(help_menu, MV_CMD_CONTACT_SUPPORT);
  help_menu->addSeparator();
  command(help_menu, MV_CMD_APP_ABOUT);
  relabel_menus();
}

// Both tests are needed: menu_items also holds ordinary commands such as File New, which must give
// null here because on_command() reads any other result as a language to switch to.
QAction* CMainFrame::language_action(int command) const {
  for (const Mv_LanguageCommand& entry : mv_language_commands)
    if (entry.command == command) {
      const auto found = menu_items.find(command);
      return found != menu_items.end() ? found->second : nullptr;
    }
  return nullptr;
}

// Sets the texts from scratch, not from the old ones, so it can run after any switch of language.
void CMainFrame::relabel_menus() {
  file_menu->setTitle(localized(30792, 'f'));
  edit_menu->setTitle(localized(30997, 'e'));
  settings_menu->setTitle(localized(30810, 's'));
  language_menu->setTitle(localized(30789, 'l'));
  user_mode_menu->setTitle(localized(30811, 'u'));
  help_menu->setTitle(localized(30791, 'h'));
  for (const MenuText& entry : kMenuTexts)
    if (const auto found = menu_items.find(entry.command); found != menu_items.end()) {
      QString text = localized(entry.string_id, entry.key);
      // The items that open a dialog say so.
      if (entry.command == MV_CMD_FILE_OPEN || entry.command == MV_CMD_FILE_SAVE_AS ||
          entry.command == MV_CMD_OPEN_EXAMPLES || entry.command == MV_CMD_CONTACT_SUPPORT)
        text += "...";
      found->second->setText(text);
    }
  // The marks follow the language in force, not the item clicked. setChecked() does not emit
  // triggered, so no further switch starts from here.
  const int language = get_interface_language();
  for (const Mv_LanguageCommand& entry : mv_language_commands)
    if (QAction* action = language_action(entry.command))
      action->setChecked(language_for_command(static_cast<unsigned>(entry.command)) == language);
}

void CMainFrame::switch_language(int command) {
  setFocus();
  // The selected page and the analysis are noted before rebuild_tree(), which moves the tree to
  // "Analysis information" and would lose the place to return to.
  const int page = tree_->get_selected_page_id();
  const int analysis = document().current_analysis_kind;
  const int language = language_for_command(static_cast<unsigned>(command));
  set_c_locale_for_language(language);
  CDorsellDoc& doc = document();
  doc.language = static_cast<uint16_t>(language);
  doc.interface_font = "Tahoma";
  if (language == 1026) doc.interface_font += " CYR";
  if (language == 1032) doc.interface_font += " Greek";
  if (language == 1033) doc.interface_font += " CE";
  // The lookups take the language from here on; the settings keep it for the next start.
  set_interface_language(language, true);
  relabel_menus();
  fill_ceiling_layers();
  toolbar_->update_texts();
  rebuild_tree();
  // The cast gives null for a missing page or one that is no form view, and such an id is passed
  // over.
  for (int id : {30002, 30003, 30393, 30394, 30006, 30007, 30395, 30396, 30397, 30398, 30506, 30010, 30011,
                 30012, 30013, 30015, 30016, 30017, 30018, 30025, 30019, 30020, 30022, 30023, 30024})
    if (auto* view = dynamic_cast<Mv_FormView*>(get_page_view(id))) view->update_texts();
  if (building_view != nullptr) {
    building_view->reset_view();
    building_view->scene.fit_to_model();
  }
  if (auto* results = dynamic_cast<Mv_Results_TabView*>(get_page_view(40004))) results->update_tab_titles();
  if (auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(get_page_view(40005))) texts->update_tab_titles();
  update_all_views();
  // The page of before, under its label in the new language; an analysis's results
  // under the item of that analysis.
  if (page == 30023 && analysis >= 1 && analysis <= MV_ANALYSIS_STATIC) {
    if (QTreeWidgetItem* item = tree_->find_item(::load_localized_string(doc.get_analysis_name_id(analysis)))) {
      // With the tree's signals blocked the new selection starts no page change of its own; the
      // page is shown by the explicit call that follows.
      const QSignalBlocker quiet(tree_);
      tree_->setCurrentItem(item);
    }
    // Kinds count from 1 and the table from 0, so kind 1 reads entry 0; the range test above keeps
    // the index from falling below zero.
    tree_->show_analysis(MV_ANALYSIS_KINDS[analysis - 1].key);
  } else if (page != 0) {
    // Page 30023 comes here too when no analysis kind in range is current. A page missing from the
    // new tree is still shown, only without a selected item.
    if (QTreeWidgetItem* item = tree_->find_item(::load_localized_string(static_cast<unsigned>(page)))) {
      const QSignalBlocker quiet(tree_);
      tree_->setCurrentItem(item);
    }
    show_page_view(page);
  }
}

void CMainFrame::show_about_box() {
  Mv_About_Dialog about(this);
  about.repaint_views = [this] {
    // repaint() draws at once, where update() would wait for the event loop.
    if (QWidget* page = get_page_view(current_page_)) page->repaint();
    repaint();
  };
  about.exec();
}

void CMainFrame::open_documentation() {
  mv_open_documentation(document().installation_folder.GetString(), [this](const std::string& text) {
    pages_.get_services().show_message_box(text, MV_MB_EXCLAMATION);
  });
}
