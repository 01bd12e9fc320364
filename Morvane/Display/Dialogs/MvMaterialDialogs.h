// The material dialogs: modal editors of one working material. The brick dialog picks a
// brick of the country's catalogue into the project; the others edit the name and the
// values of a concrete, a reinforcement, a plain or reinforced masonry, a reinforced
// concrete, a lintel or an RC ring. Derived values (masonry strengths, concrete class
// values) are recomputed from the building standard whenever a choice changes; OK takes
// the values only when every field lies in its range, the name is given and unique, and
// the section checks pass.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "Widgets/MvFormView.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QPushButton;
class Mv_Grid_Reinforcement;

// The message of an empty material name.
inline constexpr const char* MV_EMPTY_NAME_MESSAGE = "Please enter a name for the material.";

// The fields of a material dialog: number edits checked against their ranges, choices
// of other project materials, and derived values shown read-only.
class Mv_MaterialDialog_Body : public Mv_FormView {
 public:
  Mv_MaterialDialog_Body(int template_id, CDorsellDoc* document, QWidget* parent = nullptr);

  QLineEdit* add_name(CString& name);
  QLineEdit* add_number(const std::string& label, double& value, double minimum, double maximum);
  QLineEdit* add_integer(const std::string& label, int32_t& value, int32_t minimum, int32_t maximum);
  // A choice of the materials of a list; with none_text an entry for "none" (id -1).
  QComboBox* add_choice(const std::string& label, int32_t& id, const Mv_ObjectList& list, const char* none_text);
  QComboBox* add_texts(const std::string& label, CString& value, const std::vector<std::string>& texts);
  void add_shown(const std::string& label, const double& value, int decimals);
  void add_widget(QWidget* widget);

  void DoDataExchange(Mv_DataExchange& dx) override;
  // Shows the working material's values in every control.
  void load();
  // The keyboard starts in the name.
  void focus_first();
  QFormLayout* form() const { return form_; }

  // After a choice changed: derive, then show the values again.
  std::function<void()> choice_changed;
  // Takes the typed name into the working material (before a choice shows the values again).
  void keep_typed_name();

 protected:
  // A typed number that reads and lies in its range goes into the working material at
  // once (the section picture and derived values follow it); the dialog validates and
  // refuses at OK.
  void store_typed_value(int id) override;

 private:
  struct Number {
    int id;
    double* real;
    int32_t* integer;
    double minimum, maximum;
  };
  struct Choice {
    QComboBox* box;
    int32_t* id;
  };
  struct Shown {
    QLabel* label;
    const double* value;
    int decimals;
  };
  int next_control_id();

  QFormLayout* form_;
  CString* name_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  std::vector<Number> numbers;
  std::vector<Choice> choices;
  std::vector<std::pair<QComboBox*, CString*>> texts_;
  std::vector<Shown> shown;
  int control_id = 2000;
};

// The common frame of the editing dialogs: the body, OK and Cancel.
class Mv_Material_EditDialog : public QDialog, public Mv_MaterialDialog {
 public:
  Mv_Material_EditDialog(int template_id, int title_id, CDorsellDoc& document, QWidget* parent);

  // The document's dialog call: edits the material in place, true on OK.
  bool do_modal(Mv_Material_Object* material) override;
  int DoModal();

  Mv_Material_Object* working = nullptr;
  int edit = 0;  // 1 when an existing material is edited
  Mv_MaterialDialog_Body* body() const { return body_; }
  QPushButton* ok_button() const;

 protected:
  // Adds the fields of the working material to the body.
  virtual void build() = 0;
  // The checks of the material beyond its fields' ranges; false refuses OK.
  virtual bool validate_material() { return true; }
  // The derivation of the working material's values (without logging).
  virtual void derive() {}
  void accept() override;
  bool derive_at_open = true;

  CDorsellDoc& document;

 private:
  bool name_is_free() const;

  int title_id;
  Mv_MaterialDialog_Body* body_;
  QDialogButtonBox* buttons;
};

class Mv_Material_Concrete_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_Concrete_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(326, 30006, document, parent) {
    working = &concrete;
  }
  Mv_Material_Concrete concrete;  // the working concrete

 protected:
  void build() override;
  void derive() override;
};

class Mv_Material_Reinforcement_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_Reinforcement_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(331, 30007, document, parent) {
    working = &reinforcement;
  }
  Mv_Material_Reinforcement reinforcement;  // the name, the six values and the id

 protected:
  void build() override;
  bool validate_material() override;

 private:
  // As the dialog opened: a new diameter with the area left as it was gives its bar's area.
  int32_t opened_diameter = -1;
  double opened_area = 0.0;
};

class Mv_Material_PlainMas_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_PlainMas_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(330, 30395, document, parent) {}

 protected:
  void build() override;
  bool validate_material() override;
  void derive() override;
};

class Mv_Material_ReinfMas_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_ReinfMas_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(360, 30396, document, parent) {}

 protected:
  void build() override;
  bool validate_material() override;
  void derive() override;
};

class Mv_Material_ReinforcedConcrete_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_ReinforcedConcrete_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(361, 30397, document, parent) {}

 protected:
  void build() override;
  bool validate_material() override;
};

class Mv_Material_Lintel_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_Lintel_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(362, 30398, document, parent) {}

 protected:
  void build() override;
  void derive() override;
  bool validate_material() override;

 private:
  double stirrup_area_mm2 = 0.0;
};

class Mv_Material_RCRing_Dialog : public Mv_Material_EditDialog {
 public:
  Mv_Material_RCRing_Dialog(CDorsellDoc& document, QWidget* parent)
      : Mv_Material_EditDialog(386, 30506, document, parent) {}

 protected:
  void build() override;
  void derive() override;
  bool validate_material() override;

 private:
  double stirrup_area_mm2 = 0.0;
};

// The brick catalogue dialog 368: the catalogue's bricks with their values. OK puts the
// chosen one into the project's bricks (a brick of the same name takes the catalogue's
// values and keeps its id).
// The dialog that makes a new material of a wall, lintel or ring material list (the tree
// item's string id: 30395 masonry, 30396 reinforced masonry, 30397 reinforced concrete,
// 30398 lintel, 30506 RC ring); null for another id.
std::unique_ptr<Mv_MaterialDialog> mv_new_material_dialog(int kind_string_id, CDorsellDoc& document, QWidget* parent);

class Mv_Material_Brick_Dialog : public QDialog {
 public:
  Mv_Material_Brick_Dialog(CDorsellDoc& document, QWidget* parent);
  int DoModal();

  CString brick_name;  // the brick to show; empty for a new choice
  QListWidget* list() const { return list_; }

 protected:
  void accept() override;

 private:
  void show_brick(int row);

  CDorsellDoc& document;
  QListWidget* list_;
  QLabel* values;
};

// The refusals of a page (MessageBox of the window, always shown).
int mv_window_message_box(QWidget* parent, const std::string& text, const std::string& caption, int style);
