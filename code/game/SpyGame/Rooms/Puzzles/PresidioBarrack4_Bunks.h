#pragma once

// The barrack's bunks close-up: one bunk at a time (its backdrop, text, lights, pillow and loose
// items) beside a menu of photos shifted by the bunk's menu offset. The player lifts the pillow, picks
// a loose item and checks it against the selected photo with the check button; a photo matches the
// item that is its schema. A dotted path of marks ending in an arrow runs from the selected photo to
// the hovered or picked item. When every photo is matched the room is done.
//
// room.ini:
//   [Settings] BunksCount, FotoBack, FotoItems, FotoItemsSelect, FotoItemsDone, ButtonItems (the
//              first is the check button)
//   [Schemas]  "0", "1", ...: the schema item of each photo
//   [Bunk<n>]  Back, Text, PillowUp, PillowDown, GlobalLight (required), Light, Items, MenuOffset
// The three kinds of section are what the room is played with: one missing is said once (for the
// bunks, each of 1 .. the count), and the room then shows no bunk, takes no move and has no Solve.
// Items "VICT_ORBIN_PELLAM" (the back button shows while it is visible), "#N_BTNNAKL" (moves with
// the menu), "PUZZLE_COMPLETE"; images "arrow" and "node"; texts "BUNK_HINT1", "BUNK_HINT2",
// "BUNK_BAD_ITEM", "BUNK_ITEM_MATCH<n>".
//
// Block after the base record: current bunk, current photo (int32), done (byte), the fader's record,
// one pillow byte per bunk record, the hovered and the picked item (references), first hint given
// (byte).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class aImage;
class aImageManager;
class aSound;
class CSpyItem;

class CPresidioBarrack4_Bunks : public CRoomBase {
public:
    struct BunkRecord {
        int32_t index = 0;  // bunk number - 1
        bool pillowLifted = false;
        aVector2 menuOffset{0.0f, 0.0f};
        CSpyItem* back = nullptr;
        CSpyItem* light = nullptr;  // optional
        CSpyItem* globalLight = nullptr;
        CSpyItem* text = nullptr;
        CSpyItem* pillowUp = nullptr;
        CSpyItem* pillowDown = nullptr;
        std::vector<CSpyItem*> items;  // the loose items
    };

    // One mark of a dotted path: drawn with its top-left corner at x, y, turned by angle about the
    // image's centre, once its delay has run out.
    struct ArrowPathStep {
        float x = 0.0f;
        float y = 0.0f;
        float delay = 0.005f;
        float angle = 0.0f;
        bool node = true;  // the node image; false: the arrow image (the last mark)
        int32_t shown = 0;
    };

    // The node marks along a path, then the arrow mark at its end.
    struct ArrowPath {
        std::vector<ArrowPathStep> marks;
        const aImage* arrow = nullptr;
        const aImage* node = nullptr;
        CSpyItem* from = nullptr;
        CSpyItem* to = nullptr;

        void Init(const aImage* arrowImage, const aImage* nodeImage);
        // The first mark not yet shown counts its delay down; one mark a call at most shows.
        void Update(float dt);
        // Nothing without the arrow image.
        void Render(float alpha) const;
    };

    // The paths (at most one: a new one removes the others) and the images they are drawn with.
    struct ArrowPathSet {
        std::vector<ArrowPath> paths;
        std::string arrowName = "arrow";
        std::string nodeName = "node";
        const aImage* arrow = nullptr;
        const aImage* node = nullptr;

        // The images by the set's names from the room's own image group (a missing one is logged).
        void FindImages(aImageManager* images, const std::string& room);
        bool Has(const CSpyItem* from, const CSpyItem* to) const;
        void Update(float dt);
        void Render(float alpha) const;
        void Clear() { paths.clear(); }
    };

    CPresidioBarrack4_Bunks();
    ~CPresidioBarrack4_Bunks() override;

    static const char* GetClassStaticName() { return "PresidioBarrack4_Bunks"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override { return !m_done; }
    void OnClick(float dt) override;
    void RenderItems() override;

    // Reads the settings into the lists and the bunk records (called by Reset).
    void LoadBunkSettings();
    // Shows or hides one bunk: backdrop, lights, text, loose items and the pillow as it lies.
    void ShowBunk(const BunkRecord& bunk, bool show);
    // Hides the check button and puts the picked item back.
    void ReleasePickedItem();
    // A dotted path from the selected photo to the target (none when one exists already).
    void DrawPathTo(CSpyItem* target);

    // Read-only views for the tests and the barrack.
    bool IsDone() const { return m_done; }
    // False when a section the room is played with ([Settings], [Schemas], a bunk's) is missing.
    bool IsPlayable() const { return m_playable; }
    int32_t GetCurrentBunk() const { return m_currentBunk; }
    int32_t GetCurrentPhoto() const { return m_currentPhoto; }
    // The number of photos that play: the shortest of photos, selected looks and done looks.
    std::size_t GetPhotoCount() const { return m_photoCount; }
    const std::vector<CSpyItem*>& GetPhotos() const { return m_photos; }
    const std::vector<CSpyItem*>& GetSelectedLooks() const { return m_selectedLooks; }
    const std::vector<CSpyItem*>& GetDoneLooks() const { return m_doneLooks; }
    const std::vector<CSpyItem*>& GetButtons() const { return m_buttons; }
    // Parallel to the photos; null for a photo without a schema item.
    const std::vector<CSpyItem*>& GetSchemas() const { return m_schemas; }
    const std::vector<BunkRecord>& GetBunks() const { return m_bunks; }
    const ArrowPathSet& GetPaths() const { return m_paths; }
    const cItemFader& GetFader() const { return m_fader; }
    CSpyItem* GetHoveredItem() const { return m_hovered; }
    CSpyItem* GetPickedItemOfBunk() const { return m_picked; }
    bool IsFirstHintGiven() const { return m_firstHintGiven; }
    CSpyItem* GetPhotoBack() const { return m_photoBack; }

    enum SoundSlot : uint8_t {
        SOUND_PILLOW,
        SOUND_MOUSE_OVER,
        SOUND_WRONG,
        SOUND_CORRECT,
        SOUND_CHANGE_PHOTO,
        SOUND_SELECTED,
        SOUND_MENU_CLICK,
        BUNK_SOUND_COUNT
    };
    static const char* const kSoundNames[BUNK_SOUND_COUNT];

private:
    CSpyItem* CheckButton() const { return m_buttons.empty() ? nullptr : m_buttons.front(); }
    CSpyItem* SchemaOf(int32_t photo) const {
        return photo >= 0 && static_cast<std::size_t>(photo) < m_schemas.size() ? m_schemas[static_cast<std::size_t>(photo)]
                                                                                 : nullptr;
    }
    bool IsLooseItem(const CSpyItem* item) const;
    // Back to its start place and zoom.
    void PutBack(CSpyItem* item) const;
    // Grown to 1.15 about its centre.
    static void ZoomUp(CSpyItem* item);
    void Play(SoundSlot slot) const;
    void CloseMessage();
    // The settings, read once at the load: the names of the photos, their looks, schemas and
    // buttons, and of each bunk's items.
    void ReadBunkSettings();
    struct BunkNames {
        int32_t number = 0;
        std::string back, text, pillowUp, pillowDown, globalLight, light;
        std::vector<std::string> items;
        aVector2 menuOffset{0.0f, 0.0f};
    };
    struct SettingNames {
        std::string photoBack;
        std::vector<std::string> photos, selected, done, buttons, schemas;
        std::vector<BunkNames> bunks;
    };
    SettingNames m_names;
    // The photos that do not play were told (once a room).
    bool m_photoCountTold = false;

    CSpyItem* m_photoBack = nullptr;
    std::vector<CSpyItem*> m_photos;
    std::vector<CSpyItem*> m_selectedLooks;
    std::vector<CSpyItem*> m_doneLooks;
    std::vector<CSpyItem*> m_buttons;
    std::vector<CSpyItem*> m_schemas;
    std::size_t m_photoCount = 0;
    int32_t m_currentBunk = -1;
    int32_t m_currentPhoto = 0;
    bool m_done = false;
    std::vector<BunkRecord> m_bunks;
    cItemFader m_fader;
    CSpyItem* m_hovered = nullptr;
    CSpyItem* m_picked = nullptr;
    bool m_firstHintGiven = false;
    // A bunk count past the settings' sections is said once per room.
    int32_t m_bunkCount = 0;  // read at the load
    bool m_playable = true;
    ArrowPathSet m_paths;
    CSpyItem* m_victim = nullptr;
    std::array<aSound*, BUNK_SOUND_COUNT> m_bunkSounds{};
    aSound* m_foundClue = nullptr;
    CSpyItem* m_menuButton = nullptr;  // "#N_BTNNAKL"
    CSpyItem* m_complete = nullptr;    // "PUZZLE_COMPLETE"
};
