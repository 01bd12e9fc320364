// Selected dot products: per-node arrays, per-node against global, and the weighted
// selection with its extra terms, against hand sums.
#include <gtest/gtest.h>

#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKSelectedProduct.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

AO_RM<RCV, RCV&> nodes_of(const std::vector<std::vector<double>>& values) {
  AO_RM<RCV, RCV&> a;
  a.SetSize(static_cast<int>(values.size()), -1);
  for (size_t i = 0; i < values.size(); ++i) {
    a(static_cast<int>(i) + 1).resize(static_cast<int>(values[i].size()), 1);
    for (size_t j = 0; j < values[i].size(); ++j) a(static_cast<int>(i) + 1)(static_cast<int>(j) + 1) = values[i][j];
  }
  return a;
}

ZKGlobalVector global(const std::vector<double>& values) {
  ZKGlobalVector v;
  v.set_vector(static_cast<int>(values.size()), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v(static_cast<int>(i) + 1) = values[i];
  return v;
}

template <class T>
AB_UM<T, T> list(const std::vector<T>& values) {
  AB_UM<T, T> l;
  for (T x : values) l.Add(x);
  return l;
}

TEST(SelectedProductTest, PerNodeArrays) {
  AO_RM<RCV, RCV&> empty;
  EXPECT_EQ(selected_product(empty, empty), 0.0);
  AO_RM<RCV, RCV&> x = nodes_of({{1, 2}, {3}});
  AO_RM<RCV, RCV&> y = nodes_of({{4, 5, 9}, {6}});
  EXPECT_EQ(selected_product(x, y), 1 * 4 + 2 * 5 + 3 * 6);  // x's lengths decide
}

// Node 1 dofs at equations 2 and 1, node 2 without numbers: 1 v2 + 2 v1.
TEST(SelectedProductTest, PerNodeAgainstGlobal) {
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  model->nodes.SetSize(2, -1);
  model->nodes(1).dofs.SetSize(2, -1);
  model->nodes(1).dofs(1) = 2;
  model->nodes(1).dofs(2) = 1;
  AO_RM<RCV, RCV&> x = nodes_of({{1, 2}, {5}});
  ZKGlobalVector v = global({10, 20});
  EXPECT_EQ(selected_product(x, v), 1 * 20 + 2 * 10);
  EXPECT_EQ(selected_product(v, x), 40.0);
  model->nodes(1).dofs(2) = 0;  // a numbered node's dof without a number
  EXPECT_EQ(zk_test::raised_by([&] { selected_product(x, v); }).number, 303);
  model.reset();
  FE_Model_Ptr.set(nullptr);
}

TEST(SelectedProductTest, WeightedSelection) {
  ZKGlobalVector u = global({1, 2, 3}), v = global({4, 5, 6, 7});
  AB_UM<int, int> none;
  AB_UM<double, double> no_weights;
  // The plain product over u's size.
  EXPECT_EQ(selected_product(u, v, none, no_weights, nullptr, nullptr, 0, nullptr, 0), 4 + 10 + 18);
  AB_UM<int, int> one = list<int>({2});
  AB_UM<double, double> two = list<double>({2.0});
  EXPECT_EQ(selected_product(u, v, one, two, nullptr, nullptr, 0, nullptr, 0), 2 * 2 * 5);
  // sel2 and w2 without b: a w2_i v[g], times w_i with a selection; c not used.
  AB_UM<int, int> sel2 = list<int>({1});
  AB_UM<double, double> w2 = list<double>({3.0});
  EXPECT_EQ(selected_product(u, v, one, two, &sel2, &w2, 0.5, nullptr, 100.0), 20 + 0.5 * 3 * 5 * 2);
  AB_UM<int, int> sel2_plain = list<int>({3});
  EXPECT_EQ(selected_product(u, v, none, no_weights, &sel2_plain, &w2, 0.5, nullptr, 100.0), 32 + 0.5 * 3 * 6);
  // With b: + c (b a w2 + b u[g]); without w2: c b u[g].
  AB_UM<double, double> b = list<double>({2.0});
  EXPECT_EQ(selected_product(u, v, none, no_weights, &sel2_plain, &w2, 0.5, &b, 10.0),
            32 + 0.5 * 3 * 6 + 10 * (2 * 0.5 * 3 + 2 * 3));
  EXPECT_EQ(selected_product(u, v, none, no_weights, &sel2_plain, nullptr, 0.5, &b, 10.0), 32 + 10 * 2 * 3);
  EXPECT_EQ(selected_product(u, v, none, no_weights, &sel2_plain, nullptr, 0.5, nullptr, 10.0), 32.0);
}

}  // namespace
