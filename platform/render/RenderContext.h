#pragma once
// The device the renderer currently draws with. Resources (textures) are created without a
// device and uploaded on first use, so content can be built before the window exists or in a
// run without rendering. A new device gets a new generation: resources notice and upload again.
#include <cstdint>

namespace platform {

class RenderDevice;

class RenderContext {
  public:
    static RenderDevice* device() { return device_; }
    static uint32_t generation() { return generation_; }
    static void SetDevice(RenderDevice* device) {
        device_ = device;
        ++generation_;
    }

  private:
    static inline RenderDevice* device_ = nullptr;
    static inline uint32_t generation_ = 1;
};

}  // namespace platform
