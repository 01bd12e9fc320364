// The desktop program's dialogs around the project, driven by keys on a private X
// server: the support request of the Help menu, which reaches a support service on this
// machine only after OK; the analysis information page with its dialog; the code annex
// question of File New; and the print statement page, whose protocols are saved as RTF.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DesktopFolderTest.h"
#include "Project/MvDorsellDoc.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plain HTTP service on 127.0.0.1 that keeps every request it is sent and answers each
// with a short text.
class SupportService {
 public:
  static constexpr const char* kAnswer = "Message received.";

  SupportService() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port = ntohs(address.sin_port);
    worker = std::thread([this] { serve(); });
  }
  ~SupportService() {
    stopping = true;
    if (worker.joinable()) worker.join();
    if (listener >= 0) ::close(listener);
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(lock);
    return received;
  }
  int connections() const { return accepted; }

  int port = 0;

 private:
  void serve() {
    while (!stopping) {
      pollfd waiting{listener, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) continue;
      const int connection = ::accept(listener, nullptr, nullptr);
      if (connection < 0) continue;
      ++accepted;
      const std::string request = read_request(connection);
      {
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(request);
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(std::string(kAnswer).size()) + "\r\nConnection: close\r\n\r\n" +
                                 kAnswer;
      (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(connection);
    }
  }
  // The head, then as many body bytes as it announces.
  static std::string read_request(int connection) {
    std::string data;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    for (int idle = 0; idle < 100 && data.size() < wanted;) {
      pollfd waiting{connection, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) {
        ++idle;
        continue;
      }
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      const std::size_t head = data.find("\r\n\r\n");
      if (head != std::string::npos && wanted == std::string::npos) {
        const std::size_t at = data.find("Content-Length: ");
        wanted = head + 4 + (at < head ? std::stoul(data.substr(at + 16)) : 0);
      }
    }
    return data;
  }

  int listener = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> accepted{0};
  std::thread worker;
  std::mutex lock;
  std::vector<std::string> received;
};

class ProjectDialogsProgram : public mv_desktop_test::DesktopFolderTest {
 protected:
  ProjectDialogsProgram() : DesktopFolderTest("mv_project_dialogs_") {}

  // The program on the bundled house; the keyboard is in the navigation tree.
  Window open() {
    program = start({project.string()});
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    if (main != 0) {
      user.focus(main);
      user.pause(500ms);
    }
    return main;
  }
  Window open_support_dialog(Window main) {
    user.focus(main);
    user.key("h", {"Alt_L"});
    user.key("c");
    const Window dialog = user.find_window("Contact support", 10s);
    if (dialog != 0) user.focus(dialog);
    return dialog;
  }
  // The message box that follows, answered with its default button.
  void answer_box(const std::string& screenshot) {
    const Window box = user.find_window("Morvane", 60s);
    ASSERT_NE(box, 0u) << "no message box";
    // The box is painted a moment after it is mapped.
    user.pause(500ms);
    if (!screenshot.empty()) EXPECT_TRUE(user.screenshot(box, (kBuildFolder / screenshot).string()));
    user.focus(box);
    user.key("Return");
    user.pause(500ms);
  }
  bool gone(const std::string& title) {
    for (int i = 0; i < 50; ++i) {
      if (user.find_window(title, 0ms) == 0) return true;
      user.pause(100ms);
    }
    return false;
  }
  void close_program(Window main) {
    user.close(main);
    EXPECT_EQ(program->wait_for_exit(20s), 0);
  }

  std::unique_ptr<mv_desktop_test::Program> program;
};

// One form field as the request lays it out.
std::string field(const std::string& name, const std::string& value) {
  const std::string b23(23, ' ');
  return "--ZCg8nds\n" + b23 + "Content-Disposition: form-data; name=\"" + name + "\"\n" + b23 + "\n" + b23 + value +
         "\n";
}

TEST_F(ProjectDialogsProgram, TheSupportRequestReachesTheServiceOnlyAfterOk) {
  SupportService service;
  ASSERT_NE(service.port, 0);
  fs::create_directories(folder / "config" / "Morvane");
  std::ofstream(folder / "config" / "Morvane" / "settings.ini")
      << "[Software\\HalvryVovovavoda\\Morvane]\nSupportAddress=sz:http://127.0.0.1:" << service.port << "/\n";
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";

  // Declined: the dialog closes and nothing is sent.
  Window dialog = open_support_dialog(main);
  ASSERT_NE(dialog, 0u) << "no Contact support dialog";
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_contact_support.png").string()));
  user.key("Escape");
  ASSERT_TRUE(gone("Contact support"));
  user.pause(1s);
  EXPECT_EQ(service.connections(), 0);

  // Sent: the address, the message, and the project file that the dialog ticked.
  dialog = open_support_dialog(main);
  ASSERT_NE(dialog, 0u);
  user.key("a", {"Control_L"});
  user.type("tester@example.org");
  user.key("Tab");
  user.key("Tab");
  user.type("Walls crack at the corner");
  user.key("Tab");
  user.key("Return");
  answer_box("morvane_contact_support_reply.png");
  EXPECT_TRUE(gone("Contact support"));
  close_program(main);

  const std::vector<std::string> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  const std::size_t head_end = request.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  const std::string head = request.substr(0, head_end + 2), body = request.substr(head_end + 4);
  EXPECT_EQ(head.rfind("POST /mrv_support.php?action=send HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=\"ZCg8nds\"\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: Morvane\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;

  // The about field: the version line and the system's description, each with CR LF.
  const std::string about_start = field("about", "");
  const std::size_t about_at = body.find(about_start.substr(0, about_start.size() - 1));
  ASSERT_NE(about_at, std::string::npos);
  const std::size_t value_at = about_at + about_start.size() - 1;
  const std::string about = body.substr(value_at, body.find("\n--ZCg8nds\n", value_at) - value_at);
  utsname system{};
  ASSERT_EQ(::uname(&system), 0);
  EXPECT_EQ(about.rfind("Morvane Version 3.11 Build 25648  \r\n", 0), 0u) << about;
  EXPECT_NE(about.find(system.release), std::string::npos) << about;
  EXPECT_EQ(about.substr(about.size() - 2), "\r\n");

  const std::string b26(26, ' ');
  const std::string expected = field("name", ::getpwuid(::getuid())->pw_name) + field("email", "tester@example.org") +
                               field("about", about) + field("text", "Walls crack at the corner") + "--ZCg8nds\n" +
                               b26 + "Content-Disposition: file; name=\"soubor\"; filename=\"TwoStoreyHouse.mrv\"\n" +
                               b26 + "Content-Type: model\n" + b26 + "Content-Transfer-Encoding: binary\n" + b26 +
                               "\n" + text_of(project) + "\n--ZCg8nds--\n";
  EXPECT_TRUE(body == expected) << body.substr(0, 2000);
}

TEST_F(ProjectDialogsProgram, TheLanguageOfTheSettingsNamesTheDialogsTexts) {
  // The language "Numbers of strings" shows every text with its number.
  fs::create_directories(folder / "config" / "Morvane");
  std::ofstream(folder / "config" / "Morvane" / "settings.ini")
      << "[Software\\HalvryVovovavoda\\Morvane]\nMorvaneLanguage=dword:1092\n";
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  Window dialog = 0;
  for (int tabs = 0; tabs < 4 && dialog == 0; ++tabs) {
    user.key("Tab");
    user.key("space");
    dialog = user.find_window("(30002)Analysis information", 1500ms);
  }
  ASSERT_NE(dialog, 0u) << "no numbered Analysis information dialog";
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_analysis_information_1092.png").string()));
  user.focus(dialog);
  user.key("Escape");
  ASSERT_TRUE(gone("(30002)Analysis information"));
  close_program(main);
}

// What a saved project holds of its general information.
struct Information {
  bool opened = false;
  std::string description, customer, designer, company;
  int64_t date = 0;
};

Information information_of(const fs::path& file) {
  Information info;
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  info.opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  info.description = doc.general_info.description.GetString();
  info.customer = doc.general_info.customer.GetString();
  info.designer = doc.general_info.designer.GetString();
  info.company = doc.general_info.company.GetString();
  info.date = doc.general_info.date;
  return info;
}

TEST_F(ProjectDialogsProgram, TheInformationIsEditedOnItsPageAndFileNewAsksForTheAnnex) {
  const Information original = information_of(project);
  ASSERT_TRUE(original.opened);
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";

  // The Analysis information page is shown first; its Edit button is a Tab or two away.
  Window dialog = 0;
  for (int tabs = 0; tabs < 4 && dialog == 0; ++tabs) {
    user.key("Tab");
    user.key("space");
    dialog = user.find_window("Analysis information", 1500ms);
  }
  ASSERT_NE(dialog, 0u) << "no Analysis information dialog";
  user.focus(dialog);
  const char* typed[4] = {"Corner house", "Town council", "Jana Novak", "Statika"};
  for (const char* text : typed) {
    user.key("a", {"Control_L"});
    user.type(text);
    user.key("Tab");
  }
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_analysis_information_dialog.png").string()));
  user.key("Return");
  ASSERT_TRUE(gone("Analysis information"));
  user.pause(500ms);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analysis_information_page.png").string()));
  save_as(main, "informed.mrv");
  const Information informed = information_of(folder / "informed.mrv");
  EXPECT_EQ(informed.description, "Corner house");
  EXPECT_EQ(informed.customer, "Town council");
  EXPECT_EQ(informed.designer, "Jana Novak");
  EXPECT_EQ(informed.company, "Statika");
  EXPECT_EQ(informed.date, original.date);

  // Cancel leaves the information as it was.
  user.key("space");
  dialog = user.find_window("Analysis information", 10s);
  ASSERT_NE(dialog, 0u);
  user.focus(dialog);
  user.key("a", {"Control_L"});
  user.type("Discarded");
  user.key("Escape");
  ASSERT_TRUE(gone("Analysis information"));
  save_as(main, "cancelled.mrv");
  EXPECT_EQ(information_of(folder / "cancelled.mrv").description, "Corner house");

  // File New asks for the code annex: Cancel keeps the project, OK with an annex makes a
  // new one.
  user.key("n", {"Control_L"});
  Window annex = user.find_window("Use country specific code annex for", 10s);
  ASSERT_NE(annex, 0u) << "no code annex dialog";
  EXPECT_TRUE(user.screenshot(annex, (kBuildFolder / "morvane_code_annex.png").string()));
  user.focus(annex);
  user.keys("Tab", 2);
  user.key("space");
  ASSERT_TRUE(gone("Use country specific code annex for"));
  EXPECT_EQ(user.title_of(main), "cancelled - Morvane");
  user.focus(main);
  user.key("n", {"Control_L"});
  annex = user.find_window("Use country specific code annex for", 10s);
  ASSERT_NE(annex, 0u);
  user.focus(annex);
  user.key("Down");
  user.key("Tab");
  user.key("space");
  EXPECT_TRUE(user.wait_for_title(main, "Untitled - Morvane", 10s)) << user.title_of(main);
  close_program(main);
}

TEST_F(ProjectDialogsProgram, ThePrintPageSavesTheBriefAndTheCompleteProtocol) {
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  // The tree finds "Print statement" by its first letters.
  user.type("print");
  user.pause(800ms);
  // Thirteen enabled boxes, two radio buttons, Brief and Complete, then Create.
  user.keys("Tab", 18);
  user.key("space");
  answer_box("morvane_protocol_created.png");
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_print_page.png").string()));
  auto save_protocol = [&](const std::string& name) {
    user.focus(main);
    user.key("Tab");
    user.key("space");
    const Window dialog = user.find_window("Save protocol", 10s);
    ASSERT_NE(dialog, 0u) << "no Save protocol dialog";
    user.focus(dialog);
    user.key("a", {"Control_L"});
    user.type((folder / name).string());
    user.key("Return");
    ASSERT_TRUE(gone("Save protocol"));
    user.focus(main);
  };
  save_protocol("brief");
  // Shift+Tab twice from Save RTF: Complete protocol; then Create and Save RTF again.
  user.key("Tab", {"Shift_L"});
  user.key("Tab", {"Shift_L"});
  user.key("space");
  user.key("Tab");
  user.key("space");
  answer_box("");
  save_protocol("complete");
  close_program(main);

  const std::string brief = text_of(folder / "brief.rtf"), complete = text_of(folder / "complete.rtf");
  for (const std::string* rtf : {&brief, &complete}) {
    EXPECT_EQ(rtf->rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf->find("Analysis information"), std::string::npos);
    // The code basis gives the seismic values with their sources.
    EXPECT_NE(rtf->find("Code basis"), std::string::npos);
  }
  // The complete protocol has the chapters the brief one leaves out.
  for (const char* chapter : {"Analysis parameters", "Materials", "Topology"}) {
    EXPECT_EQ(brief.find(chapter), std::string::npos) << chapter;
    EXPECT_NE(complete.find(chapter), std::string::npos) << chapter;
  }
}

}  // namespace
