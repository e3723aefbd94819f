#pragma once
// PoolableObject: the base of components recycled by nObjectPool. Its pool key names the
// template it was made from, so the object can find its pool again.
#include "utility/pool/TransformCacheBase.h"

namespace QuokilGames {

class PoolableObject : public TransformCacheBase {
  public:
    // Back to its pool now, or after `delay` seconds of game time.
    virtual void RecoverSelf();
    virtual void RecoverSelf(float delay);
    // Called after the object has been returned / handed out.
    virtual void OnRecovery() {}
    virtual void OnReUse() {}

    void SetPoolKey(int key) { poolKey = key; }

    int poolKey = 0;  // 0 until a pool makes the object
};

}  // namespace QuokilGames
