// Sequences of c4d_main actions and messages in any order, one byte each, on
// a fresh load: no crash, every answer as the table says, and nothing left
// over at the end with the resource released as often as it was loaded.
#include <dlfcn.h>

#include "fuzz_plugin.h"
#include "runtime/module.h"
#include "validate/checks/main_entry_model.h"

// libFuzzer keeps the coverage counters of the instrumented module for the
// whole run, so the module must stay mapped when each load is unloaded
// again: one reference that is never dropped pins it. Its state still starts
// afresh on every input, as the api layer resets it at the last end action.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (dlopen(ORVANE_FUZZ_MODULE, RTLD_NOW | RTLD_NODELETE) == nullptr) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvane;
  if (size > 256) return 0;
  std::unique_ptr<Module> module = Module::Load(fuzz::PluginFolder());
  MainEntryModel model;
  for (size_t i = 0; i < size; ++i) {
    const Action a = DecodeAction(data[i]);
    if (module->Send(a.action, a.message_id) != model.Answer(a.action, a.message_id)) __builtin_trap();
  }
  const size_t loads = module->accounting().resource_loads();
  if (!module->Shutdown().empty()) __builtin_trap();
  if (module->accounting().resource_frees() != loads) __builtin_trap();
  return 0;
}
