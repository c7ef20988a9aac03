// A plain container the size of the visible area (the game's layers derive from it).
#pragma once

#include "engine/Node.h"

namespace engine {

class Layer : public Node {
public:
    static RefPtr<Layer> create();

protected:
    Layer();
};

}  // namespace engine
