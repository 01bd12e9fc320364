// The multi-view splitter: the layout of rows and columns with their minimum sizes, and
// the views of a pane switched by id.
#include <gtest/gtest.h>

#include <QLabel>

#include <climits>
#include <vector>

#include "Frame/MvMyUpdatedSplitter.h"

namespace {

struct LayoutCase {
  const char* name;
  std::vector<Mv_SplitterPane> panes;  // minimum, ideal (current is computed)
  int available;
  std::vector<int> current;
  std::vector<int> ideal;
};

TEST(SplitterLayout, PanesKeepTheirMinimums) {
  // Gap 6, border 2, worked by hand:
  // roomy: 205 | rest 800 - 205 - 6 = 589.
  // narrow: 205, then 89 left for a pane of 150; nobody has slack, so both keep their
  //   minimums and overflow the 300.
  // slack: the first takes 250 of 250, swallows the gap (250 - (6 - 2) = 246); the last
  //   then needs 100 and takes it from the first (146, its ideal 300 - 100 = 200).
  // below its ideal: a first pane of ideal 10 is raised to its minimum 50.
  // three: 100 + 6 + 200 + 6 leave 288 of 600 for the last pane.
  const LayoutCase cases[] = {
      {"roomy", {{205, 205, 0}, {150, 150, 0}}, 800, {205, 589}, {205, 150}},
      {"narrow", {{205, 205, 0}, {150, 150, 0}}, 300, {205, 150}, {205, 150}},
      {"slack", {{100, 300, 0}, {100, 100, 0}}, 250, {146, 100}, {200, 100}},
      {"below its ideal", {{50, 10, 0}, {10, 10, 0}}, 400, {50, 344}, {50, 10}},
      {"three", {{100, 100, 0}, {50, 200, 0}, {50, 50, 0}}, 600, {100, 200, 288}, {100, 200, 50}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Mv_SplitterPane> panes = c.panes;
    mv_layout_panes(panes, c.available, 6, 2);
    ASSERT_EQ(panes.size(), c.current.size());
    for (std::size_t i = 0; i < panes.size(); ++i) {
      EXPECT_EQ(panes[i].current, c.current[i]) << "pane " << i;
      EXPECT_EQ(panes[i].ideal, c.ideal[i]) << "pane " << i;
      EXPECT_GE(panes[i].current, panes[i].minimum) << "pane " << i;
    }
  }
}

TEST(SplitterViews, AViewOfAPaneIsSwitchedByItsId) {
  Mv_MyUpdatedSplitter splitter(2, 1);
  splitter.resize(400, 600);
  auto* first = new QLabel("first");
  auto* second = new QLabel("second");
  const int a = splitter.add_view(1, 0, first);
  const int b = splitter.add_view(1, 0, second);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  splitter.show();
  // The newer view is shown; the older one is hidden.
  EXPECT_EQ(splitter.pane_view_id(1, 0), b);
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(first->isVisible());
  splitter.show_view(a);
  EXPECT_EQ(splitter.pane_view_id(1, 0), a);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  // An id never added and a pane outside the splitter change nothing.
  splitter.show_view(99);
  EXPECT_EQ(splitter.pane_view_id(1, 0), a);
  EXPECT_EQ(splitter.add_view(2, 0, new QLabel("outside")), -1);
  EXPECT_EQ(splitter.hide_pane_view(0, 0), -1);
  EXPECT_EQ(splitter.hide_pane_view(1, 0), a);
  EXPECT_FALSE(first->isVisible());
}

TEST(SplitterViews, TheWindowKeepsTheMinimumsOfItsPanes) {
  Mv_MyUpdatedSplitter splitter(1, 2);
  splitter.add_view(0, 0, new QLabel("tree"));
  splitter.add_view(0, 1, new QLabel("pages"));
  splitter.SetColumnInfo(0, 205, 205);
  splitter.SetColumnInfo(1, 150, 150);
  splitter.resize(300, 200);
  splitter.show();
  splitter.RecalcLayout();
  // The window cannot become narrower than the minimums and the gap; the panes keep
  // their minimums.
  EXPECT_GE(splitter.minimumSizeHint().width(), 205 + 150);
  const QList<int> sizes = splitter.sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_GE(sizes[0], 205);
  // Dragging the bar beyond the right pane's minimum stops at it.
  splitter.resize(600, 200);
  splitter.RecalcLayout();
  const QList<int> wide = splitter.sizes();
  splitter.setSizes({590, 10});
  EXPECT_GE(splitter.sizes()[1], 150) << wide[0] << " " << wide[1];
}

}  // namespace
