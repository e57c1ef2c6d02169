// JDK folders as the configuration stores and compares them.
#pragma once

#include <string>
#include <string_view>

#include "core/java/error.h"

namespace tarnix {

// The form in which a folder that the user or discovery chose is stored: its
// full absolute path (the platform's full-path function) without trailing
// separators. Fails with InvalidJdkPath for a folder that Path cannot hold
// (see refuse_path_specials) or whose full path the system cannot form.
Result<std::string> storable_folder(std::string_view path);

// Refuses, with InvalidJdkPath, a stored folder that must not be written to
// JAVA_HOME and Path: one that is not absolute (a hand-edited file) or that
// Path cannot hold. Nothing is read from the file system.
Result<void> check_switchable_folder(std::string_view path);

// Refuses, with InvalidJdkPath, a folder that Path cannot hold: one with a
// control character (see refuse_control_characters); one with ';', which
// separates Path entries, so that the folder would become several; or one
// with '%', which the system expands in Path (a REG_EXPAND_SZ value), so that
// the entry would name another folder.
Result<void> refuse_path_specials(std::string_view path);

// Refuses, with InvalidJdkPath, a folder with a control character: a NUL
// ends the value for every program that reads Path (and the system reads the
// path itself only up to it), and the others are no part of a folder's name
// that can be typed or shown. The message shows them as "\x1b" and the like.
Result<void> refuse_control_characters(std::string_view path);

// The bin folder of a JDK folder: the folder without its trailing
// separators, followed by "\\bin".
std::string bin_folder_of(std::string_view jdk);

// The key under which two paths name the same folder: lower-cased, with '/'
// read as '\\'. Trailing separators are kept.
std::string folder_key(std::string_view path);

}  // namespace tarnix
