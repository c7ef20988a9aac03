// One finger (or the mouse) on the screen, in design points with the origin at the bottom left.
#pragma once

#include "engine/Types.h"

namespace engine {

class Touch {
public:
    Touch(int id, const Vec2& location) : id_(id), start_(location), previous_(location), location_(location) {}

    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getStartLocation() const { return start_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace engine
