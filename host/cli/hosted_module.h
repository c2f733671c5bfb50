// A module a command runs on in this process, as the host application runs
// one: located, loaded and started, a crash of it reported as of what the
// host was doing with it, and ended with what it left behind printed. The
// commands that run on one module and compare, which runs two side by side,
// all hold their modules so.
#ifndef ORVANE_HOST_CLI_HOSTED_MODULE_H
#define ORVANE_HOST_CLI_HOSTED_MODULE_H

#include <memory>
#include <string>

#include "runtime/host_table.h"
#include "runtime/module.h"

namespace orvane {

class HostedModule {
public:
  // The module of folder that host.module names, or the one of this
  // platform there, as Module::Locate finds it, its errors advising options;
  // HostError when there is none. Nothing is loaded yet.
  HostedModule(std::string folder, HostOptions host, const ModuleOptionNames &options = {});

  const std::string &folder() const { return folder_; }
  // Where the module file is, absolute.
  const std::string &path() const { return path_; }

  // Loads and starts it as a host does; HostError naming the step that
  // failed. A crash in either is reported as of its loading or its start;
  // the crash report is installed first (InstallCrashReport).
  void LoadAndStart();
  // The module, once loaded.
  Module &module() { return *module_; }
  // From now on a crash is reported as of this module, in doing ("the
  // samples command").
  void Doing(const std::string &doing) const;
  // Ends and unloads it, a crash reported as of its end, and prints on
  // standard error each fault the host met while serving it and each thing
  // it left at unload, one line each: "orvane-host: ", then name and ": "
  // unless name is empty, then the fault. Whether it left none. Once loaded,
  // once.
  bool End(const std::string &name = "");

private:
  std::string folder_;
  HostOptions host_;
  std::string path_;
  std::unique_ptr<Module> module_;
};

} // namespace orvane

#endif
