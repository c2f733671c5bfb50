/*
 * Books each block, string and resource handed to the module in a container keyed by its address,
 * so a handle coming back is looked up there before anything is read through it or freed. An entry
 * goes in when the thing is made and comes out when it is given back; whatever remains is listed
 * by LeftOver and freed by ReleaseLeftOver, so the list has to be taken first. One mutex guards
 * all of this, and it is not recursive: a method that holds it must not call another that locks.
 */
#include "runtime/accounting.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/host_error.h"
#include "support/quote.h"

namespace orvane {

Accounting::~Accounting() { ReleaseLeftOver(); }

void Accounting::Diagnose(const std::string &message) {
  std::lock_guard<std::mutex> lock(mutex_);
  diagnostics_.push_back(message);
}

std::vector<std::string> Accounting::diagnostics() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return diagnostics_;
}

void *Accounting::Allocate(uintptr_t size, const char *file, int32_t line) {
  // malloc(0) may answer null, which the caller would take for being out of memory, so a size of 0
  // asks for one byte. The books still record the 0 that was asked for.
  void *memory = std::malloc(size > 0 ? size : 1);
  if (memory == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  allocations_[memory] = Allocation{size, file != nullptr ? file : "?", line};
  return memory;
}

void Accounting::Release(void *memory) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The entry goes before the block does, so a null, foreign or already released pointer throws
  // here and never reaches free.
  if (allocations_.erase(memory) == 0) throw HostError("not memory of this host");
  std::free(memory);
}

OrvString *Accounting::NewString() {
  auto string = std::make_unique<OrvString>();
  std::lock_guard<std::mutex> lock(mutex_);
  // The unique_ptr still owns the string while the set grows: if insert throws, the string is
  // freed and not counted.
  strings_.insert(string.get());
  ++string_creations_;
  return string.release();
}

void Accounting::DestroyString(OrvString *s) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (strings_.erase(s) == 0) throw HostError("not a string of this host");
  delete s;
}

std::string Accounting::Text(const OrvString *s) const {
  if (s == nullptr) throw HostError("null string");
  std::lock_guard<std::mutex> lock(mutex_);
  // Three origins pass: the shared empty string, a string from NewString, and one inside the table
  // of a resource still loaded. The const_cast only serves the lookup.
  if (s != &empty_string_ && strings_.count(const_cast<OrvString *>(s)) == 0) {
    bool in_resource = false;
    for (const OrvResource *resource : resources_) in_resource |= resource->strings->Holds(s);
    if (!in_resource) throw HostError("not a string of this host");
  }
  // A copy made under the lock, so the caller's text survives the destruction of the string.
  return s->text;
}

OrvString *Accounting::Own(OrvString *s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The empty string and resource strings are refused too. Other holders share them, and a write
  // through the returned pointer would change the text for all.
  if (s == nullptr || strings_.count(s) == 0) throw HostError("not a string made by string_create");
  return s;
}

OrvResource *Accounting::AddResource(std::unique_ptr<OrvResource> resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  resources_.insert(resource.get());
  ++resource_loads_;
  return resource.release();
}

void Accounting::FreeResource(OrvResource *resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (resources_.erase(resource) == 0) throw HostError("not a resource of this host");
  ++resource_frees_;
  // This drops one share of the string table. Its string handles keep passing Text only while
  // another loaded resource shares the same table.
  delete resource;
}

const OrvString *Accounting::ResourceString(const OrvResource *resource, int32_t id) const {
  // A null resource counts as one without strings: no fault, and the id is not noted among the
  // empty ones.
  if (resource == nullptr) return &empty_string_;
  std::lock_guard<std::mutex> lock(mutex_);
  if (resources_.count(const_cast<OrvResource *>(resource)) == 0)
    throw HostError("not a resource of this host");
  const OrvString *found = resource->strings->Find(id);
  if (found == nullptr || found->text.empty()) {
    // A few are enough to name the fault; a module that asks without end
    // grows nothing.
    constexpr size_t kEmptyStringsKept = 8;
    const auto &given = empty_strings_given_;
    // Each id is noted once: asking for absent ids 5, 5 and 7 leaves 5, 7.
    if (given.size() < kEmptyStringsKept && std::find(given.begin(), given.end(), id) == given.end())
      empty_strings_given_.push_back(id);
  }
  // An id whose text is empty answers its own handle; only an absent id answers the shared empty
  // string.
  return found != nullptr ? found : &empty_string_;
}

std::vector<int32_t> Accounting::empty_strings_given() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return empty_strings_given_;
}

size_t Accounting::live_allocations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return allocations_.size();
}

size_t Accounting::live_strings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return strings_.size();
}

size_t Accounting::live_resources() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resources_.size();
}

size_t Accounting::string_creations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return string_creations_;
}

size_t Accounting::resource_loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resource_loads_;
}

size_t Accounting::resource_frees() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resource_frees_;
}

std::vector<std::string> Accounting::LeftOver() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  // The map is ordered by address, so these lines do not follow the order of allocation.
  for (const auto &[memory, allocation] : allocations_)
    lines.push_back(std::to_string(allocation.size) + " bytes allocated at " + allocation.file + ":" +
                    std::to_string(allocation.line) + " were not released");
  for (const OrvString *s : strings_)
    lines.push_back("string \"" + ModuleText(s->text) + "\" was not destroyed");
  for (const OrvResource *resource : resources_)
    lines.push_back("resource of " + ModuleText(resource->folder) + " was not released");
  return lines;
}

void Accounting::ReleaseLeftOver() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto &entry : allocations_) std::free(entry.first);
  for (OrvString *s : strings_) delete s;
  for (OrvResource *resource : resources_) delete resource;
  // Emptying the books keeps the destructor from freeing everything again after an explicit call.
  allocations_.clear();
  strings_.clear();
  resources_.clear();
}

} // namespace orvane
