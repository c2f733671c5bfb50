// String through the host's table. Every operation tolerates a string the host
// could not create (a null handle) and a module that is not initialised, or
// no longer is: it then does nothing, and a length is 0.
#include "c4d_api.h"

namespace {

OrvString *CreateHandle() {
  const OrvHostTable *host = ApiHost();
  return host != nullptr ? host->string_create(host) : nullptr;
}

// The table to reach the string behind handle through: null when there is
// no such string or no host.
const OrvHostTable *HostOf(const OrvString *handle) { return handle != nullptr ? ApiHost() : nullptr; }

} // namespace

String::String() : handle_(CreateHandle()) {}

String::String(const String &src) : handle_(CreateHandle()) { *this = src; }

String::String(const char *text) : handle_(CreateHandle()) {
  const OrvHostTable *host = HostOf(handle_);
  if (host != nullptr && text != nullptr) host->string_set_cstring(host, handle_, text, -1, 0);
}

String::~String() {
  const OrvHostTable *host = HostOf(handle_);
  if (host != nullptr) host->string_destroy(host, handle_);
}

String &String::operator=(const String &src) {
  const OrvHostTable *host = HostOf(handle_);
  if (this != &src && host != nullptr && src.handle_ != nullptr)
    host->string_copy(host, handle_, src.handle_);
  return *this;
}

LONG String::GetLength() const {
  const OrvHostTable *host = HostOf(handle_);
  return host != nullptr ? host->string_length(host, handle_) : 0;
}
