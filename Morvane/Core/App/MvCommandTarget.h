// A page of the main frame as the program's commands reach it: a button's command id, as
// a click on it sends it.
#pragma once

class Mv_CommandTarget {
 public:
  virtual ~Mv_CommandTarget() = default;
  // Runs the command; false when the page has no such command.
  virtual bool on_command(int id) = 0;
};
