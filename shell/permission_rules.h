#pragma once
#include <string>
// What a page may use of the computer, the same in every window: the program's own page may use the
// camera and microphone once the user allows it (Transform Studio records a reaction there), may
// list the devices for its camera picker and play media on its own; everything else is refused
// without a question, so no web view puts a question of its own to the user.

namespace quarn::shell {

// What a page asked for, in the words the rule needs.
enum class Permission { camera, microphone, device_list, autoplay, notifications, geolocation, clipboard_read, other };

enum class PermissionAnswer { deny, allow, ask_user };

// `from_own_page`: the request comes from the program's own origin.
PermissionAnswer permission_answer(Permission permission, bool from_own_page);

// The question a window puts when the answer is ask_user: its title, the question for the devices
// asked for (at least one of them), and the line beneath that says why.
inline constexpr const char* kMediaQuestionTitle = "Camera and microphone";
std::string media_question(bool camera, bool microphone);
inline constexpr const char* kMediaQuestionReason = "Transform Studio records your reaction on this computer.";

}  // namespace quarn::shell
