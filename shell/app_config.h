#pragma once
// The program's fixed settings, decided at build time.
#include <string_view>

#include "quarn_settings/app_id.h"
#include "quarn_settings/service_origin.h"
#include "quarn_settings/version.h"

namespace quarn::shell {

inline constexpr std::string_view kProductName = "ZOLT Quarn";
inline constexpr std::string_view kVersion = build::kVersion;
inline constexpr const char* kAppId = build::kAppId;
inline constexpr std::string_view kServiceOrigin = build::kServiceOrigin;

// The program's own origin: the embedded files and the chunk endpoint live here.
inline constexpr const char* kAppScheme = "zolt-quarn";
inline constexpr std::string_view kAppOrigin = "zolt-quarn://app";
static_assert(kAppOrigin.starts_with(kAppScheme) && kAppOrigin.substr(std::string_view(kAppScheme).size()) == "://app");

inline constexpr int kDefaultWidth = 1180;
inline constexpr int kDefaultHeight = 780;
inline constexpr int kMinWidth = 960;
inline constexpr int kMinHeight = 640;

}  // namespace quarn::shell
