// The program's command line: `colordemo` runs the demo, `colordemo pick`
// the chooser alone with its result on standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chooser/pick.h"

namespace colordemo {

// plain, shell and json speak PC colour numbers; ansi, tmux, git and fish
// the ANSI ones that terminals and those tools take; sgr and ps1 the
// sequence, sgr-params what stands inside it. A template is the user's own
// text with json's fields filled in.
enum class OutputFormat {
  kPlain,
  kShell,
  kSgr,
  kSgrParams,
  kJson,
  kAnsi,
  kHex,
  kTmux,
  kGit,
  kFish,
  kPs1,
  kTemplate
};

struct PickCommand {
  PickOptions options{.cancelOnCtrlC = true};  // Ctrl+C: nothing printed, status 130
  OutputFormat format = OutputFormat::kPlain;
  std::string formatTemplate;  // for kTemplate: "{fg_ansi};{bg_ansi}" and the like
  bool copy = false;           // also to the clipboard, by the terminal
};

enum class Action { kDemo, kPick, kHelp, kVersion, kError };

struct CommandLine {
  Action action = Action::kDemo;
  PickCommand pick;
  std::string error;  // for kError: one line, without the program's name; an
                      // argument's control bytes in it are shown escaped
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

std::string_view UsageText();
std::string_view UsageHint();
std::string VersionText();

}  // namespace colordemo
