// A drawing test without an OpenGL context asserts nothing. Where the build requires the
// display (MORVANE_REQUIRE_DISPLAY, as CI builds), Mesa's software renderer under Xvfb
// must give one, so its absence fails the test; elsewhere the test is skipped.
#pragma once

#include <gtest/gtest.h>

#ifdef MV_REQUIRE_OPENGL
#define MV_NEEDS_OPENGL(available) \
  if (!(available)) FAIL() << "no OpenGL context: the display is required"
#else
#define MV_NEEDS_OPENGL(available) \
  if (!(available)) GTEST_SKIP() << "no OpenGL"
#endif
