/*
 * Builds the About box and opens the manual. The box creates its labels once and fills them in
 * set_texts, which runs at construction and again on each activation change, so the author order
 * is drawn anew each time. The documentation functions are independent of the box: one forms the
 * page's path, the other checks that the file exists, hands its URL to an opener and reports
 * failure through the caller's message routine.
 */
#include "Dialogs/MvAboutDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "App/LocalizedStrings.h"
#include "Widgets/MvSvgIcon.h"

namespace {

constexpr const char* kAuthors[] = {"Jarin Velkovar", "Mila Ostrender", "Teodor Halvry", "Sanja Vovovavoda",
                                    "Oskar Lindeberg"};
// Must equal the number of entries in kAuthors, since it bounds the loops and the index into that
// table.
constexpr int kAuthorCount = 5;
constexpr const char* kDocumentationPage = "/index.html";
// The texts of the documentation messages.
constexpr unsigned kNoDocumentation = 33200, kDocumentationNotOpened = 33201;

QLabel* add_label(QVBoxLayout* layout, QDialog* dialog, int id) {
  auto* label = new QLabel(dialog);
  label->setObjectName(QString("mv_about_%1").arg(id));
  label->setWordWrap(true);
  layout->addWidget(label);
  return label;
}

}  // namespace

// Draws without replacement: each round asks for a number below the count of names left and takes
// that unused name.
std::string mv_about_author_line(const std::function<int(int)>& draw) {
  bool used[kAuthorCount] = {};
  (void)draw(kAuthorCount);
  std::string line;
  for (int placed = 0; placed < kAuthorCount; ++placed) {
    // Drawn among the names not yet placed.
    int pick = draw(kAuthorCount - placed);
    // Counts only unused names: with name 0 placed and pick 1, index 1 lowers pick to 0 and index
    // 2 is taken. The search has no other end, so draw must stay below its argument.
    int i = 0;
    for (;; ++i)
      if (!used[i] && pick-- == 0) break;
    used[i] = true;
    line += (placed == 0 ? "" : ", ") + std::string(kAuthors[i]);
  }
  return line;
}

Mv_About_Dialog::Mv_About_Dialog(QWidget* parent) : QDialog(parent) {
  setObjectName("mv_about_dialog");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("<b>Morvane</b>", this);
  layout->addWidget(title);
  version = add_label(layout, this, 1593);
  authors_label = add_label(layout, this, 1631);
  authors = add_label(layout, this, 1666);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  setMinimumWidth(380);
  // Seeding comes before set_texts, which already draws from std::rand; unseeded, each start of
  // the program would give the same orders.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  set_texts();
}

QLabel* Mv_About_Dialog::label(int id) const {
  switch (id) {
    case 1593: return version;
    case 1631: return authors_label;
    case 1666: return authors;
    default: return nullptr;
  }
}

void Mv_About_Dialog::set_texts() {
  setWindowIcon(mv_svg_icon(":/icons/morvane.svg"));
  setWindowTitle(QString::fromStdString(load_localized_string(30756)));
  version->setText(mv_about_version_line);
  authors_label->setText(QString::fromStdString(load_localized_string(30773)));
  authors->setText(QString::fromStdString(mv_about_author_line([](int n) { return std::rand() % n; })));
}

void Mv_About_Dialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each activation, gained or lost, names the authors anew.
  if (event->type() == QEvent::ActivationChange) set_texts();
}

// Only OK comes through here; Esc ends in reject, without the repaint.
void Mv_About_Dialog::accept() {
  if (repaint_views) repaint_views();
  QDialog::accept();
}

std::string mv_documentation_page(const std::string& installation_folder) {
  std::string path = installation_folder + "/Documentation";
  for (char& c : path)
    if (c == '\\') c = '/';
  // Searches from the start after each erased character, so a longer run also shrinks to one
  // slash. "C:\Morvane\" becomes "C:/Morvane/Documentation" here.
  for (std::size_t at = path.find("//"); at != std::string::npos; at = path.find("//")) path.erase(at, 1);
  return path + kDocumentationPage;
}

bool mv_open_documentation(const std::string& installation_folder,
                           const std::function<void(const std::string& text)>& message,
                           const std::function<bool(const std::string& url)>& open) {
  const std::string page = mv_documentation_page(installation_folder);
  // With an error code the check does not throw; a path that cannot be queried counts as missing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(page, error)) {
    message(load_localized_format(kNoDocumentation, {page}));
    return false;
  }
  const std::string url = "file://" + page;
  const bool opened = open ? open(url) : QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  if (!opened) message(load_localized_format(kDocumentationNotOpened, {url}));
  return opened;
}
