#pragma once
// The bridge on WebKitGTK: the engine's page scripts in the program's own pages. Their calls come
// back as requests to the program's own origin (AppRequests), so no script message handler exists.
#include <webkit2/webkit2.h>

#include "shell/engine_base.h"

namespace quarn::shell {

class WebBridge {
 public:
  explicit WebBridge(const EngineBase& engine) : engine_(engine) {}

  // Injects the engine's page scripts into the top frame of `view`'s own pages.
  void attach(WebKitUserContentManager* content) const;

 private:
  const EngineBase& engine_;
};

}  // namespace quarn::shell
