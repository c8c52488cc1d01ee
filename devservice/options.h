#pragma once
// Command-line settings of the stand-in service. Every default is printed at start, none is hidden.
#include <optional>
#include <string>
#include <vector>

#include "quarn_settings/devservice_port.h"

namespace devservice {

// The largest --result-limit: more than either catalogue holds.
inline constexpr int kMaxResultLimit = 100000;

struct Options {
  int port = quarn::build::kDevservicePort;  // 0 picks a free port
  std::string frontend_dir;                  // empty: no front end served
  bool test_controls = false;
  std::string demo_password = "demo-password";
  std::string whatsapp_code;  // empty: a fresh random code for every send
  // How many results a finder's search reports at most: the creators of a TikTok search and the
  // cap on the channels a YouTube search may ask for. Empty: each finder's own default.
  std::optional<int> result_limit;
  // When set, the run writes one test clip of `clip_width`×`clip_height` to this path and ends.
  std::string make_clip;
  int clip_width = 320;
  int clip_height = 240;
};

struct ParsedOptions {
  std::optional<Options> options;  // absent when the run should stop (help or a bad flag)
  std::string message;             // help text or the problem with the flags
  int exit_code = 0;
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace devservice
