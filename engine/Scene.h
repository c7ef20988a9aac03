// The root of a tree that the director runs. Its content size is the visible size.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();

protected:
    Scene();
};

}  // namespace engine
