#pragma once
// YouTube channel discovery: one request that answers after a short wait with the matching channels.
#include "router.h"

namespace devservice {

void add_youtube_routes(Router& router);

}  // namespace devservice
