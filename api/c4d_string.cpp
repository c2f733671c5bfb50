// String through the host's table. Every operation tolerates a string the host
// could not create (a null handle) and a module that is not initialised.
#include "c4d_api.h"

namespace {

OrvString *CreateHandle() {
  const OrvHostTable *host = ApiHost();
  return host != nullptr ? host->string_create(host) : nullptr;
}

} // namespace

String::String() : handle_(CreateHandle()) {}

String::String(const String &src) : handle_(CreateHandle()) { *this = src; }

String::String(const char *text) : handle_(CreateHandle()) {
  const OrvHostTable *host = ApiHost();
  if (handle_ != nullptr && text != nullptr) host->string_set_cstring(host, handle_, text, -1, 0);
}

String::~String() {
  const OrvHostTable *host = ApiHost();
  if (handle_ != nullptr && host != nullptr) host->string_destroy(host, handle_);
}

String &String::operator=(const String &src) {
  const OrvHostTable *host = ApiHost();
  if (this != &src && handle_ != nullptr && src.handle_ != nullptr)
    host->string_copy(host, handle_, src.handle_);
  return *this;
}

LONG String::GetLength() const {
  const OrvHostTable *host = ApiHost();
  return handle_ != nullptr ? host->string_length(host, handle_) : 0;
}
