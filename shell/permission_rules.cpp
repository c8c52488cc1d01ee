#include "shell/permission_rules.h"

namespace quarn::shell {

PermissionAnswer permission_answer(Permission permission, bool from_own_page) {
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

}  // namespace quarn::shell
