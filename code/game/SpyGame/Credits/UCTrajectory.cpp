/*
 * Parses the script's numbers and runs the trajectories that move and fade credits blocks.
 * CreateTrajectory makes an empty trajectory from a class name. Load then reads it from the
 * current script section, SetParam overrides single keys, Start resets its run, and Update
 * advances it, returning UPDATE_ flags that the server uses to start the next blocks. The curve
 * classes move the anchor along an aCurve; the position classes hold it still and drive a timed
 * fade level that TransformColour applies to alpha, per element in the cascade.
 */
#include "Credits/UCTrajectory.h"

#include <algorithm>
#include <cmath>

#include "Credits/UCParse.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace UC {

float ParseFloat(const std::string& text) {
    float value = 0.0f;
    ParseFloats(text, &value, 1);
    return value;
}

// Reads numbers one after another from where the previous one ended and stops at the first text
// that is not a number; a value beyond the limit, such as 3000000, is stored as 1000000.
int ParseFloats(const std::string& text, float* out, int count) {
    const char* at = text.c_str();
    int read = 0;
    while (read < count) {
        float value = 0.0f;
        const std::size_t used = string_readFloat(at, value);
        if (used == 0) break;
        out[read++] = std::clamp(value, -VALUE_LIMIT, VALUE_LIMIT);
        at += used;
    }
    return read;
}

int32_t ParseInt(const std::string& text) {
    return string_atol(text.c_str());
}

uint32_t ParseColour(const std::string& text) {
    return string_hexToUInt(text);
}

uint32_t ScaleAlpha(uint32_t argb, float factor) {
    // A zero, negative or NaN factor clears the alpha. Example: alpha 0xFF with factor 0.5 gives
    // 127.5, truncated to 0x7F.
    if (!(factor > 0.0f)) return argb & 0x00FFFFFFu;
    if (factor >= 1.0f) return argb;
    const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * factor);
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

std::unique_ptr<TrajectoryBase> CreateTrajectory(const std::string& className) {
    if (className == "Curve") return std::make_unique<TrCurve>();
    if (className == "GhostCurve") return std::make_unique<TrGhostCurve>();
    if (className == "Position") return std::make_unique<TrPos>();
    if (className == "RandomPosition") return std::make_unique<TrRandomPos>();
    if (className == "CascadePosition") return std::make_unique<TrCascadePos>();
    return nullptr;
}

// ---- TrCurve ----

void TrCurve::SetVector(const std::string& value) {
    // Numbers missing from the value stay 0, and each is truncated toward zero, so "10.7 600 10
    // -40.9" gives the points (10, 600) and (10, -40).
    float v[4] = {};
    ParseFloats(value, v, 4);
    m_curve.AddPoint(std::trunc(v[0]), std::trunc(v[1]));
    m_curve.AddPoint(std::trunc(v[2]), std::trunc(v[3]));
}

void TrCurve::Load(const aOptionsFile& script) {
    m_curve.Clear();
    // A Curve file takes precedence; Vector is read only when there is no Curve key, and a curve
    // from neither keeps no points.
    if (script.hasKey("Curve")) {
        const std::string file = script.getKey("Curve");
        if (!m_curve.LoadFile(file.c_str())) log_printf("UC::TrCurve: trajectory '%s' not found!", file.c_str());
    } else {
        const std::string vector = script.getKey("Vector");
        if (!vector.empty()) {
            m_curve.SetType(2);
            SetVector(vector);
        }
    }
    m_speed = ParseFloat(script.getKey("Speed"));
    // Interval defaults to 1, that is one block height between this block and the next.
    m_interval = script.hasKey("Interval") ? ParseFloat(script.getKey("Interval")) : 1.0f;
    m_intervalAsPix = script.hasKey("IntervalAsPix") && ParseInt(script.getKey("IntervalAsPix")) != 0;
}

void TrCurve::SetParam(const std::string& key, const std::string& value) {
    if (key == "Curve") {
        m_curve.LoadFile(value.c_str());
    } else if (key == "Vector") {
        m_curve.Clear();
        SetVector(value);
    } else if (key == "Speed") {
        m_speed = ParseFloat(value);
    } else if (key == "Interval") {
        m_interval = ParseFloat(value);
    } else if (key == "IntervalAsPix") {
        m_intervalAsPix = ParseInt(value) != 0;
    }
}

void TrCurve::Start() {
    // Resetting both flags makes the next-block signal and the finish each reported once per run.
    m_nextSignalled = false;
    m_finished = false;
    m_curve.Start();
}

void TrCurve::GetPosition(float& x, float& y) const {
    m_curve.GetPosition(x, y, nullptr);
}

int32_t TrCurve::Update(float dt) {
    // After finishing, every further update reports idle.
    if (m_finished) return UPDATE_IDLE;
    // A curve that cannot move (no points) has ended as well.
    const int moved = m_curve.Update(m_speed * dt);
    if (moved == aCurve::REACHED_END || moved == aCurve::NOT_PLAYING) {
        m_finished = true;
        return UPDATE_FINISHED;
    }
    if (m_nextSignalled) return UPDATE_RUNNING;
    // The gap is measured on y from the curve's first point. With a height of 40 from SetSize,
    // interval 1.5 gives 60 rows; as pixels, interval 10 gives 50.
    const float gap = m_intervalAsPix ? m_interval + m_height : m_interval * m_height;
    float x = 0.0f, y = 0.0f, firstX = 0.0f, firstY = 0.0f;
    m_curve.GetPosition(x, y, nullptr);
    m_curve.GetPoint(0, firstX, firstY);
    // Signals once per run; later frames report running until the curve ends.
    if (std::fabs(y - firstY) >= gap) {
        m_nextSignalled = true;
        return UPDATE_NEXT;
    }
    return UPDATE_RUNNING;
}

// ---- TrGhostCurve ----

float TrGhostCurve::GhostFactor(float y) {
    // Worked values: y 649 gives (730 - 649) / 162 = 0.5, y 0 gives 0.5, y 300 gives 1, and y
    // above 730 or below -50 gives 0.
    if (y > 730.0f) return 0.0f;
    if (y >= 568.0f) return (730.0f - y) / 162.0f;
    if (y > 50.0f) return 1.0f;
    if (y >= -50.0f) return (y + 50.0f) / 100.0f;
    return 0.0f;
}

int32_t TrGhostCurve::Update(float dt) {
    float x = 0.0f, y = 0.0f;
    // The factor uses the anchor before this frame's move.
    m_curve.GetPosition(x, y, nullptr);
    m_ghost = GhostFactor(y);
    return TrCurve::Update(dt);
}

// ---- TrPos ----

bool TrPos::SetTiming(const std::string& key, const std::string& value) {
    float* field = key == "FadeUpTime"      ? &m_fadeUpTime
                   : key == "FadeDnTime"    ? &m_fadeDnTime
                   : key == "PeriodShow"    ? &m_periodShow
                   : key == "PeriodAfterDn" ? &m_periodAfterDn
                                            : nullptr;
    if (field == nullptr) return false;
    *field = ParseFloat(value);
    return true;
}

void TrPos::LoadTiming(const aOptionsFile& script) {
    for (const char* key : {"FadeUpTime", "FadeDnTime", "PeriodShow", "PeriodAfterDn"}) {
        SetTiming(key, script.getKey(key));
    }
}

void TrPos::Load(const aOptionsFile& script) {
    // Numbers missing from Position keep the current coordinates.
    float p[2] = {m_x, m_y};
    ParseFloats(script.getKey("Position"), p, 2);
    m_x = p[0];
    m_y = p[1];
    LoadTiming(script);
}

void TrPos::SetParam(const std::string& key, const std::string& value) {
    if (key == "Position") {
        float p[2] = {m_x, m_y};
        ParseFloats(value, p, 2);
        m_x = p[0];
        m_y = p[1];
    } else {
        SetTiming(key, value);
    }
}

void TrPos::Start() {
    m_timer = 0.0f;
    m_done = false;
    m_phase = PHASE_UP;
    m_level = 0.0f;
}

void TrPos::GetPosition(float& x, float& y) const {
    x = m_x;
    y = m_y;
}

int32_t TrPos::Update(float dt) {
    if (m_done) return UPDATE_IDLE;
    switch (m_phase) {
        case PHASE_UP:
            m_timer += dt;
            // A zero or negative fade-up time gives full level on the first frame. Example:
            // fade-up 0.5 with dt 0.2 gives levels 0.4, then 0.8, then 1.2 capped at 1, and the
            // show phase begins.
            m_level = m_fadeUpTime > 0.0f ? m_timer / m_fadeUpTime : 1.0f;
            if (m_level >= 1.0f) {
                m_level = 1.0f;
                m_phase = PHASE_SHOW;
                // Time left over in a phase is not carried into the next one; each new phase
                // starts counting on the following update.
                m_timer = m_periodShow;
            }
            return UPDATE_RUNNING;
        case PHASE_SHOW:
            m_timer -= dt;
            if (m_timer <= 0.0f) {
                m_phase = PHASE_DOWN;
                m_timer = m_fadeDnTime;
            }
            return UPDATE_RUNNING;
        case PHASE_DOWN:
            m_timer -= dt;
            // The level falls from 1 to 0 as the fade-down timer runs out; a zero fade-down time
            // drops it at once.
            m_level = m_fadeDnTime > 0.0f ? m_timer / m_fadeDnTime : 0.0f;
            if (m_level <= 0.0f) {
                m_level = 0.0f;
                m_phase = PHASE_AFTER;
                m_timer = m_periodAfterDn;
            }
            return UPDATE_RUNNING;
        // The pause after the fade. At its end UPDATE_DONE_NEXT is reported once, which also lets
        // the next block start, and the trajectory is idle from then on.
        default:
            m_timer -= dt;
            if (m_timer <= 0.0f) {
                m_done = true;
                return UPDATE_DONE_NEXT;
            }
            return UPDATE_RUNNING;
    }
}

// ---- TrRandomPos ----

void TrRandomPos::SetRect(const std::string& value) {
    // Bounds that the value leaves out keep their current values; read numbers are truncated to
    // whole pixels.
    float r[4] = {static_cast<float>(m_left), static_cast<float>(m_top), static_cast<float>(m_right),
                  static_cast<float>(m_bottom)};
    ParseFloats(value, r, 4);
    m_left = static_cast<int32_t>(r[0]);
    m_top = static_cast<int32_t>(r[1]);
    m_right = static_cast<int32_t>(r[2]);
    m_bottom = static_cast<int32_t>(r[3]);
}

void TrRandomPos::Load(const aOptionsFile& script) {
    SetRect(script.getKey("Rect"));
    LoadTiming(script);
}

void TrRandomPos::SetParam(const std::string& key, const std::string& value) {
    if (key == "Rect") {
        SetRect(value);
    } else {
        SetTiming(key, value);
    }
}

namespace {

// A random point for a block of the size within [low, high]: the middle when it does not fit.
float randomAnchor(int32_t low, int32_t high, float size) {
    // Half the size, truncated, keeps the block inside the range, and the 64-bit sums avoid
    // overflow. Example: low 0, high 800 and size 200 give half 100, span 600 and an anchor from
    // 100 to 699; size 900 leaves no span and gives the middle, 400.
    const int32_t half = static_cast<int32_t>(std::clamp(size, 0.0f, VALUE_LIMIT)) / 2;
    const int64_t span = int64_t{high} - low - 2 * int64_t{half};
    if (span <= 0) return static_cast<float>((int64_t{low} + high) / 2);
    return static_cast<float>(low + half + a_rand() % span);
}

}  // namespace

void TrRandomPos::Start() {
    // The size used is the one SetSize gave before Start; a new point is drawn on every Start.
    TrPos::Start();
    m_x = randomAnchor(m_left, m_right, m_width);
    m_y = randomAnchor(m_top, m_bottom, m_height);
}

// ---- TrCascadePos ----

TrCascadePos::TrCascadePos() : m_items(1) {}

void TrCascadePos::SetCount(int32_t count) {
    if (count < 1 || count > MAX_ITEMS) {
        log_printf("UC::TrCascadePos: ItemsCount %d out of range", count);
        count = std::clamp(count, 1, MAX_ITEMS);
    }
    m_itemsCount = count;
    // New items copy the first one, including its timing; shrinking drops items from the end.
    const TrPos first = m_items.empty() ? TrPos() : m_items.front();
    m_items.resize(static_cast<std::size_t>(count), first);
}

void TrCascadePos::Load(const aOptionsFile& script) {
    float p[2] = {m_x, m_y};
    ParseFloats(script.getKey("Position"), p, 2);
    m_x = p[0];
    m_y = p[1];
    // Items are resized before they load, so every item reads the same Position and timing keys.
    SetCount(script.hasKey("ItemsCount") ? ParseInt(script.getKey("ItemsCount")) : 1);
    m_pause = ParseFloat(script.getKey("Pause"));
    for (TrPos& item : m_items) item.Load(script);
}

void TrCascadePos::SetParam(const std::string& key, const std::string& value) {
    // Every key reaches each item first, and TrPos ignores keys it does not know. New items made
    // by ItemsCount therefore copy a first item that already has the value.
    for (TrPos& item : m_items) item.SetParam(key, value);
    if (key == "Position") {
        float p[2] = {m_x, m_y};
        ParseFloats(value, p, 2);
        m_x = p[0];
        m_y = p[1];
    } else if (key == "ItemsCount") {
        SetCount(ParseInt(value));
    } else if (key == "Pause") {
        m_pause = ParseFloat(value);
    }
}

void TrCascadePos::Start() {
    m_timer = 0.0f;
    for (TrPos& item : m_items) item.Start();
}

void TrCascadePos::GetPosition(float& x, float& y) const {
    x = m_x;
    y = m_y;
}

int32_t TrCascadePos::ShownItems() const {
    const int32_t last = m_itemsCount - 1;
    // Without a pause every element shows at once.
    if (!(m_pause > 0.0f)) return last;
    // Example: pause 0.5 and timer 1.2 with four items give 2.4 steps, so items 0 to 2 show; the
    // result never passes the last index.
    const float steps = m_timer / m_pause;
    return steps >= static_cast<float>(last) ? last : static_cast<int32_t>(steps);
}

int32_t TrCascadePos::Update(float dt) {
    // The shown count is taken before the timer moves, and the timer stops once the last item
    // shows.
    const int32_t n = ShownItems();
    if (n < m_itemsCount - 1) m_timer += dt;
    int32_t result = UPDATE_RUNNING;
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t flags = m_items[static_cast<std::size_t>(i)].Update(dt);
        // Only the last item's flags become the cascade's result, so finishing and the next-block
        // signal follow the last element's cycle; until that item is updated, the result is
        // running.
        if (i == m_itemsCount - 1) result = flags;
    }
    return result;
}

uint32_t TrCascadePos::TransformColour(uint32_t argb) const {
    // Elements not shown yet, and elements beyond the items (a block with more elements than
    // "ItemsCount"), stay hidden.
    if (m_current < 0 || m_current > ShownItems()) return 0;
    return m_items[static_cast<std::size_t>(m_current)].TransformColour(argb);
}

}  // namespace UC
