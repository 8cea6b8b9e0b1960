/*
 * Three room helpers with saved state. The fader moves each listed item's alpha toward 0 or 1
 * every frame and drops an entry once its fade ends. The scroller advances a position that wraps
 * inside its owner item's width, eases its speed toward a target, and draws the owner's picture at
 * that offset. The labels shrink their alpha and grow their scale until they vanish. Each Load
 * reads the whole record into locals and keeps it only if the reader is still ok, so a cut record
 * leaves the fader and scroller as they were.
 */
#include "Rooms/Kit/cItemFader.h"

#include <algorithm>
#include <cmath>

#include "Rooms/Kit/cRoomTransform.h"
#include "a_resmanager.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"

// ---- fader ----

bool cItemFader::UsableSpeed(float speed) { return speed >= kSlowestSpeed && speed <= kFastestSpeed; }

// The item's alpha changes at once for a fade-in of a hidden item, and a second start on the same
// item overwrites its entry in place, so each item has at most one entry and keeps its place in
// the save order.
bool cItemFader::StartFade(CSpyItem* item, int32_t direction, float time) {
    if (item == nullptr) return false;
    Entry entry;
    entry.item = item;
    // -1 takes the default direction, 1 fades out, and any other value fades in.
    entry.fadeOut = direction == -1 ? m_defaultFadeOut : direction == 1;
    // For example, a time of 2 gives 0.5 alpha per second; a time of 0 or less takes the default
    // speed.
    entry.speed = time > 0.0f ? 1.0f / time : m_defaultSpeed;
    // A hidden item would otherwise fade in from whatever alpha it was left at.
    if (!entry.fadeOut && !item->IsVisible()) item->SetAlpha(0.0f, true);
    item->SetVisible(true);
    // A step of 0 time writes the alpha back without moving it, so the item shows its start alpha
    // before the next Update.
    StepItem(*item, entry, 0.0f);
    for (Entry& e : m_entries) {
        if (e.item == item) {
            e = entry;
            return true;
        }
    }
    m_entries.push_back(entry);
    return true;
}

bool cItemFader::StepItem(CSpyItem& item, const Entry& entry, float dt) {
    float a = item.GetAlpha();
    bool finished = false;
    // For example, alpha 0.3 at speed 0.5 with dt 1 reaches -0.2, so the item is hidden and the
    // fade ends.
    if (entry.fadeOut) {
        a -= dt * entry.speed;
        if (a < 0.0f) {
            item.SetVisible(false);
            // The alpha is reset to 1 once the item is hidden, so a later plain SetVisible shows
            // it opaque and not faded.
            a = 1.0f;
            finished = true;
        }
    } else {
        a += dt * entry.speed;
        // An alpha that is exactly 1 does not end the fade; it ends on the first later step that
        // pushes it above 1.
        if (a > 1.0f) {
            a = 1.0f;
            finished = true;
        }
    }
    item.SetAlpha(a, true);
    return finished;
}

void cItemFader::Update(float dt) {
    // The predicate steps each entry and removes it once its fade ends. remove_if keeps the order
    // of the entries that remain, which keeps later saves in start order.
    auto end = std::remove_if(m_entries.begin(), m_entries.end(),
                              [dt](const Entry& e) { return StepItem(*e.item, e, dt); });
    m_entries.erase(end, m_entries.end());
}

bool cItemFader::IsFading(const CSpyItem* item) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [item](const Entry& e) { return e.item == item; });
}

void cItemFader::Save(aPayloadWriter& out, const CRoomBase*) const {
    out.writeFloat(m_defaultSpeed);
    out.writeFlag(m_defaultFadeOut);
    out.writeCount(m_entries.size());
    for (const Entry& e : m_entries) {
        itemrefs::WriteItemRef(out, e.item);
        out.writeFloat(e.speed);
        out.writeFlag(e.fadeOut);
    }
}

void cItemFader::Load(aPayloadReader& in, const cItemRefReader& refs) {
    const float speed = in.readFloat();
    const bool fadeOut = in.readFlag();
    // Each entry takes at least 7 bytes: an empty reference of 2, a 4-byte float and a 1-byte
    // flag.
    const uint32_t n = itemrefs::ReadCount(in, itemrefs::REF_MIN_SIZE + 4 + 1, "cItemFader::Load()");
    std::vector<Entry> entries;
    entries.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        Entry e;
        e.item = refs.ReadItemRef(in);
        e.speed = in.readFloat();
        e.fadeOut = in.readFlag();
        if (e.item != nullptr) {
            entries.push_back(e);
        } else if (in.ok()) {
            log_puts("cItemFader::Load(). A fading item no longer exists, its fade is dropped");
        }
    }
    if (!in.ok()) return;
    // A speed of 0, a negative or a very small one would hold a fade (and the room waiting for it)
    // for good: the default speed stands in, and the room's own default for a bad default.
    if (!UsableSpeed(speed)) log_puts("cItemFader::Load(). A default speed that ends no fade, the room's kept");
    // NaN fails both comparisons in UsableSpeed and counts as unusable. For example, 0.01 is below
    // 1/60 (about 0.0167) and is rejected.
    if (UsableSpeed(speed)) m_defaultSpeed = speed;
    bool replaced = false;
    for (Entry& e : entries) {
        if (UsableSpeed(e.speed)) continue;
        // m_defaultSpeed was set just above, so a usable loaded default is the one put in here.
        e.speed = m_defaultSpeed;
        replaced = true;
    }
    if (replaced) log_puts("cItemFader::Load(). A fade's speed ends no fade, the default speed is used");
    m_defaultFadeOut = fadeOut;
    m_entries = std::move(entries);
}

// ---- scroller ----

void cItemScroller::Init(bool mirrored, float speed, CSpyItem* owner, float acceleration) {
    // Speed and target start equal, so there is no ramp-up. Forgetting the picture makes the next
    // Draw look up the new owner's picture.
    m_mirrored = mirrored;
    m_targetSpeed = speed;
    m_speed = speed;
    m_owner = owner;
    m_acceleration = acceleration;
    ForgetPicture();
}

void cItemScroller::Update(float dt) {
    if (m_owner == nullptr) return;
    const float width = m_owner->GetWidth();
    float p = m_position + dt * m_speed;
    // A width of 0, a negative width or NaN, or a position that is no longer finite, puts the
    // strip back at 0.
    if (!(width > 0.0f) || !std::isfinite(p)) {
        p = 0.0f;
    } else if (p < 0.0f || p >= width) {
        // For example, with width 100 a position of 130 becomes 30, and -10 becomes -10 from fmod
        // and then 90.
        p = std::fmod(p, width);
        if (p < 0.0f) p += width;
        if (p >= width) p = 0.0f;  // a tiny negative rest rounds up to the width
    }
    m_position = p;
    // The speed changes after the position has moved, so this frame moves at the old speed. It
    // steps by dt times the acceleration toward the target.
    if (m_targetSpeed < m_speed) {
        m_speed -= dt * m_acceleration;
    } else if (m_targetSpeed > m_speed) {
        m_speed += dt * m_acceleration;
    }
}

float cItemScroller::GetOffset() const {
    if (m_owner == nullptr) return m_position;
    // A mirrored strip counts from the right edge, so its offset lies in (0, width].
    return m_mirrored ? m_owner->GetWidth() - m_position : m_position;
}

const aImage* cItemScroller::FindPicture(aImageManager& images, const char* list) const {
    // Looked up by name only when the owner, the manager, the list or the images changed; a frame
    // otherwise reuses what the last look-up found (also that there was nothing).
    if (m_pictureKnown && m_pictureManager == &images && m_pictureStamp == aImageManager::GetChangeCount() &&
        m_pictureList == list) {
        return m_picture;
    }
    // Draw only calls this after checking that the owner is not null.
    const char* name = m_owner->GetKeyRef().GetItemName().c_str();
    m_pictureKnown = true;
    m_pictureManager = &images;
    m_pictureStamp = aImageManager::GetChangeCount();
    m_pictureList = list;
    // Asked first, so that a missing picture is said once and not every frame.
    m_picture = images.HasImage(name, list) ? images.GetImage(name, list) : nullptr;
    if (m_picture == nullptr && !m_missingLogged) {
        log_printf("cItemScroller::Draw(). No picture '%s' in '%s': the scroller draws nothing", name, list);
        // The flag is reset only by ForgetPicture, so the log appears once per Init or Load.
        m_missingLogged = true;
    }
    return m_picture;
}

void cItemScroller::ForgetPicture() {
    m_pictureKnown = false;
    m_picture = nullptr;
    m_pictureManager = nullptr;
    m_missingLogged = false;
}

void cItemScroller::Draw(CResManager* hub, const char* imageList, uint32_t color) const {
    if (m_owner == nullptr || hub == nullptr || hub->GetImageManager() == nullptr) return;
    // A null list is looked up as an empty list name.
    const aImage* picture = FindPicture(*hub->GetImageManager(), imageList != nullptr ? imageList : "");
    if (picture == nullptr) return;
    aRect source;
    // The source rectangle is the whole picture, with each side clamped into the 16-bit range of
    // aRect.
    source.Set(0, 0, static_cast<uint16_t>(std::clamp(picture->GetWidth(), 0, 0xFFFF)),
               static_cast<uint16_t>(std::clamp(picture->GetHeight(), 0, 0xFFFF)));
    DrawImageWrapped(*picture, source, GetItemObjectRect(m_owner), color, 0.0f, GetOffset(), false);
}

void cItemScroller::Save(aPayloadWriter& out, const CRoomBase*) const {
    out.writeFloat(m_position);
    out.writeFloat(m_targetSpeed);
    out.writeFloat(m_speed);
    out.writeFloat(m_acceleration);
    out.writeFlag(m_mirrored);
    itemrefs::WriteItemRef(out, m_owner);
}

void cItemScroller::Load(aPayloadReader& in, const cItemRefReader& refs) {
    const float position = in.readFloat();
    const float target = in.readFloat();
    const float speed = in.readFloat();
    const float acceleration = in.readFloat();
    const bool mirrored = in.readFlag();
    const std::size_t refStart = in.position();
    CSpyItem* owner = refs.ReadItemRef(in);
    if (!in.ok()) return;
    // An empty reference takes exactly REF_MIN_SIZE bytes and means there was no owner. More bytes
    // read means names were saved whose item is now gone.
    if (owner == nullptr && in.position() > refStart + itemrefs::REF_MIN_SIZE) {
        log_puts("cItemScroller::Load(). The strip's owner item no longer exists");
    }
    m_position = position;
    m_targetSpeed = target;
    m_speed = speed;
    m_acceleration = acceleration;
    m_mirrored = mirrored;
    m_owner = owner;
    // A loaded owner may differ from the one before, so the cached picture is dropped.
    ForgetPicture();
}

// ---- labels ----

namespace {

aFont* findFont(const std::string& name) {
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    // With no GUI server there are no fonts, and the caller gets null.
    return gui != nullptr ? gui->GetFont(name) : nullptr;
}

uint32_t alphaByte(float alpha) {
    if (alpha >= 1.0f) return 255;
    // The test also catches NaN, which gives 0. For example, an alpha of 0.5 gives 127.5 + 0.5,
    // which truncates to 128.
    if (!(alpha > 0.0f)) return 0;
    return static_cast<uint32_t>(alpha * 255.0f + 0.5f);
}

}  // namespace

void cTextLabels::Add(const std::string& fontName, const std::u16string& text, float x, float y, int32_t mode,
                      int32_t flags) {
    aFont* font = findFont(fontName);
    if (font == nullptr) return;
    Label l;
    // The name is kept next to the font pointer so that Save can write it and Load can find the
    // font again.
    l.fontName = fontName;
    l.text = text;
    l.flags = flags;
    l.x = x;
    l.y = y;
    l.font = font;
    l.mode = mode;
    m_labels.push_back(std::move(l));
}

bool cTextLabels::Has(std::u16string_view text) const {
    return std::any_of(m_labels.begin(), m_labels.end(), [text](const Label& l) { return l.text == text; });
}

void cTextLabels::Update(float dt) {
    for (Label& l : m_labels) {
        // Starting from alpha 1, mode 0 vanishes after 2 seconds and mode 1 after 1 second. Labels
        // in any other mode never change and are never removed here.
        if (l.mode == 0) {
            l.alpha -= dt * 0.5f;
            l.scale += dt * 0.5f;
        } else if (l.mode == 1) {
            l.alpha -= dt;
            l.scale += dt;
        }
    }
    auto end = std::remove_if(m_labels.begin(), m_labels.end(),
                              [](const Label& l) { return (l.mode == 0 || l.mode == 1) && l.alpha <= 0.0f; });
    m_labels.erase(end, m_labels.end());
}

void cTextLabels::Draw() const {
    for (const Label& l : m_labels) {
        if (l.font == nullptr) continue;
        // The font is shared between labels, so its colour and size are set again for each label
        // before it draws. The colour is white with the label's alpha.
        l.font->setColor(ColorWithAlpha(0xFFFFFFu, alphaByte(l.alpha)));
        l.font->setSize(l.scale);
        l.font->drawText(l.x, l.y, l.text, static_cast<uint32_t>(l.flags));
    }
}

void cTextLabels::Save(aPayloadWriter& out, const CRoomBase*) const {
    out.writeCount(m_labels.size());
    for (const Label& l : m_labels) {
        out.writeString(l.fontName);
        out.writeWString(l.text);
        out.writeInt(l.flags);
        out.writeFloat(l.x);
        out.writeFloat(l.y);
        out.writeInt(l.mode);
        out.writeFloat(l.alpha);
        out.writeFloat(l.scale);
    }
}

void cTextLabels::Load(aPayloadReader& in, const cItemRefReader&) {
    // The labels are cleared first, so a cut record leaves no labels, unlike the fader and the
    // scroller.
    m_labels.clear();
    // An empty font name, an empty text and six 32-bit fields.
    const uint32_t n = itemrefs::ReadCount(in, 1 + 2 + 6 * 4, "cTextLabels::Load()");
    std::vector<Label> labels;
    labels.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        Label l;
        l.fontName = in.readString();
        l.text = in.readWString();
        l.flags = in.readInt();
        l.x = in.readFloat();
        l.y = in.readFloat();
        l.mode = in.readInt();
        l.alpha = in.readFloat();
        l.scale = in.readFloat();
        if (!in.ok()) break;
        // A font that is missing now is stored as null, and Draw skips that label.
        l.font = findFont(l.fontName);
        labels.push_back(std::move(l));
    }
    if (in.ok()) m_labels = std::move(labels);
}
