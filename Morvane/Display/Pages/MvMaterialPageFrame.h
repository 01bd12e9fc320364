// What the material pages ask of the window that holds them, apart from the pages' own
// header, so that the frame implements it without the project's records.
#pragma once

class QWidget;

// What a material page asks of the window that holds it (the main frame).
class Mv_MaterialPageFrame {
 public:
  virtual ~Mv_MaterialPageFrame() = default;
  // The view of a page or form id (40002 the building view); null when none.
  virtual QWidget* get_page_view(int id) const = 0;
  // The Edit (View) and Remove buttons of a page by its form id; null for another id.
  virtual QWidget* get_page_edit_button(int form_id) const = 0;
  virtual QWidget* get_page_remove_button(int form_id) const = 0;
  // Runs the Edit (View) command of a material page; false for another id.
  virtual bool edit_selected_item(int form_id) = 0;
  // The title after a change of the project.
  virtual void OnUpdateFrameTitle() = 0;
};
