#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

// Ten flowers belong to ten graves. The matching itself is the room's data (each grave takes its
// flower through its "UsedItem" lock and the personages' "UseTo" records, and shows its vase); the
// room puts a flower dropped on another flower or on "BUCKET" back in its place, completes the
// puzzle once "#H_CELL_PHONE" shows, gives hints flower by flower and shows every vase on Solve.
//
// Settings ("room.ini"): [Settings] must exist; [Sounds] WinSound = the sound played at completion
// (none without the section or the key). Texts: "HINT_MSG1" (first hint), "HINT_MSG_" + flower.
//
// Block after the base record: solved (byte), reserved (int32), hint step (int32), hint flags
// (flag-vector block: count, one byte a flower; refused unless the count is the number of flowers).
class FlowerNameMatch : public CRoomBase {
public:
    // The flowers, in hint order; per flower F the items F, "GRAVE_" + F and F + "_VASE".
    static constexpr const char* kFlowers[] = {"AFRICAN_DAISY", "LILY",  "ROSE",     "PANSY", "POPPY",
                                              "DAFFODIL",      "TULIP", "HYACINTH", "PEONY", "GERANIUM"};
    static constexpr std::size_t kFlowerCount = sizeof(kFlowers) / sizeof(kFlowers[0]);

    FlowerNameMatch();
    ~FlowerNameMatch() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "FlowerNameMatch"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;

    // Clears the solve switch, hides the panel's solve button, marks the puzzle solved and plays the
    // win sound once (when the room has one).
    void CompletePuzzle();

    bool IsSolved() const { return m_solved; }
    int32_t GetHintStep() const { return m_hintStep; }
    const std::vector<bool>& GetHintFlags() const { return m_hintFlags; }
    const std::vector<std::string>& GetFlowerNames() const { return m_flowerNames; }
    aSound* GetWinSound() const { return m_winSound; }

private:
    // The flower's index, or -1 for an item that is no flower (or none).
    int32_t FlowerIndex(const CSpyItem* item) const;

    std::vector<std::string> m_flowerNames;
    aSound* m_winSound = nullptr;
    bool m_solved = false;
    int32_t m_reserved = 10;
    int32_t m_hintStep = 1;
    std::vector<bool> m_hintFlags;
    // Looked up after loading; null for a missing item.
    std::vector<CSpyItem*> m_flowers;
    std::vector<CSpyItem*> m_graves;
    std::vector<CSpyItem*> m_vases;
    CSpyItem* m_bucket = nullptr;
    CSpyItem* m_cellPhone = nullptr;
    CSpyItem* m_sellPhone = nullptr;
};
