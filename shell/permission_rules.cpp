/*
 * Turns a requested permission and its origin into one of three answers, and words the question
 * for camera and microphone.
 */
#include "shell/permission_rules.h"

#include "shell/app_config.h"

namespace quarn::shell {

PermissionAnswer permission_answer(Permission permission, bool from_own_page) {
  // Origin is checked first, so a foreign page never reaches ask_user.
  if (!from_own_page) return PermissionAnswer::deny;
  switch (permission) {
    case Permission::camera:
    case Permission::microphone:
      return PermissionAnswer::ask_user;
    case Permission::device_list:
    case Permission::autoplay:
      return PermissionAnswer::allow;
    default:
      return PermissionAnswer::deny;
  }
}

std::string media_question(bool camera, bool microphone) {
  const char* devices = !microphone ? "your camera" : camera ? "your camera and microphone" : "your microphone";
  return "Allow " + std::string(kProductName) + " to use " + devices + "?";
}

}  // namespace quarn::shell
