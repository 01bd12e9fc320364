/*
 * Builds a support message from the dialog's fields and posts it, with the project file when
 * ticked, in one blocking request. Opening fills the members first and then copies them into the
 * controls; from there UpdateData carries values both ways, and the handlers read the controls
 * before they change a member. The attachment's state lives in attach, attachment_name and the
 * size label, which prepare_attachment and show_attachment_size set together. OK reads the
 * controls once more, checks the address, joins the form text, the file's bytes and the closing
 * boundary, and waits in a nested event loop for the answer.
 */
#include "Dialogs/MvContactSupportDialog.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "App/LocalizedStrings.h"
#include "App/RegistryKey.h"
#include "Calculate/MvApplicationServices.h"
#include "Platform/MessageBox.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Widgets/MvFormView.h"

namespace {

// These spaces go into the request text itself, so changing their number changes the bytes that
// are sent.
const std::string kFieldIndent(23, ' ');
const std::string kFileIndent(26, ' ');
constexpr const char* kVersionLine = "Morvane Version 3.11 Build 25648  ";

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString& text) { return text.toUtf8().toStdString(); }
// The dialog's texts use CR LF; the edits show line feeds.
QString shown(const std::string& text) { return q(text).replace("\r\n", "\n"); }

// Compares the host as text, without a name lookup; QUrl gives an IPv6 host without its brackets,
// hence the bare ::1.
bool loopback(const QString& host) {
  return host == "127.0.0.1" || host == "::1" || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
// string.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The key is opened for writing too, because a missing value is filled in here. If it cannot be
// opened, the default is returned without being stored.
std::string read_support_address() {
  Mv_RegistryKey key;
  std::string address;
  if (key.open_path(mv_program_key_path, MV_KEY_READ | MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) != MV_ERROR_SUCCESS)
    return mv_default_support_address;
  // An empty stored value counts as missing and is overwritten with the default.
  if (key.read_string(mv_support_address_value, address) == MV_ERROR_SUCCESS && !address.empty()) return address;
  key.write_string(mv_support_address_value, mv_default_support_address);
  return mv_default_support_address;
}

// Callers recognise a refusal by the empty result; error is cleared on success, so it never keeps
// an older reason.
std::string mv_support_request_url(const std::string& address, std::string& error) {
  QString base = q(address).trimmed();
  // Without the closing slash the request path would run into the last segment of the address.
  if (!base.endsWith('/')) base += '/';
  const QUrl url(base + mv_support_path, QUrl::StrictMode);
  error.clear();
  // A text without a scheme can still parse as a valid relative URL, but it has no host and is
  // refused here.
  if (!url.isValid() || url.host().isEmpty()) {
    error = "The support address \"" + address + "\" is not a valid address.";
    return std::string();
  }
  // The message and the project file go to the support service only over an encrypted
  // connection; plain http is for a service on this machine.
  const QString scheme = url.scheme().toLower();
  if (scheme != "https" && !(scheme == "http" && loopback(url.host()))) {
    error = "The support address \"" + address + "\" is not an https address; nothing was sent.";
    return std::string();
  }
  // The encoded form is needed because send_request parses this text again in strict mode.
  return s(url.toString(QUrl::FullyEncoded));
}

// A 64-bit Linux machine gives a text such as "Linux 6.1.0 Build #1 SMP, 64-bit". The second test
// takes i386 to i686; another machine name, such as aarch64, adds no word width.
std::string describe_windows_version() {
  utsname name{};
  if (::uname(&name) != 0) return "Unknown system";
  std::string text = std::string(name.sysname) + " " + name.release + " Build " + name.version;
  const std::string machine = name.machine;
  if (machine == "x86_64")
    text += ", 64-bit";
  else if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0)
    text += ", 32-bit";
  return text;
}

// The account database is asked first, by the real user id; USER is the fallback, and without
// either the name is empty. The name is copied on return, as getpwuid may reuse its storage.
std::string mv_support_user_name() {
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

std::string mv_support_form_text(const Mv_SupportForm& form) {
  const std::string boundary = mv_support_boundary;
  // Each field takes four lines: the boundary, the disposition, a line holding just the indent,
  // and the value.
  auto field = [&](const char* name, const std::string& value) {
    return "--" + boundary + "\n" + kFieldIndent + "Content-Disposition: form-data; name=\"" + name + "\"\n" +
           kFieldIndent + "\n" + kFieldIndent + value + "\n";
  };
  std::string text = field("name", form.user_name) + field("email", form.email) + field("about", form.about) +
                     field("text", form.message_text);
  // The file part must stay last and end with its line feed, because send_request appends the
  // file's bytes directly behind this text.
  if (form.with_file)
    text += "--" + boundary + "\n" + kFileIndent + "Content-Disposition: file; name=\"soubor\"; filename=\"" +
            form.attachment_name + "\"\n" + kFileIndent + "Content-Type: model\n" + kFileIndent +
            "Content-Transfer-Encoding: binary\n" + kFileIndent + "\n";
  return text;
}

// The leading line feed puts the boundary on a line of its own even when the file does not end
// with one.
std::string mv_support_closing_text() { return std::string("\n--") + mv_support_boundary + "--\n"; }

// ---- the dialog ----

Mv_ContactSupport_Dialog::Mv_ContactSupport_Dialog(CDorsellDoc& document_, Mv_ApplicationServices& services_,
                                                   QWidget* parent)
    : QDialog(parent), document(document_), services(services_) {
  setObjectName("mv_contact_support");
  setModal(true);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    mv_place_in_dialog_units(w, x, y, width, height);
  };
  // The rows match the tops of the address, name, email, description and message fields; the
  // attachment row has no label because its check box carries the caption.
  const int rows[5] = {7, 20, 34, 47, 120};
  for (int i = 0; i < 5; ++i) {
    labels_[i] = new QLabel(this);
    place(labels_[i], 16, rows[i], 68, 10);
  }
  send_to_ = new QLineEdit(this);
  user_name_ = new QLineEdit(this);
  email_ = new QLineEdit(this);
  about_ = new QPlainTextEdit(this);
  attach_ = new QCheckBox(this);
  attachment_ = new QLineEdit(this);
  size_ = new QLabel(this);
  text_ = new QPlainTextEdit(this);
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  email_->setObjectName("mv_support_email");
  text_->setObjectName("mv_support_text");
  attach_->setObjectName("mv_support_attach");
  size_->setObjectName("mv_support_size");
  place(send_to_, 86, 7, 276, 12);
  place(user_name_, 86, 20, 276, 12);
  place(email_, 86, 34, 276, 12);
  place(about_, 86, 47, 276, 47);
  place(attach_, 16, 95, 68, 10);
  place(attachment_, 86, 95, 276, 12);
  place(size_, 86, 109, 276, 10);
  place(text_, 86, 120, 276, 85);
  place(ok_, 254, 208, 50, 14);
  place(cancel_, 312, 208, 50, 14);
  // The same factors as fixed pixels: 372 * 1.5 gives 558 and 229 * 1.625 gives 372 after
  // truncation.
  setFixedSize(static_cast<int>(372 * 1.5), static_cast<int>(229 * 1.625));
  // These four are filled by the program and only shown; the user edits the email and the message
  // and ticks the attachment.
  for (QWidget* shown_only : {static_cast<QWidget*>(send_to_), static_cast<QWidget*>(user_name_),
                              static_cast<QWidget*>(about_), static_cast<QWidget*>(attachment_)})
    shown_only->setEnabled(false);
  // Tab would otherwise be typed into the multi-line fields instead of moving on.
  about_->setTabChangesFocus(true);
  text_->setTabChangesFocus(true);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  setTabOrder(email_, attach_);
  setTabOrder(attach_, text_);
  setTabOrder(text_, ok_);
  setTabOrder(ok_, cancel_);
  email_->installEventFilter(this);
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(attach_, &QCheckBox::clicked, this, [this] { OnAttachmentClicked(); });
  // Must come last: it writes into the controls created above. The email filter is already
  // installed by then, but ignores events while the dialog is not visible.
  OnInitDialog();
}

void Mv_ContactSupport_Dialog::OnInitDialog() {
  setWindowTitle(q(load_localized_string(30916)));
  const unsigned label_texts[5] = {30917, 30918, 30919, 30920, 30922};
  for (int i = 0; i < 5; ++i) labels_[i]->setText(q(load_localized_string(label_texts[i])));
  attach_->setText(q(load_localized_string(30921)));
  send_to = read_support_address();
  email = "@";
  user_name = mv_support_user_name();
  // With ask 0 no question appears while the dialog opens. A large project with a mesh then
  // returns 1 with attach still 0, so the box stays enabled but unticked and the question comes
  // when the user ticks it. This must run before UpdateData(false), which shows the result.
  if (prepare_attachment(document.path_name.GetString(), 0) == 0) attach_->setEnabled(false);
  about = std::string(kVersionLine) + "\r\n" + describe_windows_version() + "\r\n";
  UpdateData(false);
  email_->setFocus();
}

// Members hold CR LF and the multi-line edits line feeds, so "a\r\nb" is shown as two lines and
// read back unchanged. The size label is not covered here; show_attachment_size and
// OnAttachmentClicked write it directly.
void Mv_ContactSupport_Dialog::UpdateData(bool save) {
  if (save) {
    send_to = s(send_to_->text());
    user_name = s(user_name_->text());
    email = s(email_->text());
    about = s(about_->toPlainText().replace("\n", "\r\n"));
    attachment_name = s(attachment_->text());
    message_text = s(text_->toPlainText().replace("\n", "\r\n"));
    attach = attach_->isChecked() ? 1 : 0;
    return;
  }
  send_to_->setText(q(send_to));
  user_name_->setText(q(user_name));
  email_->setText(q(email));
  about_->setPlainText(shown(about));
  attachment_->setText(q(attachment_name));
  text_->setPlainText(shown(message_text));
  attach_->setChecked(attach != 0);
}

int64_t Mv_ContactSupport_Dialog::show_attachment_size(const std::string& path) {
  attachment_name = path.empty() ? std::string() : std::string(get_file_title(path.c_str()).GetString());
  // Without a title there is nothing to attach, and the size label keeps its text.
  if (attachment_name.empty()) return 0;
  attachment_name += ".mrv";
  std::error_code error;
  const auto length = std::filesystem::file_size(path, error);
  // A size that cannot be read counts as 0, which prepare_attachment takes as no file.
  const int64_t bytes = error ? 0 : static_cast<int64_t>(length);
  // Whole kilobytes, rounded down: 2500000 bytes are shown as 2441 KB, and fewer than 1024 bytes
  // as 0 KB.
  size_->setText(QString("  %1 KB").arg(bytes / 1024));
  return bytes;
}

// Sets attach to 1 only at the end, so the early returns leave the box unticked. The return value
// says whether a file can be attached, not whether it is: 3000000 bytes with a mesh and ask 0
// return 1 with attach 0, while 1500000 bytes are attached without a question.
int Mv_ContactSupport_Dialog::prepare_attachment(const std::string& path, int ask) {
  attach = 0;
  int64_t length = show_attachment_size(path);
  if (length == 0) return 0;
  if (length > mv_support_attachment_limit && document.mesh_result != 0) {
    if (ask == 0) return 1;
    // The batch modes answer Yes.
    const int answer = services.show_message_box(load_localized_string(30923), zk::platform::mb_okcancel);
    // Any other answer skips the cleaning, and the file is attached at its full size.
    if (answer == zk::platform::id_ok || answer == zk::platform::id_yes) {
      // The mesh and the results make most of a large file; the reduced copy becomes the
      // project's file.
      document.discard_mesh();
      document.erase_all_results();
      // The suffix follows the whole path, extension included: hall.mrv becomes
      // hall.mrv_clean.mrv.
      const std::string clean = path + "_clean.mrv";
      document.DoSave(clean.c_str(), 1);
      // Name and size are taken again from the document's path, which is also the path OnOK sends
      // from.
      length = show_attachment_size(document.path_name.GetString());
      if (length == 0) return 0;
    }
  }
  attach = 1;
  return 1;
}

void Mv_ContactSupport_Dialog::OnAttachmentClicked() {
  // The closing UpdateData(false) rewrites every field, so what the user has typed must be in the
  // members first. It also unticks the box again when prepare_attachment refuses the file.
  UpdateData(true);
  if (attach == 1) {
    prepare_attachment(document.path_name.GetString(), 1);
  } else {
    attachment_name.clear();
    size_->clear();
  }
  UpdateData(false);
}

// A valid address is stored in the members; an invalid one is replaced in the field by the last
// one stored, "@" at first.
void Mv_ContactSupport_Dialog::OnEmailKillFocus() {
  if (is_valid_email_address(s(email_->text()).c_str()) != 0) {
    UpdateData(true);
    return;
  }
  const int answer =
      services.show_message_box(load_localized_string(30924), zk::platform::mb_ok | zk::platform::mb_iconwarning);
  if (answer == zk::platform::id_ok || answer == zk::platform::id_yes) UpdateData(false);
}

bool Mv_ContactSupport_Dialog::eventFilter(QObject* watched, QEvent* event) {
  // The check runs when the user leaves the field inside the dialog, not when another
  // window (the check's own message) takes the keyboard.
  if (watched == email_ && event->type() == QEvent::FocusOut && isVisible() && !checking_email) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // The message shown by the check runs its own event loop, in which the field can lose the
      // focus again; the flag keeps a second check from starting inside the first.
      checking_email = true;
      OnEmailKillFocus();
      checking_email = false;
    }
  }
  // The event is passed on so that the field still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

void Mv_ContactSupport_Dialog::OnOK() {
  UpdateData(true);
  // The qualified call is essential: accept() is overridden to call OnOK, so an unqualified one
  // would come back here and send again.
  if (send_request(document.path_name.GetString(), user_name, email, about, attachment_name, message_text, attach))
    QDialog::accept();
}

bool Mv_ContactSupport_Dialog::send_request(const std::string& path, const std::string& user, const std::string& mail,
                                            const std::string& about_text, const std::string& name,
                                            const std::string& text, int32_t with_file) {
  std::string error;
  const std::string url = mv_support_request_url(send_to, error);
  if (url.empty()) {
    services.show_message_box(error, zk::platform::mb_ok | zk::platform::mb_iconerror);
    return false;
  }
  // Both the tick and a name are needed; the same flag decides on the part's header and on its
  // bytes, so the two always go together.
  const bool file = with_file == 1 && !name.empty();
  const std::string form = mv_support_form_text({user, mail, about_text, name, text, file});
  QByteArray body = QByteArray::fromStdString(form);
  if (file) body += QByteArray::fromStdString(file_text(path));
  body += QByteArray::fromStdString(mv_support_closing_text());

  QNetworkProxyFactory::setUseSystemConfiguration(true);
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(q(url), QUrl::StrictMode));
  // Must name the same boundary that the form and closing texts are built with, or the server
  // cannot split the parts.
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QString("multipart/form-data; boundary=\"%1\"").arg(mv_support_boundary));
  request.setHeader(QNetworkRequest::UserAgentHeader, "Morvane");
  request.setRawHeader("Connection", "Keep-Alive");
  // Keeps the exchange on HTTP/1.1, where the Connection header has a meaning.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // A transfer stalled for 60 seconds is aborted, which also finishes the reply and so ends the
  // wait below.
  request.setTransferTimeout(60000);
  QNetworkReply* reply = manager.post(request, body);
  QEventLoop wait;
  connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
  // The nested loop keeps the network running but holds back user input, so OK cannot start a
  // second request meanwhile.
  setEnabled(false);
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  setEnabled(true);
  // Any answer of the server is shown, whatever its status; only a failed transfer is an
  // error.
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (!answered) {
    // The text is copied before the reply is released, because the message box runs events in
    // which the reply may be deleted.
    const std::string reason = s(reply->errorString());
    reply->deleteLater();
    services.show_message_box("The support request could not be sent: " + reason,
                              zk::platform::mb_ok | zk::platform::mb_iconerror);
    return false;
  }
  QByteArray answer;
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // The answer is cut to the length its header states; a reply without that header leaves the text
  // empty.
  if (length.isValid()) answer = reply->readAll().left(length.toLongLong());
  reply->deleteLater();
  services.show_message_box(QString::fromLocal8Bit(answer).toStdString(),
                            zk::platform::mb_ok | zk::platform::mb_iconinformation);
  // Even an error status such as 500 counts as sent and closes the dialog.
  return true;
}
