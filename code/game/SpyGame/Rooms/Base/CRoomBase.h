#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Rooms/CRoomServices.h"
#include "Rooms/Kit/cItemHitBoxes.h"
#include "gfx/a_image.h"
#include "items/CSpyItemManager.h"
#include "sound/a_ambient_sound.h"
#include "util/a_options_file.h"
#include "geom/a_rect.h"
#include "util/a_save_load.h"

namespace GUI {
class Widget;
}
class aSound;
class aSoundManager;
class aImageManager;
class CResManager;
class CRoomsManager;
class CPersonage;
class CPersonagesManager;
class CInGameInterface;
class CInvDockets;
class CInvCards;
class CFindItemsGroup;

// The four flags every room carries; saved as four bytes in this order.
class CRoomPropertys : public SaveLoadEntity {
public:
    CRoomPropertys() = default;
    ~CRoomPropertys() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem&) override {}
    void LoadChildren(SaveLoadSystem&) override {}

    bool hintsTip = true;         // read by the tip events only
    bool showInventory = true;    // the inventory strip is shown in the room
    bool canSolve = false;        // the Solve button is offered
    // The base answers a refused click or use with the failure sound (and, with an item on the
    // mouse, a fading sign), and a right click with an item of the inventory on the mouse by
    // putting it back into the strip (ReturnCursorItem). A puzzle room that takes clicks as its own moves clears it and answers
    // them itself; with one of its own tools in the hand (not an item of the inventory) its
    // IsHintAvailable alone decides whether the panel offers a hint.
    bool showBadClickSigns = true;
};

// What a room's frame returns and what it is doing.
enum RoomState : int32_t {
    ROOM_CREATED = 0,
    ROOM_ATTACHED = 1,  // or released
    ROOM_LOADING = 2,   // resources queued
    ROOM_INITED = 3,    // items made after loading
    ROOM_IDLE = 4,      // reset, ready to be entered
    ROOM_EXIT = 5,      // a door was clicked
    ROOM_ZOOM = 6,      // a close-up item was clicked
    ROOM_PICKING = 7,   // an inventory item with an About text is being picked
    ROOM_PICKED = 8,    // an item waits for the investigation
    ROOM_ACTIVE = 9,    // the player is in the room
};

// A room of the game: a hidden-object room or close-up by itself, and the base of every puzzle and
// special room. It owns its items (which own the scene objects), names and queues its files for the
// loading screen, builds its items afterwards and is then reset, entered, played and left by the
// investigation. Main thread only.
class CRoomBase : public SaveLoadEntity {
public:
    // Where a pick animation stands.
    struct PendingPick {
        CSpyItem* item = nullptr;
        float timer = 0.0f;
    };
    // A fading refusal sign (top-left corner in screen pixels).
    struct BadClickSign {
        float x = 0.0f;
        float y = 0.0f;
        float life = 1.0f;
    };
    // The [Hints] switches of "room_ext.ini", in file order.
    enum HintFlag : uint8_t {
        HINTS_ROOM_TASK_QUEST,
        HINTS_ROOM_TASK_CLICK,
        HINTS_ROOM_TASK_USE,
        HINTS_INV_TASK_QUEST,
        HINTS_INV_TASK_CLICK,
        HINTS_INV_TASK_USE,
        HINTS_QUEST,
        HINTS_CLICK_USE,
        HINTS_LOCKED,
        HINTS_MAGIC_STARS_DOORS,
        HINT_FLAG_COUNT
    };
    static const char* const kHintFlagKeys[HINT_FLAG_COUNT];

    CRoomBase();
    ~CRoomBase() override;
    CRoomBase(const CRoomBase&) = delete;
    CRoomBase& operator=(const CRoomBase&) = delete;

    // ---- virtual operations, in slot order

    // persistence
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;
    static const char* GetClassStaticName() { return "RoomBase"; }
    virtual const char* GetClassName() const { return GetClassStaticName(); }
    // loading
    virtual void AttachToManager(CRoomsManager* rooms, CPersonagesManager* personages, CInGameInterface* interface);
    virtual void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards);
    virtual void LoadResources(const std::string& roomName, const std::string& investigationName,
                               const std::string& dataFolder, const std::string& investigationRoomFolder,
                               const std::string& languageFolder, const aOptionsFile& roomIni);
    virtual void ReleaseResources();
    // life in the investigation
    virtual void Reset();
    virtual void Enter(CSpyItem* entryItem);
    virtual void Leave();
    virtual int32_t FrameMove(float dt, bool frozen);
    virtual CSpyItem* GetExitParam();
    virtual void Render();
    virtual void RenderCursorItem();
    // Set while the room is drawn beneath the one the player is in: only that room decides the
    // system cursor, so this one's drawing neither switches it nor moves the pointer.
    void SetDrawnBeneath(bool beneath) { m_drawnBeneath = beneath; }
    // model
    virtual const std::string& GetName() const { return m_name; }
    virtual int32_t GetState() const { return m_state; }
    virtual CRoomPropertys& GetPropertys() { return m_propertys; }
    // With a view rectangle it becomes the room's; otherwise the view follows the position.
    virtual void SetPos(const aVector2& pos, const aRect* view = nullptr);
    virtual aVector2 GetPos() const { return m_pos; }
    virtual const aVector2* GetPosPtr() const { return &m_pos; }
    virtual uint16_t GetWidth() const;
    virtual uint16_t GetHeight() const;
    virtual void SetScale(const aVector2& scale, bool keepCentre);
    virtual aVector2 GetScale() const { return m_scale; }
    virtual const aVector2* GetScalePtr() const { return &m_scale; }
    virtual void SetAlpha(float alpha);
    virtual CSpyItem* GetItemUnderCursor();
    virtual CSpyItemManager& GetItemManager() { return m_items; }
    virtual CSpyItem* GetItem(const std::string& name) { return m_items.GetItem(name); }
    virtual const CSpyItem* GetItemConst(const std::string& name) const { return m_items.GetItemConst(name); }
    virtual void SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot);
    virtual CSpyItem* GetCursorItem() const { return m_cursorItem; }
    virtual std::string GetExitRoomName();
    virtual std::string GetZoomRoomName();
    virtual CSpyItem* GetPickedItem() const { return m_state == ROOM_PICKED ? m_pickedItem : nullptr; }
    virtual void PutPickedItemToInventory();
    virtual void RefreshForPersonage();
    virtual void Solve();
    virtual void ShowHint();
    virtual bool IsHintAvailable();
    virtual bool CheckItemsFoundInOrigPlace(const std::string& group);
    virtual bool IsActive() const { return m_state >= ROOM_EXIT && m_state <= ROOM_ACTIVE; }
    // input and picking
    virtual void OnClickWithCursorItem(float dt);
    virtual bool ApplyCursorItem();
    virtual void OnClick(float dt);
    virtual bool ClickFocusedItem();
    virtual bool PickItem(CSpyItem* item, bool byClick);
    virtual bool PickItemToCursor(CSpyItem* item);
    // hints
    virtual bool StartHintForItem(const std::string& itemName);
    virtual void StopHintForItem(CSpyItem* item);
    virtual void UpdateHints();
    virtual void CollectHintItems(const std::vector<CFindItemsGroup>& tasks, bool pick, bool use, bool click);
    // cursor, messages, drawing, sounds
    virtual void UpdateCursorItem(float dt);
    virtual void ShowMessage(const std::string& textId);
    virtual bool ProcessAutoPickItems();
    virtual void RenderItems();
    virtual void StopSounds();
    virtual void ShowBadClickSign(float x, float y);
    virtual void FlushPendingPicks();
    // Puts the item on the mouse back where it came from: an item of the inventory into the
    // personage's strip, at the place it was taken from; a room's own quest item of the "Cursor"
    // kind at its start place, shown with its shadow. False, with nothing changed, when the mouse
    // carries nothing or an item the base cannot place (a room that hands out tools of its own
    // puts them back in its override). Back and Solve run it, and the right click for an item of
    // the inventory.
    virtual bool ReturnCursorItem();

    // ---- plain members

    // The sound from the room's own group, else from the global group, else null; never logs.
    // A sound of the room's own group is one of the room's: leaving the room stops it. A global
    // sound (a click, a pick, a message) is shared by every room and plays to its end.
    aSound* GetSound(const std::string& name) const;
    // The sound named by the key of the settings' current section, read by the room's reader
    // (cRoomValues::Sound: room group first, then the global group; a name of no sound is told once);
    // null when the key is absent. For rooms not yet reading through cRoomValues themselves.
    aSound* GetSoundFromIni(const aOptionsFile& settings, const char* key) const;
    // Stops the room's sounds: its ambient sounds, its entry sound and every sound of its own group
    // it looked up through GetSound or GetSoundFromIni. Leave and Reset run it after StopSounds, so
    // that no sound of a room that was left plays on, while a global one started by the click that
    // left it is heard to its end.
    void StopRoomSounds();
    // How many of the room's items are not visible.
    int32_t CountHiddenItems() const;
    // Puzzle rooms' names for a refusal sign centred on the point (screen pixels).
    void SetPickedItemTarget(float x, float y) { ShowBadClickSign(x, y); }
    void AddBadClickMark(int32_t x, int32_t y) { ShowBadClickSign(static_cast<float>(x), static_cast<float>(y)); }
    // The room's text of the id (the room's name is its group; the id alone for a room without a
    // name); empty, after the text server's log line, when there is none.
    std::u16string GetText(const std::string& id) const;
    // Records of the helpers rooms own: a 32-bit count, then item references (item name, room name,
    // both empty for none), or key and value names, or keys with item references, in key order.
    static void SaveItemList(aPayloadWriter& out, const std::vector<CSpyItem*>& items);
    static void SaveNameMap(aPayloadWriter& out, const std::map<std::string, std::string>& map);
    static void SaveItemMap(aPayloadWriter& out, const std::map<std::string, CSpyItem*>& map);

    // An item reference in a record: the item's name, then its room's name (two empty strings for
    // none). Loading gives null for none and for a room or item that no longer exists (logged by the
    // rooms manager).
    static void SaveItemRef(aPayloadWriter& out, const CSpyItem* item);
    aPayloadReader& LoadItemRef(aPayloadReader& in, CSpyItem*& item) const;

    // What the investigation reads.
    bool IsEveryFullReset() const { return m_everyFullReset; }
    const aOptionsFile& GetRoomIni() const { return m_roomIni; }
    const aOptionsFile& GetRoomExtIni() const { return m_roomExtIni; }
    const std::string& GetDataFolder() const { return m_dataFolder; }
    const std::string& GetInvestigationName() const { return m_investigationName; }
    aSound* GetEntrySound() const { return m_sounds[SOUND_ENTRY]; }
    aSound* GetBackSound() const { return m_sounds[SOUND_BACK]; }

    // Read-only views for the room family and its tests.
    const std::string& GetLocalisedFolder() const { return m_localisedFolder; }
    const std::string& GetInvestigationRoomFolder() const { return m_investigationRoomFolder; }
    const aRect& GetViewRect() const { return m_view; }
    bool HasBackground() const { return m_hasBackground; }
    const std::vector<CSpyItem*>& GetDoorItems() const { return m_doorItems; }
    const std::vector<std::string>& GetShuffleGroups() const { return m_shuffleGroups; }
    const std::map<std::string, std::vector<std::string>>& GetAutoPickItems() const { return m_autoPickItems; }
    bool GetHintFlag(HintFlag flag) const { return m_hintFlags[flag]; }
    const std::vector<std::string>& GetOneClickItems() const { return m_oneClickItems; }
    const std::vector<std::string>& GetExcludeItems() const { return m_excludeItems; }
    aSound* GetBadClickSound() const { return m_sounds[SOUND_BAD_CLICK]; }
    aSound* GetGlobalSound(int slot) const { return slot >= 0 && slot < SOUND_COUNT ? m_sounds[slot] : nullptr; }
    const aImage& GetBadClickImage() const { return m_badClickImage; }
    const aAmbientSoundSystem& GetAmbientSounds() const { return m_ambient; }
    CInvDockets* GetEvidenceBox() const { return m_evidenceBox; }
    CInvCards* GetInvCards() const { return m_invCards; }
    CRoomsManager* GetRoomsManager() const { return m_roomsManager; }
    // The current personage and the panel's widgets, neutral when missing.
    CRoomServices& Services() { return m_services; }

    // The nine sounds, in field order.
    enum SoundSlot : uint8_t {
        SOUND_ENTRY,
        SOUND_BACK,
        SOUND_BAD_CLICK,
        SOUND_GOOD_CLICK,
        SOUND_QUEST_PICK,
        SOUND_CURSOR_PICK,
        SOUND_CLUE,
        SOUND_CARD,
        SOUND_MESSAGE,
        SOUND_COUNT
    };

protected:
    // The room's settings reader checks the names it reads against these.
    friend class cRoomValues;
    // The hub's managers (null before attaching, or without a hub).
    aImageManager* Images() const;
    aSoundManager* Sounds() const;
    // Logs "CRoomBase::AfterLoadInit(). Room '<name>', <text>".
    void LogInit(const char* text) const;
    // An entry of a hint list: "item" or "personage:item", naming an item of the room and, where
    // given, a personage of the investigation.
    bool IsHintEntry(const std::string& entry) const;
    void ReadRoomSettings();
    void ReadRoomExtSettings();
    // A ShowHint that gives the hint back: the panel's hint count goes up by one (the panel took
    // one before ShowHint ran), then the room's text "HINT_TEXT" shows as a message.
    void ShowHintText();
    // RenderItems with one more item left out (a room draws it itself afterwards).
    void RenderItemsExcept(const CSpyItem* drawnLater);

    // 1.-3.
    std::string m_name;
    aOptionsFile m_roomIni;
    aOptionsFile m_roomExtIni;
    // 4. paths
    std::string m_investigationRoomFolder;
    std::string m_dataFolder;
    std::string m_localisedFolder;
    std::string m_objectsPath;
    std::string m_roomTextsPath;
    std::string m_itemTextsPath;
    std::string m_imagesList;
    std::string m_localisedImagesList;
    std::string m_extImagesList;
    std::string m_localisedExtImagesList;
    std::string m_particlesList;
    std::string m_animationsFile;
    std::string m_advAnimsList;
    std::string m_soundsList;
    std::string m_ambientFile;
    // 5. services (not owned)
    CResManager* m_resManager = nullptr;
    CRoomsManager* m_roomsManager = nullptr;
    CPersonagesManager* m_personagesManager = nullptr;
    CInGameInterface* m_interface = nullptr;
    // 6.-9.
    bool m_everyFullReset = false;
    std::vector<std::string> m_shuffleGroups;
    std::map<std::string, std::vector<std::string>> m_autoPickItems;
    std::array<bool, HINT_FLAG_COUNT> m_hintFlags{};
    std::vector<std::string> m_oneClickItems;
    std::vector<std::string> m_excludeItems;
    // 10.-13.
    aImage m_background;
    aImage m_badClickImage;
    std::string m_investigationName;
    CInvDockets* m_evidenceBox = nullptr;
    CInvCards* m_invCards = nullptr;
    // 14.-17.
    CSpyItem* m_pickedItem = nullptr;
    CSpyItem* m_focusedItem = nullptr;
    std::string m_targetRoom;
    std::vector<CSpyItem*> m_doorItems;
    // 18.-20.
    aAmbientSoundSystem m_ambient;
    std::array<aSound*, SOUND_COUNT> m_sounds{};
    CPersonage* m_personage = nullptr;
    // 22. (the hint lists are private below: they are read through HintLists)
    std::deque<BadClickSign> m_badClickSigns;
    // 23.-25.
    int32_t m_state = ROOM_CREATED;
    CRoomPropertys m_propertys;
    CSpyItemManager m_items;
    // 26.-28.
    aVector2 m_pos{0.0f, 0.0f};
    aVector2 m_scale{1.0f, 1.0f};
    float m_alpha = 1.0f;
    aRect m_view;
    bool m_systemCursorInView = true;
    bool m_systemCursorOutside = true;
    // 29.-32.
    CSpyItem* m_cursorItem = nullptr;
    CSpyItem* m_cursorImage = nullptr;
    std::shared_ptr<aVector2> m_cursorHotspot;
    CSpyItem* m_entryItem = nullptr;
    // 33.-36.
    std::map<CSpyItem*, float> m_activeHints;
    std::set<std::string> m_hintedNames;
    std::list<PendingPick> m_pendingPicks;
    int32_t m_solveCount = 0;

    // ---- drawing and saving helpers
    // A reference read but not yet resolved.
    struct ItemRefNames {
        std::string item;
        std::string room;
    };
    static void ReadItemRef(aPayloadReader& in, ItemRefNames& ref);
    CSpyItem* ResolveItemRef(const ItemRefNames& ref) const;
    // The background's size, or the back buffer's for a room without one.
    aVector2 UnscaledSize() const;
    // The sparkle ring of one running hint.
    void RenderHintRing(const aImage& star, const CSpyItem& item, float seconds) const;
    // The pending picks and their shadow items, left out of the plain item pass (kept between
    // frames so that drawing allocates nothing).
    std::vector<const CSpyItem*> m_renderExcept;
    // A missing "star" or "bad_use_item" image is reported once per room.
    bool m_starMissingLogged = false;
    bool m_badClickImageMissingLogged = false;

    // Whether "background" was found (a room without one is as large as the back buffer and draws
    // no background).
    bool m_hasBackground = false;
    CRoomServices m_services;

    // ---- play: the mouse, picking, hints (CRoomBasePlay.cpp, CRoomBaseEnter.cpp, CRoomBaseHints.cpp)
public:
    const std::list<PendingPick>& GetPendingPicks() const { return m_pendingPicks; }
    const std::deque<BadClickSign>& GetBadClickSigns() const { return m_badClickSigns; }
    const std::map<CSpyItem*, float>& GetActiveHints() const { return m_activeHints; }
    const std::set<std::string>& GetHintedNames() const { return m_hintedNames; }
    const std::array<std::vector<std::string>, 3>& GetHintLists() { return HintLists(); }
    CSpyItem* GetFocusedItem() const { return m_focusedItem; }
    CSpyItem* GetCursorImage() const { return m_cursorImage; }
    const aVector2* GetCursorHotspot() const { return m_cursorHotspot.get(); }
    CSpyItem* GetEntryItem() const { return m_entryItem; }
    int32_t GetSolveCount() const { return m_solveCount; }
    bool IsSystemCursorInView() const { return m_systemCursorInView; }
    bool IsSystemCursorOutside() const { return m_systemCursorOutside; }

protected:
    // The mouse as read at the start of the frame (the input server's position, left button state).
    void ReadMouse();
    bool MouseInView() const;
    bool IsPendingPick(const CSpyItem* item) const;
    // Completes a pick: scripts run; an inventory item waits for the investigation (state 8), any
    // other is found.
    void CompletePick(CSpyItem* item);
    static void PlayRoomSound(aSound* sound);
    static bool IsDoorItem(const CSpyItem* item);
    // The target of a door or close-up item ("" for any other).
    static std::string DoorTarget(CSpyItem* item);
    // Whether a "[personage:]item" entry of the [Hints] lists speaks to the personage of that name.
    static bool EntryApplies(const std::string& entry, const std::string& personage, std::string& itemName);

    int32_t m_mouseX = -1;
    int32_t m_mouseY = -1;
    bool m_mouseClicked = false;
    // The items' hit boxes GetItemUnderCursor looks through.
    cItemHitBoxes m_hitBoxes;

    // The three hint lists by priority, made current first when a load left them waiting. Every use
    // of the lists goes through here, overrides of UpdateHints included.
    std::array<std::vector<std::string>, 3>& HintLists();

private:
    // 21. Filled by UpdateHints. A load marks them stale instead of refreshing them at once (the
    // refresh walks every item); they are refreshed where they are next used.
    std::array<std::vector<std::string>, 3> m_hintLists;
    bool m_hintsStale = false;
    // The sounds of the room's own group GetSound and GetSoundFromIni found, each once (dropped
    // with the resources).
    mutable std::vector<aSound*> m_roomSounds;
    aSound* KeepRoomSound(aSound* sound) const;
    bool m_drawnBeneath = false;
};

// ---- helpers shared by rooms, puzzles and the shell

// Four channels in 0..1 packed as ARGB; each channel is clamped to a byte (NaN gives 0).
uint32_t MakeColor(float a, float r, float g, float b);
// Draws the whole image at the point.
void DrawImagePart(const aImage& image, float x, float y, uint32_t colour, const aVector2* scale, float rotation,
                   const aVector2* centre);
// True when the widget exists, is visible and holds the point (as 16-bit values; left and top
// inclusive, right and bottom exclusive).
bool IsPointInWidget(const GUI::Widget* widget, int32_t x, int32_t y);
