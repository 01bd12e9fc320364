// The Help menu's Contact support dialog: the user's message to the support service,
// with the program's version, a description of the system and, when ticked, the project
// file, sent as one multipart/form-data POST to the support address of the settings.
// Nothing leaves the machine before the user presses OK; Cancel sends nothing.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class CDorsellDoc;
class Mv_ApplicationServices;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline constexpr const char* mv_support_path = "mrv_support.php?action=send";
inline constexpr const char* mv_support_boundary = "ZCg8nds";
// The settings value of the support address (program key) and its default.
inline constexpr const char* mv_support_address_value = "SupportAddress";
inline constexpr const char* mv_default_support_address = "https://support.morvane.example/";
// A project above this size with a mesh is offered for cleaning before it is sent.
inline constexpr int64_t mv_support_attachment_limit = 2000000;

// The support address of the settings; the default is written when it is missing.
std::string read_support_address();
// The URL the request goes to: the address with the request path. Empty, with the reason,
// for an address that is not https (plain http is taken only for this machine).
std::string mv_support_request_url(const std::string& address, std::string& error);
// The system description: the operating system, its release and build and the word width.
std::string describe_windows_version();
// The user's name as the system knows it.
std::string mv_support_user_name();

// What the request carries besides the file's bytes.
struct Mv_SupportForm {
  std::string user_name, email, about, attachment_name, message_text;
  bool with_file = false;
};
// The form text: the four fields in their order, then the file part's header when a file
// goes with the request; UTF-8.
std::string mv_support_form_text(const Mv_SupportForm& form);
// The text after the file (or after the fields).
std::string mv_support_closing_text();

class Mv_ContactSupport_Dialog : public QDialog {
 public:
  Mv_ContactSupport_Dialog(CDorsellDoc& document, Mv_ApplicationServices& services, QWidget* parent = nullptr);

  std::string send_to, user_name, email, about, attachment_name, message_text;
  int32_t attach = 0;

  void OnInitDialog();
  // OK: sends, and closes the dialog once the request has returned; a failed transfer is
  // reported and the dialog stays open.
  void OnOK();
  void OnAttachmentClicked();
  void OnEmailKillFocus();
  // 1 when a project file can be attached.
  int prepare_attachment(const std::string& path, int ask);
  // The file's size in bytes, 0 for none; shows it and the attachment's name.
  int64_t show_attachment_size(const std::string& path);
  // Sends the request and shows the reply; false when it could not be sent.
  bool send_request(const std::string& path, const std::string& user, const std::string& mail,
                    const std::string& about_text, const std::string& name, const std::string& text, int32_t with_file);
  // true: controls into the members; false: members into the controls.
  void UpdateData(bool save);

  // The controls by their template ids.
  QLineEdit* email_edit() const { return email_; }
  QCheckBox* attach_box() const { return attach_; }
  QLabel* size_label() const { return size_; }

 protected:
  void accept() override { OnOK(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CDorsellDoc& document;
  Mv_ApplicationServices& services;
  QLineEdit* send_to_ = nullptr;     // 1729
  QLineEdit* user_name_ = nullptr;   // 1724
  QLineEdit* email_ = nullptr;       // 1725
  QPlainTextEdit* about_ = nullptr;  // 1726
  QLineEdit* attachment_ = nullptr;  // 1727
  QPlainTextEdit* text_ = nullptr;   // 1728
  QCheckBox* attach_ = nullptr;      // 1709
  QLabel* size_ = nullptr;           // 1721
  QLabel* labels_[5] = {};           // 1723, 1718, 1719, 1720, 1722
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool checking_email = false;
};
