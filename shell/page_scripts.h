#pragma once
// The scripts the shell puts into the program's own pages at document start, compiled in from
// shell/scripts/. The bridge script holds a mark where each run's call key goes; it comes once per
// web view, each with that view's message channel, and the platform names its own to EngineBase.
namespace quarn::shell {

extern const char kWebKitBridgeScript[];
extern const char kWebView2BridgeScript[];
extern const char kLinkClickScript[];

}  // namespace quarn::shell
