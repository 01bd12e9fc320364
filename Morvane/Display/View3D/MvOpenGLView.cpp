/*
 * Hosts the building scene in an OpenGL widget, turns mouse input and menu commands into camera
 * moves and display flags, and renders pictures off screen. The view's flags are the master
 * copies: copy_options_to_scene writes them over the scene's before each draw and pick, so a
 * change made to the scene's copy alone is lost. Handlers change the state first and then ask for
 * a redraw. Pictures use the window's context if there is one and otherwise a private one, to
 * which the scene is then initialised.
 */
#include "View3D/MvOpenGLView.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"
#include "Widgets/MvSmallControls.h"

// The widget, the availability test and the offscreen picture context all take this format, so
// what the test finds holds for the same kind of context.
QSurfaceFormat mv_building_view_format() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  return format;
}

bool mv_opengl_available() {
  // The static is initialised on the first call only, so the trial context is made once and later
  // calls return the kept answer.
  static const bool available = [] {
    QOpenGLContext context;
    context.setFormat(mv_building_view_format());
    return context.create();
  }();
  return available;
}

Mv_OpenGL_View::Mv_OpenGL_View(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(mv_building_view_format());
  // Moves arrive even with no button held, so mouseMoveEvent also sets mouse_moved while hovering.
  // The left and right presses clear it for that reason.
  setMouseTracking(true);
}

Mv_OpenGL_View::~Mv_OpenGL_View() {
  // The texture names belong to whichever context made them; both go with the view.
  scene.release_gl();
  // A view that never got its context has not read the stored settings, and writing then would
  // replace them with values the user did not choose.
  if (settings_loaded) scene.store_settings();
}

void Mv_OpenGL_View::initializeGL() {
  // The stored settings are read once, when the window first gets its context.
  if (!settings_loaded) scene.load_stored_settings();
  // Qt can call initializeGL again when the widget gets a new context. The flag keeps a second
  // reading from undoing changes made since, while init_gl runs for each context.
  settings_loaded = true;
  scene.init_gl(context());
}

void Mv_OpenGL_View::paintGL() {
  // Widget sizes are in logical pixels and the framebuffer in device pixels: a width of 400 at a
  // ratio of 1.5 draws 600.
  const qreal ratio = devicePixelRatioF();
  draw(QRect(0, 0, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio)));
}

void Mv_OpenGL_View::draw(const QRect& rect) {
  copy_options_to_scene();
  scene.render(rect);
}

void Mv_OpenGL_View::copy_options_to_scene() {
  scene.textures_on = textures_on;
  scene.show_reinforcement = show_reinforcement;
  scene.show_mesh = show_mesh;
  scene.show_topology = show_topology;
  scene.wireframe = wireframe;
  scene.show_ceiling_layers = show_ceiling_layers;
  scene.show_deformed = scene.draw_objects.show_deformed = show_deformed;
  scene.show_labels = show_labels;
  scene.show_pointer = show_pointer;
  scene.show_color_scale = scene.draw_objects.show_results = show_color_scale;
  scene.color_scale_visible = color_scale_visible;
  scene.show_info_table = show_info_table;
  scene.show_axes = show_axes;
}

Mv_Pick Mv_OpenGL_View::pick_at(QPoint point) {
  if (!isValid() || context() == nullptr) return {};
  makeCurrent();
  copy_options_to_scene();
  const qreal ratio = devicePixelRatioF();
  // The viewport is set here because no render precedes the pick, and the point is scaled by the
  // same ratio so that both are in device pixels.
  scene.viewport = QRect(0, 0, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  const Mv_Pick picked = scene.pick(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
  doneCurrent();
  if (on_pick) on_pick(picked);
  redraw();
  return picked;
}

void Mv_OpenGL_View::reset_view() {
  rotation_enabled = 1;
  mouse_moved = panning = rotating = 0;
  show_mesh = show_deformed = show_labels = 0;
  show_pointer = 1;
  show_color_scale = 0;
  color_scale_visible = 1;
  show_info_table = 0;
  show_topology = 1;
  wireframe = 0;
  show_ceiling_layers = 1;
  show_axes = 1;
  textures_on = 1;
  show_reinforcement = 1;
  view_direction = 7;
  scene.set_default_settings();
  scene.fit_to_model();
  scene.set_default_orientation();
  scene.orientation_pending = 0;
  scene.show_color_scale = scene.draw_objects.show_results = 0;
  // copy_options_to_scene does not carry the quantity, so it is set in both places here; 10 stands
  // for no quantity.
  scene.color_scale_quantity = scene.draw_objects.result_quantity = 10;
  scene.update_color_scale();
  redraw();
}

void Mv_OpenGL_View::on_document_opened(int show_topology_value) {
  show_topology = show_topology_value;
  wireframe = 0;
  // Mesh and model are not both left on, the rule the settings dialog keeps for a solid model.
  if (show_mesh != 0 && show_topology_value != 0) show_mesh = 0;
  redraw();
}

// On success, own tells the caller whose context is current and so which one to release. The
// private context is kept for later pictures; it reaches the members only once surface and context
// are both usable, so a failed attempt leaves them empty and the next call tries again.
bool Mv_OpenGL_View::make_picture_context_current(bool& own) {
  own = false;
  if (isValid() && context() != nullptr) {
    makeCurrent();
    return true;
  }
  if (picture_context == nullptr) {
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(mv_building_view_format());
    surface->create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(mv_building_view_format());
    if (!surface->isValid() || !context->create()) return false;
    picture_surface = std::move(surface);
    picture_context = std::move(context);
  }
  if (!picture_context->makeCurrent(picture_surface.get())) return false;
  own = true;
  // The scene may have been initialised for another context, and GL names from that one do not
  // hold here. A kept context that the scene already uses is not set up twice.
  if (scene.context() != picture_context.get()) scene.init_gl(picture_context.get());
  return true;
}

namespace {

// The drawn picture as the picture loader and the screen bitmap make it from a BMP file.
// The file lives in a folder of its own, never in the working folder, which is the
// user's (and which the analysis workers share).
QImage through_picture_file(const QImage& drawn) {
  if (drawn.isNull()) return QImage();
  QTemporaryDir folder;
  if (!folder.isValid()) return QImage();
  const QString path = folder.filePath("temp.bmp");
  CTapBitmap picture;
  const bool loaded = drawn.save(path, "BMP") && picture.load(path.toStdString());
  QFile::remove(path);
  CEnBitmap bitmap;
  if (!loaded || !bitmap.attach_picture(picture)) return QImage();
  return bitmap.bitmap().convertToFormat(QImage::Format_RGB888);
}

}  // namespace

QImage Mv_OpenGL_View::copy_to_bitmap() {
  QImage drawn;
  bool own = false;
  if (make_picture_context_current(own)) {
    QOpenGLFramebufferObjectFormat format;
    // A framebuffer object has no depth buffer unless one is attached.
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    {
      // A framebuffer in memory: the window and the working folder stay as they are.
      QOpenGLFramebufferObject buffer(PICTURE_WIDTH, PICTURE_HEIGHT, format);
      if (buffer.isValid() && buffer.bind()) {
        draw(QRect(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT));
        drawn = buffer.toImage();
        buffer.bindDefault();
      }
    }
    // The framebuffer was destroyed at the end of the block above, while its context was still
    // current, as its GL objects require. Releasing the context has to stay after that block.
    if (own)
      picture_context->doneCurrent();
    else
      doneCurrent();
  }
  // A failure at any earlier step leaves drawn null, which passes through as a null image and ends
  // in the one message below.
  const QImage image = through_picture_file(drawn);
  if (image.isNull())
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document()) doc->show_message_box("Could not load image.", 0);
  return image;
}

void Mv_OpenGL_View::copy_to_clipboard() {
  const QImage image = grabFramebuffer().convertToFormat(QImage::Format_RGB888);
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

// ---- context menu and commands ----

namespace {

enum { kFreeRotation = 32786, kCopyToClipboard = 32788, kViewDeformation = 32797, kViewLabels = 32814,
       kViewColorScale = 32815, kViewInfo = 32816, kViewMesh = 32813, kViewTextures = 32829, kViewSettings = 32799 };

struct MenuItem {
  int command, text;
};
constexpr MenuItem kLookItems[] = {{32779, 30795}, {32781, 30796}, {32782, 30800}, {32783, 30794},
                                   {32784, 30797}, {32785, 30798}, {32790, 30799}};
constexpr MenuItem kViewItems[] = {{kViewMesh, 30509},      {kViewDeformation, 30510}, {kViewLabels, 30512},
                                   {kViewColorScale, 30511}, {kViewInfo, 30513},        {kViewTextures, 30809}};
// The camera views in the order of their numbers 1 to 7.
constexpr int kCameraCommands[] = {32783, 32782, 32779, 32781, 32784, 32785, 32790};

QString text_of(int id) { return QString::fromStdString(load_localized_string(id)); }

}  // namespace

void Mv_OpenGL_View::fill_context_menu(QMenu& menu) {
  auto add = [this](QMenu& into, const MenuItem& item) {
    QAction* action = into.addAction(text_of(item.text));
    const int checked = check_state(item.command);
    action->setCheckable(checked >= 0);
    action->setChecked(checked == 1);
    // The id is copied for the lambda, because item may be a temporary that is gone when the
    // action is triggered.
    const int id = item.command;
    connect(action, &QAction::triggered, this, [this, id] {
      if (!on_command(id) && on_frame_command) on_frame_command(id);
    });
  };
  QMenu* look = menu.addMenu(text_of(30801));
  for (const MenuItem& item : kLookItems) add(*look, item);
  QMenu* view = menu.addMenu(text_of(30790));
  for (const MenuItem& item : kViewItems) add(*view, item);
  menu.addSeparator();
  add(menu, {kCopyToClipboard, 30793});
  menu.addSeparator();
  add(menu, {kViewSettings, 30528});
}

bool Mv_OpenGL_View::on_command(int id) {
  int* flag = id == kFreeRotation       ? &rotation_enabled
              : id == kViewDeformation  ? &show_deformed
              : id == kViewLabels       ? &show_labels
              : id == kViewColorScale   ? &show_color_scale
              : id == kViewInfo         ? &show_info_table
                                        : nullptr;
  if (flag != nullptr) {
    *flag = *flag == 0 ? 1 : 0;
    redraw();
    return true;
  }
  if (id == kCopyToClipboard) {
    copy_to_clipboard();
    return true;
  }
  // False hands the command to on_frame_command: the camera views, mesh, textures and settings go
  // that way.
  return false;
}

// Returns 1 for checked, 0 for unchecked and -1 for a command without a check mark, such as
// copying. Camera numbers start at 1, so command 32779 at index 2 is checked when view_direction
// is 3.
int Mv_OpenGL_View::check_state(int id) const {
  for (int n = 0; n < 7; ++n)
    if (kCameraCommands[n] == id) return view_direction == n + 1 ? 1 : 0;
  switch (id) {
    case kFreeRotation: return rotation_enabled != 0;
    case kViewDeformation: return show_deformed != 0;
    case kViewLabels: return show_labels != 0;
    case kViewColorScale: return show_color_scale != 0;
    case kViewInfo: return show_info_table != 0;
    case kViewMesh: return show_mesh != 0;
    case kViewTextures: return textures_on != 0;
    default: return -1;
  }
}

// ---- mouse ----

void Mv_OpenGL_View::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
    panning = 1;
    last_mouse_point = p;
    if (event->button() == Qt::RightButton) mouse_moved = 0;
  } else if (event->button() == Qt::LeftButton) {
    if (rotation_enabled != 0) {
      rotating = 1;
      last_mouse_point = p;
    }
    // Cleared outside the rotation test, so a left click still picks when rotation is off.
    mouse_moved = 0;
  }
}

void Mv_OpenGL_View::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
    panning = 0;
    // A right click without a drag: the context menu.
    if (event->button() == Qt::RightButton && mouse_moved == 0) {
      QMenu menu(this);
      fill_context_menu(menu);
      menu.exec(event->globalPosition().toPoint());
    }
    mouse_moved = 0;
  } else if (event->button() == Qt::LeftButton) {
    if (rotation_enabled != 0) rotating = 0;
    if (mouse_moved == 0) pick_at(event->position().toPoint());
    mouse_moved = 0;
  }
}

void Mv_OpenGL_View::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Both axes are divided by the height, which keeps the scale equal: 20 pixels at a height of 400
  // move the model by 0.1. A height of zero would divide by zero, hence the 1.
  const double h = height() > 0 ? height() : 1;
  if (panning != 0) {
    // The projection spans 2 units over the height: the model follows the pointer.
    scene.pan_by(2.0 * (p.x() - last_mouse_point.x()) / h, 2.0 * (last_mouse_point.y() - p.y()) / h);
    redraw();
    last_mouse_point = p;
  } else if (rotating != 0) {
    // One pixel turns the model by one degree, vertical movement giving the first angle. The
    // remainder takes a step of 370 to 10.
    scene.rotate_by(std::fmod(double(p.y() - last_mouse_point.y()), 360.0),
                    std::fmod(double(p.x() - last_mouse_point.x()), 360.0));
    redraw();
    // A free rotation matches none of the seven camera views, so none stays checked in the menu.
    view_direction = 0;
    last_mouse_point = p;
  }
  mouse_moved = 1;
}

void Mv_OpenGL_View::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && scene.fit_to_model()) redraw();
}

void Mv_OpenGL_View::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units. The exponential makes equal steps up and down cancel out and
  // keeps the factor positive: one notch up multiplies the zoom by about 1.083, one down divides
  // by the same.
  const float notches = static_cast<float>(event->angleDelta().y()) / 120.0f;
  scene.zoom *= std::exp(0.08 * notches);
  redraw();
}

void Mv_OpenGL_View::leaveEvent(QEvent* event) {
  // With mouse tracking on, a pan left active would go on when the pointer returned without a
  // button held.
  panning = 0;
  QOpenGLWidget::leaveEvent(event);
}
