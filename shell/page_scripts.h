#pragma once
// The scripts the shell puts into the program's own pages at document start, compiled in from
// shell/scripts/. The bridge script holds a mark where each run's call key goes.
namespace quarn::shell {

extern const char kBridgeScript[];
extern const char kLinkClickScript[];

}  // namespace quarn::shell
