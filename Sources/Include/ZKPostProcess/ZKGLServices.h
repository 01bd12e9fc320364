// OpenGL services of the post-processor's views: the lighting of a fresh context and the
// error check around every piece of OpenGL work.
#pragma once

class ZKPostProcess;

// Smooth shading and the depth function; with a post-processor also its light, material
// and culling, and the depth test when it asks for one.
void init_gl_lighting(ZKPostProcess* post_process);

// Writes the pending OpenGL error codes to the message stream. It never ends the
// program: a batch run would answer an abort question with Yes and lose the project.
// Returns 1.
int check_gl_errors();
