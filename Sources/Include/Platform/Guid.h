// Globally unique identifiers in the Windows GUID byte layout.
#pragma once

#include <array>
#include <string>

namespace zk::platform {

// The 16 bytes as a Windows GUID lies in memory: Data1 (4 bytes), Data2 and Data3
// (2 bytes each) little-endian, then Data4 (8 bytes).
using guid = std::array<unsigned char, 16>;

// A random (version 4, RFC 4122 variant) GUID from the system's random source:
// the high nibble of Data3 is 4 and the top bits of Data4[0] are 10.
guid create_guid();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, Data1 to Data3 read
// little-endian as Windows prints them.
std::string guid_text(const guid& g);

}  // namespace zk::platform
