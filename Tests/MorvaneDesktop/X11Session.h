// A display of its own for the desktop program's tests: a private Xvfb server on the
// X11 platform, the program started on it as a user starts it, and a user's hands on it:
// windows found by their title, keys typed through the XTEST extension, screenshots of
// a window saved as PNG.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class QImage;
class QPoint;
class QSize;
struct _XDisplay;
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace mv_desktop_test {

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return display != nullptr; }
  // ":N"
  const std::string& name() const { return display_name; }
  Display* get() const { return display; }

 private:
  pid_t server = -1;
  std::string display_name;
  Display* display = nullptr;
};

// A program started on the server with its own environment and working folder.
class Program {
 public:
  Program(const XServer& server, const std::string& executable, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& environment, const std::string& folder);
  ~Program();
  // The exit status once it has ended within the time, -1 otherwise.
  int wait_for_exit(std::chrono::milliseconds limit);
  bool alive();
  pid_t process() const { return pid; }

 private:
  pid_t pid = -1;
  int status = -1;
};

class User {
 public:
  explicit User(const XServer& server) : display(server.get()) {}

  // A viewable top-level window whose title is exactly the text, 0 when none appears
  // within the time.
  Window find_window(const std::string& title, std::chrono::milliseconds limit);
  std::string title_of(Window window);
  // Waits until the window's title is the text.
  bool wait_for_title(Window window, const std::string& title, std::chrono::milliseconds limit);
  void focus(Window window);
  // One key with modifiers ("Control_L", "Alt_L", "Shift_L") held down.
  void key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  void keys(const std::string& keysym, int times);
  // Types printable characters (letters, digits, "/", ".", ",", "_", "-", "@", blanks).
  void type(const std::string& text);
  // A click of the left button at a point of the window (pixels from its top left);
  // twice in quick succession for a double click.
  void click(Window window, int x, int y, bool twice = false);
  // A click of the right button (a context menu) at a point of the window.
  void right_click(Window window, int x, int y);
  // The pointer moved to a point of the window and left there, as for a tool tip.
  void hover(Window window, int x, int y);
  // Asks the window to close, as a window manager's close button does.
  void close(Window window);
  // The whole screen, for a picture of a window with what lies over it (a tool tip).
  Window screen();
  // Saves the window's picture; false when it cannot be read or is of one colour only.
  bool screenshot(Window window, const std::string& png_file);
  // The window's picture as the X server holds it (null when it cannot be read).
  QImage capture(Window window);
  // One notch of the mouse wheel at a point of the window, away from the user or towards.
  void wheel(Window window, int x, int y, bool towards);
  // The text the program last copied to the clipboard (Ctrl+C), empty when it offers
  // none within the time.
  std::string clipboard_text(std::chrono::milliseconds limit);
  // The window's size.
  QSize size_of(Window window);
  // The window's top left corner on the screen.
  QPoint position_of(Window window);
  // Moves and sizes the window as a window manager does when the user drags it.
  void move_resize(Window window, int x, int y, int width, int height);
  void pause(std::chrono::milliseconds time);
  // From now on every key and click waits until the process has taken it: its main thread
  // asleep and its processor time still (a busy machine delays the program, not the keys).
  void wait_for_idle(pid_t process) { watched = process; }
  pid_t watched_process() const { return watched; }
  // Waits until the watched process is idle, at most the time.
  void settle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

 private:
  void press(unsigned keycode, bool down);
  void button(Window window, int x, int y, unsigned number);
  Display* display;
  pid_t watched = -1;
};

}  // namespace mv_desktop_test
