// The Help menu's About box and the Documentation command. The box shows the program's
// version line and its authors, named in a new random order every time it becomes
// active; the documentation is the program's manual page in the program folder's
// "Documentation", opened in the system's browser.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;

inline constexpr const char* mv_about_version_line = "Morvane Version 3.11 Build 25648  ";

// The five author names in a random order, joined by ", "; draw(n) gives a number in
// [0, n), one value is drawn and dropped first.
std::string mv_about_author_line(const std::function<int(int)>& draw);

class Mv_About_Dialog : public QDialog {
 public:
  explicit Mv_About_Dialog(QWidget* parent = nullptr);

  // Controls 1593 (version), 1631 ("Authors") and 1666 (the names).
  QLabel* label(int id) const;
  // Called on OK, before the box closes: the page view and the frame repaint.
  std::function<void()> repaint_views;

 protected:
  void changeEvent(QEvent* event) override;
  void accept() override;

 private:
  // The texts of every activation.
  void set_texts();
  QLabel* version = nullptr;
  QLabel* authors_label = nullptr;
  QLabel* authors = nullptr;
};

// The page of the program's manual under an installation folder: "Documentation" with
// every "\" as "/" and "//" as one, then the page's name.
std::string mv_documentation_page(const std::string& installation_folder);
// Opens the page with the opener (the system's browser by default); when the page is
// missing or the opener fails, the message routine says so. True when it was opened.
bool mv_open_documentation(const std::string& installation_folder,
                           const std::function<void(const std::string& text)>& message,
                           const std::function<bool(const std::string& url)>& open = {});
