// The entries of the model's generator hook table, filled by this library when it
// starts and emptied when it goes.
#pragma once

void zk_fill_fe_model_generator_hooks();
void zk_clear_fe_model_generator_hooks();

class ZKFEModelGenerate;

// A generator that goes takes its maps out of the macro locations it registered.
void zk_release_macro_locations(ZKFEModelGenerate* generator);

// While a generator's archive is read or written, the macro smart ids it holds find
// their maps in that generator: a restored generator is not yet the model's own.
class ZKArchivedGeneratorScope {
 public:
  explicit ZKArchivedGeneratorScope(ZKFEModelGenerate* generator);
  ~ZKArchivedGeneratorScope();
  ZKArchivedGeneratorScope(const ZKArchivedGeneratorScope&) = delete;
  ZKArchivedGeneratorScope& operator=(const ZKArchivedGeneratorScope&) = delete;

 private:
  ZKFEModelGenerate* previous;
};
