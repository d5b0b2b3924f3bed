#pragma once

#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// The Windows back-end: Direct3D 11 and DXGI 1.2 desktop duplication.
std::unique_ptr<GraphicsApi> makeDxgiGraphicsApi();

}  // namespace tessarin
