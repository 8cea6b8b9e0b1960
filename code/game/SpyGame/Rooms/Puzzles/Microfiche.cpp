/*
 * A two-stage puzzle: the player restores a shuffled table of tiles by swapping pairs, then types
 * answers into four edit boxes to open batches of films for the projector. AfterLoadInit reads the
 * settings into batch sizes and vectors kept parallel per film. Enter shuffles the tiles once per
 * Reset. Each tile that reaches home is locked and fires a particle streak. Once every tile is
 * home the terminal switches on, a right answer opens the next batch, and viewing every film of
 * the last batch wins. Solve sorts the table and switches to auto mode, which FrameMove plays film
 * by film. LoadSelf checks its whole block before applying it.
 */
#include "Rooms/Puzzles/Microfiche.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_particle.h"
#include "gui_event_set.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_saturate.h"
#include "util/a_string.h"

namespace {

// Counts read from the settings are kept to this range: every count names items or texts that are
// looked up one by one.
constexpr int32_t kMaxCount = 99;
// The tiles' items without a prefix in the settings: "TILE" + row + column.
constexpr const char* kTilePrefix = "TILE";

// Null when there is no application; the callers then treat the click as no press.
aInputServer* Input() { return g_application != nullptr ? g_application->getInputServer() : nullptr; }

// A half-open test on the rectangle, truncated to whole units: for x 10 and width 20, px 10 to 29
// is inside and px 30 is not.
bool Inside(const aRect& r, int32_t px, int32_t py) {
    return px >= r.x && px < static_cast<int32_t>(r.x) + static_cast<int32_t>(r.width) && py >= r.y &&
           py < static_cast<int32_t>(r.y) + static_cast<int32_t>(r.height);
}

bool Contains(const std::vector<CSpyItem*>& list, const CSpyItem* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The transform is given the addresses of the room's position and scale, and HomeOf maps items'
// start positions through it.
Microfiche::Microfiche() {
    m_transform.Set(&m_pos, &m_scale);
    // Stays offered until Reset sets it from whether the settings made the room playable.
    m_propertys.canSolve = true;
}

Microfiche::~Microfiche() = default;

CSpyItem* Microfiche::Find(const std::string& name) const { return m_items.GetItem(name); }

bool Microfiche::HasItemSilently(const char* name) const { return m_items.HasItem(name); }

// A missing sound is skipped, so callers need no check of their own.
void Microfiche::Play(aSound* sound) const {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// An item's home is its start position mapped to the screen through the room's transform; a null
// item gives the origin.
aVector2 Microfiche::HomeOf(const CSpyItem* item) const {
    return item != nullptr ? m_transform.ToScreen(item->GetStartPos()) : aVector2{0.0f, 0.0f};
}

// ---- set-up

void Microfiche::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // The settings are read only on the first call after the resources are done, while the room is
    // still loading. The lookups after this block run on every call.
    if (m_state == ROOM_LOADING && m_resManager != nullptr && m_resManager->IsDone()) {
        CRoomBase::AfterLoadInit(evidenceBox, invCards);
        // Built again from the files: nothing of an earlier build stays.
        m_editBoxes = cEditBoxManager();
        m_resultLines.clear();
        m_trueAnswers1.clear();
        m_trueAnswers2.clear();
        m_trueCount1 = m_trueCount2 = 0;
        m_searchCount = 0;
        m_batchSizes.clear();
        m_tilePrefix.clear();
        m_rows = m_columns = 0;
        m_tiles.clear();
        m_grid.clear();
        m_boxesInfo.clear();
        m_diagonalFlags.clear();
        m_films.clear();
        m_filmData.clear();
        m_finalReports.clear();
        m_filmClosed.clear();
        m_filmShown.clear();
        m_filmCount = 0;
        m_winItem = nullptr;

        m_pickSound = GetSound("microfiche_pick");
        m_swapSound = GetSound("microfiche_swap");
        // The boxes EDITBOX1 to EDITBOX4 are added in this order. TypedTexts reads them in that
        // order, and LoadSelf matches the saved boxes in that order too.
        for (int n = 1; n <= 4; ++n) {
            cEditBox& box = m_editBoxes.Add(Find("EDITBOX" + std::to_string(n)), true);
            box.SetCaretColor(0xFF000000u);
        }
        m_editBoxes.SetTypingSound(GetSound("microfiche_type_symbol"));
        m_resultsItem = Find("RESULTS");
        m_submitItem = Find("BTN_SUBMIT");
        m_alternateSets1 = m_alternateSets2 = 0;

        // A count of what the texts, the settings or the items show (the last numbered one): without
        // one that reads, or past them, those there are.
        cRoomValues values(*this, m_roomIni);
        // Reads a count from 1 to `there`, defaulting to `there`; when nothing is there, the range
        // is 0 to 0. With five items the range is 1 to 5, default 5.
        const auto count = [&values](const char* key, int32_t there) {
            return values.Int(key, there, std::min(there, 1), there);
        };
        // Gives the highest n from 1 to kMaxCount that the test accepts, or 0 when none does. Gaps
        // are allowed, so items 1, 2 and 4 give 4.
        const auto last = [](const auto& has) {
            int32_t there = 0;
            for (int32_t n = 1; n <= kMaxCount; ++n) {
                if (has(n)) there = n;
            }
            return there;
        };
        const auto countOf = [&count, &last](const char* key, const auto& has) { return count(key, last(has)); };
        // The key list is taken when keyOf is called, so the test sees the section that is current
        // at that moment.
        const auto keyOf = [&values](const char* prefix) {
            return [keys = values.Keys(), prefix](int32_t n) {
                return std::find(keys.begin(), keys.end(), prefix + std::to_string(n)) != keys.end();
            };
        };
        const aLocaleServer* texts = m_resManager->GetLocaleServer();
        // Tests whether the text prefix + n exists in the locale data for this room; it is false
        // without locale data.
        const auto textOf = [this, texts](const char* prefix) {
            return [this, texts, prefix](int32_t n) {
                return texts != nullptr && texts->findString((prefix + std::to_string(n)).c_str(), m_name.c_str()) != nullptr;
            };
        };
        // Gives the nth true answer as single-byte text, so that MatchWords can compare it with
        // the typed box text.
        const auto answer = [this](uint32_t n) {
            return string_wideToCp1251(GetText("TRUE_ANSWER" + std::to_string(n)));
        };
        // The films are what the room is played with: without them it cannot be played. The other
        // sections play on the room's own items and texts: its tiles "TILE" + row + column, two
        // searches, the second taking the last two true answers and the first the others,
        // "CASE_FOUND" shown at the win.
        m_playable = values.Content("Proector");
        {
            // Decoy lines are a choice: none is a count too.
            const int32_t decoys = last(textOf("ANSWER"));
            // The true answers of the first search, then those of the second, one run of texts.
            const int32_t answers = last(textOf("TRUE_ANSWER"));
            // Without its keys the room shows every decoy line, gives the second search the last
            // two true answers and the first the others (where one of the two is given, the other
            // takes what it leaves), and takes no other words for them.
            const bool given = values.Optional("Options");
            // Read only when the Options section exists, in the range 1 to the number of true
            // answers.
            const std::optional<int32_t> firstGiven =
                given ? values.PeekInt("trueanswerscount1", 1, answers) : std::nullopt;
            // The second search's default is what a given first count leaves. Otherwise it is the
            // given second count (2 when not given), capped at answers - 1. With five answers and
            // no Options: min(2, 4) = 2, so the first search defaults to 3.
            const int32_t secondByDefault =
                firstGiven ? answers - *firstGiven
                           : std::min(given ? values.PeekInt("trueanswerscount2", 1, answers - 1).value_or(2) : 2,
                                      std::max(answers - 1, 0));
            // Defaults for Options: every decoy line, the true answers split as above, no
            // alternate sets for the first search, and CASE_FOUND as the win item.
            values.Section("Options", {{"answerscount", std::to_string(decoys)},
                                       {"trueanswerscount1", std::to_string(std::max(answers - secondByDefault, 0))},
                                       {"trueanswerscount2", std::to_string(secondByDefault)},
                                       {"nExAnswers1", "0"},
                                       {"winitem", "CASE_FOUND"}});
            // The decoy count is capped by the ANSWER texts that exist, and 0 is allowed.
            const int32_t lines = values.Int("answerscount", decoys, 0, decoys);
            for (int32_t n = 1; n <= lines; ++n) m_resultLines.push_back(GetText("ANSWER" + std::to_string(n)));
            // A count that does not read takes what the other leaves (the second at least one).
            const int32_t second = values.PeekInt("trueanswerscount2", 1, answers - 1).value_or(1);
            // The first count is bounded by what the second leaves. With five answers and a second
            // count of 2 the range is 1 to 3. An unreadable second count counts as 1, giving 1 to
            // 4.
            m_trueCount1 = static_cast<uint32_t>(count("trueanswerscount1", std::max(answers - second, 0)));
            // The second count takes at most what the first leaves, so the two together never
            // exceed the TRUE_ANSWER texts. A first count of 3 of 5 allows 1 to 2; a first count
            // that takes all five leaves exactly 0.
            m_trueCount2 = static_cast<uint32_t>(count("trueanswerscount2", answers - static_cast<int32_t>(m_trueCount1)));
            // One run of texts: with counts 3 and 2, the first search holds TRUE_ANSWER1 to
            // TRUE_ANSWER3 and the second holds TRUE_ANSWER4 and TRUE_ANSWER5.
            for (uint32_t n = 1; n <= m_trueCount1; ++n) m_trueAnswers1.push_back(answer(n));
            for (uint32_t n = m_trueCount1 + 1; n <= m_trueCount1 + m_trueCount2; ++n) m_trueAnswers2.push_back(answer(n));
            // Sets how many alternate sets each search tries in CheckAnswer, from 0 to kMaxCount.
            m_alternateSets1 = values.Int("nExAnswers1", 0, 0, kMaxCount);
            m_alternateSets2 = values.Int("nExAnswers2", 0, 0, kMaxCount);
            // Win shows this item only when it was found.
            m_winItem = m_items.FindItem(values.Item("winitem", "CASE_FOUND"));
        }
        // One handler for every box (each box holds a copy; the room outlives its boxes).
        m_editBoxes.SetEnterHandler([this](const GUI::EventArgs& args) { return OnSubmit(args); });

        {
            // Tiles are named by one digit each for the row and the column; without the counts the
            // table has the rows and columns its tiles fill. A prefix given no value is the default's.
            std::string prefix = kTilePrefix;
            // Without the Table section the default prefix is used.
            if (values.Optional("Table")) {
                values.Section("Table", {{"preffix", kTilePrefix}});
                prefix = values.ItemPrefix("preffix", kTilePrefix);
                if (prefix.empty()) prefix = kTilePrefix;
            }
            // Row and column are one digit each and are simply joined, so TILE + 1 + 2 is TILE12;
            // beyond 9 no tile is accepted.
            const auto tile = [this, &prefix](int32_t r, int32_t c) {
                return r <= 9 && c <= 9 && m_items.HasItem(prefix + std::to_string(r) + std::to_string(c));
            };
            // True when the test holds for any index from 1 to 9.
            const auto anyTile = [&](auto at) {
                for (int32_t k = 1; k <= 9; ++k) {
                    if (at(k)) return true;
                }
                return false;
            };
            // The last row that holds any tile, and on the next line the last column likewise.
            // These are both the defaults and the upper bounds of rows and cols.
            const int32_t rowsThere = last([&](int32_t r) { return anyTile([&](int32_t c) { return tile(r, c); }); });
            const int32_t columnsThere = last([&](int32_t c) { return anyTile([&](int32_t r) { return tile(r, c); }); });
            values.Section("Table", {{"rows", std::to_string(rowsThere)}, {"cols", std::to_string(columnsThere)}});
            m_tilePrefix = prefix;
            // Read as counts, so the table never exceeds what its tiles fill. Tiles past a smaller
            // count are not part of the table.
            const int32_t rows = count("rows", rowsThere);
            const int32_t columns = count("cols", columnsThere);
            m_rows = static_cast<uint16_t>(rows);
            m_columns = static_cast<uint16_t>(columns);
            // m_grid is row-major with a null for each missing tile, so (r, c) stays at (r - 1) *
            // columns + (c - 1). m_tiles holds only the tiles found.
            for (int32_t r = 1; r <= rows; ++r) {
                for (int32_t c = 1; c <= columns; ++c) {
                    CSpyItem* tile = Find(m_tilePrefix + std::to_string(r) + std::to_string(c));
                    m_grid.push_back(tile);
                    if (tile == nullptr) continue;  // left out of the table
                    tile->Reset();
                    m_tiles.push_back(tile);
                }
            }
        }
        m_selectedTile = nullptr;
        // One flag per diagonal of the grid: a 3 by 4 table has 3 + 4 - 1 = 6. LoadSelf requires a
        // saved list of exactly this length.
        const int32_t diagonals = static_cast<int32_t>(m_rows) + static_cast<int32_t>(m_columns) - 1;
        m_diagonalFlags.assign(static_cast<std::size_t>(std::max(diagonals, 0)), false);

        // Films are read only in a playable room that has the Proector section.
        if (m_playable && values.Optional("Proector")) {
            // The film count is bounded by the last winItemN key present.
            m_filmCount = countOf("reports", keyOf("winItem"));
            for (int32_t n = 1; n <= m_filmCount; ++n) {
                const std::string k = std::to_string(n);
                // Each film's final report, data text and film item are required content. A
                // missing one leaves Playable false just below.
                m_finalReports.push_back(m_items.FindItem(values.Item(("finalReport" + k).c_str(), "", Need::Content)));
                m_filmData.push_back(values.Item(("windata" + k).c_str(), "", Need::Content));
                m_films.push_back(m_items.FindItem(values.Item(("winItem" + k).c_str(), "", Need::Content)));
            }
            // Each film, its date and its final report are what a search finds: without one of
            // them the search cannot be finished.
            m_playable = values.Playable();
        }
        // The batches within the films: a batch that does not read, or past the films left, takes
        // its even share of them (with the batches after it); a batch of no film ends the list. The
        // search count follows the batches kept.
        // Without its section the films are shared out evenly between the room's two searches.
        {
            // Defaults for Search: at most two searches, with the films split as evenly as
            // possible and the larger shares first.
            const int32_t films = static_cast<int32_t>(m_films.size());
            const int32_t searches = std::min(films, 2);
            std::vector<std::pair<std::string, std::string>> batches = {{"searchCount", std::to_string(searches)}};
            for (int32_t n = 1, left = films; n <= searches; ++n) {
                // A rounded-up share of what is left. Five films over two searches give (5 + 1) /
                // 2 = 3, then (2 + 0) / 1 = 2.
                const int32_t share = (left + searches - n) / (searches - n + 1);
                batches.emplace_back("findReports" + std::to_string(n), std::to_string(share));
                left -= share;
            }
            values.Section("Search", std::move(batches));
        }
        if (m_playable) {
            // Bounded by the last findReportsN key present.
            m_searchCount = countOf("searchCount", keyOf("findReports"));
            int32_t available = static_cast<int32_t>(m_films.size());
            for (int32_t n = 1; n <= m_searchCount; ++n) {
                const int32_t share = (available + m_searchCount - n) / (m_searchCount - n + 1);
                // A batch takes from 1 to what is left, or exactly 0 once no film is left, which
                // ends the list. Three films over four searches give 1, 1, 1 and then 0, so three
                // batches are kept.
                const int32_t size =
                    values.Int(("findReports" + std::to_string(n)).c_str(), share, std::min(available, 1), available);
                if (size <= 0) {
                    log_printf("Microfiche::AfterLoadInit(). Room '%s', search batch %d has no film, %d batches kept",
                               m_name.c_str(), static_cast<int>(n), static_cast<int>(n - 1));
                    break;
                }
                m_batchSizes.push_back(size);
                available -= size;
            }
        }
        // From here on the search count equals the number of batches kept. An unplayable room
        // keeps no batches, so its count stays 0.
        if (m_searchCount != static_cast<int32_t>(m_batchSizes.size())) {
            log_printf("Microfiche::AfterLoadInit(). Room '%s', searchCount %d, %d batches kept", m_name.c_str(),
                       m_searchCount, static_cast<int>(m_batchSizes.size()));
            m_searchCount = static_cast<int32_t>(m_batchSizes.size());
        }
        // Looked up once: the pictures of the closed slots, the items the film data name, the
        // inventory items the tiles stand for.
        for (std::size_t k = 0; k < m_films.size(); ++k) {
            // These vectors run parallel to m_films by index. The closed-slot picture is the
            // film's item name with _Z; the shown picture is the item named by the film's data.
            // Each is null when absent.
            m_filmClosed.push_back(m_films[k] != nullptr ? m_items.FindItem(m_films[k]->GetKeyRef().GetItemName() + "_Z")
                                                         : nullptr);
            m_filmShown.push_back(m_filmData[k].empty() ? nullptr : Find(m_filmData[k]));
        }
        // Without its section no inventory item goes away.
        // A key that names no tile of the table (misspelt) takes no item away: said once. The items go
        // from the inventory by their name: items of this room or of any room.
        values.Section("BOXesInfo");
        // Tests whether a key names one of the table's tiles.
        const auto isTile = [this](const std::string& key) {
            return std::any_of(m_tiles.begin(), m_tiles.end(),
                               [&key](const CSpyItem* t) { return t->GetKeyRef().GetItemName() == key; });
        };
        // True for an item of this room or of any room the manager holds.
        const auto heldItem = [this](const std::string& n) {
            if (m_items.HasItem(n)) return true;
            const CRoomsManager* rooms = GetRoomsManager();
            if (rooms == nullptr) return false;
            return std::any_of(rooms->GetRooms().begin(), rooms->GetRooms().end(),
                               [rooms, &n](const auto& room) { return rooms->HasItem(room.first, n); });
        };
        const std::vector<std::string> boxKeys = values.Keys();
        for (const std::string& key : boxKeys) values.KeyName(key, Need::Optional, "tile of the table", isTile);
        // Boxes are gathered in tile order, only for tiles that BOXesInfo lists. FirstEntrySetup
        // removes these items from the inventory.
        for (CSpyItem* tile : m_tiles) {
            const std::string& name = tile->GetKeyRef().GetItemName();
            if (std::find(boxKeys.begin(), boxKeys.end(), name) == boxKeys.end()) continue;
            // A box the table lists is what the search starts from: a key of it without its item
            // leaves the room unplayable.
            const std::string box = values.Name(name.c_str(), "", Need::Content, ValueKind::ItemByName, "item", heldItem);
            if (!box.empty()) m_boxesInfo.push_back(box);
        }
        m_playable = m_playable && values.Playable();
        m_report2 = m_items.FindItem("REPORT2");
        m_stickers = m_items.FindItem("STICKERS_2");
        m_monitorOff = m_items.FindItem("MONIK_OFF");
        m_monitorOn = m_items.FindItem("MONIK_ON");
        // PRESET01 to PRESET03, which are shown when the terminal switches on.
        for (int i = 0; i < 3; ++i) m_presets[i] = m_items.FindItem("PRESET0" + std::to_string(i + 1));
        m_putSound = GetSound("microfiche_put");
        m_getSound = GetSound("microfiche_get");
        m_hintSound = GetSound("show_hint");
    }
    // Looked up on every call, even when the settings are not read again; the projector and target
    // are reset each time.
    m_projectorItem = Find("PROECTOR");
    m_targetItem = Find("TARGET");
    m_figureItem = Find("FIGURE_OPEN");
    m_yearItem = Find("YEAR_NAME");
    if (m_projectorItem != nullptr) m_projectorItem->Reset();
    if (m_targetItem != nullptr) m_targetItem->Reset();
}

// Does nothing before the room is initialised. Otherwise it clears the whole play state and sets
// the shuffle to run on the next Enter.
void Microfiche::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    // A room without its films has nothing to solve.
    m_propertys.canSolve = m_playable;
    m_editBoxes.Reset();
    m_answerAccepted = m_reservedFlag = m_tableSorted = false;
    if (m_selectedTile != nullptr) m_selectedTile->SetHighlight(false);
    m_selectedTile = nullptr;
    std::fill(m_diagonalFlags.begin(), m_diagonalFlags.end(), false);
    m_lockedItems.clear();
    m_setupPending = true;
    m_projectedFilm = -1;
    m_firstBatchDone = m_secondPhase = false;
    m_batchFilms.clear();
    m_viewedFlags.clear();
    m_batchesDone = 0;
    m_streaks.clear();
    m_won = false;
    m_hintStage = 1;
    m_hintHighlightOn = false;
    m_hintList.clear();
    m_autoMode = false;
    m_autoFilm = 0;
    // These stay disabled until the table is sorted (submit) or a search succeeds or Solve runs
    // (target and projector).
    for (CSpyItem* item : {m_targetItem, m_projectorItem, m_submitItem}) {
        if (item != nullptr) item->SetDisabled(true);
    }
}

void Microfiche::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // A room that cannot be played stays as it is drawn.
    if (!m_setupPending || !m_playable) return;
    // Cleared first, so the shuffle runs once per Reset. SaveSelf keeps this flag, so a loaded
    // game does not shuffle again.
    m_setupPending = false;
    FirstEntrySetup();
    const bool wasSorted = m_tableSorted;
    m_tableSorted = CheckTableSorted();
    // A shuffle that left every tile home would leave a finished table with a dark terminal and
    // nothing to do: the sorted-table consequences run here as after the last swap.
    if (m_tableSorted && !wasSorted) RunSortedTableActions();
}

// Takes the box items out of the inventory, then sends every tile to a random home. The rows are
// drawn in a random order, and for each row the columns are drawn in a fresh random order.
void Microfiche::FirstEntrySetup() {
    for (const std::string& name : m_boxesInfo) Services().RemoveFromInventory(name);
    m_lockedItems.clear();
    const int32_t rows = m_rows, columns = m_columns;
    // A table with no rows or columns, or a grid of the wrong size, is left as it is.
    if (rows <= 0 || columns <= 0 || m_grid.size() != static_cast<std::size_t>(rows * columns)) return;
    std::vector<bool> rowTaken(static_cast<std::size_t>(rows), false);
    std::vector<bool> columnTaken(static_cast<std::size_t>(columns), false);
    for (int32_t i = 1; i <= rows; ++i) {
        int32_t r = 0;
        do {
            // Rejection sampling over 1 to rows. It ends, because each of the rows iterations
            // still has an untaken row left.
            r = a_rand() % rows + 1;
        } while (rowTaken[static_cast<std::size_t>(r - 1)]);
        rowTaken[static_cast<std::size_t>(r - 1)] = true;
        // Columns are drawn anew for each row, so tile (i, j) goes to (r, c) with r unique per row
        // and c unique within that row. With a full grid, every home receives exactly one tile.
        std::fill(columnTaken.begin(), columnTaken.end(), false);
        for (int32_t j = 1; j <= columns; ++j) {
            int32_t c = 0;
            do {
                c = a_rand() % columns + 1;
            } while (columnTaken[static_cast<std::size_t>(c - 1)]);
            columnTaken[static_cast<std::size_t>(c - 1)] = true;
            // Row-major index: with three columns, (2, 3) is 1 * 3 + 2 = 5.
            CSpyItem* a = m_grid[static_cast<std::size_t>((i - 1) * columns + (j - 1))];
            CSpyItem* b = m_grid[static_cast<std::size_t>((r - 1) * columns + (c - 1))];
            if (a == nullptr || b == nullptr) continue;  // a missing tile keeps its place
            // A moved tile is made usable, shown and unlocked, which undoes any lock from an
            // earlier sort.
            a->SetDisabled(false);
            a->SetVisible(true);
            m_lockedItems.erase(std::remove(m_lockedItems.begin(), m_lockedItems.end(), a), m_lockedItems.end());
            a->SetPos(HomeOf(b), false);
        }
    }
}

// ---- the table

bool Microfiche::IsTileHome(const CSpyItem* tile) const {
    // A tile is home when the centre of its home lies within its present rectangle, so an offset
    // below half its size counts. Home (100, 50) at 40 by 40 has its centre at (120, 70); a tile
    // now at (90, 40) covers x 90 to 129 and y 40 to 79, so it is home.
    if (tile == nullptr) return false;
    const aVector2 home = HomeOf(tile);
    const auto cx = a_saturateCast<int32_t>(home.x + 0.5f * tile->GetWidth());
    const auto cy = a_saturateCast<int32_t>(home.y + 0.5f * tile->GetHeight());
    return Inside(GetItemObjectRect(tile), cx, cy);
}

// Keeps checking after a tile is found out of place, so every tile that is home and still enabled
// gets locked and fires its streak. A locked tile is disabled, so each lock fires only one streak.
bool Microfiche::CheckTableSorted() {
    bool sorted = true;
    for (CSpyItem* tile : m_tiles) {
        if (!IsTileHome(tile)) {
            sorted = false;
            continue;
        }
        if (tile->IsDisabled()) continue;
        SetItemLocked(tile, true);
        const aVector2 p = tile->GetPos();
        // The streak runs along the tile's diagonal, from its top-left corner to its bottom-right
        // corner.
        const float w = tile->GetWidth(), h = tile->GetHeight();
        AddDiagonalStreak(a_saturateCast<int32_t>(p.x), a_saturateCast<int32_t>(p.y), a_saturateCast<int32_t>(p.x + w),
                          a_saturateCast<int32_t>(p.y + h));
    }
    return sorted;
}

// A locked item is disabled and hidden, and m_lockedItems holds each item at most once. Unlocking
// enables and shows the item again.
void Microfiche::SetItemLocked(CSpyItem* item, bool locked) {
    if (item == nullptr) return;
    item->SetDisabled(locked);
    item->SetVisible(!locked);
    if (locked) {
        if (!Contains(m_lockedItems, item)) m_lockedItems.push_back(item);
    } else {
        m_lockedItems.erase(std::remove(m_lockedItems.begin(), m_lockedItems.end(), item), m_lockedItems.end());
    }
}

// The streak starts at speed 3. Without the particle prototype it is a bare path, which
// UpdateStreaks drops at its end.
void Microfiche::AddDiagonalStreak(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto streak = std::make_shared<StructDiagonalDone>();
    streak->path.Clear();
    streak->path.AddPoint(static_cast<float>(x1), static_cast<float>(y1));
    streak->path.AddPoint(static_cast<float>(x2), static_cast<float>(y2));
    streak->path.Start();
    streak->speed = 3.0f;
    const aParticleSystem* prototype =
        m_resManager != nullptr ? m_resManager->GetParticle("#particle_diagonal", m_name.c_str()) : nullptr;
    if (prototype != nullptr) {
        // Each streak owns a copy of the prototype, emptied and then fired at the streak's start
        // point.
        streak->particles = std::make_shared<aParticleSystem>(*prototype);
        streak->particles->KillAll();
        streak->particles->FireAt(aVector2{static_cast<float>(x1), static_cast<float>(y1)});
    }
    m_streaks.push_back(std::move(streak));
}

// Advances each streak. i moves on only when the current entry stays, because erasing shifts the
// next entry into place.
void Microfiche::UpdateStreaks(float dt) {
    for (std::size_t i = 0; i < m_streaks.size();) {
        StructDiagonalDone& s = *m_streaks[i];
        const int r = s.path.Update(s.speed * dt);
        if (r == aCurve::REACHED_END) {
            if (s.particles != nullptr && s.particles->IsRunning()) s.particles->Stop();
            // At the end of the path the emitter stops. The streak is dropped once no particles
            // live, or at once when it has no particles.
            if (s.particles == nullptr || s.particles->GetLiveCount() == 0) {
                m_streaks.erase(m_streaks.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        } else {
            if (s.particles != nullptr) {
                s.particles->Update(dt);
                float x = 0.0f, y = 0.0f;
                s.path.GetPosition(x, y, nullptr);
                s.particles->SetPosition(aVector2{x, y});
            }
            // The speed grows by 2.5 each frame, not each second, so the streak accelerates along
            // its path.
            s.speed += 2.5f;
        }
        ++i;
    }
}

// The lit monitor and the submit button are shown only where the dark monitor exists; the presets
// are shown in every case.
void Microfiche::SwitchTerminalOn() {
    if (m_monitorOff != nullptr) {
        m_monitorOff->SetVisible(false);
        if (m_monitorOn != nullptr) m_monitorOn->SetVisible(true);
        if (m_submitItem != nullptr) m_submitItem->SetVisible(true);
    }
    for (CSpyItem* preset : m_presets) {
        if (preset != nullptr) preset->SetVisible(true);
    }
}

// Runs when the table becomes sorted. It enables submit, lights the terminal, empties the quest
// hint list and moves the personage's task to ROOM_TASK2.
void Microfiche::RunSortedTableActions() {
    if (m_submitItem != nullptr) m_submitItem->SetDisabled(false);
    SwitchTerminalOn();
    ShowMessage("MSG_FILMSSORTED");
    UpdateHints();
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "ROOM_TASK2");
    RefreshForPersonage();
}

// A first click selects and lights a tile; a click on the same tile drops the selection; a click
// on another tile swaps the two positions. Only a swap checks the table.
void Microfiche::ClickTile(CSpyItem* tile) {
    if (m_selectedTile == nullptr) {
        m_selectedTile = tile;
        tile->SetHighlight(true);
        Play(m_pickSound);
        return;
    }
    if (m_selectedTile == tile) {
        tile->SetHighlight(false);
        m_selectedTile = nullptr;
        Play(m_pickSound);
        return;
    }
    CSpyItem* selected = m_selectedTile;
    selected->SetHighlight(false);
    const aVector2 from = tile->GetPos();
    tile->SetPos(selected->GetPos(), false);
    selected->SetPos(from, false);
    m_selectedTile = nullptr;
    m_tableSorted = CheckTableSorted();
    Play(m_swapSound);
    // ClickFocusedItem calls this only while the table is unsorted, so the sorted actions run here
    // once.
    if (m_tableSorted) RunSortedTableActions();
}

bool Microfiche::ClickFocusedItem() {
    // An unplayable room takes no clicks at all, not even the base room's.
    if (!m_playable) return false;
    CSpyItem* focused = m_focusedItem;
    if (focused != nullptr && Contains(m_tiles, focused)) {
        // After sorting, every tile is locked; a click on one does nothing here but still reaches
        // the base room below.
        if (!m_tableSorted) ClickTile(focused);
    } else if (focused != nullptr && focused == m_targetItem) {
        // The film on the projector back onto the cursor.
        if (m_tableSorted && IndexIn(m_projectedFilm, m_films.size())) {
            // The projected film is shown again and put on the cursor, then the projector is
            // emptied; the film's viewed flag stays set.
            CSpyItem* film = m_films[static_cast<std::size_t>(m_projectedFilm)];
            if (film != nullptr) {
                film->SetVisible(true);
                SetCursorItem(film, nullptr, nullptr);
            }
            Play(m_getSound);
            ShowFilmOnProjector(false, -1);
        }
    } else if (focused != nullptr) {
        // Any other focused item, the submit button included, is handed to the edit boxes as the
        // current one.
        m_editBoxes.SetCurrent(focused);
    }
    // Besides the step above, the submit button also checks the typed answers.
    if (focused != nullptr && focused == m_submitItem) OnSubmit(GUI::EventArgs());
    return CRoomBase::ClickFocusedItem();
}

void Microfiche::StartSecondSearch() {
    // Starts the second search: a new task text, the submit button enabled again, and the boxes
    // and result text emptied. CheckAnswer and Alternates then use the second set of true answers.
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "ROOM_TASK3");
    RefreshForPersonage();
    if (m_submitItem != nullptr) m_submitItem->SetDisabled(false);
    m_editBoxes.Reset();
    m_answerAccepted = false;
    if (m_resultsItem != nullptr) m_resultsItem->SetText(std::u16string());
    m_secondPhase = true;
}

void Microfiche::OnClick(float dt) {
    if (!m_playable) return;
    // After the win, or during Solve's auto mode, only clicks on a final report go through.
    if (m_won || m_autoMode) {
        // The films play by themselves, or all are done: only a final report on show can be
        // picked up (in auto mode that lets the next film come; after the win it is the last
        // film's report).
        if (m_focusedItem != nullptr && Contains(m_finalReports, m_focusedItem)) CRoomBase::OnClick(dt);
        return;
    }
    aInputServer* input = Input();
    // Anything but a fresh press goes straight to the base room.
    if (input == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) {
        CRoomBase::OnClick(dt);
        return;
    }
    // Starts from the room's last mouse position; the input server then fills in the current one.
    int x = m_mouseX, y = m_mouseY;
    input->getMousePos(x, y);
    // A click over a locked item shows a message, but the click still goes on to the base room.
    for (CSpyItem* item : m_lockedItems) {
        if (Inside(GetItemRect16(item), x, y)) {
            ShowMessage("MSG_NOCANUSE");
            break;
        }
    }
    // The projector is disabled until the table is sorted, so the hit test may pass it over: a
    // click on it with nothing else in front is told by its own test.
    const bool onProjector = m_projectorItem != nullptr &&
                             (m_focusedItem == m_projectorItem ||
                              (m_focusedItem == nullptr && m_projectorItem->IsVisible() && m_projectorItem->HitTest(x, y)));
    // Before sorting, a click on the projector only shows a message and goes no further.
    if (onProjector && !m_tableSorted) {
        ShowMessage("MSG_CANNTUSEPROECTOR");
        return;
    }
    // The year text and the film's picture lie on the screen: a click on them is a click on the
    // screen, which takes the film back.
    const bool onScreenPicture =
        m_focusedItem != nullptr && (m_focusedItem == m_yearItem || (IndexIn(m_projectedFilm, m_filmShown.size()) &&
                                                                     m_focusedItem == m_filmShown[static_cast<std::size_t>(m_projectedFilm)]));
    if (onScreenPicture && m_targetItem != nullptr && m_targetItem->IsVisible() && !m_targetItem->IsDisabled() &&
        m_targetItem->HitTest(x, y)) {
        // The focus moves to the target, so the base click below acts on the target.
        m_focusedItem = m_targetItem;
    }
    CRoomBase::OnClick(dt);
}

// ---- hints

void Microfiche::ShowHint() {
    // Any tile selection is dropped first, so a hint's swap cannot leave a stale selection. Stages
    // 1 and 3 only show a message. Stage 2 lights the stickers. Stage 4 and later move one stray
    // tile home.
    if (m_selectedTile != nullptr) {
        m_selectedTile->SetHighlight(false);
        m_selectedTile = nullptr;
    }
    m_hintList.clear();
    switch (m_hintStage) {
    case 1:
        ShowMessage("MSG_HINT1");
        break;
    case 2:
        if (m_report2 != nullptr && m_stickers != nullptr) m_hintList.push_back(m_stickers);
        // Without REPORT2 the stage is raised once here and once below, going from 2 to 4 and
        // skipping stage 3's message.
        if (m_report2 == nullptr) ++m_hintStage;
        ShowMessage("MSG_HINT2");
        break;
    case 3:
        ShowMessage("MSG_HINT3");
        break;
    default: {
        CSpyItem* t = nullptr;
        for (CSpyItem* tile : m_tiles) {
            // The first tile in table order that can still move and is away from home.
            if (!tile->IsDisabled() && !IsTileHome(tile)) {
                t = tile;
                break;
            }
        }
        if (t != nullptr) {
            const aVector2 home = HomeOf(t);
            const auto hx = a_saturateCast<int32_t>(home.x), hy = a_saturateCast<int32_t>(home.y);
            // The tile whose rectangle holds t's home corner changes places with t, so t lands
            // home in one swap.
            for (CSpyItem* y : m_tiles) {
                if (!Inside(GetItemRect16(y), hx, hy)) continue;
                const aVector2 from = t->GetPos();
                t->SetPos(y->GetPos(), false);
                y->SetPos(from, false);
                Play(m_swapSound);
                m_hintList.push_back(t);
                break;
            }
        }
        ShowMessage("MSG_HINT4");
        break;
    }
    }
    // Lit items stay lit until no message shows; FrameMove then puts them out.
    for (CSpyItem* item : m_hintList) item->SetHighlight(true);
    // The stage stops at the int maximum rather than wrapping.
    if (m_hintStage < std::numeric_limits<int32_t>::max()) ++m_hintStage;
    m_hintHighlightOn = true;
    const bool wasSorted = m_tableSorted;
    // A hint's swap can finish the table, so the sorted actions run here just as after a player's
    // swap.
    m_tableSorted = CheckTableSorted();
    if (m_tableSorted && !wasSorted) RunSortedTableActions();
    UpdateHints();
    Play(m_hintSound);
}

void Microfiche::UpdateHints() {
    // Quest list 0 holds one entry while the table is unsorted and is empty once it is sorted.
    std::vector<std::string>& quest = HintLists()[0];
    quest.clear();
    if (!m_tableSorted) quest.emplace_back("0");
}

// ---- the frame

int32_t Microfiche::FrameMove(float dt, bool frozen) {
    // Auto mode steps through the films. Otherwise, until the win, the boxes take typing only
    // between sorting and a right answer.
    if (m_autoMode) {
        AutoStep();
    } else if (!m_won) {
        if (m_tableSorted && !m_answerAccepted) m_editBoxes.Update(dt);
        // The second search begins once the first batch is done and its last report picked up.
        if (m_firstBatchDone && !m_secondPhase) {
            // When the second final report is absent or no longer visible, the second search
            // starts.
            const CSpyItem* report = m_finalReports.size() > 1 ? m_finalReports[1] : nullptr;
            if (report == nullptr || !report->IsVisible()) StartSecondSearch();
        }
        // Hint highlights go out once no message shows, or at once when there is no interface.
        if (m_hintHighlightOn && (m_interface == nullptr || !m_interface->message.IsVisible())) {
            m_hintHighlightOn = false;
            for (CSpyItem* item : m_hintList) item->SetHighlight(false);
        }
    }
    // Streaks keep running in every mode, after the win too.
    UpdateStreaks(dt);
    return CRoomBase::FrameMove(dt, frozen);
}

void Microfiche::RenderItems() {
    CRoomBase::RenderItems();
    m_editBoxes.DrawCaret();
    for (const auto& streak : m_streaks) {
        if (streak->particles != nullptr) streak->particles->Render();
    }
}

// ---- the search

bool Microfiche::OnSubmit(const GUI::EventArgs& /*args*/) {
    // Always reports the event as handled. A right answer disables submit and opens the next
    // batch; a wrong one fills the result box with decoy lines.
    if (!m_playable) return true;
    m_answerAccepted = CheckAnswer();
    if (m_answerAccepted) {
        if (m_submitItem != nullptr) m_submitItem->SetDisabled(true);
        OnSearchRight();
    } else {
        OnSearchFailed();
    }
    return true;
}

// Splits each typed text at comma-space and compares the words, ignoring case, with the expected
// list. Any word outside the list fails at once. Expected {a, b, c} with need 2: typed "B, a"
// passes, "a, x" fails, and "c" alone fails.
bool Microfiche::MatchWords(const std::vector<std::string>& typed, const std::vector<std::string>& expected,
                            int32_t need) const {
    int32_t remaining = need;
    std::vector<std::string> words;
    for (const std::string& text : typed) {
        words.clear();
        string_split(text, ", ", words);
        for (const std::string& word : words) {
            // Empty words are skipped. With an empty list every word is skipped, so the result is
            // just need <= 0.
            if (word.empty() || expected.empty()) continue;
            const std::string lower = string_toLower(word);
            std::size_t i = 0;
            while (i < expected.size() && string_toLower(expected[i]) != lower) ++i;
            if (i == expected.size()) return false;
            // Only a match among the first `need` entries counts toward the total; later entries
            // are accepted but do not count.
            if (static_cast<int64_t>(i) < need) --remaining;
        }
    }
    return remaining <= 0;
}

// Collects TRUE_ANSWER<i>_<set> over the current search's answers, skipping ids missing from the
// locale data and empty texts. With counts 3 and 2, set 2 of the second search asks for
// TRUE_ANSWER4_2 and TRUE_ANSWER5_2.
std::vector<std::string> Microfiche::Alternates(int32_t set) const {
    std::vector<std::string> list;
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (texts == nullptr) return list;
    const uint32_t first = m_secondPhase ? m_trueCount1 + 1 : 1;
    const uint32_t last = m_secondPhase ? m_trueCount1 + m_trueCount2 : m_trueCount1;
    for (uint32_t i = first; i <= last; ++i) {
        const std::string id = "TRUE_ANSWER" + std::to_string(i) + "_" + std::to_string(set);
        if (texts->findString(id.c_str(), m_name.c_str()) == nullptr) continue;
        std::string text = string_wideToCp1251(GetText(id));
        if (!text.empty()) list.push_back(std::move(text));
    }
    return list;
}

// One text per box, in the order the boxes were added.
std::vector<std::string> Microfiche::TypedTexts() {
    std::vector<std::string> typed;
    for (const cEditBox& box : m_editBoxes.GetBoxes()) typed.push_back(box.GetText());
    return typed;
}

// The second search needs its first true answer, or the first entry of an alternate set; every
// other word must still be in the list.
bool Microfiche::CheckAnswer() {
    const std::vector<std::string> typed = TypedTexts();
    if (m_secondPhase) {
        if (MatchWords(typed, m_trueAnswers2, 1)) return true;
        for (int32_t v = 1; v <= m_alternateSets2; ++v) {
            const std::vector<std::string> list = Alternates(v);
            if (!list.empty() && MatchWords(typed, list, 1)) return true;
        }
        return false;
    }
    const bool notes = m_report2 != nullptr;
    // With REPORT2 in the room the first search needs its first two true answers (or one from an
    // alternate set). Without REPORT2 it needs the first four (or three from an alternate set).
    const int32_t need = notes ? 2 : 4, alternateNeed = notes ? 1 : 3;
    if (MatchWords(typed, m_trueAnswers1, need)) return true;
    for (int32_t v = 1; v <= m_alternateSets1; ++v) {
        const std::vector<std::string> list = Alternates(v);
        if (!list.empty() && MatchWords(typed, list, alternateNeed)) return true;
    }
    return false;
}

// Returns a film to its slot. With lock, the film is also disabled and hidden, and its closed-slot
// picture is shown. A bad index or a missing film does nothing.
void Microfiche::PutFilmHome(int32_t index, bool lock) {
    if (!IndexIn(index, m_films.size()) || m_films[static_cast<std::size_t>(index)] == nullptr) return;
    CSpyItem* film = m_films[static_cast<std::size_t>(index)];
    film->SetPos(HomeOf(film), false);
    if (!lock) return;
    SetItemLocked(film, true);
    if (CSpyItem* closed = m_filmClosed[static_cast<std::size_t>(index)]) closed->SetVisible(true);
}

// A film still on the projector goes home locked, and the next batch opens. Once the table is
// sorted, the projector and target become usable.
void Microfiche::OnSearchRight() {
    ShowMessage("MSG_SEARCH_RIGHT");
    if (m_resultsItem != nullptr) m_resultsItem->SetText(GetText(m_secondPhase ? "TRUE_RESULT2" : "TRUE_RESULT1"));
    if (m_projectedFilm != -1) {
        PutFilmHome(m_projectedFilm, true);
        ShowFilmOnProjector(false, -1);
    }
    StartSearchBatch();
    if (m_tableSorted) {
        if (m_targetItem != nullptr) m_targetItem->SetDisabled(false);
        if (m_projectorItem != nullptr) m_projectorItem->SetDisabled(false);
    }
}

// Without REPORT2 the box shows the first decoy line alone. With one line it shows that line and a
// line break; with more lines it shows random lines.
void Microfiche::OnSearchFailed() {
    std::u16string text;
    const std::size_t lines = m_resultLines.size();
    if (m_report2 == nullptr) {
        if (lines > 0) text = m_resultLines[0];
    } else if (lines == 1) {
        text = m_resultLines[0] + u"\n";
    } else if (lines > 1) {
        // As many lines as the box holds in its font, plus one; no line twice in a row.
        const aFont* font = m_resultsItem != nullptr && m_resultsItem->GetObject() != nullptr
                                ? m_resultsItem->GetObject()->GetFont()
                                : nullptr;
        // Without a font, or with a line under one unit high, n stays 0 and one line is written.
        const float lineHeight = font != nullptr ? font->getNativeHeight() : 0.0f;
        int32_t n = 0;
        if (lineHeight >= 1.0f) n = a_saturateCast<int32_t>(m_resultsItem->GetRoundedHeight() / lineHeight + 0.555f);
        int32_t previous = -1;
        // Writes n + 1 lines.
        for (int32_t line = 0; line <= n; ++line) {
            int32_t j = 0;
            // Draws again until the line differs from the previous one; with two or more lines
            // this loop ends.
            do {
                j = a_rand() % static_cast<int32_t>(lines);
            } while (j == previous);
            previous = j;
            text += m_resultLines[static_cast<std::size_t>(j)];
            text += u"\n";
        }
    }
    if (m_resultsItem != nullptr) m_resultsItem->SetText(text);
    ShowMessage("MSG_FAILDSEARCH");
}

// ---- films, batches and the win

void Microfiche::StartSearchBatch() {
    // Opens batch m_batchesDone. Its films start after all earlier batches, so sizes {3, 2} with
    // one batch done give films 3 and 4. A batch index past the list leaves everything as it is.
    if (!IndexIn(m_batchesDone, m_batchSizes.size())) return;
    int32_t base = 0;
    for (int32_t r = 0; r < m_batchesDone; ++r) base += m_batchSizes[static_cast<std::size_t>(r)];
    // The batch lists are rebuilt with every viewed flag clear. Each film is enabled, shown and
    // unlocked, and its closed slot is hidden.
    m_batchFilms.clear();
    m_viewedFlags.clear();
    for (int32_t j = 0; j < m_batchSizes[static_cast<std::size_t>(m_batchesDone)]; ++j) {
        const int32_t k = base + j;
        if (!IndexIn(k, m_films.size())) break;
        if (CSpyItem* film = m_films[static_cast<std::size_t>(k)]) {
            film->SetDisabled(false);
            film->SetVisible(true);
            m_lockedItems.erase(std::remove(m_lockedItems.begin(), m_lockedItems.end(), film), m_lockedItems.end());
        }
        if (CSpyItem* closed = m_filmClosed[static_cast<std::size_t>(k)]) closed->SetVisible(false);
        m_batchFilms.push_back(k);
        m_viewedFlags.push_back(false);
    }
}

bool Microfiche::ShowFilmOnProjector(bool show, int32_t index) {
    // Showing is refused, returning false, while a film is projected or for a bad index; hiding
    // always succeeds.
    if (show && (m_projectedFilm != -1 || !IndexIn(index, m_films.size()))) return false;
    // The figure and the target follow what the projector shows.
    if (m_figureItem != nullptr) m_figureItem->SetVisible(show);
    if (m_targetItem != nullptr) m_targetItem->SetVisible(show);
    if (show) {
        const auto k = static_cast<std::size_t>(index);
        CSpyItem* film = m_films[k];
        if (film != nullptr) film->SetVisible(false);
        // The year text is the film's data text, widened for display.
        if (m_yearItem != nullptr) m_yearItem->SetText(string_cp1251ToWide(m_filmData[k]));
        if (m_filmShown[k] != nullptr) m_filmShown[k]->SetVisible(true);
        if (film != nullptr) film->SetVisible(false);
        m_projectedFilm = index;
    } else {
        if (m_yearItem != nullptr) m_yearItem->SetText(std::u16string());
        if (IndexIn(m_projectedFilm, m_films.size())) {
            if (CSpyItem* shown = m_filmShown[static_cast<std::size_t>(m_projectedFilm)]) shown->SetVisible(false);
        }
        m_projectedFilm = -1;
    }
    return true;
}

// Marks the win, withdraws Solve and its button, disables the projector and target, and shows the
// win item if it was found.
void Microfiche::Win() {
    m_won = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    for (CSpyItem* item : {m_projectorItem, m_targetItem, m_projectorItem}) {
        if (item != nullptr) item->SetDisabled(true);
    }
    if (m_winItem != nullptr) m_winItem->SetVisible(true);
}

// Shows the film's final report. When every viewed flag of the batch is set, the batch counts as
// done, and the first batch done marks the first search done. Reaching the search count wins.
void Microfiche::OnFilmViewed(int32_t index) {
    if (m_won) return;
    if (m_autoMode) ShowMessage("MSG_FINDFILM" + std::to_string(index + 1));
    if (IndexIn(index, m_finalReports.size())) {
        if (CSpyItem* report = m_finalReports[static_cast<std::size_t>(index)]) report->SetVisible(true);
    }
    // An empty batch list counts as all viewed.
    const bool allViewed = std::all_of(m_viewedFlags.begin(), m_viewedFlags.end(), [](bool v) { return v; });
    if (allViewed) {
        if (m_batchesDone == 0) m_firstBatchDone = true;
        ++m_batchesDone;
        if (m_batchesDone == m_searchCount) {
            Win();
            return;
        }
    }
    // During Solve and AutoStep, m_autoFilm is the film just shown, so with five final reports,
    // showing film 4 wins.
    if (m_autoFilm == static_cast<int32_t>(m_finalReports.size()) - 1) Win();
}

int32_t Microfiche::FilmIndex(const CSpyItem* item) const {
    if (item == nullptr) return -1;
    const auto found = std::find(m_films.begin(), m_films.end(), item);
    return found != m_films.end() ? static_cast<int32_t>(found - m_films.begin()) : -1;
}

void Microfiche::OnClickWithCursorItem(float dt) {
    // Only films are handled here; any other cursor item goes to the base room.
    const int32_t film = FilmIndex(m_cursorItem);
    if (film < 0) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    aInputServer* input = Input();
    if (input == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) return;
    int32_t i = -1;
    for (std::size_t p = 0; p < m_batchFilms.size(); ++p) {
        if (m_batchFilms[p] == film) {
            i = static_cast<int32_t>(p);
            break;
        }
    }
    // i is the film's place in the open batch, or -1 when the film belongs to another batch.
    const bool viewed = i >= 0 && m_viewedFlags[static_cast<std::size_t>(i)];
    // On the projector, a batch film not yet viewed is shown and marked viewed before
    // OnFilmViewed, so it counts toward finishing its batch. A film of another batch falls through
    // to the slot test.
    if (m_focusedItem != nullptr && m_focusedItem == m_projectorItem && i >= 0) {
        if (viewed) return;
        if (m_projectedFilm != -1) {
            ShowMessage("MSG_PROECTOR_NOT_EMPTY");
            return;
        }
        ShowFilmOnProjector(true, film);
        SetCursorItem(nullptr, nullptr, nullptr);
        m_viewedFlags[static_cast<std::size_t>(i)] = true;
        OnFilmViewed(film);
        Play(m_putSound);
        return;
    }
    CSpyItem* item = m_films[static_cast<std::size_t>(film)];
    const aVector2 home = HomeOf(item);
    const aRect rect = GetItemObjectRect(item);
    const int64_t hx = a_saturateCast<int32_t>(home.x), hy = a_saturateCast<int32_t>(home.y);
    int x = m_mouseX, y = m_mouseY;
    input->getMousePos(x, y);
    // A film drops back only within its slot's rectangle, extended 40 units upward. For example,
    // home y 200 with height 60 accepts y 160 to 259; anywhere else the film stays on the cursor.
    if (x < hx || x >= hx + rect.width || y < hy - 40 || y >= hy + rect.height) return;
    Play(m_putSound);
    item->SetPos(home, false);
    item->SetShadowVisible(true);
    // The base room hides an item while it hangs on the cursor: back in its slot it shows again
    // (a viewed film is then hidden by its lock, its closed slot shown).
    item->SetVisible(true);
    // A viewed film is locked in its slot with its closed picture shown; an unviewed film stays
    // free to be picked up again.
    if (viewed) {
        SetItemLocked(item, true);
        if (CSpyItem* closed = m_filmClosed[static_cast<std::size_t>(film)]) closed->SetVisible(true);
    }
    SetCursorItem(nullptr, nullptr, nullptr);
}

// Projects only onto an empty projector.
void Microfiche::ProjectOnSolve(int32_t film) {
    if (m_projectedFilm == -1) ShowFilmOnProjector(true, film);
}

// Finishes the table at once and hands the films to auto mode. An unplayable room ignores Solve; a
// room already won only counts it.
void Microfiche::Solve() {
    if (!m_playable) return;
    // Counted before the win test, and it stops at the int maximum.
    if (m_solveCount < std::numeric_limits<int32_t>::max()) ++m_solveCount;
    if (m_won) return;
    if (m_projectedFilm != -1) {
        PutFilmHome(m_projectedFilm, true);
        ShowFilmOnProjector(false, -1);
    }
    if (m_targetItem != nullptr) m_targetItem->SetDisabled(false);
    if (m_projectorItem != nullptr) m_projectorItem->SetDisabled(false);
    if (m_submitItem != nullptr) m_submitItem->SetDisabled(true);
    SwitchTerminalOn();
    // Every tile goes home, is shown and is then locked, which disables and hides it again; no
    // streak is fired.
    for (CSpyItem* tile : m_tiles) {
        tile->SetPos(HomeOf(tile), false);
        tile->SetVisible(true);
        SetItemLocked(tile, true);
    }
    if (m_selectedTile != nullptr) m_selectedTile->SetHighlight(false);
    m_selectedTile = nullptr;
    m_tableSorted = true;
    m_autoMode = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    // The first unviewed film of the open batch is projected. If there is none, the next batch is
    // opened and its first film is used; the game is won when that batch has no films.
    const auto clear = std::find(m_viewedFlags.begin(), m_viewedFlags.end(), false);
    if (clear != m_viewedFlags.end()) {
        const auto i = static_cast<std::size_t>(clear - m_viewedFlags.begin());
        m_autoFilm = m_batchFilms[i];
        ProjectOnSolve(m_autoFilm);
        // OnFilmViewed runs before the flag is set, so this film does not yet complete its batch
        // there.
        OnFilmViewed(m_autoFilm);
        m_viewedFlags[i] = true;
    } else {
        StartSearchBatch();
        if (m_batchFilms.empty()) {
            // Nothing left to show: the settings hold no further batch.
            Win();
        } else {
            m_autoFilm = m_batchFilms[0];
            ProjectOnSolve(m_autoFilm);
            OnFilmViewed(m_autoFilm);
            m_viewedFlags[0] = true;
        }
    }
    // m_autoFilm now names the next film for AutoStep.
    if (m_autoFilm < std::numeric_limits<int32_t>::max()) ++m_autoFilm;
    UpdateHints();
}

// One auto step per frame. It waits while the previous film's final report is still shown and wins
// once past the last film. Otherwise it projects the next film and locks the previous one home.
void Microfiche::AutoStep() {
    if (m_won) return;
    const int32_t previous = m_autoFilm - 1;
    if (IndexIn(previous, m_finalReports.size())) {
        const CSpyItem* report = m_finalReports[static_cast<std::size_t>(previous)];
        if (report != nullptr && report->IsVisible()) return;
    }
    if (!IndexIn(m_autoFilm, m_films.size())) {
        // Past the last film: every film has been shown.
        Win();
        return;
    }
    if (m_interface != nullptr && m_interface->message.IsVisible()) m_interface->message.Hide();
    if (m_projectedFilm != -1) ShowFilmOnProjector(false, -1);
    ShowFilmOnProjector(true, m_autoFilm);
    if (CSpyItem* closed = m_filmClosed[static_cast<std::size_t>(m_autoFilm)]) closed->SetVisible(false);
    // The previous film, hidden while it was projected, is shown and then locked home. Locking
    // hides it again and shows its closed slot.
    if (IndexIn(previous, m_films.size()) && m_films[static_cast<std::size_t>(previous)] != nullptr) {
        m_films[static_cast<std::size_t>(previous)]->SetVisible(true);
        PutFilmHome(previous, true);
    }
    OnFilmViewed(m_autoFilm);
    ++m_autoFilm;
}

// ---- saving

void Microfiche::RestoreHighlights() {
    // The items keep their highlight in their own records: a movable tile lit while the table is
    // being sorted is the selection; every other lit tile and the stickers were lit by a hint, and
    // go out when no message shows (FrameMove).
    m_selectedTile = nullptr;
    m_hintList.clear();
    // A selection can exist only while the player is still sorting; then the first lit movable
    // tile is taken as the selection.
    const bool sorting = !m_tableSorted && !m_autoMode && !m_won;
    for (CSpyItem* tile : m_tiles) {
        if (!tile->IsHighlight()) continue;
        if (sorting && m_selectedTile == nullptr && !tile->IsDisabled()) {
            m_selectedTile = tile;
        } else {
            m_hintList.push_back(tile);
        }
    }
    if (m_stickers != nullptr && m_stickers->IsHighlight()) m_hintList.push_back(m_stickers);
    // Anything lit by a hint is left for FrameMove to put out.
    m_hintHighlightOn = !m_hintList.empty();
}


// The order here is the order LoadSelf reads, so a change on one side needs the same change on the
// other.
aPayloadWriter& Microfiche::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_answerAccepted);
    out.writeFlag(m_reservedFlag);
    // The boxes' record, which LoadSelf reads as each box followed by the 1-based current box (0
    // for none).
    m_editBoxes.Save(out, this);
    out.writeFlag(m_setupPending);
    SaveBoolVector(out, m_diagonalFlags);
    out.writeFlag(m_tableSorted);
    // Locked items are saved by reference, so LoadSelf can resolve them to this room's items.
    out.writeCount(m_lockedItems.size());
    for (const CSpyItem* item : m_lockedItems) SaveItemRef(out, item);
    SaveIntVector(out, m_batchFilms);
    SaveBoolVector(out, m_viewedFlags);
    out.writeFlag(m_firstBatchDone);
    out.writeFlag(m_secondPhase);
    out.writeInt(m_projectedFilm);
    // The year text is taken from the item, because the item holds the projected film's data.
    out.writeWString(m_yearItem != nullptr ? m_yearItem->GetText() : std::u16string());
    out.writeInt(m_batchesDone);
    out.writeInt(m_autoFilm);
    out.writeFlag(m_won);
    out.writeFlag(m_autoMode);
    out.writeInt(m_hintStage);
    return out;
}

// Reads the whole block into locals, checks it, and only then applies it, so a block that is not
// accepted leaves the room as it was.
aPayloadReader& Microfiche::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    bool valid = true;
    // Box references must name this room's items (the boxes keep theirs).
    const cItemRefReader refs([this, &valid](const std::string& room, const std::string& item) -> CSpyItem* {
        CSpyItem* found = room == m_name ? m_items.FindItem(item) : nullptr;
        if (found == nullptr) valid = false;
        return found;
    });
    const bool answerAccepted = block.readFlag();
    const bool reserved = block.readFlag();
    // A copy of the current boxes is loaded in place, so the running boxes stay untouched until
    // the block is accepted.
    std::list<cEditBox> boxes = m_editBoxes.GetBoxes();
    for (cEditBox& box : boxes) box.Load(block, refs);
    // 1-based index of the current box, 0 for none.
    const uint32_t focused = block.readUInt();
    const bool setupPending = block.readFlag();
    std::vector<bool> diagonals;
    LoadBoolVector(block, diagonals);
    const bool tableSorted = block.readFlag();
    std::vector<CSpyItem*> locked;
    const uint32_t lockedCount = block.readCount(2);
    for (uint32_t i = 0; i < lockedCount && block.ok(); ++i) {
        CSpyItem* item = refs.ReadItemRef(block);
        if (item == nullptr) valid = false;
        locked.push_back(item);
    }
    std::vector<int32_t> batchFilms;
    LoadIntVector(block, batchFilms);
    std::vector<bool> viewed;
    LoadBoolVector(block, viewed);
    const bool firstBatchDone = block.readFlag();
    const bool secondPhase = block.readFlag();
    const int32_t projected = block.readInt();
    const std::u16string year = block.readWString();
    const int32_t batchesDone = block.readInt();
    const int32_t autoFilm = block.readInt();
    const bool won = block.readFlag();
    const bool autoMode = block.readFlag();
    const int32_t hintStage = block.readInt();

    // Each loaded box must still name the item of the box at the same position.
    std::size_t n = 0;
    for (const cEditBox& box : m_editBoxes.GetBoxes()) {
        auto loaded = boxes.begin();
        std::advance(loaded, static_cast<std::ptrdiff_t>(n++));
        if (loaded->GetItem() != box.GetItem()) valid = false;
    }
    for (int32_t k : batchFilms) valid = valid && IndexIn(k, m_films.size());
    // The lists must fit the settings. That means diagonal flags of this table's length, one
    // viewed flag per batch film, and a projected film that exists. Also at most as many batches
    // done as there are batches, and a hint stage of at least 1.
    valid = valid && block.ok() && focused <= boxes.size() && diagonals.size() == m_diagonalFlags.size() &&
            viewed.size() == batchFilms.size() && (projected == -1 || IndexIn(projected, m_films.size())) &&
            batchesDone >= 0 && batchesDone <= static_cast<int32_t>(m_batchSizes.size()) && autoFilm >= 0 &&
            hintStage >= 1;
    // When the block is refused, LoadSelf returns here without applying anything.
    if (!AcceptPuzzleBlock(*this, "Microfiche::LoadSelf", block, valid)) return in;

    m_answerAccepted = answerAccepted;
    m_reservedFlag = reserved;
    m_editBoxes.Reset();
    m_editBoxes.GetBoxes() = boxes;
    // Reset emptied the text items the loaded boxes share with the room's: show their texts again.
    for (const cEditBox& box : m_editBoxes.GetBoxes()) box.ShowText();
    n = 0;
    for (const cEditBox& box : m_editBoxes.GetBoxes()) {
        // Makes the saved current box current again; 0 matches no box.
        if (++n == focused) m_editBoxes.SetCurrent(box.GetItem());
    }
    m_setupPending = setupPending;
    m_diagonalFlags = std::move(diagonals);
    m_tableSorted = tableSorted;
    m_lockedItems = std::move(locked);
    m_batchFilms = std::move(batchFilms);
    m_viewedFlags = std::move(viewed);
    m_firstBatchDone = firstBatchDone;
    m_secondPhase = secondPhase;
    m_projectedFilm = projected;
    if (m_yearItem != nullptr) m_yearItem->SetText(year);
    m_batchesDone = batchesDone;
    m_autoFilm = autoFilm;
    m_won = won;
    m_autoMode = autoMode;
    m_hintStage = hintStage;
    // Streaks are not saved, so animations in flight are dropped.
    m_streaks.clear();
    // The selection and hint highlights come back from the items' own saved highlights, and the
    // quest hints from the sorted flag.
    RestoreHighlights();
    UpdateHints();
    return in;
}
