#pragma once
// Resource ids shared by the resource script (zolt-quarn.rc) and the code.

// The program's icon: the id Windows itself uses for an application's main icon (IDI_APPLICATION).
#define QUARN_PROGRAM_ICON 32512

#ifdef __cplusplus
namespace quarn::shell::win32 {
inline constexpr int kProgramIcon = QUARN_PROGRAM_ICON;
}
#endif
