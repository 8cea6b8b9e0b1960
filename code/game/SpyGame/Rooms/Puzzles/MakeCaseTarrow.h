#pragma once

// A case-building room (see MakeCase.h) that keeps every evidence key in the hint's cycle: the hint shows nothing for a placed piece.

#include "Rooms/Puzzles/MakeCase.h"

class CMakeCaseTarrow : public CMakeCase {
public:
    static const Twin kTwin;

    CMakeCaseTarrow() : CMakeCase(kTwin) {}

    static const char* GetClassStaticName() { return "MakeCaseTarrow"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
};
