// The materials' records in the project file: round trips of every class through an
// owning list (created by class name), and old-version records built byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DocumentTestSupport.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

// The class schema and Mv_Material_Object's (the general information has given ZKObject's).
Bytes schemas(unsigned class_schema) { return cat({u32(class_schema), u32(1)}); }

// The Mv_Material_Object part of a file of version v.
Bytes object_part(int v, const std::string& name, int id, int linked, double weight, int option) {
  return cat({wtext(name), i32(id), v >= 78 ? i32(linked) : Bytes{}, f64(weight), v > 64 ? i32(option) : Bytes{}});
}

// Two old bar arrays (the first array of the archive carries its schema).
Bytes old_arrays(std::initializer_list<double> u, std::initializer_list<double> v) {
  return cat({u32(1), u16(static_cast<unsigned>(u.size())), f64s(u), u16(static_cast<unsigned>(v.size())), f64s(v)});
}

// Stores the general information and the objects, then loads them into fresh lists.
template <class T>
T* round_trip(TestDorsellDoc& doc, T& object, Mv_ObjectList& back) {
  Mv_ObjectList list;
  mv_list_append(list, new T(object));
  static_cast<T*>(static_cast<ZKObject*>(list[0]))->linked_id = object.linked_id;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    list.Serialize(ar);
  });
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  return mv_list_at<T>(back, 0);
}

// A bar list as the first list of an archive, from its layout: the list's class levels,
// the count, then per bar its holder (schema at the first), the empty note, the class
// tag and the bar's record with an empty mesh-id list. The list has no class level of
// its own.
Bytes bar_list_bytes(std::initializer_list<std::pair<double, double>> positions, int material) {
  const std::string name = "Mv_Topology_Reinforcement";
  Bytes b = cat({u32(1), u32(1), u16(static_cast<unsigned>(positions.size()))});
  bool first = true;
  for (const auto& p : positions) {
    const Bytes tag = first ? cat({i32(1), i32(static_cast<int>(name.size())), Bytes(name.begin(), name.end())}) : i32(-1);
    b = cat({b, first ? u32(2) : Bytes{}, Bytes{0}, tag, first ? cat({u32(1), u32(1)}) : Bytes{}, wtext(""), i32(0),
             i32(material), first ? u32(1) : Bytes{}, u16(0), f64(p.first), f64(p.second)});
    first = false;
  }
  return b;
}

}  // namespace

TEST(MvMaterialRecord, EveryClassRoundTrips) {
  TestDorsellDoc doc;
  {
    Mv_Material_Brick b;
    b.name = "Brick \xc3\xa9";
    b.id = 3;
    b.linked_id = 1;
    b.selected = 1;
    b.weight = 900.0;
    b.option_flag = 1;
    b.fb = 12.5;
    b.fvk0_m5 = 0.3;
    b.fk_thin_layer = 7.0;
    b.fvk0_thin_layer = 0.31;
    b.group = 2;
    b.confined = 1;
    b.infilled = 1;
    b.picture = "p.png";
    b.product_sheet = "s.pdf";
    Mv_ObjectList back;
    const Mv_Material_Brick* r = round_trip(doc, b, back);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Brick \xc3\xa9");
    EXPECT_EQ(r->id, 3);
    EXPECT_EQ(r->linked_id, 1);
    EXPECT_EQ(r->selected, 0);
    EXPECT_EQ(r->option_flag, 1);
    EXPECT_EQ(r->weight, 900.0);
    EXPECT_EQ(r->fb, 12.5);
    EXPECT_EQ(r->fvk0_m5, 0.3);
    EXPECT_EQ(r->fk_thin_layer, 7.0);
    EXPECT_EQ(r->fvk0_thin_layer, 0.31);
    EXPECT_EQ(r->group, 2);
    EXPECT_EQ(r->confined, 1);
    EXPECT_EQ(r->infilled, 1);
    EXPECT_STREQ(r->product_sheet, "s.pdf");
  }
  {
    Mv_Material_Mortar m;
    m.fm = 10.0;
    m.kind = 3;
    m.mortar_switch_2 = true;
    m.mortar_value_4 = 7.0;
    Mv_ObjectList back;
    const Mv_Material_Mortar* r = round_trip(doc, m, back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fm, 10.0);
    EXPECT_EQ(r->kind, 3);
    EXPECT_FALSE(r->mortar_switch_1);
    EXPECT_TRUE(r->mortar_switch_2);
    EXPECT_EQ(r->mortar_value_4, 7.0);
  }
  {
    Mv_Material_Masonry_Plain p;
    p.fb = 7.0;
    p.fbh = 2.0;  // not derivable from fb: must come from the file
    p.is_infill = 1;
    p.eta = 0.5;
    p.brick_id = 4;
    Mv_ObjectList back;
    const Mv_Material_Masonry_Plain* r = round_trip(doc, p, back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fb, 7.0);
    EXPECT_EQ(r->fbh, 2.0);
    EXPECT_EQ(r->is_infill, 1);
    EXPECT_EQ(r->eta, 0.5);
    EXPECT_EQ(r->brick_id, 4);
  }
  {
    Mv_Material_Masonry_Reinf m;
    m.is_confined = 1;
    m.vertical_on = 1;
    m.reserved_values[4] = 3.0;
    m.lambda_c_mean = 0.7;
    m.fbh = 1.5;
    m.length = 2.0;
    m.stirrup_branches = 4;
    mv_list_append(m.bars, new Mv_Topology_Reinforcement(0.1, 0.2, 6, nullptr));
    Mv_ObjectList back;
    const Mv_Material_Masonry_Reinf* r = round_trip(doc, m, back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->is_confined, 1);
    EXPECT_EQ(r->vertical_on, 1);
    EXPECT_EQ(r->reserved_values[4], 3.0);
    EXPECT_EQ(r->lambda_c_mean, 0.7);
    EXPECT_EQ(r->fbh, 1.5);
    EXPECT_EQ(r->length, 2.0);
    EXPECT_EQ(r->stirrup_branches, 4);
    ASSERT_EQ(r->bars.GetSize(), 1);
    EXPECT_EQ(r->bars.bar(0)->v, 0.2);
    EXPECT_EQ(r->bars.bar(0)->material_id, 6);
  }
  {
    Mv_Material_Concrete c;
    c.concrete_class = "C30/37";
    c.eta = 0.6;
    c.eps_c3 = -1.0;
    c.weight = 2400.0;
    Mv_ObjectList back;
    const Mv_Material_Concrete* r = round_trip(doc, c, back);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->concrete_class, "C30/37");
    EXPECT_EQ(r->eta, 0.6);
    EXPECT_EQ(r->eps_c3, -1.0);
    EXPECT_EQ(r->weight, 2400.0);
  }
  {
    Mv_Material_Reinforcement s;
    s.diameter = -1;
    s.area = 99.5;
    Mv_ObjectList back;
    const Mv_Material_Reinforcement* r = round_trip(doc, s, back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->diameter, -1);
    EXPECT_EQ(r->area, 99.5);
  }
  {
    Mv_Material_ReinforcedConcrete rc;
    rc.length = 0.5;
    rc.thickness = 0.2;
    rc.vertical_layers = 3;
    rc.s_vr = 0.05;
    rc.stirrup_area = 12.0;
    Mv_ObjectList back;
    const Mv_Material_ReinforcedConcrete* r = round_trip(doc, rc, back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->length, 0.5);
    EXPECT_EQ(r->thickness, 0.2);
    EXPECT_EQ(r->vertical_layers, 3);
    EXPECT_EQ(r->s_vr, 0.05);
    EXPECT_EQ(r->stirrup_area, 12.0);
  }
}

TEST(MvMaterialRecord, LintelAndRingStoreTheirLastFieldsInDifferentOrders) {
  TestDorsellDoc doc;
  Mv_Material_Lintel lintel;
  Mv_Material_RCRing ring;
  for (auto* s : {static_cast<Mv_Material_Object*>(&lintel), static_cast<Mv_Material_Object*>(&ring)}) s->id = 2;
  lintel.stirrup_area = ring.stirrup_area = 0.5;
  lintel.stirrup_branches = ring.stirrup_branches = 3;
  lintel.cover = ring.cover = 25.0;
  const Bytes object = object_part(119, "", 2, -1, 0.0, 0);
  const Bytes lintel_bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    lintel.Serialize(ar);
  });
  const Bytes ring_bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    ring.Serialize(ar);
  });
  const Bytes bars = bar_list_bytes({}, 0);
  const Bytes info = zk_test::store_bytes([&](CArchive& ar) { doc.general_info.Serialize(ar); });
  // h, b, option, cover, spacing, concrete, stirrup material, then area and branches.
  EXPECT_EQ(lintel_bytes, cat({info, schemas(1), object, f64s({0.3, 0.3}), i32(0), f64s({25.0, 0.1}),
                               i32(-1), i32(-1), f64(0.5), i32(3), bars}));
  // The ring: branches before area.
  EXPECT_EQ(ring_bytes, cat({info, schemas(1), object, f64s({0.3, 0.3}), i32(0), f64s({25.0, 0.1}),
                             i32(-1), i32(-1), i32(3), f64(0.5), bars}));
}

TEST(MvMaterialRecord, OldPlainMasonryGetsItsUnitStrengths) {
  TestDorsellDoc doc;
  const double k_mult = *doc.building_standard.find_value("k_Mult_Hor_Strength");
  add<Mv_Material_Brick>(doc.bricks, 3)->fb = 12.0;
  // fk, fkh, fvk0, E, G, gamma_M, r, fvlt, fxk1, fxk2, brick, mortar, fk_fmean, rho_n,
  // rho_t, is_infill, phi_fvk, phi_fvlt, eps_mu, eps_m, eta (v 106: no fb, no fbh).
  auto record = [](int v, int brick_id) {
    return cat({schemas(1), object_part(v, "P", 8, 8, 1800.0, 0), f64s({5.0, 4.0, 0.2, 5000, 2000, 2.2, 1.0, 0.5, 0, 0}),
                i32(brick_id), i32(2), f64s({0.7, 1.0, 1.0}), i32(1), f64s({0.4, 0.9, -0.003, -0.001, 0.8}),
                v >= 107 ? f64(6.5) : Bytes{}});
  };
  {
    Mv_Material_Masonry_Plain m;
    EXPECT_EQ(load_after_general_info(doc, 106, record(106, 3), [&](CArchive& ar) { m.Serialize(ar); }), kSentinel);
    EXPECT_EQ(m.fk, 5.0);
    EXPECT_EQ(m.eta, 0.8);
    EXPECT_EQ(m.is_infill, 1);
    EXPECT_EQ(m.fb, 12.0);
    EXPECT_DOUBLE_EQ(m.fbh, 12.0 * k_mult);
  }
  {
    // Without the brick fb comes back from fk, unrounded: (5 / (10^0.3 * 0.55))^(1 / 0.7).
    Mv_Material_Masonry_Plain m;
    EXPECT_EQ(load_after_general_info(doc, 106, record(106, 99), [&](CArchive& ar) { m.Serialize(ar); }), kSentinel);
    const double fb = std::pow(5.0 / (std::pow(10.0, 0.3) * 0.55), 1.0 / 0.7);
    EXPECT_DOUBLE_EQ(m.fb, fb);
    EXPECT_NE(m.fb, std::floor(1000.0 * fb + 0.5) / 1000.0);
    EXPECT_DOUBLE_EQ(m.fbh, fb * k_mult);
  }
  {
    // Version 107 has fb but not fbh.
    Mv_Material_Masonry_Plain m;
    EXPECT_EQ(load_after_general_info(doc, 107, record(107, 3), [&](CArchive& ar) { m.Serialize(ar); }), kSentinel);
    EXPECT_EQ(m.fb, 6.5);
    EXPECT_DOUBLE_EQ(m.fbh, 6.5 * k_mult);
  }
}

TEST(MvMaterialRecord, OldConcrete) {
  TestDorsellDoc doc;
  const Mv_Material_Concrete fresh;
  {
    // Version 50, class schema 2: fck, fcvk, E, G, gamma_C; the weight becomes 2500.
    Mv_Material_Concrete c;
    const Bytes record = cat({schemas(2), object_part(50, "C", 1, 0, 1000.0, 0), f64s({20, 2, 30000, 12000, 1.4})});
    EXPECT_EQ(load_after_general_info(doc, 50, record, [&](CArchive& ar) { c.Serialize(ar); }), kSentinel);
    EXPECT_EQ(c.fck, 20.0);
    EXPECT_EQ(c.gamma_C, 1.4);
    EXPECT_EQ(c.weight, 2500.0);
    EXPECT_EQ(c.eps_cu3, fresh.eps_cu3);
    EXPECT_EQ(c.eps_c3, fresh.eps_c3);
    EXPECT_STREQ(c.concrete_class, "");
    EXPECT_EQ(c.eta, fresh.eta);
    EXPECT_EQ(c.linked_id, -1);
  }
  {
    // Class schema 1 has no gamma_C.
    Mv_Material_Concrete c;
    const Bytes record = cat({schemas(1), object_part(40, "C", 1, 0, 1000.0, 0), f64s({20, 2, 30000, 12000})});
    EXPECT_EQ(load_after_general_info(doc, 40, record, [&](CArchive& ar) { c.Serialize(ar); }), kSentinel);
    EXPECT_EQ(c.gamma_C, fresh.gamma_C);
  }
  {
    // Version 58: a dropped double after gamma_C, then eps_cu3, eps_c3 and the class.
    Mv_Material_Concrete c;
    const Bytes record = cat({schemas(2), object_part(58, "C", 1, 0, 2300.0, 0),
                              f64s({20, 2, 30000, 12000, 1.5, 777.0, -0.003, -2.0}), wtext("C20/25")});
    EXPECT_EQ(load_after_general_info(doc, 58, record, [&](CArchive& ar) { c.Serialize(ar); }), kSentinel);
    EXPECT_EQ(c.eps_cu3, -0.003);
    EXPECT_EQ(c.eps_c3, -2.0);
    EXPECT_STREQ(c.concrete_class, "C20/25");
    EXPECT_EQ(c.weight, 2300.0);
    EXPECT_EQ(c.fcvk_fcvm, fresh.fcvk_fcvm);
  }
}

TEST(MvMaterialRecord, OldReinforcedMasonryAndReinforcement) {
  TestDorsellDoc doc;
  {
    // Version 61: no vertical_on in the file, so the bars are on.
    Mv_Material_Masonry_Reinf m;
    const Bytes record =
        cat({schemas(1), object_part(61, "R", 5, 5, 1800.0, 0), f64(6.0), f64s({6.0, 0.7}),
             f64s({0.2, 6.0, 0.27, 6000, 2400, 2.2, 1.0, 0.3, 0, 0}), i32(1), i32(2), i32(3), i32(4), i32(2),
             f64s({0.2, 50.0}), i32(4), f64s({0.075, 0.1, 0.075, 0.1, 0.15, 0, 0, 0, 0, 9.0}), f64(25.0),
             f64s({1.0, 1.0, 0.4, 0.9, -0.002, -0.001}), i32(3)});
    EXPECT_EQ(load_after_general_info(doc, 61, record, [&](CArchive& ar) { m.Serialize(ar); }), kSentinel);
    EXPECT_EQ(m.vertical_on, 1);
    EXPECT_EQ(m.is_confined, 0);
    EXPECT_EQ(m.vertical_material_id, 4);
    EXPECT_EQ(m.stirrup_material_id, 4);
    EXPECT_EQ(m.stirrup_area, 50.0);
    EXPECT_EQ(m.reserved_values[4], 9.0);
    EXPECT_EQ(m.cover, 25.0);
    EXPECT_EQ(m.stirrup_branches, 3);
    EXPECT_EQ(m.length, 1.0);  // not in the file
    EXPECT_EQ(m.bars.GetSize(), 0);
  }
  {
    // Version 62 without area: round3(144 * 3.1415926535 / 4) = 113.097.
    Mv_Material_Reinforcement r;
    const Bytes record = cat({schemas(2), object_part(62, "S", 2, 2, 7850.0, 0), f64(500.0), i32(12),
                              f64s({200000.0, 1.15, 0.8})});
    EXPECT_EQ(load_after_general_info(doc, 62, record, [&](CArchive& ar) { r.Serialize(ar); }), kSentinel);
    EXPECT_EQ(r.diameter, 12);
    EXPECT_DOUBLE_EQ(r.area, 113.097);
    EXPECT_EQ(r.fyk_fym, 0.8);
  }
}

TEST(MvMaterialRecord, OldSectionsBuildTheirBarsFromTheArrays) {
  TestDorsellDoc doc;
  {
    // Lintel of version 71: arrays, h, b, option, spacing, concrete, the bars' material,
    // stirrup material, stirrup area, branches; no bar list.
    Mv_Material_Lintel l;
    const Bytes record = cat({schemas(1), object_part(71, "L", 3, 0, 0.0, 0), old_arrays({0.05, 0.25}, {0.04, 0.26}),
                              f64s({0.4, 0.3}), i32(1), f64(0.15), i32(2), i32(9), i32(8), f64(0.5), i32(4)});
    EXPECT_EQ(load_after_general_info(doc, 71, record, [&](CArchive& ar) { l.Serialize(ar); }), kSentinel);
    EXPECT_EQ(l.h, 0.4);
    EXPECT_EQ(l.section_option, 1);
    EXPECT_EQ(l.concrete_id, 2);
    EXPECT_EQ(l.stirrup_material_id, 8);
    EXPECT_EQ(l.stirrup_area, 0.5);
    EXPECT_EQ(l.stirrup_branches, 4);
    ASSERT_EQ(l.bars.GetSize(), 2);
    EXPECT_EQ(l.bars.bar(1)->u, 0.25);
    EXPECT_EQ(l.bars.bar(1)->v, 0.26);
    EXPECT_EQ(l.bars.bar(0)->material_id, 9);
    EXPECT_EQ(l.bars.bar(1)->material_id, 9);
  }
  {
    // Ring of version 72: arrays, h, b, option, spacing, concrete, the bars' material,
    // stirrup material, branches; no area (v <= 74), no bar list.
    Mv_Material_RCRing r;
    const Bytes record = cat({schemas(1), object_part(72, "R", 3, 0, 0.0, 0), old_arrays({0.1}, {0.2}),
                              f64s({0.25, 0.3}), i32(0), f64(0.2), i32(2), i32(7), i32(6), i32(3)});
    EXPECT_EQ(load_after_general_info(doc, 72, record, [&](CArchive& ar) { r.Serialize(ar); }), kSentinel);
    EXPECT_EQ(r.stirrup_spacing, 0.2);
    EXPECT_EQ(r.stirrup_material_id, 6);
    EXPECT_EQ(r.stirrup_branches, 3);
    ASSERT_EQ(r.bars.GetSize(), 1);
    EXPECT_EQ(r.bars.bar(0)->material_id, 7);
  }
  {
    // Reinforced concrete of version 58: thickness before length, no bar list.
    Mv_Material_ReinforcedConcrete rc;
    const Bytes record = cat({schemas(1), object_part(58, "RC", 3, 0, 0.0, 0), old_arrays({0.1}, {0.05}),
                              f64s({0.25, 0.6}), i32(0), f64(0.12), i32(2), i32(5), i32(6), f64s({0.9, 0.8}), i32(2)});
    EXPECT_EQ(load_after_general_info(doc, 58, record, [&](CArchive& ar) { rc.Serialize(ar); }), kSentinel);
    EXPECT_EQ(rc.thickness, 0.25);
    EXPECT_EQ(rc.length, 0.6);
    EXPECT_EQ(rc.stirrup_material_id, 6);
    EXPECT_EQ(rc.rho_n, 0.9);
    ASSERT_EQ(rc.bars.GetSize(), 1);
    EXPECT_EQ(rc.bars.bar(0)->material_id, 5);
  }
  {
    // Version 69: the old arrays at the start and a bar list at the end, which holds the bars.
    Mv_Material_ReinforcedConcrete rc;
    const Bytes record =
        cat({schemas(1), object_part(69, "RC", 3, 0, 0.0, 1), old_arrays({0.1, 0.2}, {0.05, 0.05}),
             f64s({0.6, 0.25}), i32(0), f64(0.12), i32(2), i32(5), i32(6), f64s({0.9, 0.8}), i32(2),
             bar_list_bytes({{0.3, 0.1}}, 4)});
    EXPECT_EQ(load_after_general_info(doc, 69, record, [&](CArchive& ar) { rc.Serialize(ar); }), kSentinel);
    EXPECT_EQ(rc.length, 0.6);
    EXPECT_EQ(rc.option_flag, 1);
    ASSERT_EQ(rc.bars.GetSize(), 1);
    EXPECT_EQ(rc.bars.bar(0)->u, 0.3);
    EXPECT_EQ(rc.bars.bar(0)->material_id, 4);
  }
}

TEST(MvMaterialRecord, TruncatedRecordThrowsTheArchiveException) {
  TestDorsellDoc doc;
  Mv_Material_Brick b;
  const Bytes record = cat({schemas(1), object_part(119, "B", 1, 1, 0.0, 0), f64(1.0)});
  bool thrown = false;
  try {
    zk_test::load_bytes(cat({general_info_bytes(119), record}), [&](CArchive& ar) {
      doc.general_info.Serialize(ar);
      b.Serialize(ar);
    });
  } catch (CArchiveException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}
