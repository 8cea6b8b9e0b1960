#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Rooms/Kit/cItemRefs.h"
#include "gfx/a_font.h"
#include "util/a_string.h"

class aImage;
class aImageManager;
class CResManager;
class CRoomBase;
class CSpyItem;

// Formats the wide text from the format and its arguments (checked, never trusted) and draws it.
template <class... Args>
void DrawFormattedText(const aFont* font, float x, float y, uint32_t flags, std::u16string_view format,
                       const Args&... args) {
    if (font == nullptr) return;
    font->drawText(x, y, string_formatW(format, args...), flags);
}

// Fades items in and out over time. Entries are stepped and saved in the order their fades were
// started, so two saves of the same state are the same bytes.
//
// Record: default speed (float), default direction (byte), entry count, then per entry the item
// reference, speed (float) and fade out (byte).
class cItemFader {
public:
    struct Entry {
        CSpyItem* item = nullptr;
        float speed = 0.0f;
        bool fadeOut = false;
    };

    // Alpha units per second and fade out (true) or in, used when a start does not say.
    float m_defaultSpeed = 1.0f;
    bool m_defaultFadeOut = false;

    // direction: -1 the default, 1 out, anything else in; time above 0 gives the speed 1 / time.
    bool StartFade(CSpyItem* item, int32_t direction = -1, float time = 0.0f);
    void Update(float dt);
    // One step of the entry; true when its fade has ended.
    static bool StepItem(CSpyItem& item, const Entry& entry, float dt);
    void Clear() { m_entries.clear(); }
    std::size_t GetCount() const { return m_entries.size(); }
    bool IsFading(const CSpyItem* item) const;
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    // Speeds a saved fade may have: from a fade of a minute up to the largest finite speed.
    static constexpr float kSlowestSpeed = 1.0f / 60.0f;
    static constexpr float kFastestSpeed = std::numeric_limits<float>::max();
    static bool UsableSpeed(float speed);

    void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // Entries whose item no longer exists are dropped (logged). A cut record changes nothing. A
    // saved speed outside the usable range (0, negative, too slow to end, not a number) is logged
    // and replaced: an entry's by the default speed, the default's by the one the fader had.
    void Load(aPayloadReader& in, const cItemRefReader& refs);

private:
    std::vector<Entry> m_entries;
};

// A picture strip that scrolls, wrapping, inside an item's object rectangle.
//
// Record: position, target speed, speed, acceleration (floats), mirrored (byte), owner reference.
class cItemScroller {
public:
    void Init(bool mirrored, float speed, CSpyItem* owner, float acceleration);
    void Clear() { m_position = 0.0f; }
    void SetTarget(float target) { m_targetSpeed = target; }
    // The position stays in [0, owner width) whichever way the strip runs.
    void Update(float dt);
    // Draws the picture named like the owner from the image list, wrapped at the scroll offset. The
    // picture is looked up by name once, and again only when the images or the list change.
    void Draw(CResManager* hub, const char* imageList, uint32_t color) const;
    void DrawStrip(CResManager* hub, const char* imageList, uint32_t color) const { Draw(hub, imageList, color); }

    void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // An owner that no longer exists loads as none (logged): the strip then stands still.
    void Load(aPayloadReader& in, const cItemRefReader& refs);

    float GetPosition() const { return m_position; }
    void SetPosition(float position) { m_position = position; }
    float GetSpeed() const { return m_speed; }
    float GetTargetSpeed() const { return m_targetSpeed; }
    float GetAcceleration() const { return m_acceleration; }
    bool IsMirrored() const { return m_mirrored; }
    CSpyItem* GetOwner() const { return m_owner; }
    // The offset the strip is drawn at.
    float GetOffset() const;

private:
    float m_position = 0.0f;
    float m_targetSpeed = 0.0f;
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    bool m_mirrored = false;
    CSpyItem* m_owner = nullptr;
    mutable bool m_missingLogged = false;  // the owner's picture was found missing and said so

    // The owner's picture as the last look-up found it (null: none), and what that look-up asked.
    const aImage* FindPicture(aImageManager& images, const char* list) const;
    void ForgetPicture();
    mutable bool m_pictureKnown = false;
    mutable const aImage* m_picture = nullptr;
    mutable const aImageManager* m_pictureManager = nullptr;
    mutable uint64_t m_pictureStamp = 0;
    mutable std::string m_pictureList;
};

// Floating texts over a room that grow while they fade out.
//
// Record: label count, then per label font name, text (wide), draw flags, x, y, mode, alpha, scale.
class cTextLabels {
public:
    struct Label {
        std::string fontName;
        std::u16string text;
        int32_t flags = 0;
        float x = 0.0f;
        float y = 0.0f;
        aFont* font = nullptr;  // not owned; null when the font is gone (the label is then not drawn)
        int32_t mode = 0;       // 0 slow fade, 1 fast fade, other: still
        float alpha = 1.0f;
        float scale = 1.0f;
    };

    // Nothing is added when the font does not exist.
    void Add(const std::string& fontName, const std::u16string& text, float x, float y, int32_t mode,
             int32_t flags = 0);
    bool Has(std::u16string_view text) const;
    void Update(float dt);
    // Every label's text is drawn as it is, never as a format.
    void Draw() const;
    void Clear() { m_labels.clear(); }
    const std::vector<Label>& GetLabels() const { return m_labels; }

    void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    void Load(aPayloadReader& in, const cItemRefReader& refs);

private:
    std::vector<Label> m_labels;
};
