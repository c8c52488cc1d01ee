#pragma once
// JSON type used across the backend: ordered, so the service's member order survives the relay.
#include <nlohmann/json.hpp>

namespace quarn {
using Json = nlohmann::ordered_json;
}
