#pragma once

// A case-building room (see MakeCase.h) that takes a placed piece out of the hint's cycle.

#include "Rooms/Puzzles/MakeCase.h"

class CMakeCaseSheriff : public CMakeCase {
public:
    static const Twin kTwin;

    CMakeCaseSheriff() : CMakeCase(kTwin) {}

    static const char* GetClassStaticName() { return "MakeCaseSheriff"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
};
