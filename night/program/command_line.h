// quelmaris-night's command line: every option read and checked, before
// anything is computed or written. A rejection is one line naming the
// option (or file:line) and what it expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "night/plan/request.h"

namespace quelmaris::night {

// Reads a file's whole text; false when it cannot be read.
using FileReader = bool (*)(const std::string& path, std::string& text);

struct CommandLineResult {
  bool ok = false;
  NightRequest request;
  std::string error;  // one line, no line break
};

// args: the arguments after the program's name.
CommandLineResult parseCommandLine(const std::vector<std::string_view>& args,
                                   FileReader readFile);

// The objects of a file: one NAME=RA,DEC or a named star's NAME a line,
// # comments and blank lines allowed. A bad line is named as file:line.
// With pending, a name that no catalogue knows is kept as a pending
// object (its index and where it stands added to pending), for the
// elements files to resolve.
bool parseObjectsText(std::string_view text, std::string_view fileName,
                      std::vector<TypedObject>& objects, std::string& error,
                      std::vector<NightRequest::PendingName>* pending = nullptr);

// What --help prints: every option on one line, and an example.
std::string_view helpText();

// text with each control character (below 0x20, and 0x7f) written as \xNN,
// so that a message quoting what was typed stays one line.
std::string printableLine(std::string_view text);

}  // namespace quelmaris::night
