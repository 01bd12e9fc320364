// Shape quality of every element kind: 1 for the ideal element, hand-calculated values
// for distorted ones, and the folded and degenerate cases.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

// Taking pi from acos(-1) needs no M_PI, which standard C++ does not define.
const double kPi = std::acos(-1.0);
const double kS3 = std::sqrt(3.0);
const double kS2 = std::sqrt(2.0);

// Turns plain coordinate lists into mesh elements for the tests below. Each helper asks for its
// nodes through nodes() and passes them on in list order, so the order of the points alone sets an
// element's orientation.
class VmeshElementQuality : public vmesh_test::MeshTest {
 protected:
  using P = std::vector<double>;
  // Reads three coordinates from each point without a check, so even planar shapes must spell out
  // z = 0.
  std::vector<vmesh_node_rec*> nodes(const std::vector<P>& points) {
    std::vector<vmesh_node_rec*> n;
    for (const P& p : points) n.push_back(node(p[0], p[1], p[2]));
    return n;
  }
  // Surface faces go to entity 0 and faces of another type to entity 1, so that the owner changes
  // along with the type.
  vmesh_face_rec* tria(const std::vector<P>& p, int type = VMESH_SURFACE) {
    auto n = nodes(p);
    return vmesh_create_face(n[0], n[1], n[2], type, entity(type == VMESH_SURFACE ? 0 : 1), nullptr, nullptr);
  }
  // The owner is left to the caller because it changes the score: a warped quad is marked down on
  // a curved entity but not on a flat one.
  vmesh_quad_rec* quad4(const std::vector<P>& p, void* owner) {
    auto n = nodes(p);
    return vmesh_create_quad(n[0], n[1], n[2], n[3], VMESH_SURFACE, owner, nullptr);
  }
  // The volume is positive when the fourth point lies on the side the normal of (p0, p1, p2)
  // points to. Swapping two of the first three points inverts the element.
  vmesh_tetra_rec* tetra(const std::vector<P>& p) {
    auto n = nodes(p);
    return vmesh_create_tetra(n[0], n[1], n[2], n[3], region(), nullptr);
  }
  // A pyramid over its base quad of the region, linked to it as the meshing does.
  vmesh_pyram_rec* pyram(const std::vector<P>& p) {
    auto n = nodes(p);
    // The modulo closes the base loop with the edge from node 3 back to node 0. The apex gets no
    // edges here.
    for (int i = 0; i < 4; ++i) edge(n[i], n[(i + 1) % 4]);
    vmesh_quad_rec* base = quad(n[0], n[1], n[2], n[3]);
    vmesh_pyram_rec* y = vmesh_create_pyram(n[0], n[1], n[2], n[3], n[4], region(), nullptr);
    // Records the pyramid as the neighbour in slot 1 of its base quad; slot 0 stays as quad() left
    // it.
    base->elem[1].set(VMESH_ELEM_PYRAM, y);
    return y;
  }
  // A hexa is only its eight nodes here, the bottom ring 0 to 3 and then the top ring, with node i
  // + 4 above node i. The vector is a temporary in calls such as hexa(kCube).data(), so its
  // pointer holds only until the end of that full expression.
  std::vector<vmesh_node_rec*> hexa(const std::vector<P>& p) { return nodes(p); }

  void* flat_surface() {
    // The flag stays set on entity 5 for the rest of the test, so a case that needs a curved owner
    // has to use another entity.
    vmesh_get_mesh_entity(entity(5))->planar = 1;
    return entity(5);
  }
  // Entity 6 keeps the planar flag it was created with; the expected warp factors count on it not
  // being flat.
  void* curved_surface() { return entity(6); }
};

// Counter-clockwise seen from +z, so the normal is +z. The oriented tests depend on this order.
const std::vector<std::vector<double>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// All edges have length 1. The apex stands over the centroid, whose squared distance to a corner
// is 1/3, and the squared height 2/3 makes up the rest.
const std::vector<std::vector<double>> kRegularTetra = {
    {0, 0, 0}, {1, 0, 0}, {0.5, 0.5 * kS3, 0}, {0.5, 0.5 / kS3, std::sqrt(2.0 / 3.0)}};
// The squared edge lengths are 1 at the right-angled corner and 2 opposite it, which gives the
// edge measure of 0.5 expected below.
const std::vector<std::vector<double>> kCornerTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<std::vector<double>> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

TEST_F(VmeshElementQuality, IdealAndDistortedElementsScoreTheirHandValues) {
  // The quality is a callable, so an element is built and measured only when the loop at the end
  // reaches its case. The lambdas capture the local shapes and outputs by reference and must not
  // outlive this test.
  struct Case {
    std::string what;
    std::function<double()> quality;
    double expected;
  };
  // Corner tetra (0,0,0), (1,0,0), (0,1,0), (0,0,1): V = 1/6, faces 1/2 (three) and
  // sqrt(3)/2, dihedral angles pi/2 (three) and acos(1/sqrt(3)) (three).
  const double corner_S = 1.5 + 0.5 * kS3;
  // Root mean square of the face areas: the squares are 1/4 three times and 3/4 once, so sqrt(1.5
  // / 4), about 0.612.
  const double corner_rms = std::sqrt((3 * 0.25 + 0.75) / 4);
  // Pyramid over the unit square with its apex at height 1: V = 1/3, lateral faces of
  // area sqrt(1.25)/2.
  const double tall_A = 0.5 * std::sqrt(1.25);
  // Only the third node leaves the plane. The two edges there have squared length 2 and a dot
  // product of 1, hence the cosine 1/2. For the map quality the corners then give 4 / (1 + 1 + 4/3
  // + 1) = 12/13, and each pair of opposite edges measures 1 against sqrt(2).
  const std::vector<std::vector<double>> warped = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  // The top is the bottom moved by 1 along x. The sides at y = 0 and y = 1 therefore lean at 45
  // degrees, while the other two stay rectangles of 1 x sqrt(2).
  const std::vector<std::vector<double>> sheared = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                    {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}};
  const std::vector<std::vector<double>> long_box = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0},
                                                     {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}};
  // Sides of length 1 with squared diagonals 1 and 3, so the corner sums alternate between 1 + 1 +
  // 1 = 3 and 1 + 1 + 3 = 5. The expected quality comes to 0.64.
  const std::vector<std::vector<double>> rhombus = {{0, 0, 0}, {1, 0, 0}, {1.5, 0.5 * kS3, 0}, {0.5, 0.5 * kS3, 0}};
  const std::vector<std::vector<double>> rectangle = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  const std::vector<std::vector<double>> equilateral = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.5 * kS3, 0}};
  const std::vector<std::vector<double>> right = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The height 1/sqrt(2) makes the lateral edges sqrt(0.25 + 0.25 + 0.5) = 1 as well, so the four
  // sides are equilateral.
  const std::vector<std::vector<double>> regular_pyram = {
      {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1 / kS2}};
  const std::vector<std::vector<double>> tall_pyram = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
  // Outputs shared by the cases and overwritten by them; their values are checked in the next
  // test, not here.
  double a = 0, lo = 0, hi = 0;
  const Case cases[] = {
      {"equilateral face", [&] { return vmesh_get_face_quality(tria(equilateral), &a); }, 1},
      {"equilateral face angles", [&] { return vmesh_get_face_angle_quality(tria(equilateral), &lo, &hi, nullptr); },
       1},
      // 6.92820323 A / sum of squared edges = 6.92820323 x 0.5 / 4.
      {"right isosceles face", [&] { return vmesh_get_face_quality(tria(right), &a); }, 6.92820323 * 0.5 / 4},
      {"right isosceles face angles", [&] { return vmesh_get_face_angle_quality(tria(right), &lo, &hi, nullptr); },
       0.5},
      {"square", [&] { return vmesh_get_quad_quality(quad4(kSquare, curved_surface())); }, 1},
      {"square map quality", [&] { return vmesh_get_quad_map_quality(quad4(kSquare, curved_surface())); }, 1},
      {"square map shape",
       [&] { return vmesh_get_quad_map_shape(quad4(kSquare, curved_surface()), &lo, &hi, nullptr); }, 1},
      {"square as boundary",
       [&] { return vmesh_get_convex_quad_face_boundary_quality(quad4(kSquare, curved_surface()), &a); }, 1},
      // 256 x 2^4 / 10^4: corner normals of length 2, corner sums 1 + 4 + 5.
      {"rectangle 1 x 2", [&] { return vmesh_get_quad_quality(quad4(rectangle, curved_surface())); }, 0.4096},
      {"rectangle map quality", [&] { return vmesh_get_quad_map_quality(quad4(rectangle, curved_surface())); }, 1},
      {"rectangle map shape",
       [&] { return vmesh_get_quad_map_shape(quad4(rectangle, curved_surface()), &lo, &hi, nullptr); }, 1},
      // Rhombus of 60 degrees: |N| = sqrt(3)/2, corner sums 3, 5, 3, 5.
      {"rhombus", [&] { return vmesh_get_quad_quality(quad4(rhombus, curved_surface())); }, 256 * 0.5625 / 225},
      // 4 / (4 / 0.75) x (0.5 + 0.5).
      {"rhombus map quality", [&] { return vmesh_get_quad_map_quality(quad4(rhombus, curved_surface())); }, 0.75},
      // 1 - (pi/6) x 2/pi.
      {"rhombus map shape",
       [&] { return vmesh_get_quad_map_shape(quad4(rhombus, curved_surface()), &lo, &hi, nullptr); }, 2.0 / 3.0},
      // p3 lifted by 1: |N| = 1, sqrt(2), sqrt(3), sqrt(2); sums 4, 6, 6, 6; warp factor
      // 1 / (2 sqrt(3)) on a curved entity, none on a flat one.
      {"warped quad on a flat entity", [&] { return vmesh_get_quad_quality(quad4(warped, flat_surface())); },
       256 * 2 * kS3 / (4 * 216)},
      {"warped quad on a curved entity", [&] { return vmesh_get_quad_quality(quad4(warped, curved_surface())); },
       256.0 / (4 * 216)},
      // Corner cosines 0, 0, 1/2, 0; edge ratios 0.5/sqrt(2) twice.
      {"warped quad map quality", [&] { return vmesh_get_quad_map_quality(quad4(warped, curved_surface())); },
       12.0 / 13.0 / kS2 / (2 * kS3)},
      {"regular tetra", [&] { return vmesh_get_tetra_quality(tetra(kRegularTetra), &a); }, 1},
      {"regular tetra shape", [&] { return vmesh_get_tetra_shape_quality(tetra(kRegularTetra), &a); }, 1},
      {"regular tetra angles", [&] { return vmesh_get_tetra_angle_quality(tetra(kRegularTetra), &lo, &hi, nullptr); },
       1},
      {"regular tetra edges", [&] { return vmesh_get_tetra_edge_ratio(tetra(kRegularTetra)); }, 1},
      {"corner tetra", [&] { return vmesh_get_tetra_quality(tetra(kCornerTetra), &a); },
       0.25 * 0.8888888888888888 / std::pow(2 * corner_S, 3) * 374.1229744},
      {"corner tetra shape", [&] { return vmesh_get_tetra_shape_quality(tetra(kCornerTetra), &a); },
       2.417782347 / 6 / std::pow(corner_rms, 1.5)},
      {"corner tetra angles", [&] { return vmesh_get_tetra_angle_quality(tetra(kCornerTetra), &lo, &hi, nullptr); },
       std::acos(1 / kS3) / (0.5 * kPi)},
      {"corner tetra edges", [&] { return vmesh_get_tetra_edge_ratio(tetra(kCornerTetra)); }, 0.5},
      {"regular pyramid", [&] { return vmesh_get_pyram_quality(pyram(regular_pyram), &a); }, 1},
      {"regular pyramid shape", [&] { return vmesh_get_pyram_shape_quality(pyram(regular_pyram), &a); }, 1},
      {"tall pyramid", [&] { return vmesh_get_pyram_quality(pyram(tall_pyram), &a); },
       4 * 0.2222222222222222 / std::pow(8 * tall_A, 3) * 93.530744},
      {"tall pyramid shape", [&] { return vmesh_get_pyram_shape_quality(pyram(tall_pyram), &a); },
       1.208891173 / 3 / std::pow(tall_A, 1.5)},
      {"cube extruded", [&] { return vmesh_get_hexa_extrude_quality(hexa(kCube).data()); }, 1},
      {"cube mapped", [&] { return vmesh_get_hexa_map_quality(hexa(kCube).data()); }, 1},
      // Bottom and top 2 x 1 rectangles (0.4096 each), all sides of map quality 1.
      {"long box extruded", [&] { return vmesh_get_hexa_extrude_quality(hexa(long_box).data()); }, 0.4096},
      {"long box mapped", [&] { return vmesh_get_hexa_map_quality(hexa(long_box).data()); }, 1},
      // Two sides are parallelograms of 45 degrees (map quality 0.5): 6 / 8 and 3 x 2 / 8.
      {"sheared hexa extruded", [&] { return vmesh_get_hexa_extrude_quality(hexa(sheared).data()); }, 0.75},
      {"sheared hexa mapped", [&] { return vmesh_get_hexa_map_quality(hexa(sheared).data()); }, 0.75},
  };
  // The tolerance of 1e-8 leaves room for rounded factors such as 6.92820323, which stands in for
  // 4 sqrt(3), so even ideal elements miss 1 by a little.
  for (const Case& k : cases) EXPECT_NEAR(k.quality(), k.expected, 1e-8) << k.what;
}

TEST_F(VmeshElementQuality, MeasuresHandBackAreasVolumesAndAngles) {
  // The measures start at -1, a value the first checks on them do not expect, so an output that is
  // never written shows up as a failure.
  double area = -1, volume = -1, lo = 0, hi = 0, angles[6] = {};
  vmesh_get_face_quality(tria({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}), &area);
  EXPECT_DOUBLE_EQ(area, 1.0);
  vmesh_get_face_angle_quality(tria({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), &lo, &hi, angles);
  // Angles come back in node order: the right angle sits at the first node, the origin.
  EXPECT_DOUBLE_EQ(angles[0], 0.5 * kPi);
  EXPECT_DOUBLE_EQ(angles[1], 0.25 * kPi);
  EXPECT_DOUBLE_EQ(angles[2], 0.25 * kPi);
  EXPECT_DOUBLE_EQ(lo, 0.25 * kPi);
  EXPECT_DOUBLE_EQ(hi, 0.5 * kPi);
  vmesh_get_tetra_angle_quality(tetra(kRegularTetra), &lo, &hi, angles);
  // The six dihedral angles of a regular tetra are equal, acos(1/3) or about 70.5 degrees.
  for (double d : angles) EXPECT_NEAR(d, std::acos(1.0 / 3.0), 1e-12);
  vmesh_get_tetra_quality(tetra(kCornerTetra), &volume);
  EXPECT_NEAR(volume, 1.0 / 6.0, 1e-15);
  // An inverted tetra scores 0 and hands back its negative volume.
  EXPECT_EQ(vmesh_get_tetra_quality(tetra({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), &volume), 0.0);
  // Nodes 1 and 2 of the corner tetra are exchanged, which turns the first face's normal away from
  // the fourth node and flips the sign of 1/6.
  EXPECT_NEAR(volume, -1.0 / 6.0, 1e-15);
  EXPECT_EQ(vmesh_get_tetra_shape_quality(tetra({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), &volume), 0.0);
  vmesh_get_pyram_quality(pyram({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}}), &volume);
  EXPECT_NEAR(volume, 1.0 / 3.0, 1e-15);
  // The apex lies below the base, so the height counts as -1 and the volume is 1 x (-1) / 3.
  EXPECT_EQ(vmesh_get_pyram_quality(pyram({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, -1}}), &volume), 0.0);
  EXPECT_NEAR(volume, -1.0 / 3.0, 1e-15);
  double doubled = 0;
  vmesh_get_convex_quad_face_boundary_quality(quad4({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, entity(6)), &doubled);
  // The rectangle measures 2 x 1, so the value handed back equals its area.
  EXPECT_DOUBLE_EQ(doubled, 2.0);
}

// The tetra measures face by face in plain doubles: (p0, p1, p2), (p3, p2, p1), (p3, p0, p2),
// (p3, p1, p0), the volume from the first face's normal.
struct face_by_face {
  // V is signed and stays 0 when the first face has no area. A[f] follows the order of the face
  // table in the constructor.
  double V = 0.0, A[4] = {};
  explicit face_by_face(const std::vector<std::vector<double>>& p) {
    // For a tetra of positive volume these orders make all four normals point inwards. The first
    // node of each row also matters, since edges are taken from it: another start gives the same
    // area in theory but may round differently, and the comparison is exact.
    const int faces[4][3] = {{0, 1, 2}, {3, 2, 1}, {3, 0, 2}, {3, 1, 0}};
    double n0[3] = {}, L0 = 0.0;
    for (int f = 0; f < 4; ++f) {
      const std::vector<double>& a = p[faces[f][0]];
      const std::vector<double>& b = p[faces[f][1]];
      const std::vector<double>& c = p[faces[f][2]];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      // The length of the cross product is twice the face's area, hence the half in the next step.
      const double L = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      A[f] = 0.5 * L;
      // The commas make the four assignments one statement, so the condition governs all of them
      // and only the first face's normal is kept.
      if (f == 0) n0[0] = n[0], n0[1] = n[1], n0[2] = n[2], L0 = L;
    }
    const double d[3] = {p[3][0] - p[0][0], p[3][1] - p[0][1], p[3][2] - p[0][2]};
    // The height is d along the unit normal, and V = height x A[0] / 3; the corner tetra gives 1 x
    // 0.5 / 3 = 1/6. Without the test a first face of no area would divide 0 by 0. Keep the order
    // of the operations, since regrouping can change the last bit.
    if (L0 != 0.0) V = (d[0] * n0[0] + d[1] * n0[1] + d[2] * n0[2]) / L0 * A[0] / 3.0;
  }
  double quality() const {
    // Written as a negated comparison so that a NaN volume scores 0 too, along with negative and
    // tiny ones.
    if (!(V > vmesh_model.eps3)) return 0.0;
    const double S2 = 2.0 * (A[0] + A[1] + A[2] + A[3]);
    // The last factor brings the regular tetra of edge 1 to 1: (3V)^2 = 0.125, times 8/9 is
    // 0.1111, and S2 = 2 sqrt(3) cubed is 41.569, so 0.1111 / 41.569 x 374.123 = 1.
    return (3.0 * V) * (3.0 * V) * 0.8888888888888888 / (S2 * S2 * S2) * 374.1229744;
  }
  double shape() const {
    if (!(V > vmesh_model.eps3)) return 0.0;
    const double rms = std::sqrt((A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]) / 4.0);
    // Divides by rms to the power 1.5, formed from a root and a product rather than pow, which
    // could round differently. For the regular tetra V = 0.11785 and rms = 0.43301, so 0.28494 /
    // 0.28494 = 1.
    return 2.417782347 * V / (std::sqrt(rms) * rms);
  }
};

// Faces of four different areas, so that an area taken from the wrong face changes the
// sums: the qualities and volumes are those of the formula to the last bit.
TEST_F(VmeshElementQuality, TetraMeasuresAreTheFaceByFaceFormulaToTheBit) {
  // The last case sits far from the origin, where the coordinate differences are small beside the
  // coordinates themselves.
  const std::vector<std::vector<std::vector<double>>> cases = {
      {{0.1, 0.2, 0.3}, {1.7, 0.1, -0.2}, {0.4, 1.3, 0.25}, {0.55, 0.35, 1.9}},
      {{3.25, -1.5, 2.0}, {3.9, -1.45, 2.1}, {3.3, -0.7, 1.95}, {3.6, -1.2, 2.85}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.4, 0.3, 1e-3}},   // a flat one
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0.2, 0.1, 0.7}},    // an inverted one
      {{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {0.3, 0.8, 1.1}},  // a first face of no area
      {{1e3, 2e3, -5e2}, {1e3 + 7.0, 2e3 + 0.5, -5e2}, {1e3 + 1.0, 2e3 + 6.0, -5e2 + 0.5}, {1e3 + 2.0, 2e3 + 1.0, -5e2 + 5.0}},
  };
  for (const auto& p : cases) {
    const face_by_face expected(p);
    double volume = -1.0;
    // EXPECT_EQ on doubles allows no tolerance. It holds only while both sides round alike, so a
    // compiler option that fuses multiplications and additions on one side could break it.
    EXPECT_EQ(vmesh_get_tetra_quality(tetra(p), &volume), expected.quality()) << p[1][0];
    EXPECT_EQ(volume, expected.V) << p[1][0];
    EXPECT_EQ(vmesh_get_tetra_shape_quality(tetra(p), &volume), expected.shape()) << p[1][0];
  }
}

TEST_F(VmeshElementQuality, FoldedQuadsAreMeasuredOrRefusedByVariant) {
  // The edges 1-2 and 3-0 cross at (0.5, 0.5). The corner normals at the first two nodes point up
  // and those at the last two point down.
  const std::vector<std::vector<double>> bow_tie = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(vmesh_get_quad_quality(quad4(bow_tie, curved_surface())), -1.0);
  EXPECT_EQ(vmesh_get_quad_oriented_quality(quad4(bow_tie, curved_surface()), nullptr), -1.0);
  // The convex variants stop with error 3864 on a permanent quad, where the two general ones above
  // return -1.
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_convex_quad_map_quality(quad4(bow_tie, curved_surface())); }).number, 3864);
  EXPECT_EQ(
      vmesh_raised([&] { vmesh_get_convex_quad_face_boundary_quality(quad4(bow_tie, curved_surface()), nullptr); }).number,
      3864);
  // A temporary quad, such as a hexa's face, scores 0 instead.
  vmesh_quad_rec* temporary = quad4(bow_tie, curved_surface());
  // An id of -1 marks the quad as temporary, and the same shape then gives a score instead of an
  // error.
  temporary->id = -1;
  EXPECT_EQ(vmesh_get_convex_quad_map_quality(temporary), 0.0);
  EXPECT_EQ(vmesh_get_convex_quad_face_boundary_quality(temporary, nullptr), 0.0);
  // A hexa with a folded side scores 0.
  std::vector<vmesh_node_rec*> h = hexa(kCube);
  // Only the pointers change places, the nodes do not move. This crosses both the top face and the
  // side at y = 1.
  std::swap(h[6], h[7]);
  EXPECT_EQ(vmesh_get_hexa_map_quality(h.data()), 0.0);
  EXPECT_EQ(vmesh_get_hexa_extrude_quality(h.data()), 0.0);
  // Degenerate elements score 0.
  EXPECT_EQ(vmesh_get_face_quality(tria({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), nullptr), 0.0);
  // Two nodes coincide, so one edge has no length. The null outputs also show that each of them
  // may be left out.
  EXPECT_EQ(vmesh_get_face_angle_quality(tria({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}), nullptr, nullptr, nullptr), 0.0);
  EXPECT_EQ(vmesh_get_quad_map_shape(quad4({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, curved_surface()), nullptr,
                                     nullptr, nullptr),
            0.0);
  // All nodes coincide, so the longest edge is 0 as well and a plain ratio would be 0 / 0.
  EXPECT_EQ(vmesh_get_tetra_edge_ratio(tetra({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}})), 0.0);
}

TEST_F(VmeshElementQuality, OrientedQualitiesRejectElementsTurnedAgainstTheNormal) {
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  double area = -7;
  EXPECT_NEAR(vmesh_get_face_oriented_quality(tria({{0, 0, 0}, {1, 0, 0}, {0.5, 0.5 * kS3, 0}}), up, &area), 1, 1e-8);
  // Resets the marker, since the accepted face above may have written its area; the check after
  // the rejected call needs a known value.
  area = -7;
  EXPECT_EQ(vmesh_get_face_oriented_quality(tria({{0, 0, 0}, {1, 0, 0}, {0.5, 0.5 * kS3, 0}}), down, &area), 0.0);
  EXPECT_EQ(area, -7);  // not handed back when rejected for its orientation
  EXPECT_NEAR(vmesh_get_quad_oriented_quality(quad4(kSquare, curved_surface()), up), 1, 1e-12);
  EXPECT_EQ(vmesh_get_quad_oriented_quality(quad4(kSquare, curved_surface()), down), 0.0);
  // Without a normal given, a patch's plane normal is taken.
  void* patch = entity(7);
  vmesh_mesh_entity_rec* p = vmesh_get_mesh_entity(patch);
  p->planar = 1;
  // Turns the patch's normal towards -z, against the counter-clockwise node order used next.
  p->normal[2] = -1;
  // Both quads below use these same four nodes. They are created directly because quad4() fixes
  // the type to VMESH_SURFACE, while this rule concerns VMESH_PATCH.
  std::vector<vmesh_node_rec*> n = nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(
      vmesh_get_quad_oriented_quality(vmesh_create_quad(n[0], n[1], n[2], n[3], VMESH_PATCH, patch, nullptr), nullptr),
      0.0);
  // Listing the nodes the other way round turns the quad's normal to -z, in line with the patch,
  // so the same square now scores 1.
  EXPECT_NEAR(
      vmesh_get_quad_oriented_quality(vmesh_create_quad(n[0], n[3], n[2], n[1], VMESH_PATCH, patch, nullptr), nullptr),
      1, 1e-12);
}

TEST_F(VmeshElementQuality, ZeroFirstFaceOfATetraEndsTheRunUnlessTemporary) {
  // The first three nodes lie on one line, so the face (p0, p1, p2) has no area although the
  // fourth node is off that line.
  const std::vector<std::vector<double>> flat_base = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_tetra_angle_quality(tetra(flat_base), nullptr, nullptr, nullptr); }).number,
            3700);
  vmesh_tetra_rec* temporary = tetra(flat_base);
  // As with the folded quads, the id must be set before measuring: it turns the error 3700 into a
  // score of 0.
  temporary->id = -1;
  EXPECT_EQ(vmesh_get_tetra_angle_quality(temporary, nullptr, nullptr, nullptr), 0.0);
  // A degenerate face other than the first only scores 0.
  EXPECT_EQ(
      vmesh_get_tetra_angle_quality(tetra({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}), nullptr, nullptr, nullptr),
      0.0);
}

}  // namespace
