#pragma once

#include <cstdint>
#include <vector>

#include "Rooms/Kit/cItemRefs.h"

class aSound;
class CRoomBase;
class CSpyItem;

// Fills `result` with `a` indices drawn from 0..n-1, leaving out the excluded ones: consecutive
// indices differ, within each round of as many positions as there are allowed indices every index
// occurs at most once, and no position but the last holds its own number. When no index meets all
// of that at a position, the own-number rule is dropped there, then the round rule; the excluded
// indices always stay out. With nothing to choose from (n of 0, or all excluded) the result is empty;
// a single allowed index repeats. Both are logged.
void ShuffleNoRepeat(int32_t a, int32_t n, std::vector<uint16_t>& result,
                     const std::vector<uint16_t>* excluded = nullptr);

// Plays a chain of item animations with sounds: each entry starts when the one before has ended,
// or earlier, while it plays, once its own delay has passed (never the last entry).
//
// Record: the current entry number (32 bits).
class cAutoAnimRunner {
public:
    struct Entry {
        CSpyItem* item = nullptr;  // null: the entry starts and finishes at once
        aSound* startSound = nullptr;
        aSound* finishSound = nullptr;
        bool hideAfterEnd = false;
        float delay = -1.0f;  // seconds after the previous entry's start; negative: none
    };

    virtual ~cAutoAnimRunner() = default;

    // 1 when the first entry started; 0 without entries.
    int32_t Start();
    void Update(float dt);
    void Clear() { m_current = 0; }

    virtual void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // A number outside -1 to the entry count makes the runner idle (logged). The entry's time counts
    // from zero again.
    virtual void Load(aPayloadReader& in, const cItemRefReader& refs);

    // 1-based number of the playing entry; 0 idle; -1 finished.
    int32_t GetCurrent() const { return m_current; }
    float GetTime() const { return m_time; }

    std::vector<Entry> m_entries;

private:
    void StartEntry(int32_t k);
    void FinishEntry(int32_t k);
    bool Playing(int32_t k) const;

    int32_t m_current = 0;
    float m_time = 0.0f;
};
