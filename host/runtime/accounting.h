// The host's books on one module: every block of memory, string and resource
// it handed out and not yet got back, and every fault it met while serving
// the module. Any thread may use it.
#ifndef ORVANE_HOST_RUNTIME_ACCOUNTING_H
#define ORVANE_HOST_RUNTIME_ACCOUNTING_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "runtime/host_objects.h"

namespace orvane {

class Accounting {
public:
  Accounting() = default;
  ~Accounting();
  Accounting(const Accounting &) = delete;
  Accounting &operator=(const Accounting &) = delete;

  // Faults, in the order they were met.
  void Diagnose(const std::string &message);
  std::vector<std::string> diagnostics() const;

  // Memory. Allocate answers null when out of memory; Release throws
  // HostError for a block it did not hand out.
  void *Allocate(uintptr_t size, const char *file, int32_t line);
  void Release(void *memory);

  // Strings. Text and Own throw HostError for a handle this host did not hand
  // out: Text takes any of its strings, Own only those string_create made.
  OrvString *NewString();
  void DestroyString(OrvString *s);
  std::string Text(const OrvString *s) const;
  OrvString *Own(OrvString *s) const;
  const OrvString *EmptyString() const { return &empty_string_; }

  // Resources.
  OrvResource *AddResource(std::unique_ptr<OrvResource> resource);
  void FreeResource(OrvResource *resource);
  // The string under id, or the empty string; HostError for a foreign handle.
  const OrvString *ResourceString(const OrvResource *resource, int32_t id) const;
  // The ids whose resource string came back empty (absent or empty in the
  // table), the first few in the order asked: where a module that found no
  // name for its shader went without it.
  std::vector<int32_t> empty_strings_given() const;

  size_t live_allocations() const;
  size_t live_strings() const;
  size_t live_resources() const;
  size_t string_creations() const;
  size_t resource_loads() const;
  size_t resource_frees() const;

  // What is still held, one line each, and then its release.
  std::vector<std::string> LeftOver() const;
  void ReleaseLeftOver();

private:
  struct Allocation {
    uintptr_t size;
    std::string file;
    int32_t line;
  };

  mutable std::mutex mutex_; // guards everything
  std::vector<std::string> diagnostics_;
  std::map<void *, Allocation> allocations_;
  std::set<OrvString *> strings_;
  std::set<OrvResource *> resources_;
  size_t string_creations_ = 0;
  size_t resource_loads_ = 0;
  size_t resource_frees_ = 0;
  mutable std::vector<int32_t> empty_strings_given_; // the first eight
  OrvString empty_string_;
};

} // namespace orvane

#endif
