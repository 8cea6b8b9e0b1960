#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "items/CItemKey.h"
#include "items/objects/CSpyObject.h"
#include "util/a_log.h"
#include "util/a_save_load.h"

class aOptionsFile;
class aParticleSystem;
class aSound;
class CRoomsManager;
class CSpyItemManager;
class CSpyObjManager;

// Lets room helpers place an item at a point of its room: the room's position and scale (read
// through the room's own fields, so they follow the room) and the item.
template <class T>
struct CScrAdapter {
    const aVector2* roomPos = nullptr;
    const aVector2* roomScale = nullptr;
    T* item = nullptr;
};

// One thing of a room that the game logic knows: a hidden object, a quest item, a thing to click or
// to use something on, or scenery. Configured once from its section of the room's merged items file,
// shown through up to three scene objects (main, hover, locked) of its room. Main thread only.
//
// Save block (little-endian, no padding): in inventory, visible, applied, highlight, win met,
// highlight on mouse hover (bytes); flash mode (32 bits); flash phase (float); flash rising, magic
// stars, highlight when locked, mouse over, disabled, disabled again (the later copy wins), locked,
// shadow enabled, was playing (bytes); restart countdown (float); user data (zero-terminated); the
// animation sound's state block; animation sound started (byte).
class CSpyItem : public SaveLoadEntity {
public:
    // The win conditions of "IsWinItem".
    enum class WinKind : uint8_t { None, ClickUse, InInventory, Examine, Unlocked };

    CSpyItem();
    ~CSpyItem() override;
    CSpyItem(const CSpyItem&) = delete;
    CSpyItem& operator=(const CSpyItem&) = delete;

    // The whole block (with the sound state) is read before any of it is applied: a cut block
    // leaves the item as it was. A sound state without a sound to take it is read and dropped.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    static const char* GetClassStaticName() { return "Item"; }
    virtual const char* GetClassName() const { return GetClassStaticName(); }
    virtual void Init(const CItemKey& key, CRoomsManager* roomsManager, CSpyItemManager* itemManager,
                      CSpyObjManager* objManager);
    // Reads the keys of the reader's current section.
    virtual void OneTimeInit(aOptionsFile& reader);
    virtual void Reset();
    virtual void CheckUnlock();
    virtual void FrameMove(float dt);
    virtual void FrameMoveObject(float dt);
    // The update of an item that only the room's cursor drawing shows: FrameMove as though it were
    // shown, without showing and hiding it; its animation sound stays paused while it is hidden.
    void FrameMoveAsCursorImage(float dt);
    virtual void EmptyHook() {}
    virtual void Deactivate();
    virtual void Render();
    virtual void RenderIcon();
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetInInventory(bool inInventory);
    virtual bool IsInInventory() const { return m_inInventory; }
    // The locked object's test while locked and it has one, else the main object's; the answer is
    // kept as the mouse-over flag (a shadow item answers false and keeps its flag).
    virtual bool HitTest(int32_t x, int32_t y);
    // A box holding every point HitTest can accept (both objects it may test joined), for the item
    // kinds that keep this class's HitTest and objects that can name their box; false otherwise.
    // It holds while the hit layout generation and the pictures' size generation stay the same.
    bool GetHitBounds(CSpyObject::HitBox& box) const;
    // What HitTest does at a point it turns away, for callers that know it would without asking.
    void NoteMissedHitTest() {
        if (!m_isShadow) SetMouseOver(false);
    }
    virtual bool OnClickUse();
    virtual void SetVisible(bool visible);
    virtual CScrAdapter<CSpyItem>* GetScrAdapter() const { return m_scrAdapter.get(); }
    virtual aVector2 GetPos() const;
    virtual aVector2 GetCenterOffset() const;
    virtual aVector2 GetStartPos() const;
    virtual void SetPosInt(int16_t x, int16_t y, bool withShadow);
    virtual void SetPos(const aVector2& pos, bool withShadow);
    virtual float GetAngle() const;
    virtual void SetAngle(float angle, bool withShadow);
    virtual aVector2 GetPivot() const;
    virtual void SetPivot(const aVector2& pivot, bool withShadow);
    virtual aVector2 GetZoom() const;
    virtual aVector2 GetStartZoom() const;
    virtual void SetZoom(const aVector2& zoom, bool keepCentre, bool withShadow);
    virtual bool IsInventoryItem() const { return m_questKind == 1 || m_questKind == 2; }
    virtual bool IsCursorItem() const { return m_questKind == 2 || m_questKind == 3; }
    // True for the kinds that take the player to another room (doors and close-ups).
    virtual bool LeadsToRoom() const { return false; }
    virtual std::string GetUsedItem() const { return m_usedItem; }
    virtual bool ApplyItem(const std::string& itemName);
    virtual bool IsNotVanishOnApply() const { return m_notVanishOnApply; }
    virtual void SetDisabled(bool disabled) { m_disabled = disabled; }
    virtual void Unlock(bool withSound);
    // Closes the item until it is unlocked again (by Unlock, or for an item with a used item by
    // applying that item), also an item without a used item or dependencies.
    virtual void Lock();
    virtual bool CanUnlock() const;
    virtual bool IsAutoActivateOnUnlock() const { return m_autoActivateOnUnlock; }
    virtual bool IsLocked() const { return m_locked || m_disabled; }
    virtual bool IsDisabled() const { return m_disabled; }
    virtual void SetHighlight(bool on) { m_highlight = on; }
    virtual bool IsHighlight() const { return m_highlight; }
    virtual void SetHighlightOnMouseHover(bool on) { m_highlightOnMouseHover = on; }
    virtual void SetFlashMode(int32_t mode) { m_flashMode = mode; }
    virtual void SetMagicStars(bool on);
    virtual bool IsMagicStars() const { return m_magicStarsOn; }
    virtual void SetHighlightForLocked(bool on) { m_highlightForLocked = on; }
    virtual bool IsHighlightForLocked() const { return m_highlightForLocked; }
    virtual float GetWidth() const;
    virtual uint16_t GetRoundedWidth() const;
    virtual float GetHeight() const;
    virtual uint16_t GetRoundedHeight() const;
    virtual uint32_t GetColor() const;
    virtual uint32_t GetStartColor() const;
    virtual void SetColor(uint32_t color, bool withShadow);
    virtual bool IsWinConditionMet() const { return m_winMet; }
    virtual std::string GetGroup() const { return m_group; }
    virtual void SetText(const std::u16string& text);
    virtual std::u16string GetText() const;
    virtual void PlayAnim(bool withShadow);
    virtual bool IsAnimPlaying() const;
    virtual void SetPaused(bool paused, bool withShadow);
    virtual bool CanAutoPick() const;

    // Draws the item exactly as Render would if it were visible (with its shadow item when asked),
    // changing nothing: no sound, no visibility, no win condition. Rooms draw picked and cursor
    // items with it instead of showing and hiding them around the draw.
    void RenderAsVisible(bool withShadow);
    // Draws the shown object as a copy with its top-left corner at `pos` in `colour` (a faint copy,
    // a piece drawn where it is dragged), changing nothing of the item: not its position, colour or
    // visibility, no sound, no magic stars, no hit layout.
    void RenderAt(const aVector2& pos, uint32_t colour);
    // The same, turned by `angle` (radians) instead of the item's own angle.
    void RenderAt(const aVector2& pos, uint32_t colour, float angle);

    CItemKey GetKey() const { return m_key; }
    const CItemKey& GetKeyRef() const { return m_key; }
    bool IsNamed(const std::string& name) const { return m_key.GetItemName() == name; }
    std::string GetISpyGroup() const { return m_iSpyGroup; }
    const std::string& GetGroupRef() const { return m_group; }
    const std::string& GetISpyGroupRef() const { return m_iSpyGroup; }
    std::string GetUserData() const { return m_userData; }
    void SetUserData(const std::string& data) { m_userData = data; }
    CSpyObject* GetObject() const { return m_mainObject; }
    // Key texts relative to the item's room: a text without a room names an item of the own item
    // manager; keys of other rooms are resolved by the rooms manager, and to nothing without one.
    bool HasItemByKey(const std::string& keyText) const;
    CSpyItem* GetItemByKey(const std::string& keyText) const;
    aSound* GetSoundFromIni(aOptionsFile& reader, const char* key) const;
    // The sound of that name in the item's room, else the shared one of that name.
    aSound* SoundNamed(const std::string& name) const;
    float GetAlpha() const;
    void SetAlpha(float alpha, bool withShadow);
    void SetShadowVisible(bool visible);
    bool CheckDepFromAccess() const;
    bool CheckDepFromVisible() const;
    bool CheckDepFromInvisible() const;
    // Every field of the other item, shared pointers and object pointers included.
    void CopyFrom(const CSpyItem& other);
    // Gives the item its room's screen adapter (the room's position and scale fields).
    void MakeScrAdapter(const aVector2* roomPos, const aVector2* roomScale);

    // Read-only views used by rooms, find lists and tests.
    const std::string& GetMainObjectName() const { return m_objectName; }
    bool IsShadow() const { return m_isShadow; }
    CSpyItem* GetShadowItem() const { return m_shadowItem; }
    CSpyObject* GetHoverObject() const { return m_hoverObject; }
    CSpyObject* GetLockedObject() const { return m_lockedObject; }
    aParticleSystem* GetMagicStarsSystem() const { return m_magicStars.get(); }
    bool IsISpyItem() const { return m_isISpyItem; }
    bool IsDisableCheat() const { return m_disableCheat; }
    uint8_t GetDiffLevel() const { return m_diffLevel; }
    int32_t GetQuestKind() const { return m_questKind; }
    int32_t GetFlashMode() const { return m_flashMode; }
    float GetFlashPhase() const { return m_flashPhase; }
    aVector2 GetCursorHotSpot() const { return m_cursorHotSpot; }
    float GetRestartMin() const { return m_restartMin; }
    float GetRestartMax() const { return m_restartMax; }
    float GetRestartCountdown() const { return m_restartCountdown; }
    bool IsApplied() const { return m_applied; }
    bool IsMouseOver() const { return m_mouseOver; }
    // The items whose mouse-over flag is set, one after the other (in no particular order).
    static CSpyItem* FirstMouseOverItem() { return s_mouseOverFirst; }
    CSpyItem* NextMouseOverItem() const { return m_mouseOverNext; }
    // Where the item stood in the last list of hit boxes made with it; a hint its owner checks.
    uint32_t GetHitSlot() const { return m_hitSlot; }
    void SetHitSlot(uint32_t slot) { m_hitSlot = slot; }
    bool IsAutoActivateOnAnimFinish() const { return m_autoActivateOnAnimFinish; }
    aSound* GetPickSound() const { return m_sounds[SOUND_PICK]; }
    aSound* GetBadClickUseSound() const { return m_sounds[SOUND_BAD_CLICK_USE]; }
    aSound* GetBadApplySound() const { return m_sounds[SOUND_BAD_APPLY]; }
    aSound* GetAnimSound() const { return m_sounds[SOUND_ANIM]; }
    // The shadow name the item looks for ("" for a shadow item).
    std::string ShadowName() const;

    // The smallest block: 27 fixed bytes, an empty user data, an absent sound and the started byte.
    static constexpr std::size_t MIN_BLOCK_SIZE = 27 + 1 + 1 + 1;

protected:
    enum SoundSlot { SOUND_CLICK_USE, SOUND_BAD_CLICK_USE, SOUND_APPLY, SOUND_BAD_APPLY, SOUND_UNLOCK, SOUND_PICK,
                     SOUND_ANIM, SOUND_COUNT };
    static void PlaySound(aSound* sound);
    // The draw of Render without the visibility check.
    void Draw();
    // The object drawn now: locked, hover or main.
    CSpyObject* ShownObject() const;
    // A dependency item: the resolved item or null.
    CSpyItem* DepItem(const CItemKey& key, const std::string& text) const;
    bool GroupHolds(const std::deque<CSpyItem*>* group, const std::string& name, int check) const;
    bool CheckDep(const CItemKey& key, const std::string& text, const std::deque<CSpyItem*>* group,
                  const std::string& groupName, int check) const;

    // Sets the mouse-over flag, keeping the list of items whose flag is set.
    void SetMouseOver(bool over);
    // Sets the locked flag as the frame's lock step does (no hold: a used item must be applied
    // again, an item without one opens once its dependencies are met).
    void CloseLock();

    friend class CSpyItemManager;

    // 1. key
    CItemKey m_key;
    // 2. configured strings
    std::string m_objectName;
    std::string m_hoverObjectName;
    std::string m_lockedObjectName;
    std::string m_usedItem;
    std::string m_winItem;
    std::string m_group;
    std::string m_iSpyGroup;
    std::string m_depAccessItem;
    std::string m_depAccessGroup;
    std::string m_depVisibleItem;
    std::string m_depVisibleGroup;
    std::string m_depInvisibleItem;
    std::string m_depInvisibleGroup;
    std::string m_configUserData;
    // Parsed once when configured, so that no frame parses a key text.
    CItemKey m_depAccessKey;
    CItemKey m_depVisibleKey;
    CItemKey m_depInvisibleKey;
    WinKind m_winKind = WinKind::None;
    // 3. sounds
    aSound* m_sounds[SOUND_COUNT] = {};
    // 4.-10.
    bool m_loopAnimSound = false;
    float m_restartMin = 0.0f;
    float m_restartMax = 0.0f;
    bool m_startAnimOnUnlock = false;
    int32_t m_questKind = 0;
    bool m_configVisible = true;
    bool m_configHighlightOnMouseHover = false;
    bool m_configMagicStars = false;
    bool m_configHighlightForLocked = false;
    bool m_notVanishOnApply = false;
    bool m_autoActivateOnUnlock = false;
    bool m_autoActivateOnAnimFinish = false;
    bool m_autoLockAfterOneUse = false;
    bool m_autoPick = false;
    bool m_isISpyItem = false;
    bool m_disableCheat = false;
    uint8_t m_diffLevel = 1;
    int32_t m_configFlashMode = 0;
    aVector2 m_cursorHotSpot;
    // 11. managers
    CSpyObjManager* m_objManager = nullptr;
    CSpyItemManager* m_itemManager = nullptr;
    CRoomsManager* m_roomsManager = nullptr;
    // 12.
    std::shared_ptr<CScrAdapter<CSpyItem>> m_scrAdapter;
    // 13. objects
    CSpyObject* m_mainObject = nullptr;
    bool m_isShadow = false;
    CSpyItem* m_shadowItem = nullptr;
    CSpyObject* m_hoverObject = nullptr;
    CSpyObject* m_lockedObject = nullptr;
    // 14.
    std::shared_ptr<aParticleSystem> m_magicStars;
    // Dependency groups looked up when reset (null: none, or the group does not exist).
    const std::deque<CSpyItem*>* m_depAccessGroupPtr = nullptr;
    const std::deque<CSpyItem*>* m_depVisibleGroupPtr = nullptr;
    const std::deque<CSpyItem*>* m_depInvisibleGroupPtr = nullptr;
    // 15. runtime state
    bool m_inInventory = false;
    bool m_visible = true;
    bool m_applied = true;
    bool m_highlight = false;
    bool m_winMet = false;
    bool m_highlightOnMouseHover = false;
    int32_t m_flashMode = 0;
    float m_flashPhase = 0.0f;
    bool m_flashRising = true;
    bool m_magicStarsOn = false;
    bool m_highlightForLocked = false;
    bool m_mouseOver = false;
    bool m_disabled = false;
    bool m_locked = true;
    bool m_shadowEnabled = true;
    bool m_wasPlaying = false;
    float m_restartCountdown = 0.0f;
    bool m_animSoundStarted = false;
    std::string m_userData;
    // The list of items whose mouse-over flag is set, linked through the items (no allocation).
    inline static CSpyItem* s_mouseOverFirst = nullptr;
    CSpyItem* m_mouseOverPrev = nullptr;
    CSpyItem* m_mouseOverNext = nullptr;
    uint32_t m_hitSlot = 0;
};

// Sets the item's position to room position + room scale x point, per axis.
void PlaceAtRoomPoint(CScrAdapter<CSpyItem>& adapter, const aVector2& point);
