// The diagnostics report of the user's Java set-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnix {

// The severity of one check in the doctor report.
enum class CheckStatus { Ok, Warning, Error };

// "Ok", "Warning" or "Error".
const char* check_status_name(CheckStatus s);

// One line of the report: a named check, its severity and message, and an optional suggestion. The
// defaulted equality compares all four members.
struct DoctorCheck {
  std::string name;
  CheckStatus status = CheckStatus::Ok;
  std::string message;
  std::optional<std::string> suggestion;
  friend bool operator==(const DoctorCheck&, const DoctorCheck&) = default;
};

// Builders for the three severities. Only the warning and error forms take a suggestion.
DoctorCheck check_ok(std::string name, std::string message);
DoctorCheck check_warning(std::string name, std::string message, std::optional<std::string> suggestion);
DoctorCheck check_error(std::string name, std::string message, std::optional<std::string> suggestion);

// Runs the diagnostics and returns their checks in a list.
std::vector<DoctorCheck> run_doctor();

}  // namespace tarnix
