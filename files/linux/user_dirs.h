#pragma once
// The Downloads folder as the desktop's user-dirs.dirs names it, read afresh on every call.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quarn::platform {

// The folder that `text`, the contents of a user-dirs.dirs file, gives as XDG_DOWNLOAD_DIR: the last
// usable assignment before the first NUL wins, "$HOME" at the start stands for `home` (such lines are passed over while
// the home folder is unknown), and nullopt means not configured.
std::optional<std::filesystem::path> download_dir_in_user_dirs(std::string_view text,
                                                               const std::optional<std::filesystem::path>& home);

}  // namespace quarn::platform
