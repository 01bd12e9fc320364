// The building view's texts and codes that need no picture: the colour bar's labels, the
// failure modes of the information table, the pick colours, the stored settings value,
// checked against a value laid out byte by byte, and the textures sampled to the size a
// context holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "View3D/MvOpenGLScene.h"

namespace {

// A non-negative value gets a blank where the minus sign would stand. From 0.5 up there are four
// decimals, so 125.585 shows seven digits; 0.05 and -0.002 get more decimals, until four
// significant digits show. 1e-9 switches to exponent form, while 1e-17 counts as zero.
TEST(ColorScaleLabel, ValuesAreWrittenWithFourSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0.0, " 0.0000"},      {1e-17, " 0.0000"},   {-2.0, "-2.0000"},  {6.0, " 6.0000"},
                        {0.05, " 0.05000"},     {0.5, " 0.5000"},     {1e-9, " 1.0000E-09"},
                        {-0.002, "-0.002000"},  {125.585, " 125.5850"}};
  for (const Case& c : cases) EXPECT_EQ(mv_color_scale_label(c.value), c.text) << c.value;
}

// Each set bit gives one name here, joined by commas without blanks. Mz comes out of both of the
// last two masks, which share no bit, so more than one bit leads to that text.
TEST(InfoTable, FailureModesAreListedInTheirOrder) {
  EXPECT_EQ(mv_failure_modes(0).toStdString(), "");
  EXPECT_EQ(mv_failure_modes(0x40 | 0x80).toStdString(), "Nx,Vy");
  EXPECT_EQ(mv_failure_modes(0x100 | 0x10 | 0x800).toStdString(), "Vz,My,Mz");
  EXPECT_EQ(mv_failure_modes(0x200000 | 0x4000 | 0x8000 | 0x200).toStdString(), "T,Mz,SD,FD");
}

TEST(ViewSettings, StoredValueHasTheColoursSizesBackgroundAndTableRows) {
  // 8 colours of 3 floats, 4 radii as doubles, the link width, 3 background floats, 19 rows.
  std::vector<uint8_t> bytes;
  // Appends the object's raw bytes, so the argument's type fixes the field's width: 4 bytes for
  // float and int32_t, 8 for double.
  auto put = [&](const auto& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  };
  // Entry k is channel k % 3 of colour k / 3, and k / 32 is exact in a float. The blue of the
  // seventh colour is therefore 20 / 32, which shows a swapped colour or channel at once.
  for (int k = 0; k < 24; ++k) put(static_cast<float>(k) / 32.0f);
  for (double r : {0.11, 0.12, 0.13, 0.14}) put(r);
  put(3.0f);
  for (float c : {0.25f, 0.5f, 0.75f}) put(c);
  for (int k = 0; k < 19; ++k) put(static_cast<int32_t>(k % 2));
  ASSERT_EQ(bytes.size(), 96u + 32u + 4u + 12u + 76u);

  Mv_OpenGL_Scene scene;
  scene.restore_settings(bytes);
  const Mv_OpenGL_DrawObjects& d = scene.draw_objects;
  EXPECT_FLOAT_EQ(d.wall_color.r, 0.0f);
  EXPECT_FLOAT_EQ(d.window_color.r, 3 / 32.0f);
  EXPECT_FLOAT_EQ(d.node_color.g, 10 / 32.0f);
  EXPECT_FLOAT_EQ(d.selected_mesh_color.b, 20 / 32.0f);
  EXPECT_FLOAT_EQ(d.undeformed_color.b, 23 / 32.0f);
  EXPECT_DOUBLE_EQ(d.element_radius, 0.11);
  EXPECT_DOUBLE_EQ(d.selected_node_radius, 0.14);
  EXPECT_FLOAT_EQ(d.rigid_link_width, 3.0f);
  EXPECT_FLOAT_EQ(scene.background_color[1], 0.5f);
  EXPECT_FLOAT_EQ(scene.background_color[3], 1.0f) << "alpha is not stored";
  EXPECT_EQ(scene.info_rows[0], 0);
  EXPECT_EQ(scene.info_rows[18], 0);
  EXPECT_EQ(scene.info_rows[17], 1);
  // Storing again must give the same 220 bytes, which also covers the fields not compared one by
  // one above.
  EXPECT_EQ(scene.settings_bytes(), bytes);

  // A value that ends early: the fields before its end take the stored values only.
  Mv_OpenGL_Scene partial;
  // The default is read before restoring, so the check below holds whatever that default is.
  const double radius = partial.draw_objects.node_radius;
  // 104 bytes hold the 24 colour floats and the first radius; the second radius would start right
  // at the cut.
  partial.restore_settings(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 96 + 8));
  EXPECT_FLOAT_EQ(partial.draw_objects.undeformed_color.b, 23 / 32.0f);
  EXPECT_DOUBLE_EQ(partial.draw_objects.element_radius, 0.11);
  EXPECT_DOUBLE_EQ(partial.draw_objects.node_radius, radius);
}

TEST(ViewSettings, ChangedSettingsComeBackFromTheStoreWithoutTheDamageClasses) {
  {
    // This scene is gone before the next one is made, so the values can reach the second only
    // through the store.
    Mv_OpenGL_Scene scene;
    scene.draw_objects.wall_color = {0.1f, 0.2f, 0.3f};
    scene.info_rows[5] = 0;
    scene.store_settings();
  }
  Mv_OpenGL_Scene scene;
  // Set to a nonzero value first, so that the 0 expected below must come from the loading.
  scene.draw_objects.damage_filter = 0x1F;
  scene.load_stored_settings();
  EXPECT_FLOAT_EQ(scene.draw_objects.wall_color.g, 0.2f);
  EXPECT_EQ(scene.info_rows[5], 0);
  EXPECT_EQ(scene.draw_objects.damage_filter, 0);
}

// A picture whose pixel (x, y) holds x and y in red and green, and 7 in blue.
Mv_TextureImage numbered_picture(int size) {
  Mv_TextureImage picture;
  picture.width = picture.height = size;
  picture.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &picture.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      // Coordinates wrap at 256, so x = 300 is held as 44. Alpha is 0 so that the 255 expected
      // later cannot be a copied value.
      p[0] = static_cast<uint8_t>(x & 0xFF), p[1] = static_cast<uint8_t>(y & 0xFF), p[2] = 7, p[3] = 0;
    }
  return picture;
}

TEST(TextureImage, ALargerPictureIsSampledAtEveryKthPixelOfEveryKthRow) {
  struct Case {
    const char* what;
    // In the last case 64 pixels at step 2 reach only to source pixel 126, so the result covers a
    // 128 x 128 corner of the 256 picture, not the whole of it.
    int picture, max_size, size, step;
  } cases[] = {
      {"the context holds the whole picture", 512, 1024, 512, 1},
      {"exactly the context's size", 256, 256, 256, 1},
      {"twice the context's size: every second pixel", 512, 256, 256, 2},
      {"below 128 pixels the step stays that of 128", 256, 64, 64, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mv_TextureImage picture = numbered_picture(c.picture);
    Mv_TextureImage image;
    load_texture_image(picture, image, c.max_size);
    ASSERT_EQ(image.width, c.size);
    ASSERT_EQ(image.height, c.size);
    // A wrong size must end the test here, since the loops below index the pixels by c.size.
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.size) * c.size * 4);
    for (int y : {0, 1, c.size / 2, c.size - 1})
      for (int x : {0, 1, c.size / 3, c.size - 1}) {
        const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * c.size + x) * 4];
        // The mask repeats the wrap of the numbered picture: at step 2, x = 255 reads source pixel
        // 510, held as 254.
        EXPECT_EQ(p[0], (x * c.step) & 0xFF) << x << " " << y;
        EXPECT_EQ(p[1], (y * c.step) & 0xFF) << x << " " << y;
        EXPECT_EQ(p[2], 7);
        EXPECT_EQ(p[3], 255) << "opaque";
      }
  }
}

}  // namespace
