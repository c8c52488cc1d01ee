#pragma once
// Command-line settings of the stand-in service. Every default is printed at start, none is hidden.
#include <optional>
#include <string>
#include <vector>

#include "quarn_settings/devservice_port.h"

namespace devservice {

struct Options {
  int port = quarn::build::kDevservicePort;  // 0 picks a free port
  std::string frontend_dir;                  // empty: no front end served
  bool test_controls = false;
  std::string demo_password = "demo-password";
  std::string whatsapp_code;  // empty: a fresh random code for every send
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
