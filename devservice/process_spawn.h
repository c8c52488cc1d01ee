#pragma once
// Runs a program with an argument vector (never through a shell) and waits for it.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace devservice {

// Runs `argv` (argv[0] is looked up on PATH) in `working_dir`, with no input and its output appended to
// `log_file`. True when the program exited with status 0 within `time_limit`; past it, it is killed.
bool run_program(const std::vector<std::string>& argv, const std::filesystem::path& working_dir,
                 const std::filesystem::path& log_file, std::chrono::milliseconds time_limit);

}  // namespace devservice
