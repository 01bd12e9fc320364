// The generator's services that hand out the mesher's curve functions.
#include <gtest/gtest.h>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Curves and the model record are global state shared by the tests, so the teardown here keeps one
// test's entities from showing up in the next test's lookups and list steps.
class VmeshServicesTest : public GeneratorTest {
 protected:
  void TearDown() override {
    // Curves go first, while the model record is still intact; the assignment below then
    // overwrites the whole record with a value-initialised one, and the base fixture is torn down
    // last.
    vmesh_destroy_all_curves();
    vmesh_model = vmesh_model_rec{};
    GeneratorTest::TearDown();
  }
};

// Each request passes a service number, the count of arguments that follow, and the address that
// receives the result. The list-step service takes one more argument for the direction, hence a
// count of 2 instead of 1.
TEST_F(VmeshServicesTest, CurveEvaluationLookupAndListSteps) {
  vmesh_curve_rec* a = vmesh_create_curve(3);
  vmesh_curve_rec* b = vmesh_create_curve(8);
  vmesh_insert_curve(a);
  vmesh_insert_curve(b);
  ZKFEModelGenerate& g = generator();
  // Taking the type from the function itself keeps these pointers in step with its declaration.
  // Starting from null lets the later checks notice a service that stored nothing.
  decltype(&vmesh_get_curve_point) point = nullptr;
  decltype(&vmesh_get_curve_by_id) lookup = nullptr;
  decltype(&vmesh_get_next_curve) next = nullptr, prev = nullptr;
  EXPECT_EQ(g.execute_generator_service(3, 1, &point), nullptr);
  EXPECT_EQ(point, &vmesh_get_curve_point);
  g.execute_generator_service(5, 1, &lookup);
  // A fatal assertion is needed here because the next lines call through the pointer.
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup(8), b);
  EXPECT_EQ(lookup(4), nullptr);
  g.execute_generator_service(14, 2, &next, 1);
  g.execute_generator_service(14, 2, &prev, 0);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(next(a, 0), b);
  // The second argument of a step function decides what happens at the end of the list: with 1,
  // stepping past b wraps round to a, while with 0 stepping back from a gives null.
  EXPECT_EQ(next(b, 1), a);
  EXPECT_EQ(prev(b, 0), a);
  EXPECT_EQ(prev(a, 0), nullptr);
}

TEST_F(VmeshServicesTest, RegistryVertexAndInterfaceServices) {
  // Emptied first so that the lookups and the wrap-round below see only the entities registered
  // here.
  vmesh_destroy_registry();
  vmesh_vertex_rec* v = vmesh_create_vertex(4);
  vmesh_vertex_rec* w = vmesh_create_vertex(9);
  vmesh_register_entity(VMESH_VERTEX, v);
  vmesh_register_entity(VMESH_VERTEX, w);
  vmesh_interface_rec* i = vmesh_create_interface(2);
  vmesh_set_interface_sides(i, VMESH_VERTEX, v, w);
  vmesh_register_entity(VMESH_INTERFACE, i);
  ZKFEModelGenerate& g = generator();
  void* registry = nullptr;
  g.execute_generator_service(2, 1, &registry);
  EXPECT_EQ(registry, &vmesh_model.registry);
  // Equal addresses mean that hash_order sits at offset zero of the registry, so placing another
  // member ahead of it would fail this check.
  EXPECT_EQ(registry, static_cast<void*>(&vmesh_model.registry.hash_order)) << "its first word";
  decltype(&vmesh_lookup_vertex) vertex = nullptr;
  decltype(&vmesh_lookup_interface) interface = nullptr;
  g.execute_generator_service(4, 1, &vertex);
  g.execute_generator_service(7, 1, &interface);
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(interface, nullptr);
  EXPECT_EQ(vertex(9), w);
  EXPECT_EQ(vertex(5), nullptr);
  EXPECT_EQ(interface(2), i);
  decltype(&vmesh_get_next_vertex) next = nullptr, prev = nullptr;
  g.execute_generator_service(13, 2, &next, 1);
  g.execute_generator_service(13, 2, &prev, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next(v, 0), w);
  // v was registered first, so stepping back with wrapping lands on the last vertex, w.
  EXPECT_EQ(prev(v, 1), w);
  vmesh_destroy_registry();
}

TEST_F(VmeshServicesTest, FaceLookupsAndShellSteps) {
  vmesh_destroy_registry();
  // The ids descend, 5 then 2, so a list sorted by id would put b first and fail the step checks
  // below.
  vmesh_shell_rec* a = vmesh_create_shell(5);
  vmesh_shell_rec* b = vmesh_create_shell(2);
  vmesh_insert_shell(a);
  vmesh_insert_shell(b);
  ZKFEModelGenerate& g = generator();
  decltype(&vmesh_lookup_patch) patch = nullptr;
  decltype(&vmesh_lookup_surface) surface = nullptr;
  decltype(&vmesh_lookup_shell) shell = nullptr;
  g.execute_generator_service(6, 1, &patch);
  g.execute_generator_service(8, 1, &surface);
  g.execute_generator_service(9, 1, &shell);
  // Patch and surface lookups are compared by address only, since this test creates neither kind
  // of entity; the shell lookup is also called.
  EXPECT_EQ(patch, &vmesh_lookup_patch);
  EXPECT_EQ(surface, &vmesh_lookup_surface);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell(2), b);
  EXPECT_EQ(shell(3), nullptr);
  decltype(&vmesh_get_next_shell) next = nullptr, prev = nullptr;
  g.execute_generator_service(16, 2, &next, 1);
  g.execute_generator_service(16, 2, &prev, 0);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(next(a, 0), b) << "input order";
  EXPECT_EQ(next(b, 1), a);
  EXPECT_EQ(prev(a, 0), nullptr);
  vmesh_destroy_registry();
}

// Surface and patch list steps, surface evaluation and normal, and the file-name block.
TEST_F(VmeshServicesTest, SurfaceAndPatchServicesAndFileNames) {
  vmesh_destroy_registry();
  vmesh_surface_rec* s1 = vmesh_create_surface(4);
  vmesh_surface_rec* s2 = vmesh_create_surface(1);
  vmesh_insert_surface(s1);
  vmesh_insert_surface(s2);
  vmesh_patch_rec* p1 = vmesh_create_patch(6);
  vmesh_patch_rec* p2 = vmesh_create_patch(3);
  vmesh_insert_patch(p1);
  vmesh_insert_patch(p2);
  ZKFEModelGenerate& g = generator();
  decltype(&vmesh_get_next_surface) next_s = nullptr, prev_s = nullptr;
  decltype(&vmesh_get_next_patch) next_p = nullptr, prev_p = nullptr;
  EXPECT_EQ(g.execute_generator_service(15, 2, &next_s, 1), nullptr);
  // Direction goes by sign in these four requests: 1 and 2 yield the next function, 0 and -1 the
  // previous one.
  g.execute_generator_service(15, 2, &prev_s, -1);
  g.execute_generator_service(18, 2, &next_p, 2);
  g.execute_generator_service(18, 2, &prev_p, 0);
  ASSERT_NE(next_s, nullptr);
  ASSERT_NE(prev_s, nullptr);
  ASSERT_NE(next_p, nullptr);
  ASSERT_NE(prev_p, nullptr);
  EXPECT_EQ(next_s(s1, 0), s2) << "input order";
  EXPECT_EQ(next_s(s2, 0), nullptr);
  EXPECT_EQ(next_s(s2, 1), s1);
  EXPECT_EQ(prev_s(s2, 0), s1);
  EXPECT_EQ(next_p(p1, 0), p2);
  EXPECT_EQ(prev_p(p1, 1), p2);
  EXPECT_EQ(prev_p(p1, 0), nullptr);
  decltype(&vmesh_get_surface_point) point = nullptr;
  decltype(&vmesh_get_surface_normal) normal = nullptr;
  g.execute_generator_service(29, 1, &point);
  g.execute_generator_service(30, 1, &normal);
  EXPECT_EQ(point, &vmesh_get_surface_point);
  EXPECT_EQ(normal, &vmesh_get_surface_normal);
  void* names = nullptr;
  g.execute_generator_service(31, 1, &names);
  // The service hands out the address of the live settings block, not a copy of it.
  EXPECT_EQ(names, static_cast<void*>(&vmesh_settings.o.names));
  vmesh_destroy_registry();
}

}  // namespace
