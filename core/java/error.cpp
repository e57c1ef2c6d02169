/*
 * Turns a CoreError into the text users see: a fixed prefix chosen by its kind, then its payload,
 * with alias payloads quoted and Other shown bare.
 */
#include "core/java/error.h"

namespace tarnix {

std::string error_message(const CoreError& e) {
  const std::string& p = e.payload();
  switch (e.kind()) {
    case CoreError::Kind::Config: return "Configuration error: " + p;
    case CoreError::Kind::InvalidJdkPath: return "Invalid JDK path: " + p;
    case CoreError::Kind::DuplicateAlias: return "Alias already exists: '" + p + "'";
    case CoreError::Kind::AliasNotFound: return "Alias not found: '" + p + "'";
    case CoreError::Kind::Registry: return "Registry error: " + p;
    case CoreError::Kind::PermissionDenied: return "Permission denied: " + p;
    case CoreError::Kind::Io: return "IO error: " + p;
    case CoreError::Kind::Json: return "JSON parse error: " + p;
    case CoreError::Kind::Other: return p;
  }
  // Reached only for a kind outside the listed enumerators; the bare payload is then shown.
  return p;
}

}  // namespace tarnix
