// The 3D beam's force records and nonlinear parameters: copies, archive round trips and
// the defaults older archives load with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKRaised.h"

namespace {

// An archive of an older schema: the class's schema word replaced, then the given fields.
template <class T>
zk_test::Bytes older(unsigned schema, T& o, const std::function<void(CArchive&)>& fields) {
  // The qualified call writes only the base class's part of the record, so everything after it
  // comes from the caller's lambda and can follow a layout the class itself no longer writes.
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    o.ZKObject::Serialize(ar);
    fields(ar);
  });
  // The schema word is overwritten in place, which relies on it being the first thing in the
  // stream; the length and the fields behind it stay as they were.
  const zk_test::Bytes first = zk_test::u32(schema);
  std::copy(first.begin(), first.end(), bytes.begin());
  return bytes;
}

// Every field gets a value no other field has, so two fields swapped by a copy or by the archive
// show up. The hand-written streams below repeat these numbers and have to change with them.
ZKBeam_3DElemNLParams filled_params() {
  ZKBeam_3DElemNLParams p;
  p.ac_a_ratio_node_2 = 0.2;
  p.ac_a_ratio_node_1 = 0.3;
  p.ac_a_ratio_mid = 0.4;
  p.coeff_nx = 0.5;
  p.coeff_my = 0.6;
  p.coeff_mz = 0.7;
  p.coeff_psi = 0.8;
  p.niter = 9;
  p.decor = 0x11;
  p.mdcor = 0x22;
  p.udcor = 0x33;
  p.tntst_node_2 = 1;
  p.ntst_node_2 = 2;
  p.tntst_node_1 = 3;
  p.ntst_node_1 = 4;
  p.tntst_mid = 5;
  p.ntst_mid = 6;
  p.min_ratio = 0.25;
  p.increment_at_min_ratio = 12.5;
  return p;
}

// Compares with exact equality, since copies and binary archives must keep each double bit for
// bit. A field added to the record goes unchecked by the copy and archive tests until it is added
// both here and in filled_params.
void expect_same(const ZKBeam_3DElemNLParams& a, const ZKBeam_3DElemNLParams& b, const std::string& what) {
  EXPECT_EQ(a.ac_a_ratio_node_2, b.ac_a_ratio_node_2) << what;
  EXPECT_EQ(a.ac_a_ratio_node_1, b.ac_a_ratio_node_1) << what;
  EXPECT_EQ(a.ac_a_ratio_mid, b.ac_a_ratio_mid) << what;
  EXPECT_EQ(a.coeff_nx, b.coeff_nx) << what;
  EXPECT_EQ(a.coeff_my, b.coeff_my) << what;
  EXPECT_EQ(a.coeff_mz, b.coeff_mz) << what;
  EXPECT_EQ(a.coeff_psi, b.coeff_psi) << what;
  EXPECT_EQ(a.niter, b.niter) << what;
  EXPECT_EQ(a.decor, b.decor) << what;
  EXPECT_EQ(a.mdcor, b.mdcor) << what;
  EXPECT_EQ(a.udcor, b.udcor) << what;
  EXPECT_EQ(a.tntst_node_2, b.tntst_node_2) << what;
  EXPECT_EQ(a.ntst_node_2, b.ntst_node_2) << what;
  EXPECT_EQ(a.tntst_node_1, b.tntst_node_1) << what;
  EXPECT_EQ(a.ntst_node_1, b.ntst_node_1) << what;
  EXPECT_EQ(a.tntst_mid, b.tntst_mid) << what;
  EXPECT_EQ(a.ntst_mid, b.ntst_mid) << what;
  EXPECT_EQ(a.min_ratio, b.min_ratio) << what;
  EXPECT_EQ(a.increment_at_min_ratio, b.increment_at_min_ratio) << what;
}

TEST(Beam3DElemNLParamsTest, DefaultsCopiesAndCreationByName) {
  const ZKBeam_3DElemNLParams d;
  EXPECT_EQ(d.coeff_nx, 1.0);
  EXPECT_EQ(d.ac_a_ratio_mid, 1.0);
  // A fresh record holds 1.0 here, while loading schema 1 or 2 leaves 0.0 in the same two fields;
  // the two sets of defaults differ.
  EXPECT_EQ(d.min_ratio, 1.0);
  EXPECT_EQ(d.increment_at_min_ratio, 1.0);
  EXPECT_EQ(d.niter, 0);
  EXPECT_EQ(d.udcor, 0u);

  ZKBeam_3DElemNLParams src = filled_params();
  // The copy is made through the function the object itself hands out, so the caller needs only a
  // ZKObject; the new object belongs to the caller.
  std::unique_ptr<ZKObject> copy(src.get_copy_constructor_ptr()(src));
  ASSERT_NE(zk_as_beam_3d_elem_nl_params(copy.get()), nullptr);
  expect_same(src, *zk_as_beam_3d_elem_nl_params(copy.get()), "copy");
  ZKBeam_3DElemNLParams assigned;
  // Both sides are seen as ZKObject, so the derived fields arrive only if the assignment
  // dispatches on the real class. A plain base assignment would leave the target at its defaults.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(src);
  expect_same(src, assigned, "assignment from a ZKObject");

  std::unique_ptr<CObject> created(CRuntimeClass::FromName("ZKBeam_3DElemNLParams")->CreateObject());
  ASSERT_NE(dynamic_cast<ZKBeam_3DElemNLParams*>(created.get()), nullptr);
  EXPECT_EQ(ZKBeam_3DElemNLParams::GetThisClass()->m_wSchema, 4u);
  // The cast helper refuses the other record.
  ZKBeam_3DElementData forces;
  EXPECT_EQ(zk_as_beam_3d_elem_nl_params(&forces), nullptr);
  EXPECT_EQ(zk_as_beam_3d_element_data(&forces), &forces);
  EXPECT_EQ(zk_as_beam_3d_element_data(&src), nullptr);
}

TEST(Beam3DElemNLParamsTest, ArchiveRoundTripWritesTheDocumentedOrder) {
  ZKBeam_3DElemNLParams src = filled_params();
  const zk_test::Bytes bytes = zk_test::store(src);
  // After the schema word: 4 reals, 4 words, 6 counters, 3 ratios, 2 reals.
  ZKBeam_3DElemNLParams written_by_hand;
  // Schema 4 is the current one, so this stream must equal what the class writes.
  const zk_test::Bytes by_hand = older(4, written_by_hand, [](CArchive& ar) {
    ar << 0.5 << 0.6 << 0.7 << 0.8 << int32_t(9) << uint32_t(0x11) << uint32_t(0x22) << uint32_t(0x33);
    // The counters go by kind, not by node: 1, 3, 5 are tntst for node_2, node_1 and mid, then 2,
    // 4, 6 are ntst in the same order.
    ar << int32_t(1) << int32_t(3) << int32_t(5) << int32_t(2) << int32_t(4) << int32_t(6);
    ar << 0.2 << 0.3 << 0.4 << 0.25 << 12.5;
  });
  // The byte comparison pins the writer on its own; a round trip alone would still pass if writing
  // and reading changed order together.
  EXPECT_EQ(bytes, by_hand);
  ZKBeam_3DElemNLParams loaded;
  zk_test::load(bytes, loaded);
  expect_same(src, loaded, "archive");
}

TEST(Beam3DElemNLParamsTest, OlderSchemasLoadTheirDefaults) {
  struct Case {
    unsigned schema;
    bool fields, udcor_and_min, mid;
  };
  // Schema 1 holds no fields, 2 adds the main block, 3 adds udcor and the two minimum-ratio
  // values. The mid values are in none of them.
  const Case cases[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false}};
  for (const Case& c : cases) {
    ZKBeam_3DElemNLParams proto;
    const zk_test::Bytes bytes = older(c.schema, proto, [&](CArchive& ar) {
      if (!c.fields) return;
      ar << 0.5 << 0.6 << 0.7 << 0.8 << int32_t(9) << uint32_t(0x11) << uint32_t(0x22);
      // The word added by schema 3 sits between mdcor and the counters, not at the end, so a
      // reader that misjudges the schema shifts every field after it.
      if (c.udcor_and_min) ar << uint32_t(0x33);
      ar << int32_t(1) << int32_t(3);
      ar << int32_t(2) << int32_t(4);
      ar << 0.2 << 0.3;
      if (c.udcor_and_min) ar << 0.25 << 12.5;
    });
    // The target starts filled rather than fresh, so the defaults expected below prove that
    // loading resets absent fields: tntst_mid must go from 5 to 0.
    ZKBeam_3DElemNLParams dst = filled_params();
    zk_test::load(bytes, dst);
    const unsigned s = c.schema;
    EXPECT_EQ(dst.coeff_nx, c.fields ? 0.5 : 1.0) << s;
    EXPECT_EQ(dst.coeff_psi, c.fields ? 0.8 : 1.0) << s;
    EXPECT_EQ(dst.niter, c.fields ? 9 : 0) << s;
    EXPECT_EQ(dst.mdcor, c.fields ? 0x22u : 0u) << s;
    EXPECT_EQ(dst.udcor, c.udcor_and_min ? 0x33u : 0u) << s;
    EXPECT_EQ(dst.tntst_node_1, c.fields ? 3 : 0) << s;
    EXPECT_EQ(dst.ntst_node_2, c.fields ? 2 : 0) << s;
    EXPECT_EQ(dst.ac_a_ratio_node_1, c.fields ? 0.3 : 1.0) << s;
    EXPECT_EQ(dst.tntst_mid, 0) << s;
    EXPECT_EQ(dst.ntst_mid, 0) << s;
    EXPECT_EQ(dst.ac_a_ratio_mid, 1.0) << s;
    EXPECT_EQ(dst.min_ratio, c.udcor_and_min ? 0.25 : 0.0) << s;
    EXPECT_EQ(dst.increment_at_min_ratio, c.udcor_and_min ? 12.5 : 0.0) << s;
  }
}

TEST(Beam3DRecordsTest, SchemaZeroIsRefused) {
  ZKBeam_3DElemNLParams p;
  ZKBeam_3DElementData f;
  // Neither stream carries any fields after the base part; the schema word alone has to cause the
  // refusal.
  const zk_test::Bytes bad_p = older(0, p, [](CArchive&) {});
  const zk_test::Bytes bad_f = older(0, f, [](CArchive&) {});
  for (const auto& r : {zk_test::raised_by([&] { zk_test::load(bad_p, p); }),
                        zk_test::raised_by([&] { zk_test::load(bad_f, f); })}) {
    EXPECT_EQ(r.number, 303);
    EXPECT_NE(std::string(r.text).find("archive_version_id > 0"), std::string::npos) << r.text;
  }
}

TEST(Beam3DElementDataTest, RoundTripCopyAndOlderSchemas) {
  ZKBeam_3DElementData src;
  EXPECT_EQ(src.end_1.GetSize(), 6);
  EXPECT_EQ(src.mid_section.GetSize(), 6);
  EXPECT_EQ(src.end_2(6), 0.0);
  // The vectors count from 1. For i = 6 the ends are -6 and 60, so the middle is (60 + 6) / 2 =
  // 33, or 5.5 * i in general, which doubles hold exactly.
  for (int i = 1; i <= 6; ++i) {
    src.end_1(i) = -i;
    src.end_2(i) = 10.0 * i;
    src.mid_section(i) = 0.5 * (10.0 * i + i);  // (end_2 - end_1) / 2
  }
  EXPECT_EQ(ZKBeam_3DElementData::GetThisClass()->m_wSchema, 3u);
  std::unique_ptr<ZKObject> copy(src.get_copy_constructor_ptr()(src));
  ZKBeam_3DElementData* c = zk_as_beam_3d_element_data(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->end_1(4), -4.0);
  EXPECT_EQ(c->mid_section(6), 33.0);

  ZKBeam_3DElementData loaded;
  zk_test::load(zk_test::store(src), loaded);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(loaded.end_1(i), -i);
    EXPECT_EQ(loaded.end_2(i), 10.0 * i);
    EXPECT_EQ(loaded.mid_section(i), 5.5 * i);
  }

  // Schemas 1 and 2 share one layout here: the two end vectors without the middle section.
  for (unsigned schema : {1u, 2u}) {
    const zk_test::Bytes bytes = older(schema, src, [&](CArchive& ar) {
      src.end_1.Serialize(ar);
      src.end_2.Serialize(ar);
    });
    // The copy brings a nonzero mid_section along, so the zeros checked below must come from the
    // load, which also has to keep the size at 6.
    ZKBeam_3DElementData dst = src;
    zk_test::load(bytes, dst);
    EXPECT_EQ(dst.end_1(2), -2.0) << schema;
    EXPECT_EQ(dst.end_2(3), 30.0) << schema;
    ASSERT_EQ(dst.mid_section.GetSize(), 6) << schema;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(dst.mid_section(i), 0.0) << schema;
  }
}

}  // namespace

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"

namespace {

// The container is searched by name: allocate_object_ptr returns 1 when it creates the record and
// 0 when it finds one, and get_object_ptr only looks.
TEST(Beam3DRecordsTest, FoundOrCreatedByNameInAnObjectContainer) {
  AOp_UM<Op_UM<ZKObject*>> heap;
  int forces_at = 0, params_at = 0;
  ZKBeam_3DElementData* forces = nullptr;
  ZKBeam_3DElemNLParams* params = nullptr;
  EXPECT_EQ(allocate_object_ptr(heap, "BEAM_FORCES", forces_at, forces, forces_at), 1);
  EXPECT_EQ(allocate_object_ptr(heap, "BEAM_NL_PARAMS", params_at, params, params_at), 1);
  ASSERT_NE(forces, nullptr);
  ASSERT_NE(params, nullptr);
  forces->end_2(1) = 4.0;
  params->min_ratio = 0.5;
  ZKBeam_3DElementData* again = nullptr;
  int at = 0;
  // The last argument is the position of the other record, yet the search must still end at the
  // forces and report their own position.
  EXPECT_EQ(allocate_object_ptr(heap, "BEAM_FORCES", at, again, params_at), 0);
  EXPECT_EQ(again, forces);
  EXPECT_EQ(at, forces_at);
  ZKBeam_3DElemNLParams* found = nullptr;
  EXPECT_EQ(get_object_ptr(heap, "BEAM_NL_PARAMS", at, found, 0, 0), params);
  EXPECT_EQ(found->min_ratio, 0.5);
  ZKBeam_3DElementData* missing = nullptr;
  // The stored name BEAM_FORCES is the tail of this one, so a partial match would wrongly succeed.
  // The failed search must add nothing either, hence the size of 2 below.
  EXPECT_EQ(get_object_ptr(heap, "ULTIMATE_BEAM_FORCES", at, missing, 0, 0), nullptr);
  EXPECT_LT(at, 1);
  EXPECT_EQ(heap.GetSize(), 2);
}

}  // namespace
