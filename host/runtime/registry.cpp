/*
 * Keeps what a module registers: descriptions by id, and shaders in order of registration. A
 * description must arrive before its shader, because AddShader copies it into the shader once, and
 * only when both id and name match. Parameter lookups then search that copy.
 */
#include "runtime/registry.h"

#include "runtime/host_error.h"
#include "support/quote.h"

namespace orvane {

namespace {

const Parameter *Lookup(const RegisteredShader &shader, const std::string &symbol, ParameterType type) {
  // A shader without a description declares nothing, so Declares answers false and ParameterNamed
  // throws.
  if (!shader.description) return nullptr;
  for (const Parameter &parameter : shader.description->parameters)
    if (parameter.symbol == symbol && parameter.type == type) return &parameter;
  return nullptr;
}

} // namespace

const Parameter &RegisteredShader::ParameterNamed(const std::string &symbol, ParameterType type) const {
  const Parameter *parameter = Lookup(*this, symbol, type);
  if (parameter == nullptr)
    throw HostError(
        "shader " + std::to_string(id) + " declares no " + ParameterTypeName(type) + " " + symbol +
        (description ? " in its description " + ModuleText(description->name) : " (it has no description)"));
  return *parameter;
}

bool RegisteredShader::Declares(const std::string &symbol, ParameterType type) const {
  return Lookup(*this, symbol, type) != nullptr;
}

void Registry::AddDescription(int32_t id, Description description) {
  // A second description for an id replaces the first, but shaders already registered keep their
  // copy.
  descriptions_[id] = std::move(description);
}

void Registry::AddShader(RegisteredShader shader) {
  if (Find(shader.id) != nullptr)
    throw HostError("plug-in id " + std::to_string(shader.id) + " is registered already");
  const auto description = descriptions_.find(shader.id);
  // A mismatched name is no error: the shader is stored without a description.
  if (description != descriptions_.end() && description->second.name == shader.description_name)
    shader.description = description->second;
  shaders_.push_back(std::move(shader));
}

const RegisteredShader *Registry::Find(int32_t id) const {
  for (const RegisteredShader &shader : shaders_)
    if (shader.id == id) return &shader;
  return nullptr;
}

void Registry::Clear() {
  shaders_.clear();
  descriptions_.clear();
}

} // namespace orvane
