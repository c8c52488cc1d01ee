#pragma once
// The page zoom ladder the window's zoom keys walk.

namespace quarn::shell {

// The zoom level one step in (`direction` 1) or out (-1) from `level`, on a browser's ladder
// from 50 % to 200 %; `level` itself at either end.
double next_zoom_level(double level, int direction);

}  // namespace quarn::shell
