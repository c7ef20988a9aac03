// What a progress action drives: anything with a percentage (the radial and bar progress nodes).
#pragma once

namespace engine {

class Progressable {
public:
    virtual ~Progressable() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percent) = 0;
};

}  // namespace engine
