/*
 * Takes one module from its file to its unload, setting the crash context before each step so that
 * a crash is put down to the step under way.
 */
#include "cli/hosted_module.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "process/crash_report.h"
#include "support/quote.h"

namespace orvane {

// Members are initialised in the order the class declares them, so path_ must stay declared after
// folder_ and host_: it reads these members, the parameters having been moved from.
HostedModule::HostedModule(std::string folder, HostOptions host, const ModuleOptionNames &options)
    : folder_(std::move(folder)), host_(std::move(host)),
      path_(Module::Locate(folder_, host_.module, options)) {}

void HostedModule::LoadAndStart() {
  Doing("its loading");
  module_ = Module::Load(folder_, host_);
  Doing("its start");
  module_->StartOrThrow();
}

void HostedModule::Doing(const std::string &doing) const { SetCrashContext(path_, folder_, doing); }

bool HostedModule::End(const std::string &name) {
  Doing("its end");
  // The faults met while serving it, before its end adds what it left.
  const std::vector<std::string> diagnostics = module_->accounting().diagnostics();
  const std::vector<std::string> left = module_->Shutdown();
  const std::string prefix = "orvane-host: " + (name.empty() ? "" : name + ": ");
  for (const std::string &diagnostic : diagnostics)
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), Escaped(diagnostic).c_str());
  for (const std::string &leftover : left)
    std::fprintf(stderr, "%sat unload: %s\n", prefix.c_str(), Escaped(leftover).c_str());
  // True only when both lists are empty: one fault met while serving is enough for false, even
  // after an unload that left nothing.
  return diagnostics.empty() && left.empty();
}

} // namespace orvane
