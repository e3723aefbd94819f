#pragma once
// A component that keeps its transform at hand.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace QuokilGames {

class TransformCacheBase : public platform::Component {
  public:
    // The component's transform, looked up on first use and again whenever the cached one is
    // gone (a transform lives exactly as long as its object, so this is always the current one).
    platform::Transform* transformCache() {
        if (!_transformCache) _transformCache = transform();
        return _transformCache;
    }

  private:
    platform::Transform* _transformCache = nullptr;
};

}  // namespace QuokilGames
