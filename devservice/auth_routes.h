#pragma once
// Sign-in by password or WhatsApp code, the signed-in user, sign-out and the password change.
#include "router.h"

namespace devservice {

void add_auth_routes(Router& router);

}  // namespace devservice
