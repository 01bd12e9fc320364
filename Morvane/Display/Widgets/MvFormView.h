// The page framework of the program's windows over Qt widgets: a page (a form view of
// one dialog template) holds its controls by their template ids, is laid out in OnSize,
// relabelled by update_texts and bound to the project by DoDataExchange; a page tab
// control shows two tab pages that are children of the host page; numeric edit fields
// normalise what is typed and store it through the document's change guard.
#pragma once

#include <QLineEdit>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>

class CDorsellDoc;
class Mv_FormView;

// The exchange of a page's fields with its controls: load (to the controls) or store
// (from them, validating ranges). A store stops at the first value outside its range:
// the fields before it are stored, the rest keep their values.
class Mv_DataExchange {
 public:
  Mv_DataExchange(Mv_FormView& page, bool save) : page(page), save(save) {}
  // A numeric edit and its field with the field's range: a stored value outside it is
  // refused with the range message, and the field keeps its value.
  void text(int id, double& value, double minimum, double maximum);
  void text(int id, int32_t& value, int32_t minimum, int32_t maximum);
  void check(int id, int32_t& value);

  Mv_FormView& page;
  const bool save;
  bool failed = false;

 private:
  void refuse(QWidget* control, const std::string& message);
};

// The range message of a refused value, as the validation shows it.
std::string mv_range_message(bool integer, double minimum, double maximum);

// The whole text as a number, with a decimal comma or point; false for anything else.
bool mv_read_whole_number(const std::string& typed, double& value);

class Mv_FormView : public QWidget {
 public:
  Mv_FormView(int template_id, CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_FormView() override;

  int template_id() const { return template_; }
  CDorsellDoc* GetDocument() const { return document; }

  // The control of a template id, null when the page has none.
  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* item(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }
  // Records a control under its id (the template's controls).
  template <class T>
  T* add_control(int id, T* control) {
    control->setParent(this);
    controls[id] = control;
    return control;
  }
  // A numeric edit with its three handlers.
  QLineEdit* add_number_edit(int id);
  // A text of the string table in the interface language.
  std::string load_text(int id) const;
  void set_control_text(int id, const std::string& text);

  // Loads the controls from the project; a page adds its own steps.
  virtual void OnInitialUpdate();
  // Lays the controls out; the window's resize calls it.
  virtual void OnSize(int type, int cx, int cy);
  virtual void update_texts() {}
  // A table page scrolls its table so that the row (from 0) is visible; others do nothing.
  virtual void show_row(long row) { (void)row; }
  virtual void DoDataExchange(Mv_DataExchange& dx) { (void)dx; }
  // TRUE stores the controls into the project, FALSE loads them from it; false when a
  // value was refused.
  bool UpdateData(bool save = true);

  // The change guard's scope of the page's edits: 1 analyses only, 0 the mesh too.
  int edit_scope = 1;

  // ---- numeric edit handlers ----
  // After every change of the text.
  virtual void on_edit_update(int id);
  virtual void on_edit_kill_focus(int id);
  virtual void on_edit_set_focus(int id);

  // The page's message routine (the document's).
  int message_box(const std::string& text, int style);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Storing a typed value: asks the change guard and stores all fields, or reloads them.
  virtual void store_typed_value(int id);

  CDorsellDoc* document;

 private:
  int template_;
  std::map<int, QWidget*> controls;
  std::map<QObject*, int> number_edits;
  int update_depth = 0;
};

// A page inside a page tab control.
class Mv_TabPage_FormView : public Mv_FormView {
 public:
  using Mv_FormView::Mv_FormView;
  // Creates the page's window in the parent (the host page), over its client area.
  virtual bool create_page_window(QWidget* parent);
  void OnInitialUpdate() override;
};

// The tab control of a host page: a tab strip over a framed area; its two pages are
// child windows of the host, placed over the control's display area.
class Mv_PageTabCtrl : public QWidget {
 public:
  Mv_PageTabCtrl(int template0, int template1, QWidget* parent);
  ~Mv_PageTabCtrl() override;

  void InsertItem(int index, const std::string& text);
  std::string GetItemText(int index) const;
  void SetItemText(int index, const std::string& text);
  int GetItemCount() const;
  // -1 when no tab is selected.
  int GetCurSel() const;
  // Selects a tab as the user's click does (the selection-change handler runs).
  void SetCurSel(int index);
  QTabBar* tab_bar() const { return bar; }

  // The selection-change handler: shows the selected page over the display area and
  // gives the focus to the control.
  virtual void select_page();
  // The display area in the host page's coordinates.
  QRect display_rect() const;

  int pages_created = 0;
  int template_ids[2] = {0, 0};
  Mv_TabPage_FormView* pages[2] = {nullptr, nullptr};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The selected page, -1 counting as 0.
  virtual int selected_page() const;

 private:
  QTabBar* bar;
};

// Places a control by the dialog units of its template.
void mv_place_in_dialog_units(QWidget* control, int x, int y, int width, int height);
