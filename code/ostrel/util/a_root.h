#pragma once

// Common root of the engine's polymorphic classes (resource managers, sprites, font loaders).
class aRoot {
public:
    virtual ~aRoot() = default;
};
