#include "Platform/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace zp = zk::platform;

namespace {

TEST(Guid, TextReadsTheFirstThreeGroupsLittleEndian) {
  struct Case {
    const char* name;
    zp::guid bytes;
    const char* text;
  };
  const Case cases[] = {
      {"counting bytes",
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
       "{03020100-0504-0706-0809-0A0B0C0D0E0F}"},
      // IID_IUnknown as it lies in memory: Data4 = C0 00 00 00 00 00 00 46.
      {"IUnknown", {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46},
       "{00000000-0000-0000-C000-000000000046}"},
      {"upper-case hex",
       {0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xCA, 0xBA, 0xAB, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89},
       "{DEADBEEF-CAFE-ABBA-ABCD-EF0123456789}"},
  };
  for (const auto& c : cases) EXPECT_EQ(zp::guid_text(c.bytes), c.text) << c.name;
}

TEST(Guid, CreatedGuidsAreRandomVersionFour) {
  // Version 4 shows as the first digit of the third group, the variant 10 as 8, 9, A or B
  // at the start of the fourth.
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<zp::guid> seen;
  for (int i = 0; i < 200; ++i) {
    zp::guid g = zp::create_guid();
    EXPECT_EQ(g[7] >> 4, 4);
    EXPECT_EQ(g[8] >> 6, 2);
    std::string text = zp::guid_text(g);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    EXPECT_TRUE(seen.insert(g).second) << text;
  }
}

}  // namespace
