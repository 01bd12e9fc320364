/*
 * Runs a private Xvfb, starts programs on it and plays their user: keys and mouse go in as XTest
 * events, and windows, pixels and the clipboard are read back through Xlib. The server must be up
 * first, since a program is handed its display name through DISPLAY and the user acts on the same
 * screen. Keys go to whichever window has the input focus, so focus comes before typing, while
 * mouse actions take a window and a point in it. After most input the watched process is sampled
 * in /proc until its main thread rests, so that the next step meets a program that has handled the
 * last one.
 */
#include "X11Session.h"

// Qt before Xlib, whose macros (Status, Bool) clash with Qt's names.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>

namespace mv_desktop_test {

namespace {

using clock_type = std::chrono::steady_clock;

// How long the X server may take to start or to end.
constexpr int kServerLimitMs = 60000;

// Closes every descriptor above stderr but the one kept, in a child before exec.
void close_descriptors(int keep) {
  // The cap keeps the loop short where the system's limit on descriptors is very large.
  const long last = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < last && fd < 1024; ++fd)
    if (fd != keep) ::close(fd);
}

}  // namespace

// Xvfb picks a free display number itself and writes it to the descriptor named by -displayfd; the
// pipe brings that number back to the test.
XServer::XServer() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  server = ::fork();
  if (server == 0) {
    ::close(pipe_fds[0]);
    // The pipe's write end has to stay open across the exec: Xvfb gets its number as text and
    // writes to it.
    close_descriptors(pipe_fds[1]);
    // The server's own messages are kept out of the test's output.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    const std::string fd = std::to_string(pipe_fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (server < 0) {
    ::close(pipe_fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections; one that never
  // does is a failed start, not a test that waits for ever.
  std::string number;
  char c = 0;
  // The parent has closed its write end, so a server that dies gives an end of file at once
  // instead of using up the limit. The limit holds for each byte, not for the whole number.
  pollfd readable{pipe_fds[0], POLLIN, 0};
  while (::poll(&readable, 1, kServerLimitMs) == 1 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_fds[0]);
  // A number cut short by an end of file or a timeout leaves a digit in c, so the "9" of an
  // unfinished "99" is not taken for a display. The complete text "7" and a newline gives ":7".
  if (number.empty() || c != '\n') return;
  display_name = ":" + number;
  display = XOpenDisplay(display_name.c_str());
  // A window can go away between listing it and asking for it (a question box closing);
  // the calls report that by their results instead of ending the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// The connection goes first: Xlib's default handler for a lost connection ends the whole process,
// which would take the test down with the server.
XServer::~XServer() {
  if (display != nullptr) XCloseDisplay(display);
  // After a failed start there is no child, and kill takes 0 or -1 for a group of processes
  // instead of one.
  if (server <= 0) return;
  ::kill(server, SIGTERM);
  int status = 0;
  // Polls for the server's end, which also reaps it; past the limit it is killed and the blocking
  // wait collects it.
  for (int waited = 0; waited < kServerLimitMs; waited += 50) {
    if (::waitpid(server, &status, WNOHANG) == server) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(server, SIGKILL);
  ::waitpid(server, &status, 0);
}

// The parent returns at once with the child's pid. A child that cannot enter the folder ends with
// 126, one that cannot run the executable with 127, and both reach the test through wait_for_exit.
Program::Program(const XServer& server, const std::string& executable, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment, const std::string& folder) {
  pid = ::fork();
  if (pid != 0) return;
  // -1 matches no descriptor, so none is spared here.
  close_descriptors(-1);
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  ::setenv("DISPLAY", server.name().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Set last and with overwriting, so a test's pair can replace DISPLAY or QT_QPA_PLATFORM from
  // above.
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  // The pointers borrow the strings of executable and args, which live until execv replaces the
  // process; execv needs the closing null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  ::_exit(127);
}

Program::~Program() {
  if (alive()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

// Asking also reaps the child: the first call after its end stores the status and drops the pid,
// so later calls neither wait on nor signal a pid the system may have given away again. An exit
// code is kept as it is; a death by signal 9 becomes 128 + 9 = 137.
bool Program::alive() {
  if (pid <= 0) return false;
  int s = 0;
  const pid_t done = ::waitpid(pid, &s, WNOHANG);
  if (done == pid) {
    status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    pid = -1;
    return false;
  }
  return true;
}

// Gives -1 when the limit passes and leaves the program running; the last alive() still catches an
// exit during the final sleep.
int Program::wait_for_exit(std::chrono::milliseconds limit) {
  const auto end = clock_type::now() + limit;
  while (alive() && clock_type::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return alive() ? -1 : status;
}

// Prefers the UTF-8 title and falls back to the older property when the first is missing or empty.
// An empty result also stands for a window that is gone.
std::string User::title_of(Window window) {
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
    const Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units: up to 4096 bytes are read.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      std::string title(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (!title.empty()) return title;
    }
  }
  return std::string();
}

// Looks at the root's direct children, where top-level windows sit as long as no window manager
// wraps them in frames. The title must match exactly. The loop runs at least once, so a limit of 0
// means a single look; a miss still costs the 50 ms sleep.
Window User::find_window(const std::string& title, std::chrono::milliseconds limit) {
  const auto end = clock_type::now() + limit;
  do {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A hidden window keeps its title, so a dialog that was merely unmapped must not count as
        // found.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
          continue;
        if (title_of(children[i]) == title) {
          const Window found = children[i];
          XFree(children);
          return found;
        }
      }
      if (children != nullptr) XFree(children);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (clock_type::now() < end);
  return 0;
}

bool User::wait_for_title(Window window, const std::string& title, std::chrono::milliseconds limit) {
  const auto end = clock_type::now() + limit;
  while (clock_type::now() < end) {
    if (title_of(window) == title) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return title_of(window) == title;
}

// Sets the focus directly, as a window manager would; the pause gives the program time to take the
// focus event before keys arrive.
void User::focus(Window window) {
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  pause(std::chrono::milliseconds(200));
}

void User::press(unsigned keycode, bool down) {
  XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
  XSync(display, False);
}

// Modifiers go down in order and come up in reverse: "s" with Control_L is Control down, s down, s
// up, Control up. The pause before settle lets the event reach the program, which could otherwise
// still look idle.
void User::key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  std::vector<unsigned> held;
  for (const std::string& m : modifiers) held.push_back(XKeysymToKeycode(display, XStringToKeysym(m.c_str())));
  const unsigned code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
  for (unsigned m : held) press(m, true);
  press(code, true);
  press(code, false);
  for (auto m = held.rbegin(); m != held.rend(); ++m) press(*m, false);
  pause(std::chrono::milliseconds(60));
  settle();
}

namespace {

// The main thread's state letter and its user plus system clock ticks; false once gone.
bool main_thread_sample(pid_t process, char& state, long long& ticks) {
  std::ifstream in("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last one.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  fields >> state;
  // After the state: ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
  for (int i = 0; i < 10; ++i) fields >> field;
  long long user = 0, system = 0;
  fields >> user >> system;
  ticks = user + system;
  return static_cast<bool>(fields);
}

}  // namespace

// Returns at once when no process is watched. Reaching the limit is not reported, so a caller that
// needs a result must check for it.
void User::settle(std::chrono::milliseconds limit) {
  if (watched <= 0) return;
  XSync(display, False);
  const auto end = std::chrono::steady_clock::now() + limit;
  // No tick count equals -1, so the first sample never counts as still: ticks of 50, 50, 50, 50
  // with the thread asleep give quiet 0, 1, 2, 3.
  long long last = -1;
  int quiet = 0;
  // Clock ticks are 10 ms: three still samples 20 ms apart with the thread asleep.
  while (quiet < 3 && std::chrono::steady_clock::now() < end) {
    char state = 'R';
    long long ticks = 0;
    if (!main_thread_sample(watched, state, ticks)) return;
    // Changed ticks mean the thread worked between two samples even if it sleeps now, so the count
    // starts over.
    quiet = state == 'S' && ticks == last ? quiet + 1 : 0;
    last = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void User::keys(const std::string& keysym, int times) {
  for (int i = 0; i < times; ++i) {
    key(keysym);
    pause(std::chrono::milliseconds(150));
  }
}

// Letters and digits are their own keysym names; punctuation needs the switch. The keys follow 20
// ms apart without waiting for the program, which is settled once at the end.
void User::type(const std::string& text) {
  for (char c : text) {
    KeySym sym = NoSymbol;
    switch (c) {
      case '/': sym = XK_slash; break;
      case '.': sym = XK_period; break;
      case '_': sym = XK_underscore; break;
      case '-': sym = XK_minus; break;
      case '@': sym = XK_at; break;
      case ',': sym = XK_comma; break;
      case ' ': sym = XK_space; break;
      default: {
        const char name[2] = {c, '\0'};
        sym = XStringToKeysym(name);
      }
    }
    // "a" and "A" share one key whose first level is "a", so "A" differs from that level and gets
    // Shift.
    const KeyCode code = XKeysymToKeycode(display, sym);
    // A symbol on the key's shifted level needs Shift.
    const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) press(shift_code, true);
    press(code, true);
    press(code, false);
    if (shift) press(shift_code, false);
    pause(std::chrono::milliseconds(20));
  }
  settle();
}

// The point is relative to the window and is translated to the screen, where XTest moves the
// pointer. For a double click the gap is halved to 40 ms, and settle waits until both clicks are
// sent.
void User::click(Window window, int x, int y, bool twice) {
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &sx, &sy, &child);
  XTestFakeMotionEvent(display, -1, sx, sy, CurrentTime);
  XSync(display, False);
  pause(std::chrono::milliseconds(80));
  for (int n = 0; n < (twice ? 2 : 1); ++n) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    pause(std::chrono::milliseconds(twice ? 40 : 80));
  }
  pause(std::chrono::milliseconds(250));
  settle();
}

// Sends the request a window manager sends for its close button, so the program can still ask
// whether to save. It does not wait for the window to go.
void User::close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

Window User::screen() { return DefaultRootWindow(display); }

// Reads the window's area as the screen shows it, so a window lying over it appears in the
// picture. A window that is gone, or whose area cannot be read, gives a null image.
QImage User::capture(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return QImage();
  XImage* picture =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (picture == nullptr) return QImage();
  QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      image.setPixel(x, y, static_cast<QRgb>(0xFF000000u | (XGetPixel(picture, x, y) & 0xFFFFFFu)));
  XDestroyImage(picture);
  return image;
}

// A picture of a single colour counts as not yet painted: nothing is saved and the caller can try
// again.
bool User::screenshot(Window window, const std::string& png_file) {
  const QImage image = capture(window);
  if (image.isNull()) return false;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(image.pixel(x, y));
  return colours.size() > 1 && image.save(QString::fromStdString(png_file), "PNG");
}

// The clipboard's owner must still be running, because it delivers the text itself on request. An
// empty string stands for no answer in time, a refusal or an empty text.
std::string User::clipboard_text(std::chrono::milliseconds limit) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "MV_TEST_CLIPBOARD", False);
  // The owner answers to a window of ours with the text in one of its properties.
  const Window receiver = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, clipboard, utf8, property, receiver, CurrentTime);
  XFlush(display);
  XEvent event{};
  bool answered = false;
  for (const auto end = clock_type::now() + limit; !answered && clock_type::now() < end;) {
    answered = XCheckTypedWindowEvent(display, receiver, SelectionNotify, &event) != 0;
    if (!answered) pause(std::chrono::milliseconds(20));
  }
  std::string text;
  // An answer without a property means that the owner could not give the text as UTF-8, or that
  // there is no owner.
  if (answered && event.xselection.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, receiver, property, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
  }
  XDestroyWindow(display, receiver);
  return text;
}

// A window that is gone gives an invalid size.
QSize User::size_of(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return QSize();
  return QSize(attributes.width, attributes.height);
}

QPoint User::position_of(Window window) {
  int x = 0, y = 0;
  Window child = 0;
  if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) return QPoint();
  return QPoint(x, y);
}

void User::move_resize(Window window, int x, int y, int width, int height) {
  XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
  pause(std::chrono::milliseconds(500));
}

void User::hover(Window window, int x, int y) {
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
  XSync(display, False);
}

// Press and release are separate steps with a pause between them. It does not settle, so callers
// that need the program's reaction do that themselves.
void User::button(Window window, int x, int y, unsigned number) {
  hover(window, x, y);
  pause(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(display, number, True, CurrentTime);
  XSync(display, False);
  pause(std::chrono::milliseconds(60));
  XTestFakeButtonEvent(display, number, False, CurrentTime);
  XSync(display, False);
  pause(std::chrono::milliseconds(100));
}

void User::right_click(Window window, int x, int y) {
  button(window, x, y, 3);
  settle();
}

// X buttons 4 and 5 are the wheel's notches away from the user and towards.
void User::wheel(Window window, int x, int y, bool towards) { button(window, x, y, towards ? 5 : 4); }

void User::pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace mv_desktop_test
