#pragma once
// The desktop's handlers on Windows: the default program for an address or a file, and Explorer
// showing a file in its folder. Each answers its sink at once, on the calling (main) thread.
#include <string>

#include "shell/command_router.h"

namespace quarn::shell::win32 {

// Opens an allowed address with its default handler.
void open_address(const std::string& uri, const ReplySink& done);
void open_with_default(const std::string& path, const ReplySink& done);
void show_in_folder(const std::string& path, const ReplySink& done);

}  // namespace quarn::shell::win32
