// The host's function table, as one module is given it, and what its entries
// serve the module from.
#ifndef ORVANE_HOST_RUNTIME_HOST_TABLE_H
#define ORVANE_HOST_RUNTIME_HOST_TABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "orvane_abi.h"
#include "runtime/accounting.h"
#include "runtime/live_nodes.h"
#include "runtime/registry.h"

namespace orvane {

struct HostOptions {
  int32_t version = ORV_HOST_VERSION; // the version number the table carries
  int32_t register_answer = 1;        // what register_plugin answers when it accepts
  std::string language = "us";        // the strings_XX folder to read
  std::string module;                 // the module's file name in the folder; when
                                      // empty, the one file with this platform's
                                      // extension
};

// Where the module stands, as the table's entries see it: every entry is
// [open], from the first system init (the module may allocate while it
// answers it) to the return of the end action that balances the last.
enum class TableState { BeforeInit, Open, Ended };

// How many of the last calls into the table keep the name of their entry.
inline constexpr size_t kRecentCalls = 8;

// Everything the table's entries read and change for one module.
struct HostServices {
  std::thread::id main_thread; // the host's main thread: the one that loaded the module
  std::atomic<TableState> state{TableState::BeforeInit};
  HostOptions options;
  std::string folder; // the plug-in folder, where descriptions are read
  Accounting accounting;
  Registry registry;
  LiveNodes nodes;
  std::atomic<uint64_t> calls{0}; // calls into the table so far
  // The entry of each of the last calls, at its number modulo kRecentCalls
  // (the first call is number 0): what a check names when calls came where
  // none should.
  std::atomic<const char *> recent_entries[kRecentCalls] = {};
  size_t repeated_registrations = 0; // register_plugin refused for an id registered already
};

// The table with its services right behind it, so that the table's address,
// which every entry is given, leads back to them.
struct HostContext {
  OrvHostTable table; // first
  HostServices *services;
};

// Fills in context's table for services: the version, the size and every
// entry. Each entry counts its call, turns every fault into a diagnostic and
// never lets an exception cross into the module. A call from another thread
// than the main one, or outside the open state, does nothing but leave a
// diagnostic naming the entry, the thread or the state, and answers as for a
// bad handle.
void InitHostTable(HostContext &context, HostServices &services);

} // namespace orvane

#endif
