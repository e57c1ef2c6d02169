// The one error type of the core, with the text users see.
#pragma once

#include <string>

#include "core/expected.h"

namespace tarnix {

class CoreError {
 public:
  enum class Kind {
    Config,
    InvalidJdkPath,
    DuplicateAlias,
    AliasNotFound,
    Registry,
    PermissionDenied,
    Io,
    Json,
    Other,
  };

  CoreError() = default;
  CoreError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

  static CoreError config(std::string m) { return {Kind::Config, std::move(m)}; }
  static CoreError invalid_jdk_path(std::string m) { return {Kind::InvalidJdkPath, std::move(m)}; }
  static CoreError duplicate_alias(std::string a) { return {Kind::DuplicateAlias, std::move(a)}; }
  static CoreError alias_not_found(std::string a) { return {Kind::AliasNotFound, std::move(a)}; }
  static CoreError registry(std::string m) { return {Kind::Registry, std::move(m)}; }
  static CoreError permission_denied(std::string m) { return {Kind::PermissionDenied, std::move(m)}; }
  // `description` is the platform's own description of the I/O error.
  static CoreError io(std::string description) { return {Kind::Io, std::move(description)}; }
  // `description` is the JSON reader's or writer's description of the error.
  static CoreError json(std::string description) { return {Kind::Json, std::move(description)}; }
  static CoreError other(std::string m) { return {Kind::Other, std::move(m)}; }

  Kind kind() const { return kind_; }
  const std::string& payload() const { return payload_; }

  friend bool operator==(const CoreError&, const CoreError&) = default;

 private:
  Kind kind_ = Kind::Other;
  std::string payload_;
};

// The display text of an error: the only form in which errors reach users.
std::string error_message(const CoreError& e);

template <typename T>
using Result = Expected<T, CoreError>;

}  // namespace tarnix
