// Test models stand behind the opaque model pointer in place of the model class, so a
// binding another fixture or a real model left for a kind would be applied to the
// wrong class. Fixtures clear every kind before binding their own and after they end.
#pragma once

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKSmartId.h"

inline void zk_test_unbind_model_kinds() {
  SId<int, int, ZKElementTypeDef>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKElementGroup>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKElement>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKNode>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKGeometry>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKLoadCase>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKStep>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKMaterial>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKFunction>::setup(nullptr, nullptr, nullptr);
  SId<int, int, ZKObject>::setup(nullptr, nullptr, nullptr);
}
