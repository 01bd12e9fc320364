// The Mesh and Calculate pages over a test project and the engine runner of the calculate
// panel's tests, for the tests of the application's batch road (whose header does not mix
// with the project document's).
#pragma once

#include <memory>

#include "App/MvCommandTarget.h"

namespace mv_test {

class BatchPages {
 public:
  virtual ~BatchPages() = default;
  // The Mesh page (30017) or the Calculate page (30020).
  virtual Mv_CommandTarget* page(int tree_id) = 0;
  virtual int computed_analyses() const = 0;
  virtual int listed_analyses() const = 0;
  virtual int mesh_derivations() const = 0;
  virtual int messages_shown() const = 0;
  virtual bool modified() const = 0;
};

// A project with +X and +Y switched on, a mesh and one computed analysis of an earlier run;
// the batch answers of the runner.
std::unique_ptr<BatchPages> make_batch_pages();

}  // namespace mv_test
