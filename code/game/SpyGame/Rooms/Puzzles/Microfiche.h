#pragma once

// The microfiche room: a reading table of scrambled picture tiles, a search terminal with four
// one-line entry boxes and a film projector, played in stages. The player swaps tiles by pairs
// until each lies over its home slot (a placed tile is locked and a particle streak runs across
// it); the sorted table switches the terminal on. Typed search words are checked against the
// room's true answers; a right search reveals a batch of films, each dropped on the projector
// shows its year and its final report; a second search follows the first batch, and the room is
// won when every batch is done.
//
// room.ini [Options]: answerscount, trueanswerscount1, trueanswerscount2, nExAnswers1, nExAnswers2
// (both optional), winitem. [Table]: preffix, rows, cols (tiles are prefix + row + column, from
// 1). [Search]: searchCount, findReports1 ... [Proector]: reports, finalReport<n>, windata<n>,
// winItem<n>. [BOXesInfo]: tile name = inventory item taken away at the first entry.
// Items: EDITBOX1 .. EDITBOX4 (text items with a font), RESULTS, BTN_SUBMIT, PROECTOR, TARGET,
// FIGURE_OPEN, YEAR_NAME; optional REPORT2, STICKERS_2, MONIK_OFF, MONIK_ON, PRESET01 .. PRESET03,
// film name + "_Z". Sounds: microfiche_pick, microfiche_swap, microfiche_type_symbol,
// microfiche_put, microfiche_get, show_hint. Particles: "#particle_diagonal" of the room's group.
//
// A missing section is said once. Without [Proector] (the films) the room cannot be played: it
// stays as drawn, takes no click and has no Solve. The others play on the room's own items and
// texts: tiles "TILE" + row + column, two searches sharing the films evenly (the second on the last
// two true answers), "CASE_FOUND" shown at the win, no inventory item taken away.
//
// Bad data stays neutral: a missing tile is left out of the tile list and a shuffle pair naming a
// missing tile is skipped; counts are kept within 0 .. 99 (logged); a streak without its particle
// prototype runs its path alone and ends there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cEditBox.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "geom/a_curve.h"

class aParticleSystem;
class aSound;
class CSpyItem;

namespace GUI {
struct EventArgs;
}

class Microfiche : public CRoomBase {
public:
    // One running diagonal streak over a placed tile.
    struct StructDiagonalDone {
        aCurve path;        // from the tile's top-left corner to its bottom-right corner (screen)
        float speed = 3.0f;  // path distance per second; grows by 2.5 every frame
        std::shared_ptr<aParticleSystem> particles;  // null without the prototype
    };

    Microfiche();
    ~Microfiche() override;

    static const char* GetClassStaticName() { return "Microfiche"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    bool ClickFocusedItem() override;
    void UpdateHints() override;
    void RenderItems() override;

    // ---- views for tests and tools
    cEditBoxManager& GetEditBoxes() { return m_editBoxes; }
    CSpyItem* GetResultsItem() const { return m_resultsItem; }
    CSpyItem* GetSubmitItem() const { return m_submitItem; }
    const std::vector<std::u16string>& GetResultLines() const { return m_resultLines; }
    const std::vector<std::string>& GetTrueAnswers1() const { return m_trueAnswers1; }
    const std::vector<std::string>& GetTrueAnswers2() const { return m_trueAnswers2; }
    uint32_t GetTrueCount1() const { return m_trueCount1; }
    uint32_t GetTrueCount2() const { return m_trueCount2; }
    bool IsAnswerAccepted() const { return m_answerAccepted; }
    int32_t GetAlternateSets1() const { return m_alternateSets1; }
    int32_t GetAlternateSets2() const { return m_alternateSets2; }
    int32_t GetSearchCount() const { return m_searchCount; }
    const std::vector<int32_t>& GetBatchSizes() const { return m_batchSizes; }
    int32_t GetBatchesDone() const { return m_batchesDone; }
    const std::string& GetTilePrefix() const { return m_tilePrefix; }
    uint16_t GetRows() const { return m_rows; }
    uint16_t GetColumns() const { return m_columns; }
    const std::vector<CSpyItem*>& GetTiles() const { return m_tiles; }
    CSpyItem* GetSelectedTile() const { return m_selectedTile; }
    const std::vector<CSpyItem*>& GetLockedItems() const { return m_lockedItems; }
    bool IsTableSorted() const { return m_tableSorted; }
    bool IsSetupPending() const { return m_setupPending; }
    const std::vector<bool>& GetDiagonalFlags() const { return m_diagonalFlags; }
    CSpyItem* GetTargetItem() const { return m_targetItem; }
    CSpyItem* GetFigureItem() const { return m_figureItem; }
    CSpyItem* GetProjectorItem() const { return m_projectorItem; }
    CSpyItem* GetYearItem() const { return m_yearItem; }
    const std::vector<CSpyItem*>& GetFilms() const { return m_films; }
    const std::vector<std::string>& GetFilmData() const { return m_filmData; }
    const std::vector<int32_t>& GetBatchFilms() const { return m_batchFilms; }
    const std::vector<bool>& GetViewedFlags() const { return m_viewedFlags; }
    int32_t GetProjectedFilm() const { return m_projectedFilm; }
    int32_t GetFilmCount() const { return m_filmCount; }
    bool IsFirstBatchDone() const { return m_firstBatchDone; }
    bool IsSecondPhase() const { return m_secondPhase; }
    const std::vector<std::shared_ptr<StructDiagonalDone>>& GetStreaks() const { return m_streaks; }
    bool IsWon() const { return m_won; }
    // False when the settings have no films ([Proector]).
    bool IsPlayable() const { return m_playable; }
    CSpyItem* GetWinItem() const { return m_winItem; }
    bool IsAutoMode() const { return m_autoMode; }
    int32_t GetAutoFilm() const { return m_autoFilm; }
    int32_t GetHintStage() const { return m_hintStage; }
    bool IsHintHighlightOn() const { return m_hintHighlightOn; }
    const std::vector<CSpyItem*>& GetHintList() const { return m_hintList; }
    const std::vector<CSpyItem*>& GetFinalReports() const { return m_finalReports; }
    // The screen point of the item's start position: a tile's or a film's home.
    aVector2 HomeOf(const CSpyItem* item) const;
    // Whether the tile lies over its home slot (the home centre inside its object's rectangle).
    bool IsTileHome(const CSpyItem* tile) const;

    // The typed search (Enter in a box, a click on the submit item); returns true.
    bool OnSubmit(const GUI::EventArgs& args);

private:
    // ---- set-up and the table
    void FirstEntrySetup();
    void SetItemLocked(CSpyItem* item, bool locked);
    bool CheckTableSorted();
    void AddDiagonalStreak(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void SwitchTerminalOn();
    // The consequences of a table that has just been sorted: submit item, terminal, message,
    // hints, room task.
    void RunSortedTableActions();
    void ClickTile(CSpyItem* tile);
    void UpdateStreaks(float dt);
    // After a load: the selected tile and the hint list taken back from the items' highlights.
    void RestoreHighlights();

    // ---- the search, films and batches
    bool CheckAnswer();
    bool MatchWords(const std::vector<std::string>& typed, const std::vector<std::string>& expected, int32_t need) const;
    void OnSearchRight();
    void OnSearchFailed();
    void StartSearchBatch();
    bool ShowFilmOnProjector(bool show, int32_t index);
    void OnFilmViewed(int32_t index);
    // The second search: room task, empty boxes and results, the submit item enabled.
    void StartSecondSearch();
    void Win();
    void AutoStep();
    // The film moved to its home point; locked (with its closed slot shown) when `lock`.
    void PutFilmHome(int32_t index, bool lock);
    void ProjectOnSolve(int32_t film);
    int32_t FilmIndex(const CSpyItem* item) const;
    // The alternate answers of set `set` for the current search, in the order of the true answers.
    std::vector<std::string> Alternates(int32_t set) const;
    // The texts of the four boxes in list order.
    std::vector<std::string> TypedTexts();

    // Looked-up items and sounds.
    CSpyItem* Find(const std::string& name) const;
    void Play(aSound* sound) const;
    bool HasItemSilently(const char* name) const;

    // Fields, in the order of the room's data model.
    cEditBoxManager m_editBoxes;
    CSpyItem* m_resultsItem = nullptr;
    CSpyItem* m_submitItem = nullptr;
    std::vector<std::u16string> m_resultLines;
    std::vector<std::string> m_trueAnswers1;
    std::vector<std::string> m_trueAnswers2;
    uint32_t m_trueCount1 = 0;
    uint32_t m_trueCount2 = 0;
    bool m_answerAccepted = false;
    bool m_reservedFlag = false;
    int32_t m_alternateSets1 = 0;
    int32_t m_alternateSets2 = 0;
    int32_t m_searchCount = 0;
    std::vector<int32_t> m_batchSizes;
    int32_t m_batchesDone = 0;
    std::string m_tilePrefix;
    uint16_t m_rows = 0;
    uint16_t m_columns = 0;
    std::vector<CSpyItem*> m_tiles;
    CSpyItem* m_selectedTile = nullptr;
    std::vector<CSpyItem*> m_lockedItems;
    bool m_tableSorted = false;
    bool m_setupPending = true;
    std::vector<bool> m_diagonalFlags;
    cRoomTransform m_transform;
    CSpyItem* m_targetItem = nullptr;
    CSpyItem* m_figureItem = nullptr;
    CSpyItem* m_projectorItem = nullptr;
    CSpyItem* m_yearItem = nullptr;
    std::vector<CSpyItem*> m_films;
    std::vector<std::string> m_filmData;
    std::vector<int32_t> m_batchFilms;
    std::vector<bool> m_viewedFlags;
    int32_t m_projectedFilm = -1;
    int32_t m_filmCount = 0;
    bool m_firstBatchDone = false;
    bool m_secondPhase = false;
    std::vector<std::shared_ptr<StructDiagonalDone>> m_streaks;
    bool m_won = false;
    CSpyItem* m_winItem = nullptr;
    bool m_autoMode = false;
    bool m_playable = true;
    int32_t m_autoFilm = 0;
    int32_t m_hintStage = 1;
    bool m_hintHighlightOn = false;
    std::vector<CSpyItem*> m_hintList;
    std::vector<CSpyItem*> m_finalReports;
    aSound* m_pickSound = nullptr;
    aSound* m_swapSound = nullptr;

    // Looked up once after loading: the table by row and column (null where a tile is missing),
    // the inventory items "BOXesInfo" names, the optional items, the films' "_Z" pictures, the
    // items the film data name, the other sounds.
    std::vector<CSpyItem*> m_grid;
    std::vector<std::string> m_boxesInfo;
    CSpyItem* m_report2 = nullptr;
    CSpyItem* m_stickers = nullptr;
    CSpyItem* m_monitorOff = nullptr;
    CSpyItem* m_monitorOn = nullptr;
    CSpyItem* m_presets[3] = {nullptr, nullptr, nullptr};
    std::vector<CSpyItem*> m_filmClosed;
    std::vector<CSpyItem*> m_filmShown;
    aSound* m_putSound = nullptr;
    aSound* m_getSound = nullptr;
    aSound* m_hintSound = nullptr;
};
