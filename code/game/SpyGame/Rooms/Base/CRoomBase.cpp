// The room's model, its simple operations and the helpers rooms share. Loading lives in
// CRoomBaseLoad.cpp, drawing in CRoomBaseRender.cpp, saving in CRoomBaseSave.cpp; play and hints in
// the sections at the end of this file.

#include "Rooms/Base/CRoomBase.h"

#include <algorithm>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_imagemanager.h"
#include "gui_widget.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_payload.h"

// ---- flags

aPayloadReader& CRoomPropertys::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    // All four flags are read before any is changed, so a short or broken payload leaves the
    // room's flags as they were; the order must match SaveSelf.
    const bool a = in.readFlag();
    const bool b = in.readFlag();
    const bool c = in.readFlag();
    const bool d = in.readFlag();
    if (!in.ok()) return in;
    hintsTip = a;
    showInventory = b;
    canSolve = c;
    showBadClickSigns = d;
    return in;
}

// Written in the order LoadSelf reads them; changing one order without the other swaps the flags
// in every saved game.
aPayloadWriter& CRoomPropertys::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    out.writeFlag(hintsTip);
    out.writeFlag(showInventory);
    out.writeFlag(canSolve);
    out.writeFlag(showBadClickSigns);
    return out;
}

// ---- model

const char* const CRoomBase::kHintFlagKeys[HINT_FLAG_COUNT] = {
    "HintsForRoomTaskQuestItems", "HintsForRoomTaskClickItems", "HintsForRoomTaskUseItems",
    "HintsForInvTaskQuestItems",  "HintsForInvTaskClickItems",  "HintsForInvTaskUseItems",
    "HintsForQuestItems",         "HintsForClickUseItems",      "HintsForLockedItems",
    "HintsForMagicStarsDoors"};

CRoomBase::CRoomBase() {
    // Every hint switch starts on, so a room whose settings name none of them offers all kinds of
    // hints.
    m_hintFlags.fill(true);
    m_services.Attach(nullptr, nullptr, &m_name);
}

// The qualified call runs the base's release; overrides are not reached here because their part of
// the object is already destroyed.
CRoomBase::~CRoomBase() { CRoomBase::ReleaseResources(); }

// Null before the room is attached to a resource manager, so each caller checks the result.
aImageManager* CRoomBase::Images() const { return m_resManager != nullptr ? m_resManager->GetImageManager() : nullptr; }

aSoundManager* CRoomBase::Sounds() const { return m_resManager != nullptr ? m_resManager->GetSoundManager() : nullptr; }

aSound* CRoomBase::GetSound(const std::string& name) const {
    aSoundManager* sounds = Sounds();
    if (sounds == nullptr) return nullptr;
    // The manager logs every miss of GetSound, so the silent fallback asks first.
    if (sounds->HasSound(name, m_name)) return KeepRoomSound(sounds->GetSound(name, m_name));
    // A name missing from both groups gives null without calling GetSound, so nothing is logged; a
    // global sound is not kept, so StopRoomSounds leaves it playing.
    return sounds->HasSound(name, std::string()) ? sounds->GetSound(name, std::string()) : nullptr;
}

aSound* CRoomBase::GetSoundFromIni(const aOptionsFile& settings, const char* key) const {
    // Through the room's reader: a name of no sound is told once, and none is played.
    return cRoomValues(*this, const_cast<aOptionsFile&>(settings)).Sound(key, "");
}

aSound* CRoomBase::KeepRoomSound(aSound* sound) const {
    // Each sound is kept once, so StopRoomSounds stops it once; the list is mutable so that const
    // lookups can record what they found.
    if (sound != nullptr && std::find(m_roomSounds.begin(), m_roomSounds.end(), sound) == m_roomSounds.end()) {
        m_roomSounds.push_back(sound);
    }
    return sound;
}

void CRoomBase::StopRoomSounds() {
    m_ambient.Stop();
    // The entry sound sits in the sound slots rather than the kept list, so it is stopped here by
    // itself, and only when one was loaded.
    if (aSound* entry = m_sounds[SOUND_ENTRY]; entry != nullptr && entry->isPlaying()) entry->stop();
    // Entries are never null, since KeepRoomSound skips null sounds.
    for (aSound* sound : m_roomSounds) {
        if (sound->isPlaying()) sound->stop();
    }
}

int32_t CRoomBase::CountHiddenItems() const {
    int32_t hidden = 0;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        // Counts by index over the manager, so every item is checked whatever its kind.
        if (!m_items.GetItemAt(i)->IsVisible()) ++hidden;
    }
    return hidden;
}

void CRoomBase::ShowMessage(const std::string& textId) {
    // An empty id, or a room without an interface, shows nothing.
    if (textId.empty() || m_interface == nullptr) return;
    m_interface->ShowMessage(textId, m_name, true);
}

std::u16string CRoomBase::GetText(const std::string& id) const {
    // Without a resource manager the text is empty and no lookup is made.
    return m_resManager != nullptr ? m_resManager->GetString(id.c_str(), m_name.c_str()) : std::u16string();
}

void CRoomBase::ShowHintText() {
    if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    ShowMessage("HINT_TEXT");
}

// ---- helpers

uint32_t MakeColor(float a, float r, float g, float b) {
    // Alpha goes to the top byte, then red, green and blue; for example (1, 0, 0, 1) gives
    // 0xFF0000FF.
    return (static_cast<uint32_t>(c_colorByte(a * 255.0f)) << 24) | (static_cast<uint32_t>(c_colorByte(r * 255.0f)) << 16) |
           (static_cast<uint32_t>(c_colorByte(g * 255.0f)) << 8) | static_cast<uint32_t>(c_colorByte(b * 255.0f));
}

void DrawImagePart(const aImage& image, float x, float y, uint32_t colour, const aVector2* scale, float rotation,
                   const aVector2* centre) {
    aRect source;
    // The source rectangle spans the whole image from its top-left corner, so nothing is cropped.
    source.Set(0, 0, static_cast<uint16_t>(image.GetWidth()), static_cast<uint16_t>(image.GetHeight()));
    image.Draw(aVector2{x, y}, source, colour, scale, rotation, centre);
}

bool IsPointInWidget(const GUI::Widget* widget, int32_t x, int32_t y) {
    // A null or hidden widget never holds the point, whatever its rectangle.
    if (widget == nullptr || !widget->IsVisible()) return false;
    return widget->GetScreenRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

