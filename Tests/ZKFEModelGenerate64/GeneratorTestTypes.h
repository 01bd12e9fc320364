// Element types of the generator tests: a node count, an interpolation type and a shape
// code, enough for the generators' checks and the output hooks' choices. The classes
// are created by name once the test program is a registered module.
#pragma once

#include "ZKFEModel/ZKElementType.h"

// `extra` adds members to the class.
#define ZK_GEN_TEST_TYPE_WITH(name, nodes, kind, shape, extra)              \
  class name : public ZKElementType {                                       \
    ZK_DECLARE_OBJECT(name, ZKElementType)                                  \
   public:                                                                  \
    name() {                                                                \
      number_of_nodes = nodes;                                              \
      element_shape = shape;                                                \
    }                                                                       \
    unsigned get_elem_space_interpolation_type() override { return kind; } \
    extra                                                                   \
    name(const name&) = default;                                            \
    name& operator=(const name&) = default;                                 \
    void preset_finite_element(unsigned) override {}                        \
    int prepare_calculation(ZKFEModel*, int) override { return 0; }         \
  };                                                                        \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

#define ZK_GEN_TEST_TYPE_OF_SHAPE(name, nodes, kind, shape) ZK_GEN_TEST_TYPE_WITH(name, nodes, kind, shape, )

#define ZK_GEN_TEST_TYPE(name, nodes, kind) ZK_GEN_TEST_TYPE_OF_SHAPE(name, nodes, kind, 0)

// A type of a shape code whose corner count is given apart (0: elements of any shape), as
// a catch-all group of the mesher tests takes every element kind.
#define ZK_GEN_TEST_TYPE_OF_SHAPE_AND_CORNERS(name, nodes, kind, shape, corners) \
  ZK_GEN_TEST_TYPE_WITH(name, nodes, kind, shape,                                \
                        int get_number_of_points_linear_element() override { return corners; })
