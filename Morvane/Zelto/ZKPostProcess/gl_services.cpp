// Lighting set-up and the OpenGL error check shared by the post-processor's views.
#include "ZKPostProcess/ZKGLServices.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "ClassLib/CException.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKStream.h"

#include <cstdlib>
#include <iostream>

void init_gl_lighting(ZKPostProcess* pp) {
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LEQUAL);
  if (pp == nullptr) return;
  if (pp->lighting_on != 0) {
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[4] = {pp->light_position[0], pp->light_position[1], pp->light_position[2], 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat m_ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f}, m_diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, m_ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m_diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, 30.0f);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (pp->cull_back_faces != 0)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
  if (pp->depth_test != 0 && !glIsEnabled(GL_DEPTH_TEST)) glEnable(GL_DEPTH_TEST);
}

// Every code pending is written to the message stream; the user may then end the program,
// whose drawing cannot be trusted any more.
int check_gl_errors() {
  // Without a current context glGetError may answer an error for ever; a few codes are
  // all there is to tell.
  constexpr int kMaxCodes = 16;
  int written = 0;
  for (; written < kMaxCodes; ++written) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) break;
    const GLubyte* text = gluErrorString(code);
    std::ostream& out = ZKZeltoStreams::zkmsg_ptr != nullptr ? zkmsg : std::clog;
    out << "\nOpenGL error: " << static_cast<unsigned>(code)
          << " string: " << (text != nullptr ? reinterpret_cast<const char*>(text) : "") << std::flush;
  }
  if (written > 0 &&
      AfxMessageBox("Some internal errors occurred in OpenGL kernel. Do you want to abort", MB_YESNO) == IDYES)
    std::abort();
  return 1;
}
