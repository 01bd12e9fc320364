// A real model reading GEOMETRY commands, with access to the geometry of an input id
// and the archive forms of one geometry.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSmartId.h"

class GeometryKindsTest : public ProcessInputTest {
 protected:
  // The geometry stored for input id ref, cast to G (null when absent or another class).
  template <class G>
  G* geometry(int ref) {
    SId<int, int, ZKGeometry> s;
    const int p = std::abs(s.get_id(ref, -1));
    if (p < 1 || p > model->geometries.GetSize()) return nullptr;
    return dynamic_cast<G*>(model->get_geometry_ptr(p));
  }
  // Runs the input and answers geometry 1 as G; fails the test when the run raised.
  template <class G>
  G* read_one(const std::string& text) {
    const Outcome r = run(text);
    EXPECT_EQ(r.number, -1) << text << "\n" << r.text;
    return geometry<G>(1);
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // The archive bytes of one geometry and a load of them into another.
  static zk_test::Bytes stored(ZKGeometry& g) {
    return zk_test::store_bytes([&](CArchive& ar) { g.Serialize(ar); });
  }
  static void load(ZKGeometry& g, const zk_test::Bytes& bytes) {
    zk_test::load_bytes(bytes, [&](CArchive& ar) { g.Serialize(ar); });
  }
  // The archive an older schema wrote: the class levels' schemas with the class's own one
  // replaced, the base part, then the given fields.
  static zk_test::Bytes older(unsigned schema, ZKGeometry& g, const std::function<void(CArchive&)>& fields) {
    zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
      g.ZKObject::Serialize(ar);
      g.id.Serialize(ar);
      ar << g.name;
      fields(ar);
    });
    const zk_test::Bytes first = zk_test::u32(schema);
    std::copy(first.begin(), first.end(), bytes.begin());
    return bytes;
  }
};
