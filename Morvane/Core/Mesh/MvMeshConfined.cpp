// Conversion of confined masonry: chains of masonry panels between reinforced-concrete
// members become composite walls of a generated reinforced masonry.
#include <cmath>

#include "Mesh/MvMeshGenerator.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "ZKUtils/ZKConvert.h"

namespace {

// Wall rotations are compared with 90 and 180 in this code, so they are in degrees, while std::cos
// and std::sin take radians.
constexpr double kDegree = 3.141592653589793 / 180.0;

}  // namespace

// A missing neighbour or an unknown material gives false, because dynamic_cast turns a null
// pointer into null. Callers can therefore hand over the result of structural_wall unchecked.
static bool is_concrete_member(CDorsellDoc& doc, const Mv_Topology_Wall* w) {
  return w != nullptr && dynamic_cast<Mv_Material_ReinforcedConcrete*>(doc.find_material(w->material_id)) != nullptr;
}

// Reinforced masonry counts as a panel until it is marked confined. convert_confined_masonry sets
// that mark on the material it generates, so a finished composite is not taken as the panel of a
// new chain.
static bool is_masonry_panel(CDorsellDoc& doc, const Mv_Topology_Wall* w) {
  if (w == nullptr) return false;
  Mv_Material_Object* m = doc.find_material(w->material_id);
  if (dynamic_cast<Mv_Material_Masonry_Plain*>(m) != nullptr) return true;
  const Mv_Material_Masonry_Reinf* r = dynamic_cast<Mv_Material_Masonry_Reinf*>(m);
  return r != nullptr && r->is_confined == 0;
}

// Takes the first panel that stands between two concrete members, then walks outwards from each
// member and adds a panel and the member behind it as a pair. The chain holds copies: the panel at
// index 0, the start and end member, then the pairs. The returned pointer is the copy at index 0,
// so it belongs to the current contents of the chain. Null means that no panel qualifies. x is the
// tolerance for rotations in degrees.
Mv_Topology_Wall* Mv_Mesh_Generator::find_confined_chain(Mv_ObjectList& chain, double x) {
  chain.RemoveAll();
  Mv_Topology_Wall* p0 = nullptr;
  Mv_Topology_Wall *c1 = nullptr, *c2 = nullptr;
  for (int i = 0; i < structural_walls.GetSize() && p0 == nullptr; ++i) {
    Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    if (!is_masonry_panel(doc, w)) continue;
    c1 = structural_wall(w->start_neighbour_id);
    c2 = structural_wall(w->end_neighbour_id);
    // c1 and c2 are overwritten for each panel tried. The loop ends as soon as p0 is set, so after
    // it they are the neighbours of that panel.
    if (is_concrete_member(doc, c1) && is_concrete_member(doc, c2)) p0 = w;
  }
  if (p0 == nullptr) return nullptr;
  Mv_Topology_Wall* base = mv_list_append(chain, new Mv_Topology_Wall(*p0));
  base->panel_wall_id = p0->id;
  base->start_column_id = c1->id;
  base->end_column_id = c2->id;
  // The copy may bring a list from the panel, so it is emptied before the pieces of this chain are
  // entered. composite_weight_density later reads the pieces from here.
  base->part_wall_ids.RemoveAll();
  base->part_wall_ids.Add(p0->id);
  base->part_wall_ids.Add(c1->id);
  base->part_wall_ids.Add(c2->id);
  mv_list_append(chain, new Mv_Topology_Wall(*c1));
  mv_list_append(chain, new Mv_Topology_Wall(*c2));

  // One side: the far neighbour of a wall is its start (start side) or end neighbour.
  auto extend = [&](Mv_Topology_Wall* c, bool start_side) {
    auto far_of = [start_side](const Mv_Topology_Wall* w) { return start_side ? w->start_neighbour_id : w->end_neighbour_id; };
    const Mv_Topology_Wall* p = p0;
    for (;;) {
      Mv_Topology_Wall* n = structural_wall(far_of(c));
      // The walk ends at a free end, or when the member's far neighbour is the panel it was
      // reached from.
      if (n == nullptr || n == p) return;
      Mv_Material_Object* m = doc.find_material(n->material_id);
      const Mv_Material_Masonry_Reinf* r = dynamic_cast<Mv_Material_Masonry_Reinf*>(m);
      // Plain masonry must have the very material of the first panel. Unconfined reinforced
      // masonry is accepted whatever its material id.
      const bool panel = (dynamic_cast<Mv_Material_Masonry_Plain*>(m) != nullptr && n->material_id == p0->material_id) ||
                         (r != nullptr && r->is_confined == 0);
      if (!panel) return;
      const double d = n->rotation - c->rotation;
      // The next panel must be parallel or at a right angle to the member. With x = 0.1, a panel
      // at 90 and a member at 0 give d = 90 and pass the second test, while d = 45 ends the walk.
      if (!mv_within(d, x) && !mv_within(d - 90.0, x) && !mv_within(d - 180.0, x) && !mv_within(d - 270.0, x)) return;
      // The joint must be known from both sides: the panel has to name the member as one of its
      // own neighbours.
      if (n->start_neighbour_id != c->id && n->end_neighbour_id != c->id) return;
      Mv_Topology_Wall* member = structural_wall(far_of(n));
      // A panel is taken only together with a concrete member behind it, so the chain ends in
      // concrete. The comparison with c stops at a panel drawn in the opposite direction, whose
      // neighbour on this side is the member just left.
      if (member == nullptr || member == c || !is_concrete_member(doc, member)) return;
      base->part_wall_ids.Add(n->id);
      base->part_wall_ids.Add(member->id);
      mv_list_append(chain, new Mv_Topology_Wall(*n));
      mv_list_append(chain, new Mv_Topology_Wall(*member));
      (start_side ? base->start_column_id : base->end_column_id) = member->id;
      // The pair already belongs to the chain here. Without a link back to the panel, the member
      // becomes the end of the chain and the walk goes no further.
      if (member->start_neighbour_id != n->id && member->end_neighbour_id != n->id) return;
      c = member;
      p = n;
    }
  };
  // A side is extended only if its member meets the panel with the end facing it. The member's
  // other end then leads away from the panel; otherwise the first step would lead back into it.
  if (c1->end_neighbour_id == p0->id && c1->start_neighbour_id != p0->id) extend(c1, true);
  if (c2->start_neighbour_id == p0->id && c2->end_neighbour_id != p0->id) extend(c2, false);
  return base;
}

// Lays one wall over the whole chain. Thickness, rotation and piece ids come from the base; length
// and centre are computed from the pieces. The id stays -1 until convert_confined_masonry assigns
// one.
Mv_Topology_Wall* Mv_Mesh_Generator::make_composite_wall(const Mv_ObjectList& chain, const Mv_Topology_Wall* base) const {
  Mv_Topology_Wall* k = new Mv_Topology_Wall(*base);
  k->id = -1;
  double length = 0.0;
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  for (int i = 0; i < chain.GetSize(); ++i) {
    const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, i);
    if (e == nullptr) continue;
    // A piece parallel to the base adds its length, one turned across it adds its thickness. For a
    // base at 0, a panel of 3.0 m at 180 adds 3.0, and a column of 0.25 by 0.40 at 90 adds 0.40.
    length += zkreal_to_zkint(k->rotation - e->rotation) % 180 == 0 ? e->length : e->thickness;
    const Mv_Quad3D r = get_plan_rectangle(e);
    for (int c = 0; c < 4; ++c) {
      // The first corner sets all four limits. Starting from the zeros would draw the box towards
      // the origin: corners from x = 10 to 13.5 give the centre 11.75, but with 0 included 6.75.
      const bool first = i == 0 && c == 0;
      if (first || r.corners[c].x < xmin) xmin = r.corners[c].x;
      if (first || r.corners[c].x > xmax) xmax = r.corners[c].x;
      if (first || r.corners[c].y < ymin) ymin = r.corners[c].y;
      if (first || r.corners[c].y > ymax) ymax = r.corners[c].y;
    }
  }
  k->length = length;
  k->xg = (xmin + xmax) / 2.0;
  k->yg = (ymin + ymax) / 2.0;
  return k;
}

// Carries a bar from the section of piece m into that of composite k. The position is taken from
// the section's centre, turned into plan axes, moved to the centre of k, turned back by the
// rotation of k and measured from the corner of g again. Example without rotation: a bar at the
// centre of a piece lying 1 m before the centre of a 3.5 m composite gets cu = -1 + 1.75 = 0.75.
void Mv_Mesh_Generator::map_bar_position(double u, double v, double ls, double ts, const Mv_Topology_Wall* m,
                                         const Mv_Topology_Wall* k, const Mv_Material_Masonry_Reinf* g, double& cu,
                                         double& cv) const {
  const double tm = m->rotation * kDegree, tc = k->rotation * kDegree;
  const double xp = u - ls / 2.0, yp = v - ts / 2.0;
  const double X = std::cos(tm) * xp - std::sin(tm) * yp + m->xg - k->xg;
  const double Y = std::sin(tm) * xp + std::cos(tm) * yp + m->yg - k->yg;
  cu = std::cos(tc) * X + std::sin(tc) * Y + g->length / 2.0;
  cv = -std::sin(tc) * X + std::cos(tc) * Y + g->thickness / 2.0;
}

// Returns null for id -1 or an unknown reinforcement, and add_bar then adds nothing. With shared
// other than 0 the bar gets a reinforcement of half the area, so that a member belonging to two
// composites does not bring its full steel into both.
Mv_Topology_Reinforcement* Mv_Mesh_Generator::make_composite_bar(int reinforcement_id, int shared, double u, double v) {
  if (reinforcement_id == -1) return nullptr;
  Mv_Material_Reinforcement* r = doc.find_reinforcement(reinforcement_id);
  if (r == nullptr) return nullptr;
  if (shared == 0) return new Mv_Topology_Reinforcement(u, v, r->id, r);
  CString name;
  // The name serves as the search key, so one halved reinforcement is created per original and
  // found again by later bars. The flag in the search keeps an entry that merely has the same name
  // from being used.
  name.Format("%s/%d (%s)", r->name.GetString(), 2, text(30611).GetString());
  for (int i = 0; i < doc.reinforcements.GetSize(); ++i) {
    Mv_Material_Reinforcement* h = mv_list_at<Mv_Material_Reinforcement>(doc.reinforcements, i);
    if (h != nullptr && h->option_flag == 1 && h->name == name) return new Mv_Topology_Reinforcement(u, v, h->id, h);
  }
  Mv_Material_Reinforcement* half = mv_list_append(doc.reinforcements, new Mv_Material_Reinforcement(*r));
  half->area = r->area / 2.0;
  // The copied diameter would contradict the halved area, so it is overwritten.
  half->diameter = -1;
  half->option_flag = 1;
  half->id = doc.next_material_id++;
  half->name = name;
  return new Mv_Topology_Reinforcement(u, v, half->id, half);
}

// Counts the ends of masonry panels outside the chain that meet this piece; a panel naming it at
// both ends counts twice. It reads doc.walls, from which the conversion removes nothing, so panels
// already used by an earlier composite still count and both chains see a common column as shared.
int Mv_Mesh_Generator::count_outside_masonry_ends(const Mv_ObjectList& chain, const Mv_Topology_Wall* member) const {
  int count = 0;
  for (int i = 0; i < doc.walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    if (w == nullptr || !is_masonry_panel(doc, w)) continue;
    bool in_chain = false;
    for (int j = 0; j < chain.GetSize() && !in_chain; ++j) {
      const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, j);
      // The chain holds copies, so pieces are recognised by id and not by address.
      in_chain = e != nullptr && e->id == w->id;
    }
    if (in_chain) continue;
    count += (w->start_neighbour_id == member->id ? 1 : 0) + (w->end_neighbour_id == member->id ? 1 : 0);
  }
  return count;
}

// Mean weight of the pieces by plan area, or -1 if none counts. A piece in several composites
// gives each an equal part of its weight but its full area, since each composite also spans it
// fully. Example: a panel of 0.72 m² at 18 and a column of 0.0576 m² at 25 in two composites give
// (12.96 + 0.72) / 0.7776 = 17.59.
double Mv_Mesh_Generator::composite_weight_density(const Mv_IntArray& ids) const {
  double sum = 0.0, area = 0.0;
  for (int i = 0; i < ids.GetSize(); ++i) {
    const Mv_Topology_Wall* w = doc.find_wall(ids[i]);
    if (w == nullptr) continue;
    Mv_Material_Object* m = doc.find_material(w->material_id);
    // A missing material fails both casts too, so m is not null where its weight is read.
    if (dynamic_cast<Mv_Material_ReinforcedConcrete*>(m) == nullptr && dynamic_cast<Mv_Material_Masonry_Plain*>(m) == nullptr)
      continue;
    // Every wall of a composite is one of its pieces.
    const int n = w->composite_wall_ids.GetSize() > 0 ? w->composite_wall_ids.GetSize() : 1;
    sum += w->length * w->thickness * m->get_weight() / n;
    area += w->length * w->thickness;
  }
  return area == 0.0 ? -1.0 : sum / area;
}

// Turns one chain per pass into a composite wall k with its own material g. Each pass removes at
// least the chain's first panel from structural_walls, which brings the loop to its end. Concrete
// members stay in place until all chains are found, because the next chain may need them. Returns
// false if the end members or their concrete cannot be resolved.
bool Mv_Mesh_Generator::convert_confined_masonry() {
  int next_composite_id = doc.next_object_id;
  Mv_ObjectList chain, kept;
  for (Mv_Topology_Wall* base = find_confined_chain(chain, 0.1); base != nullptr;
       base = find_confined_chain(chain, 0.1), ++next_composite_id) {
    Mv_Topology_Wall* k = make_composite_wall(chain, base);
    Mv_Material_Object* base_material = doc.find_material(base->material_id);
    Mv_Material_Masonry_Reinf* g = nullptr;
    if (const Mv_Material_Masonry_Plain* plain = dynamic_cast<Mv_Material_Masonry_Plain*>(base_material)) {
      g = new Mv_Material_Masonry_Reinf(*plain);
    } else if (const Mv_Material_Masonry_Reinf* r = dynamic_cast<Mv_Material_Masonry_Reinf*>(base_material);
               r != nullptr && r->is_confined == 0) {
      CString line;
      line.Format(text(31004).GetString(), base->material_id, doc.next_material_id, text(30611).GetString());
      doc.log_change(line + "\n");
      g = new Mv_Material_Masonry_Reinf(*r);
      // The bars of the base are entered again below with the other pieces, in composite
      // coordinates. Keeping the copied ones would count them twice.
      g->bars.RemoveAll();
      g->vertical_on = 0;
    } else {
      delete k;
      break;
    }
    // Must precede the first add_bar, because map_bar_position measures from the corner of g.
    g->length = k->length;
    g->thickness = k->thickness;
    auto add_bar = [&](int material_id, int shared, double u, double v, double ls, double ts, const Mv_Topology_Wall* e) {
      double cu, cv;
      map_bar_position(u, v, ls, ts, e, k, g, cu, cv);
      if (Mv_Topology_Reinforcement* bar = make_composite_bar(material_id, shared, cu, cv)) mv_list_append(g->bars, bar);
    };
    for (int i = 0; i < chain.GetSize(); ++i) {
      const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, i);
      if (e == nullptr) continue;
      const int s = count_outside_masonry_ends(chain, e);
      Mv_Material_Object* m = doc.find_material(e->material_id);
      if (const Mv_Material_Masonry_Reinf* r = dynamic_cast<Mv_Material_Masonry_Reinf*>(m)) {
        for (int b = 0; b < r->bars.GetSize(); ++b)
          if (const Mv_Topology_Reinforcement* bar = r->bars.bar(b))
            add_bar(bar->material_id, s, bar->u, bar->v, r->length, r->thickness, e);
        Mv_ObjectList points;
        // The positions are relative to the centre and are scaled here to the piece: on 3.0 m, -1
        // becomes 0, 0 becomes 1.5 and 1 becomes 3.0.
        r->get_vertical_bar_positions(points, e->thickness, e->length);
        for (int p = 0; p < points.GetSize(); ++p)
          if (const Mv_Point2D* pt = mv_list_at<Mv_Point2D>(points, p))
            add_bar(r->vertical_material_id, s, e->length * pt->x / 2.0 + e->length / 2.0,
                    e->thickness * pt->y / 2.0 + e->thickness / 2.0, e->length, e->thickness, e);
      } else if (const Mv_Material_ReinforcedConcrete* q = dynamic_cast<Mv_Material_ReinforcedConcrete*>(m)) {
        for (int b = 0; b < q->bars.GetSize(); ++b)
          if (const Mv_Topology_Reinforcement* bar = q->bars.bar(b))
            add_bar(bar->material_id, s, bar->u, bar->v, q->length, q->thickness, e);
      }
    }
    g->id = doc.next_material_id++;
    g->name.AppendFormat("_%d (%s)", g->id, text(30611).GetString());
    g->option_flag = 1;
    g->is_confined = 1;

    // Shear resistance of the confining members from the smaller end member.
    const Mv_Topology_Wall* a1 = doc.find_wall(base->start_column_id);
    const Mv_Topology_Wall* a2 = doc.find_wall(base->end_column_id);
    const Mv_Topology_Wall* s = a1 == nullptr || a2 == nullptr                              ? nullptr
                                : a1->thickness * a1->length < a2->thickness * a2->length ? a1
                                                                                          : a2;
    const Mv_Material_ReinforcedConcrete* s_material =
        s != nullptr ? dynamic_cast<Mv_Material_ReinforcedConcrete*>(doc.find_material(s->material_id)) : nullptr;
    const Mv_Material_Concrete* concrete = s_material != nullptr ? doc.find_concrete(s_material->concrete_id) : nullptr;
    const Mv_Material_ReinforcedConcrete* a1_material =
        a1 != nullptr ? dynamic_cast<Mv_Material_ReinforcedConcrete*>(doc.find_material(a1->material_id)) : nullptr;
    // concrete can only be found through s, so beyond this point s is not null either. g and k are
    // in no list yet and have to be deleted here.
    if (concrete == nullptr || a1_material == nullptr) {
      delete g;
      delete k;
      return false;
    }
    const double area = s->thickness * s->length;
    // The design value divides by the partial factor, the mean value by the ratio fcvk_fcvm. With
    // fcvk 0.2, gamma_C 1.5 and an area of 0.0625 the design value is 200 / 1.5 * 0.0625 = 8.33.
    g->v_rsc_design = concrete->fcvk * 1000.0 / concrete->gamma_C * area;
    g->v_rsc_mean = area * concrete->fcvk * 1000.0 / concrete->fcvk_fcvm;
    const Mv_Material_Reinforcement* stirrup = doc.find_reinforcement(a1_material->stirrup_material_id);
    for (int b = 0; b < a1_material->bars.GetSize(); ++b) {
      const Mv_Topology_Reinforcement* bar = a1_material->bars.bar(b);
      const Mv_Material_Reinforcement* r = bar != nullptr ? doc.find_reinforcement(bar->material_id) : nullptr;
      // The design situation divides the strength by the partial factor, the other one
      // takes it as it is.
      auto data = [](const Mv_Material_Reinforcement* m, bool design, Mv_ReinforcementBarData& d) {
        if (m == nullptr) return static_cast<const Mv_ReinforcementBarData*>(nullptr);
        d.fyk = m->fyk;
        d.gamma_s = const_cast<Mv_Material_Reinforcement*>(m)->get_gamma_s(design ? 1 : 0);
        d.bar_area = m->area;
        return static_cast<const Mv_ReinforcementBarData*>(&d);
      };
      // data returns pointers into these four records, so each argument needs its own and they
      // must outlive both calls.
      Mv_ReinforcementBarData l1, t1, l0, t0;
      const double c1 = doc.building_standard.get_reinforcement_coefficient(data(r, true, l1), data(stirrup, true, t1));
      const double c0 = doc.building_standard.get_reinforcement_coefficient(data(r, false, l0), data(stirrup, false, t0));
      // The least favourable bar decides. A coefficient of 0 or less is passed over, as it would
      // otherwise win as the smallest.
      if (c1 > 0.0 && c1 < g->lambda_c_design) g->lambda_c_design = c1;
      if (c0 > 0.0 && c0 < g->lambda_c_mean) g->lambda_c_mean = c0;
    }
    mv_list_append(doc.reinforced_masonry, g);

    double sum_l = 0.0, sum_in = 0.0, sum_out = 0.0;
    for (int i = 0; i < chain.GetSize(); ++i)
      if (const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, i)) {
        sum_l += e->length;
        sum_in += e->length * e->in_plane_eccentricity;
        sum_out += e->length * e->out_of_plane_eccentricity;
      }
    // Eccentricities are averaged by length: 3.0 m with 0.02 and two columns of 0.25 m with 0 give
    // 0.06 / 3.5 = 0.017. With no length at all, the values copied from the base remain.
    if (sum_l != 0.0) {
      k->in_plane_eccentricity = sum_in / sum_l;
      k->out_of_plane_eccentricity = sum_out / sum_l;
    }
    k->id = next_composite_id;
    k->material_id = g->id;
    mv_list_append(structural_walls, k);
    for (int i = 0; i < doc.walls.GetSize(); ++i) {
      Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
      for (int j = 0; w != nullptr && j < chain.GetSize(); ++j) {
        const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, j);
        if (e != nullptr && e->id == w->id) {
          // The number of entries here is the divisor in composite_weight_density; a column shared
          // by two chains ends up with two.
          w->composite_wall_ids.Add(k->id);
          break;
        }
      }
    }
    for (int i = 0; i < structural_walls.GetSize();) {
      const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
      int match = -1;
      for (int j = 0; w != nullptr && j < chain.GetSize() && match < 0; ++j) {
        const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, j);
        if (e != nullptr && e->id == w->id) match = j;
      }
      if (match < 0) {
        ++i;
        continue;
      }
      const Mv_Topology_Wall* e = mv_list_at<Mv_Topology_Wall>(chain, match);
      // Evaluated before the piece leaves the chain, since e is not to be used after that.
      const bool concrete_member = is_concrete_member(doc, e);
      if (concrete_member) mv_list_append(kept, new Mv_Topology_Wall(*e));
      // Taking the piece out lets it match one wall only. The index i stays put when a panel is
      // removed, because the next wall moves into its place.
      chain.RemoveAtC(match, 1);
      if (concrete_member)
        ++i;
      else
        structural_walls.RemoveAtC(i, 1);
    }
  }
  // Now that no chain is left to find, the concrete members absorbed by composites go as well.
  // Running backwards keeps the remaining indices valid, and a shared member recorded twice is
  // removed once.
  for (int i = structural_walls.GetSize() - 1; i >= 0; --i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    for (int j = 0; w != nullptr && j < kept.GetSize(); ++j)
      if (mv_list_at<Mv_Topology_Wall>(kept, j)->id == w->id) {
        structural_walls.RemoveAtC(i, 1);
        break;
      }
  }
  kept.RemoveAll();
  for (int i = 0; i < structural_walls.GetSize(); ++i) {
    const Mv_Topology_Wall* w = mv_list_at<Mv_Topology_Wall>(structural_walls, i);
    Mv_Material_Masonry_Reinf* r =
        w != nullptr ? dynamic_cast<Mv_Material_Masonry_Reinf*>(doc.find_material(w->material_id)) : nullptr;
    if (r == nullptr) continue;
    // Done after all chains, because a shared column has its final number of composites only then.
    // Walls without pieces yield -1 and keep their weight.
    const double density = composite_weight_density(w->part_wall_ids);
    if (density >= 0.0) r->set_weight(density);
  }
  return true;
}
