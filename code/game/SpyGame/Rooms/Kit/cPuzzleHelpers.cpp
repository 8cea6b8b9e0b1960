/*
 * Draws index sequences for puzzle rooms and steps a chain of item animations. ShuffleNoRepeat
 * builds each position from a candidate list that up to four rules filter, and drops one rule per
 * pass until some candidate is left. cAutoAnimRunner keeps a 1-based current entry and the time
 * since that entry started. Start begins entry 1; each Update adds to the clock, may start the
 * next entry early once its delay has passed, and finishes the current entry when its item stops
 * playing, then starts the one after or ends at -1. Save and Load carry only the current entry
 * number.
 */
#include "Rooms/Kit/cPuzzleHelpers.h"

#include <algorithm>

#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"

void ShuffleNoRepeat(int32_t a, int32_t n, std::vector<uint16_t>& result, const std::vector<uint16_t>* excluded) {
    result.clear();
    if (a <= 0) return;
    // The clamp keeps every index within the range of uint16_t, the result's element type. A
    // negative n becomes 0, so nothing is allowed and the m == 0 branch returns.
    n = std::clamp(n, 0, 0x10000);
    std::vector<uint8_t> allowed(static_cast<std::size_t>(n), 1);
    if (excluded != nullptr) {
        for (uint16_t e : *excluded) {
            // Excluded values at or above n are ignored, and a duplicate only clears the same flag
            // again.
            if (e < n) allowed[e] = 0;
        }
    }
    const int32_t m = static_cast<int32_t>(std::count(allowed.begin(), allowed.end(), uint8_t{1}));
    if (m == 0) {
        log_printf("ShuffleNoRepeat(). No index to choose from (%d of %d excluded)", n - m, n);
        return;
    }
    result.reserve(static_cast<std::size_t>(a));
    std::vector<uint32_t> uses(static_cast<std::size_t>(n), 0);
    std::vector<uint16_t> candidates;
    candidates.reserve(static_cast<std::size_t>(n));
    uint32_t round = 0;
    int32_t last = -1;
    bool repeated = false;
    for (int32_t i = 0; i < a; ++i) {
        // A round is m consecutive positions. With a = 5 and m = 3, positions 0 to 2 are round 0
        // and positions 3 and 4 are round 1.
        if (i > 0 && i % m == 0) ++round;
        const bool lastPosition = i + 1 == a;
        // Strictest rules first; each pass drops one rule when the one before left nothing.
        for (int pass = 0; pass < 4; ++pass) {
            candidates.clear();
            for (int32_t k = 0; k < n; ++k) {
                if (allowed[static_cast<std::size_t>(k)] == 0) continue;
                if (pass < 3 && k == last) continue;
                // An index already drawn round + 1 times has had its turn in this round.
                if (pass < 2 && uses[static_cast<std::size_t>(k)] > round) continue;
                // Position i may not hold the number i, except at the last position.
                if (pass < 1 && k == i && !lastPosition) continue;
                candidates.push_back(static_cast<uint16_t>(k));
            }
            if (!candidates.empty()) {
                // Pass 3 is reached only when pass 2 found nothing, which means the one allowed
                // index was drawn last. This flag therefore marks the single-index case named in
                // the log.
                repeated = repeated || pass == 3;
                break;
            }
        }
        // candidates is not empty here, because pass 3 admits every allowed index and m is at
        // least 1. Example: with n = 3, nothing excluded and i = 0, pass 0 leaves {1, 2} and one
        // of them is drawn.
        const uint16_t index = candidates[static_cast<std::size_t>(a_rand()) % candidates.size()];
        result.push_back(index);
        ++uses[index];
        last = index;
    }
    if (repeated) log_printf("ShuffleNoRepeat(). Only one index to choose from, it repeats (%d of %d)", a, n);
}

// ---- animation chain ----

bool cAutoAnimRunner::Playing(int32_t k) const {
    // k is 1-based. An entry without an item counts as not playing, so Update finishes it on its
    // next call.
    const CSpyItem* item = m_entries[static_cast<std::size_t>(k - 1)].item;
    return item != nullptr && item->IsAnimPlaying();
}

void cAutoAnimRunner::StartEntry(int32_t k) {
    const Entry& e = m_entries[static_cast<std::size_t>(k - 1)];
    if (e.item != nullptr) {
        e.item->SetVisible(true);
        e.item->PlayAnim(true);
    }
    // m_time restarts at each start, so the next entry's delay counts from this entry's start.
    m_time = 0.0f;
    if (e.startSound != nullptr) e.startSound->play(false, -1.0f, -2.0f);
}

void cAutoAnimRunner::FinishEntry(int32_t k) {
    const Entry& e = m_entries[static_cast<std::size_t>(k - 1)];
    if (e.finishSound != nullptr) e.finishSound->play(false, -1.0f, -2.0f);
    if (e.hideAfterEnd && e.item != nullptr) e.item->SetVisible(false);
}

int32_t cAutoAnimRunner::Start() {
    if (m_entries.empty()) return 0;
    m_current = 1;
    StartEntry(1);
    return 1;
}

void cAutoAnimRunner::Update(float dt) {
    const int32_t count = static_cast<int32_t>(m_entries.size());
    if (m_current <= 0 || m_current > count) return;
    m_time += dt;
    // The loop may start several entries early in one call. After each early start it checks the
    // new current entry.
    while (Playing(m_current)) {
        // m_entries[m_current] is the next entry in 0-based terms, and this bound keeps the last
        // entry from starting early. Example: entry 2 has a delay of 0.5 and dt is 0.3; m_time
        // reaches 0.6 on the second call, and entry 2 starts.
        if (m_current < count - 1) {
            const float d = m_entries[static_cast<std::size_t>(m_current)].delay;
            if (d >= 0.0f && d <= m_time) {
                ++m_current;
                StartEntry(m_current);
                continue;
            }
        }
        return;
    }
    // A call finishes at most one entry. The next entry then starts at once, or the runner marks
    // the chain finished with -1.
    FinishEntry(m_current);
    if (m_current == count) {
        m_current = -1;
    } else {
        ++m_current;
        StartEntry(m_current);
    }
}

void cAutoAnimRunner::Save(aPayloadWriter& out, const CRoomBase*) const {
    out.writeInt(m_current);
}

void cAutoAnimRunner::Load(aPayloadReader& in, const cItemRefReader&) {
    const int32_t current = in.readInt();
    // When the read fails, m_current keeps its earlier value.
    if (!in.ok()) return;
    if (current < -1 || current > static_cast<int32_t>(m_entries.size())) {
        log_printf("cAutoAnimRunner::Load(). Entry %d of %d does not exist, the runner stays idle", current,
                   static_cast<int32_t>(m_entries.size()));
        m_current = 0;
        return;
    }
    m_current = current;
    // The time is not saved: a loaded entry counts its time from the load.
    m_time = 0.0f;
}
