// The Print statement page: which chapters, steps and analyses go into the assessment
// protocol; Create builds the protocol into the protocol view, Save RTF writes it to a
// file. The analysis list toggles each analysis's print flag.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Protocol/MvProtocolBuilder.h"
#include "Tables/MvUGCtrl.h"
#include "Widgets/MvFormView.h"

class Mv_Protocol_Pictures;

class Mv_Grid_Print_DataSource : public CUGDataSource {
 public:
  long GetNumRows() override;
  int GetNumCols() override { return 2; }
  int GetCell(int col, long row, CUGCell* cell) override;
  // Column 0 of an analysis row toggles its print flag.
  int SetCell(int col, long row, CUGCell* cell) override;

  // true when every analysis of the list is marked for printing.
  bool all_marked() const;
  void toggle(long row);

  CDorsellDoc* document = nullptr;
};

class Mv_Grid_Print : public CUGCtrl {
 public:
  explicit Mv_Grid_Print(CDorsellDoc* document);

  void OnSetup() override;
  void OnLClicked(int col, long row, int updn) override;
  void OnSH_LClicked(int col, long row, int updn) override { OnLClicked(col, row, updn); }
  // Either heading: all marked become unmarked, else all are marked.
  void OnTH_LClicked(int col, long row, int updn) override;

  Mv_Grid_Print_DataSource data_source;
  int data_source_index = -1;

 private:
  CDorsellDoc* document;
};

// "name" gets ".rtf" unless its last path component has an extension.
std::string mv_protocol_file_name(const std::string& name);

class Mv_Print_FormView : public Mv_FormView {
 public:
  explicit Mv_Print_FormView(CDorsellDoc* document, QWidget* parent = nullptr);
  ~Mv_Print_FormView() override;

  void DoDataExchange(Mv_DataExchange& dx) override;
  void OnInitialUpdate() override;
  void update_texts() override;
  // Every document update: the analysis table again.
  void OnUpdate();
  // The page's buttons and boxes by their template ids.
  bool on_command(int id);
  void OnCreate();
  void OnSaveRtf();
  // The protocol is gone (a new project): nothing to save until one is created.
  void forget_protocol();

  Mv_Print_Settings settings;
  // The radio buttons' ints: 0 for the chosen one.
  int32_t all_steps_radio = 1, uls_step_radio = 0;

  Mv_Grid_Print* grid() const { return grid_; }

  // Where the protocol goes and what draws its pictures (the frame's); replaceable.
  std::function<Mv_Protocol_RichEditView*()> protocol_view;
  std::function<Mv_Protocol_Pictures*()> pictures;
  // Called after a protocol was built (the frame shows it).
  std::function<void()> protocol_created;
  // The navigation tree, which takes its clicks while a protocol is written (the frame's).
  std::function<QWidget*()> navigation_tree;
  // The save dialog; empty when cancelled. Replaceable.
  std::function<std::string()> save_file_name;

  // While Create writes the protocol: the window keeps repainting and the pages can be
  // looked at, a progress window shows the chapter and Cancel stops the writing.
  bool building() const { return building_; }
  // While the new protocol is laid into its window (protocol_created): the window's
  // events; true.
  bool laying(std::size_t done, std::size_t total);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fit_grid();
  // Names the project's information that the protocol would print empty.
  void update_information_warning();
  Mv_Grid_Print* grid_ = nullptr;
  bool building_ = false;
  QObject* build_ = nullptr;
};
