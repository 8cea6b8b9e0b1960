#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CSpyEventsHost.h"
#include "CSpyEventsManager.h"
#include "CTipEvents.h"
#include "geom/a_rect.h"
#include "platform/pf_window.h"
#include "util/a_options_file.h"
#include "util/a_save_load.h"

class aFlashPlayer;
class aImage;
class aSound;
class CDialogBase;
class CInGameInterface;
class CPersonage;
class CPersonagesManager;
class CResManager;
class CRoomBase;
class CRoomsManager;
class CSpyEventBase;
class CSpyItem;
namespace GUI {
class Style;
class Window;
}  // namespace GUI

// One investigation of the game: its settings, texts, rooms, personages and events, played room by
// room. The game's main object owns one and reuses it for every investigation in turn: Create once,
// then per investigation Load, Init (resources loaded), Reset, Entry (or Reset and the saved
// records), play, and Stop or Unload.
//
// Loading, starting, stopping and saving live in CInvestigation.cpp; the per-frame flow and the
// room navigation in CInvestigationPlay.cpp; the event actions in CInvestigationEvents.cpp; the
// drawing in CInvestigationRender.cpp.
//
// Save block: state and remembered state (32 bits signed), last map location and current room name
// (zero-terminated), fade (float), map allowed (byte), then the room history: a 32-bit count and
// each room's name, oldest first. Its children, saved before it: the tip events, the tip manager,
// the game panel, the message dialog (once it keeps a record), the personages, the rooms and the
// events.
class CInvestigation : public SaveLoadEntity, public CSpyEventsHost, public CTipEventsSource {
public:
    // Investigation states. 0 to 4 are the life cycle; 5 to 28 play and its modal phases.
    enum : uint32_t {
        STATE_NONE = 0,
        STATE_CREATED = 1,
        STATE_LOADED = 2,
        STATE_READY = 3,
        STATE_RESET = 4,
        STATE_PLAY = 5,
        STATE_ZOOM_IN = 6,
        STATE_ZOOM_OUT = 7,
        STATE_PHONE = 8,
        STATE_PICK_ITEM = 9,
        STATE_PICK_EVIDENCE = 10,
        STATE_INV_CARD = 11,
        STATE_INV_DOCKETS = 12,
        STATE_INV_CARDS = 13,
        STATE_ITEM_IDENT = 14,
        STATE_EVENT_FOR_ITEM = 15,
        STATE_PERSONAGES_DIALOG = 16,
        STATE_COMICS = 17,
        STATE_FLASH = 18,
        STATE_FLASH_PAUSED = 19,
        STATE_TIP = 20,
        STATE_HELP_PERS = 21,
        STATE_SEARCH_FINISH = 22,
        STATE_LOCATION_FINISH = 23,
        STATE_SOLVE_CONFIRM = 24,
        STATE_INVESTIGATION_WIN = 25,
        STATE_FINISHED = 26,
        STATE_GLOBAL_MAP = 27,
        STATE_MENU = 28,
    };
    // The remembered state when no modal phase is open.
    static constexpr uint32_t kNoState = 0xFFFFFFFFu;

    static constexpr const char* kRoot = "gamedata:_Investigations/";
    static constexpr const char* kGlobalMapName = "GlobalMap";
    static constexpr const char* kInvCardsName = "InvCards";
    // The folder of the comics scenes; a scene's pages are "<scene>_p1.jpg", "<scene>_p2.jpg", ...
    static constexpr const char* kComicsFolder = "language:Comics/";
    // The rooms are shown in the right-hand part of the screen.
    static constexpr int kRoomAreaWidth = 845;
    static constexpr int kRoomAreaHeight = 768;
    static constexpr uint32_t kHighlightColor = 0xFF0000FFu;
    // Hints every reset adds.
    static constexpr int32_t kHintsPerReset = 5;

    CInvestigation();
    CInvestigation(const CInvestigation&) = delete;
    CInvestigation& operator=(const CInvestigation&) = delete;

    // ---- virtual operations, in slot order
    ~CInvestigation() override;
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;
    virtual void Create(CInGameInterface* gameInterface, CRoomsManager* rooms, CPersonagesManager* personages);
    virtual void Load(const std::string& root, const std::string& name);
    virtual void Init();
    virtual void Entry();
    virtual void Stop();
    virtual void Unload();
    virtual void Reset(bool keep);
    // One frame; the state after it.
    virtual uint32_t Update(float dt);
    virtual void Render();
    virtual CRoomBase* GetInvDocketsRoom() const { return m_invDockets; }
    virtual void SetCurrentRoom(CRoomBase* room);
    virtual CRoomBase* GetCurrentRoom() const { return m_currentRoom; }
    virtual void ResumeFromMenu();
    virtual int32_t OnDebugCommand(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual void UpdatePlay(float dt);
    virtual bool FireNextEvent();
    virtual bool OnEvent(CSpyEventBase* event);
    virtual void FrameMove();
    virtual void ApplyEventForItem();
    virtual void GoBack();
    virtual void ShowMessage(const std::string& textId);
    virtual void SelectPersonage(const std::string& name);
    virtual bool OpenInvDockets();
    virtual bool OpenInvCards();
    virtual void OpenGlobalMap();
    virtual void UpdatePanelButtons();
    virtual void RenderRoomBlink();
    virtual void RenderRoomStack();
    virtual void RenderFlashMovie();
    virtual bool ShowInvCard(const std::string& name);

    // ---- what the events ask (CSpyEventsHost)
    // The name of the loaded investigation, empty when none.
    const std::string& GetInvestigationName() const override { return m_name; }
    // Moves with the investigation's own changes and with every item made or deleted in any room.
    uint32_t GetWorldVersion() const override;
    const std::string& GetCurrentRoomName() const override { return m_currentRoomName; }
    bool IsCloseUpOpen() const override { return !m_history.empty(); }
    bool IsMessageVisible() const override;
    CPersonage* GetCurrentPersonage() const override;
    CPersonage* GetPersonage(const std::string& name) const override;
    bool HasItem(const CItemKey& key) const override;
    CSpyItem* GetItem(const CItemKey& key) const override;
    bool HasRoom(const std::string& name) const override;
    bool HasItemNamed(const std::string& itemName) const override;
    bool HasInvTaskLine(const std::string& personage, const std::string& line) const override;
    bool HasRoomTaskLine(const std::string& personage, const std::string& roomName,
                         const std::string& line) const override;
    bool HasComics(const std::string& sceneName) const override;
    bool HasText(const std::string& textId) const override;
    bool HasFlashFile(const std::string& fileName) const override;
    bool HasRoomText(const std::string& roomName, const std::string& textId) const override;
    bool HasTextPrefix(const std::string& prefix) const override;
    bool HasPicture(const std::string& name) const override;
    bool HasSound(const std::string& name) const override;
    bool HasMusic(const std::string& name) const override;

    // ---- what the tip events read (CTipEventsSource)
    CRoomBase* GetTipRoom() override { return m_currentRoom; }
    CPersonagesManager* GetTipPersonages() override { return m_personages; }

    // ---- accessors
    uint32_t GetState() const { return m_state; }
    uint32_t GetRememberedState() const { return m_rememberedState; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetStartRoom() const { return m_startRoom; }
    const std::string& GetMusic() const { return m_music; }
    bool HasOwnLanguage() const { return m_ownLanguage; }
    const std::string& GetTextsPath() const { return m_textsPath; }
    const aOptionsFile& GetSettings() const { return m_settings; }
    // Reads the investigation's own file's [Main] (StartRoom, Music, InvDocketsRoom,
    // InternalLanguage) through the story's reader, once the rooms are loaded: each value it cannot
    // use told in one line, and the investigation goes on its neutral one (a start room of nothing:
    // the global map, or the first room of the list; no music of its own; no evidence box). The
    // number of lines.
    int32_t ReadSettings();
    const aRect& GetRoomArea() const { return m_roomArea; }
    CRoomBase* GetGlobalMapRoom() const { return m_globalMap; }
    CRoomBase* GetInvCardsRoom() const { return m_invCards; }
    const std::string& GetLastMapLocation() const { return m_lastMapLocation; }
    const std::vector<CRoomBase*>& GetHistory() const { return m_history; }
    float GetFade() const { return m_fade; }
    bool IsMapAllowed() const { return m_mapAllowed; }
    float GetBlinkPhase() const { return m_blinkPhase; }
    CTipEvents& GetTipEvents() { return m_tipEvents; }
    CSpyEventsManager& GetEventsManager() { return m_events; }
    CInGameInterface* GetInterface() const { return m_interface; }
    CRoomsManager* GetRoomsManager() const { return m_rooms; }
    CPersonagesManager* GetPersonagesManager() const { return m_personages; }
    // The player asks for the in-game menu: in the playing states 5, 12, 13 and 27 the state is
    // remembered and becomes 28; the main object resumes it with ResumeFromMenu.
    void OpenMenu();
    // The program closes: an open dialog or short phase is ended as its plain close ends it (a
    // picked item goes into the inventory, a card or text counts as read, a movie or comic as seen,
    // a question as answered no, a fade as done), so that the investigation stands in a playing
    // state from which a continue goes on. The events that would follow are left to fire after the
    // continue. False, with nothing changed, in a phase that has no such end (the investigation's
    // end).
    bool EndPhaseForClose();

    // True when the last LoadSelf met a saved current room that no longer exists; the saved game
    // cannot be continued then.
    bool HasLoadHole() const { return m_loadHole; }
    CSpyItem* GetPickedItem() const { return m_pickedItem; }
    CSpyItem* GetIdentItem() const { return m_identItem; }
    const std::deque<CSpyItem*>& GetHighlights() const { return m_highlights; }
    aFlashPlayer* GetFlashPlayer() const { return m_flashPlayer.get(); }
    // The rooms the last RenderRoomStack drew, the current room first.
    const std::vector<CRoomBase*>& GetRenderedLayers() const { return m_layers; }
    // The window that frames close-ups (never in the GUI tree; drawn by RenderRoomStack).
    GUI::Window* GetRoomFrameWindow() const { return m_roomFrame.get(); }

    // OpenGlobalMap that tells whether it switched to the map (false without a global map room).
    bool SwitchToGlobalMap();

protected:
    // Plays the investigation's music with the profile's music volume, fading the old track out.
    void ChangeToOwnMusic();

    aOptionsFile m_settings;
    std::string m_folder;
    std::string m_name;
    std::string m_startRoom;
    std::string m_music;
    std::string m_invDocketsName;
    bool m_ownLanguage = false;
    std::string m_textsPath;
    CResManager* m_resManager = nullptr;
    CInGameInterface* m_interface = nullptr;
    CTipEvents m_tipEvents;
    aRect m_roomArea{};
    CSpyItem* m_pickedItem = nullptr;
    CSpyItem* m_identItem = nullptr;
    CRoomBase* m_globalMap = nullptr;
    CRoomBase* m_invDockets = nullptr;
    CRoomBase* m_invCards = nullptr;
    GUI::Style* m_frameStyle = nullptr;
    std::shared_ptr<GUI::Window> m_roomFrame;
    aSound* m_dialogSound = nullptr;
    aSound* m_zoomInSound = nullptr;
    aSound* m_zoomOutSound = nullptr;
    std::shared_ptr<aFlashPlayer> m_flashPlayer;
    std::deque<CSpyItem*> m_highlights;
    uint32_t m_highlightColor = kHighlightColor;
    float m_blinkPhase = -1.0f;
    uint32_t m_state = STATE_NONE;
    uint32_t m_rememberedState = kNoState;
    CRoomsManager* m_rooms = nullptr;
    std::string m_lastMapLocation;
    CRoomBase* m_currentRoom = nullptr;
    CSpyEventsManager m_events;
    std::vector<CRoomBase*> m_history;
    CPersonagesManager* m_personages = nullptr;
    float m_fade = 1.0f;
    bool m_mapAllowed = true;

    // Name of the current room, kept with it (the events read it every frame).
    std::string m_currentRoomName;
    // Changes whenever rooms, personages or items are made or dropped.
    uint32_t m_worldVersion = 0;
    // Paths of the two text files loaded by Load (empty when not loaded), unloaded by Unload.
    std::string m_commonTextsPath;
    std::string m_loadedTextsPath;
    bool m_loadHole = false;

    // ---- play, events and drawing (CInvestigationPlay.cpp, CInvestigationEvents.cpp,
    // CInvestigationRender.cpp)

    // The playing state for a room: the global map 27, the evidence box 12, the cards room 13,
    // any other room 5.
    uint32_t PlayStateFor(const CRoomBase* room) const;
    // Ends a modal phase: the remembered state, or the playing state of the current room when the
    // remembered one is no playing or modal state.
    void ReturnToRemembered();
    // Opens a modal phase: remembered = state, state = `phase`.
    void OpenPhase(uint32_t phase);
    // The room of that name, or null (logged by the rooms manager).
    CRoomBase* LookUpRoom(const std::string& name) const;
    // Whether the rooms manager still holds this very room under its own name.
    bool IsRoomHeld(const CRoomBase* room) const;
    // A door or close-up target that does not exist: logged, the current room (which left itself
    // when it reported the door) is entered again and the state stays.
    void StayInCurrentRoom(const char* what, const std::string& target);
    void ShowBlockWidget(bool visible);
    // Score + value, unless the current room was solved through the Solve button.
    void AddScore(int32_t value);
    void PlayDialogSound();
    // The current room's frame with frozen = true (result ignored).
    void FrameMoveFrozen(float dt);
    // The end of the zoom-out fade: the newest room of the history that still exists is current
    // again (the global map when none is left).
    void FinishZoomOut();
    // The end of a dialog's phase, by its own button or by the window's close.
    void ClosePickDialog(CDialogBase* dialog);
    void CloseInvCard();
    void CloseItemIdent();
    void CloseEventForItem();
    void CloseSearchFinish();
    // Step 7 of the playing frame.
    void OnRoomCode(int32_t code, float dt, uint32_t stateBefore);
    void OnPickedItem();
    void UpdateInventoryDrag();
    // The identified item drawn into the item identification dialog, then restored.
    void RenderIdentItem();

    // The layers of the room stack, kept between frames so that drawing allocates nothing.
    std::vector<CRoomBase*> m_layers;
    // The picture of the investigation card on show (the dialog draws it).
    std::shared_ptr<aImage> m_cardImage;
};
