// The kitchen's rooms of the gallery won by hand: stirring, climbing, the recipe and the stained
// table, the letter-box slider, the laundry, Morse code, the flower names, the intercom and the attic.

#include "gallery_hands_kitchen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "Rooms/Puzzles/ClimbIvyWall.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Puzzles/CoffeeStainTable.h"
#include "Rooms/Puzzles/FixingIntercom.h"
#include "Rooms/Puzzles/FlowerNameMatch.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "Rooms/Puzzles/LetterBoxSlider.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "Rooms/Puzzles/cAtticPuzzle.h"
#include "gallery_by_hand.h"
#include "geom/a_rect.h"
#include "gfx/a_image_decoders.h"
#include "gui_widget.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjText.h"
#include "gui_static_text.h"
#include "playthrough_steps.h"
#include "util/a_string.h"

namespace playthrough {

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// The centre of where an item is drawn.
std::pair<int, int> centreOf(const CSpyItem& item) {
    const aRect r = drawnRect(item);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void clickItem(PlaythroughDriver& run, const CSpyItem& item) {
    const auto [x, y] = centreOf(item);
    run.clickAt(x, y);
}

// The room's task heading at the top of the notepad, as the player reads it.
AssertionResult headingShown(PlaythroughDriver& run) {
    const std::u16string heading = widgetText(run, "PersonagesNotepads/Detective/text2");
    if (heading.empty() || heading == u"(no widget)") {
        return AssertionFailure() << "no task heading in the notepad of " << run.currentRoom()->GetName();
    }
    return AssertionSuccess();
}

// A shown item clicked, then what the click leads to waited for.
AssertionResult clickAndWait(PlaythroughDriver& run, const char* item, const std::string& what,
                             const std::function<bool()>& reached) {
    if (auto r = clickShownItem(run, item); !r) return r;
    return run.waitUntil(what, reached);
}

// A plate the room shows at its win carries words, and they fit it.
AssertionResult plateSays(PlaythroughDriver& run, const char* name) {
    const CSpyItem* plate = run.shownItem(name);
    if (plate == nullptr) return AssertionFailure() << name << " does not show";
    const auto* text = dynamic_cast<const CSpyObjText*>(plate->GetObject());
    GUI::StaticText* words = text != nullptr ? text->GetWidget() : nullptr;
    if (words == nullptr || words->GetText().empty()) return AssertionFailure() << name << " says nothing";
    words->UpdateLayout();
    if (words->GetTextWidth() > static_cast<float>(words->GetWidth()) + 0.5f ||
        words->GetTextHeight() > static_cast<float>(words->GetHeight()) + 0.5f) {
        return AssertionFailure() << name << "'s words need " << words->GetTextWidth() << "x" << words->GetTextHeight()
                                  << " in a box of " << words->GetWidth() << "x" << words->GetHeight();
    }
    return AssertionSuccess();
}

AssertionResult noSolve(PlaythroughDriver& run) {
    if (auto r = solveGone(run); !r) return r;
    if (run.currentRoom()->GetCursorItem() != nullptr) return AssertionFailure() << "something is still on the mouse";
    return AssertionSuccess();
}

// ---- the bowl of batter: stirred until every ingredient came up and was picked, then the cake (a
// bowl without one ends at its last ingredient).

AssertionResult stirTheBowl(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* bowl = roomAs<CBowlOfBatter>(run);
    if (bowl == nullptr) return AssertionFailure() << "not the bowl";
    // Stirred while no cake shows and the bowl goes on; what comes up on the still batter (shown,
    // half faded in) is picked.
    for (int stir = 0; stir < 20 && run.shownItem("Cake") == nullptr && !bowl->IsDone(); ++stir) {
        if (auto r = clickAndWait(run, "#N_MESH", "a stir", [&] { return bowl->IsStirring(); }); !r) return r;
        if (auto r = run.waitUntil("the batter still", [&] { return !bowl->IsStirring() && bowl->GetSpin() == 0.0f; });
            !r) {
            return r;
        }
        for (const auto& ingredient : bowl->GetIngredients()) {
            if (ingredient == nullptr || ingredient->item == nullptr) continue;
            const std::string name = ingredient->item->GetKeyRef().GetItemName();
            const CSpyItem* shown = run.shownItem(name);
            if (shown == nullptr || shown->GetAlpha() < 0.5f) continue;
            if (auto r = clickAndWait(run, name.c_str(), name + " picked", [&] { return run.shownItem(name) == nullptr; }); !r) {
                return r;
            }
        }
    }
    if (bowl->IsDone()) return AssertionSuccess();
    if (auto r = run.waitUntil("the cake", [&] { return run.shownItem("Cake") != nullptr; }); !r) return r;
    run.frames(30);  // it fades in
    // The cake is picked and says that the bowl is done; the player reads it and goes on.
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    if (auto r = clickAndWait(run, "Cake", "the cake's words",
                              [&] { return investigation.GetState() == CInvestigation::STATE_PICK_ITEM; });
        !r) {
        return r;
    }
    if (widgetText(run, "PickItem/text").empty()) return AssertionFailure() << "the cake says nothing";
    keepScreen(run, "BowlOfBatter_hand_cake");
    if (auto r = run.clickWidget("PickItem/Continue"); !r) return r;
    return run.waitUntil("the pick dialog closed", [&] { return investigation.GetState() == CInvestigation::STATE_PLAY; });
}

AssertionResult bowlWon(PlaythroughDriver& run) {
    auto* bowl = roomAs<CBowlOfBatter>(run);
    if (bowl == nullptr || !bowl->IsDone()) return AssertionFailure() << "the bowl is not done";
    for (CSpyItem* item : currentPersonage(run)->GetInventory().GetItems()) {
        if (item->IsNamed("Cake")) return AssertionFailure() << "the cake went into the inventory";
    }
    return noSolve(run);
}

// ---- the ivy wall: the safe grips from the bottom up, round the two that crumble.

AssertionResult climbTheWall(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* wall = roomAs<CClimbIvyWall>(run);
    if (wall == nullptr) return AssertionFailure() << "not the ivy wall";
    for (const char* spot : {"Spot1", "Spot3", "Spot4", "Spot6", "Spot7", "Spot8"}) {
        if (auto r = run.waitUntil("the wall takes a grip", [&] { return wall->IsInputEnabled() && wall->GetFader().GetCount() == 0; });
            !r) {
            return r;
        }
        const CSpyItem* item = run.shownItem(spot);
        if (item == nullptr) return AssertionFailure() << spot << " not shown";
        const auto [x, y] = centreOf(*item);
        run.moveTo(x, y);  // the hand comes onto the spot
        run.clickAt(x, y);
        if (auto r = run.waitUntil(std::string(spot) + " gripped", [&] { return run.shownItem(spot) == nullptr; }); !r) return r;
    }
    return run.waitUntil("the sign", [&] { return run.shownItem("PUZZLE_COMPLETE") != nullptr; });
}

AssertionResult wallWon(PlaythroughDriver& run) {
    if (run.shownItem("PUZZLE_COMPLETE") == nullptr) return AssertionFailure() << "the sign is not shown";
    for (CSpyItem* item : currentPersonage(run)->GetInventory().GetItems()) {
        if (item->IsNamed("#N_SPOTS_DIAGRAM")) return AssertionFailure() << "the diagram is still carried";
    }
    return noSolve(run);
}

// ---- the recipe: each ingredient taken and dropped into the bowl, the quarter into the machine
// and the can it lets fall into the bowl.

AssertionResult intoTheBowl(PlaythroughDriver& run, const char* item, const char* target = "BOWL") {
    if (auto r = clickShownItem(run, item); !r) return r;
    if (auto r = run.waitUntil(std::string(item) + " on the mouse", [&] { return carrying(run, item); }); !r) return r;
    const CSpyItem* place = run.currentRoom()->GetItemManager().FindItem(target);
    if (place == nullptr) return AssertionFailure() << "no " << target;
    clickItem(run, *place);
    return run.waitUntil(std::string(item) + " dropped", [&] { return run.currentRoom()->GetCursorItem() == nullptr; });
}

AssertionResult followTheRecipe(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* recipe = roomAs<CoffeeStain>(run);
    if (recipe == nullptr) return AssertionFailure() << "not the recipe";
    for (const char* ingredient : {"FLOUR", "SUGAR", "MILK"}) {
        if (auto r = intoTheBowl(run, ingredient); !r) return r;
    }
    if (auto r = intoTheBowl(run, "QUARTER", "HOLE_FOR_COIN"); !r) return r;
    if (auto r = run.waitUntil("the can landed", [&] { return recipe->IsCanLanded(); }); !r) return r;
    if (auto r = intoTheBowl(run, "7UP"); !r) return r;
    return run.waitUntil("the recipe done", [&] { return recipe->IsRecipeDone(); });
}

AssertionResult recipeWon(PlaythroughDriver& run) {
    auto* recipe = roomAs<CoffeeStain>(run);
    if (recipe == nullptr || !recipe->IsRecipeDone()) return AssertionFailure() << "the recipe is not done";
    for (const char* tick : {"REC_FLOURDONE", "REC_SUGARDONE", "REC_MILKDONE", "REC_SODADONE"}) {
        if (run.shownItem(tick) == nullptr) return AssertionFailure() << tick << " not ticked";
    }
    return noSolve(run);
}

// ---- the stained table: the towel moistened in the bowl and dabbed on each stain until it is gone.

AssertionResult wipeTheTable(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* table = roomAs<CoffeeStainTable>(run);
    if (table == nullptr) return AssertionFailure() << "not the table";
    if (auto r = clickShownItem(run, "TOWEL_DRY"); !r) return r;
    if (auto r = run.waitUntil("the towel on the mouse", [&] { return carrying(run, "TOWEL_DRY"); }); !r) return r;
    const CSpyItem* bowl = run.shownItem("BOWL");
    if (bowl == nullptr) return AssertionFailure() << "no bowl";
    // Each stain in sight dabbed until it is gone, the towel dipped whenever the dry one is in hand.
    for (const CSpyItem* stain : table->GetStains()) {
        for (int dab = 0; dab < 20 && stain != nullptr && stain->IsVisible(); ++dab) {
            if (carrying(run, "TOWEL_DRY")) {
                clickItem(run, *bowl);
                if (auto r = run.waitUntil("the towel wet", [&] { return !carrying(run, "TOWEL_DRY"); }); !r) return r;
            }
            clickItem(run, *stain);
            run.frames(2);
            if (auto r = closeMessage(run); !r) return r;  // "the towel is dry"
        }
        if (stain != nullptr && stain->IsVisible()) return AssertionFailure() << "a stain stays";
    }
    return run.waitUntil("the table clean", [&] { return table->IsClean(); });
}

AssertionResult tableWon(PlaythroughDriver& run) {
    auto* table = roomAs<CoffeeStainTable>(run);
    if (table == nullptr || !table->IsClean()) return AssertionFailure() << "the table is not clean";
    if (run.shownItem("CLEAN_CUP") == nullptr) return AssertionFailure() << "no cup on the table";
    return noSolve(run);
}

// ---- the laundry: the machine switched on, each garment caught in the basket its number names
// (held under it as it falls) and the basket put back; the first one let fall past.

AssertionResult sortTheLaundry(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* laundry = roomAs<CLaundrySortPuzzle>(run);
    if (laundry == nullptr) return AssertionFailure() << "not the laundry";
    // The machine's display as it is before it lights a number, the pointer already on the switch.
    const CSpyItem* power = run.shownItem("#N_SWITCH_0");
    if (power == nullptr) return AssertionFailure() << "no switch shown";
    const auto [sx, sy] = centreOf(*power);
    run.moveTo(sx, sy);
    run.frames(2);
    const std::vector<uint32_t> bare = run.readScreen();
    if (auto r = clickAndWait(run, "#N_SWITCH_0", "the machine on", [&] { return laundry->GetRoundState() != 0; }); !r) {
        return r;
    }
    for (int round = 0; round < 12 && !laundry->IsWon(); ++round) {
        if (auto r = run.waitUntil("a garment falls",
                                   [&] { return laundry->GetRoundState() == 4 || laundry->GetRoundState() == 6 || laundry->IsWon(); },
                                   500);
            !r) {
            return r;
        }
        if (laundry->IsWon()) break;
        // The number the machine's display shows, looked for among the baskets' plates.
        int shown = -1;
        if (auto r = readLaundryNumber(run, bare, shown); !r) return r;
        const std::string number = std::to_string(shown);
        const CLaundrySortPuzzle::sBin* bin = nullptr;
        for (const auto& b : laundry->GetBins()) {
            if (b->label == string_utf8ToWide(number)) bin = b.get();
        }
        if (bin == nullptr || bin->binItem == nullptr) return AssertionFailure() << "no basket " << number;
        const auto [px, py] = centreOf(*bin->binItem);
        run.clickAt(px, py);
        if (auto r = run.waitUntil("basket " + number + " taken", [&] { return laundry->GetBinOnCursor() == bin->index; }); !r) {
            return r;
        }
        for (int f = 0; f < 500 && !laundry->IsBinFull(); ++f) {
            const aVector2 g = laundry->GetGarment();
            run.moveTo(static_cast<int>(g.x), static_cast<int>(g.y));
        }
        if (!laundry->IsBinFull()) return AssertionFailure() << "basket " << number << " caught nothing";
        run.clickAt(px, py);
        if (auto r = run.waitUntil("basket " + number + " back", [&] { return laundry->GetBinOnCursor() < 0; }); !r) return r;
    }
    return run.waitUntil("every basket sorted", [&] { return laundry->IsWon(); });
}

AssertionResult laundryWon(PlaythroughDriver& run) {
    auto* laundry = roomAs<CLaundrySortPuzzle>(run);
    if (laundry == nullptr || !laundry->IsWon()) return AssertionFailure() << "the laundry is not sorted";
    for (const auto& bin : laundry->GetBins()) {
        if (!bin->filled) return AssertionFailure() << "basket " << bin->name << " is empty";
    }
    if (run.shownItem("PUZZLE_COMPLETE") == nullptr) return AssertionFailure() << "no completion shown";
    return noSolve(run);
}

// A drawn mark is a dash when it is much wider than high, else a dot.
bool isDash(const MorseMark& mark) {
    return mark.item != nullptr && drawnRect(*mark.item).width > drawnRect(*mark.item).height * 3 / 2;
}

// The codes of the letters the marks spell as drawn: a letter's marks stand close together on one
// line; the next letter starts after a wider gap or on the next line.
std::vector<std::u16string> drawnLetters(const std::vector<MorseMark>& marks) {
    std::vector<std::u16string> letters;
    const MorseMark* before = nullptr;
    for (const MorseMark& mark : marks) {
        if (mark.item == nullptr) continue;
        const bool apart = before == nullptr || mark.y != before->y ||
                           mark.x - (before->x + static_cast<float>(drawnRect(*before->item).width)) > 6.0f;
        if (apart) letters.emplace_back();
        letters.back() += isDash(mark) ? u'-' : u'.';
        before = &mark;
    }
    return letters;
}

// ---- Morse code: the pencil taken, each mark tapped (a quick click a dot, a long press a dash),
// the answer waited for and each of its letters clicked in the book.

AssertionResult tapAndDecode(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* morse = roomAs<MorseCode>(run);
    if (morse == nullptr) return AssertionFailure() << "not the Morse room";
    if (auto r = clickAndWait(run, "PENCIL_LAY", "the pencil taken", [&] { return carrying(run, "PENCIL_LAY"); }); !r) return r;
    const aVector2 at = morse->GetPos();
    const int x = static_cast<int>(at.x) + 200, y = static_cast<int>(at.y) + 300;
    // The message's marks as drawn, tapped in their order: a quick click a dot, a long press a dash.
    const std::vector<MorseMark> message = morse->GetMarks();
    for (std::size_t step = 0; step < message.size(); ++step) {
        if (isDash(message[step])) {
            run.holdAt(x, y, 10);
        } else {
            run.clickAt(x, y);
        }
        if (morse->IsRewinding()) return AssertionFailure() << "mark " << step << " was taken as wrong";
        if (morse->GetTapStep() != static_cast<int32_t>(step) + 1 && !morse->IsPlayerTapDone()) {
            return AssertionFailure() << "mark " << step << " not taken";
        }
    }
    if (!morse->IsPlayerTapDone()) return AssertionFailure() << "the message is not tapped";
    for (int guard = 0; guard < 40 && !morse->IsDecodePhase(); ++guard) {
        if (auto r = closeMessage(run); !r) return r;
        run.frames(25);
    }
    if (!morse->IsDecodePhase()) return AssertionFailure() << "the answer never came";
    if (auto r = closeMessage(run); !r) return r;
    // The answer's marks as the partner drew them, letter by letter, each looked up in the book's
    // table by the code written after its letter, and that line clicked.
    for (const std::u16string& code : drawnLetters(morse->GetMarks())) {
        const MorseTableEntry* line = nullptr;
        for (const auto& entry : morse->GetMorseTable()) {
            if (entry.second.drawn.size() > 1 && entry.second.drawn.substr(1) == code) line = &entry.second;
        }
        if (line == nullptr) return AssertionFailure() << "the book has no line " << toUtf8(code);
        const int32_t decoded = morse->GetDecodeIndex();
        run.clickAt(line->rect.x + line->rect.width / 2, line->rect.y + line->rect.height / 2);
        if (morse->GetDecodeIndex() == decoded && !morse->IsAllDecoded()) {
            return AssertionFailure() << "the line " << toUtf8(line->drawn) << " decoded nothing";
        }
    }
    if (auto r = run.waitUntil("the answer decoded", [&] { return morse->IsAllDecoded(); }); !r) return r;
    keepScreen(run, "MorseCode_hand_reply");
    return AssertionSuccess();
}

AssertionResult morseWon(PlaythroughDriver& run) {
    auto* morse = roomAs<MorseCode>(run);
    if (morse == nullptr || !morse->IsAllDecoded()) return AssertionFailure() << "the answer is not decoded";
    if (run.shownItem("WIN_MORSE") == nullptr) return AssertionFailure() << "no win shown";
    return noSolve(run);
}

// ---- the flower names: each flower carried to the grave that takes it.

// The graves the room shows, left to right.
std::vector<std::string> shownGraves(PlaythroughDriver& run) {
    std::vector<std::pair<int, std::string>> graves;
    const CSpyItemManager& items = run.currentRoom()->GetItemManager();
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        const std::string name = items.GetItemAt(i)->GetKeyRef().GetItemName();
        if (name.rfind("GRAVE_", 0) == 0 && run.shownItem(name) != nullptr) {
            graves.emplace_back(drawnRect(*run.shownItem(name)).x, name);
        }
    }
    std::sort(graves.begin(), graves.end());
    std::vector<std::string> names;
    for (const auto& g : graves) names.push_back(g.second);
    return names;
}

// How many vases stand on the graves.
int shownVases(PlaythroughDriver& run) {
    int vases = 0;
    const CSpyItemManager& items = run.currentRoom()->GetItemManager();
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        const std::string name = items.GetItemAt(i)->GetKeyRef().GetItemName();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "_VASE") == 0 && run.shownItem(name) != nullptr) ++vases;
    }
    return vases;
}

AssertionResult layTheFlowers(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    // Every name stays inside its card.
    for (const char* flower : FlowerNameMatch::kFlowers) {
        const CSpyItem* card = run.shownItem(flower);
        if (card == nullptr) return AssertionFailure() << flower << " not shown";
        const auto* text = dynamic_cast<const CSpyObjText*>(card->GetObject());
        if (text == nullptr || text->GetWidget() == nullptr) return AssertionFailure() << flower << " has no text";
        const float height = text->GetWidget()->GetTextHeight();
        if (height > static_cast<float>(text->GetWidget()->GetHeight())) {
            return AssertionFailure() << flower << "'s name is " << height << " pixels high in a box of "
                                      << text->GetWidget()->GetHeight();
        }
    }
    // Each flower tried on the graves in turn until one takes it (a vase more shows); a grave that
    // took a flower is not tried again.
    const std::vector<std::string> graves = shownGraves(run);
    std::set<std::string> taken;
    for (const char* flower : FlowerNameMatch::kFlowers) {
        if (auto r = clickAndWait(run, flower, std::string(flower) + " taken", [&] { return carrying(run, flower); }); !r) return r;
        bool laid = false;
        for (const std::string& grave : graves) {
            if (taken.count(grave) != 0 || run.shownItem(grave) == nullptr) continue;
            const int vases = shownVases(run);
            if (auto r = clickShownItem(run, grave.c_str()); !r) return r;
            run.frames(2);
            if (auto r = closeMessage(run); !r) return r;
            if (shownVases(run) > vases && !carrying(run, flower)) {
                taken.insert(grave);
                laid = true;
                break;
            }
            // Put back by the refusal: taken up again for the next grave.
            if (!carrying(run, flower)) {
                if (auto r = clickAndWait(run, flower, std::string(flower) + " taken again", [&] { return carrying(run, flower); }); !r) {
                    return r;
                }
            }
        }
        if (!laid) return AssertionFailure() << "no grave takes " << flower;
    }
    auto* flowers = roomAs<FlowerNameMatch>(run);
    return run.waitUntil("the phone lit", [&] {
        return run.shownItem("#H_CELL_PHONE") != nullptr && flowers != nullptr && flowers->IsSolved();
    });
}

AssertionResult flowersWon(PlaythroughDriver& run) {
    auto* flowers = roomAs<FlowerNameMatch>(run);
    if (flowers == nullptr || !flowers->IsSolved()) return AssertionFailure() << "the flowers are not laid";
    if (run.shownItem("#H_CELL_PHONE") == nullptr) return AssertionFailure() << "the phone does not show";
    return noSolve(run);
}

// ---- the intercom: the hub's tools carried in one after the other from the inventory's strip.

AssertionResult useTool(PlaythroughDriver& run, const char* tool, const char* part) {
    if (!carrying(run, tool)) {
        if (auto r = takeFromInventory(run, tool); !r) return r;
    }
    const CSpyItem* target = run.shownItem(part);
    if (target == nullptr) return AssertionFailure() << part << " not shown";
    clickItem(run, *target);
    run.frames(30);  // a screw spins out, the lid comes off
    return closeMessage(run);
}

AssertionResult mendTheIntercom(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    const std::pair<const char*, const char*> steps[] = {
        {"SCREWDRIVER", "SCREW_1"}, {"SCREWDRIVER", "SCREW_2"}, {"SCREWDRIVER", "SCREW_3"},
        {"SCREWDRIVER", "SCREW_4"}, {"BATT_1", "#N_BATT_SLOT"},  {"BATT_2", "#N_BATT_SLOT_1"},
        {"ROLL", "#N_BATT_SLOT_2"}, {"WRENCH", "#N_SCREW6_BAD"},
    };
    for (const auto& [tool, part] : steps) {
        if (auto r = useTool(run, tool, part); !r) return r << " (" << tool << " on " << part << ")";
    }
    auto* intercom = roomAs<CFixingIntercom>(run);
    if (intercom == nullptr) return AssertionFailure() << "not the intercom";
    return run.waitUntil("the intercom ready", [&] { return intercom->IsReady(); });
}

AssertionResult intercomWon(PlaythroughDriver& run) {
    auto* intercom = roomAs<CFixingIntercom>(run);
    if (intercom == nullptr || !intercom->IsReady()) return AssertionFailure() << "the intercom is not ready";
    if (run.shownItem("SHOW_MSG_READY") == nullptr) return AssertionFailure() << "the lamp is not lit";
    for (CSpyItem* item : currentPersonage(run)->GetInventory().GetItems()) {
        for (const char* tool : {"SCREWDRIVER", "BATT_1", "BATT_2", "ROLL", "WRENCH"}) {
            if (item->IsNamed(tool)) return AssertionFailure() << tool << " is still carried";
        }
    }
    return noSolve(run);
}

// ---- the attic: the candle, the trunk and the crate looked at, the ball thrown into the basket.

AssertionResult throwTheBall(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* attic = roomAs<cAtticPuzzle>(run);
    if (attic == nullptr) return AssertionFailure() << "not the attic";
    for (const char* thing : {"CANDLE", "TRUNK", "CRATE"}) {
        if (auto r = clickShownItem(run, thing); !r) return r;
        run.frames(5);
    }
    if (auto r = clickAndWait(run, "BALL", "the ball taken", [&] { return carrying(run, "BALL"); }); !r) return r;
    if (attic->GetTarget() == nullptr) return AssertionFailure() << "the attic has no basket to throw at";
    const aRect basket = drawnRect(*attic->GetTarget());
    run.clickAt(basket.x + 2 * basket.width, basket.y + basket.height / 2);
    return run.waitUntil("the alarm", [&] { return attic->IsCompleted(); }, 500);
}

AssertionResult atticWon(PlaythroughDriver& run) {
    auto* attic = roomAs<cAtticPuzzle>(run);
    if (attic == nullptr || !attic->IsCompleted()) return AssertionFailure() << "the attic is not done";
    if (auto r = plateSays(run, "COMPLETE"); !r) return r << " (the alarm lamp's plate)";
    return noSolve(run);
}
// ---- the letter-box slider: the two letters under the brass block slid right, the block pushed
// down, and the button under it pressed.

AssertionResult slideTheLetters(PlaythroughDriver& run) {
    if (auto r = headingShown(run); !r) return r;
    auto* slider = roomAs<LetterBoxSlider>(run);
    if (slider == nullptr) return AssertionFailure() << "not the slider";
    const auto& columns = slider->GetColumnOrigins();
    const auto& rows = slider->GetRowOrigins();
    if (columns.size() < 2 || rows.empty()) {
        return AssertionFailure() << "the slider shows no board (" << rows.size() << " rows, " << columns.size()
                                  << " columns)";
    }
    const int pitch = static_cast<int>(columns[1] - columns[0]);
    // The box drawn over the middle of a cell of the grid (a cell the board has).
    const auto cellBox = [&](int row, int column) -> const CSpyItem* {
        if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size() ||
            static_cast<std::size_t>(column) >= columns.size()) {
            return nullptr;
        }
        const int x = static_cast<int>(columns[static_cast<std::size_t>(column)]) + pitch / 2;
        const int y = static_cast<int>(rows[static_cast<std::size_t>(row)]) + pitch / 2;
        for (const auto& box : slider->GetBoxes()) {
            if (box->box != nullptr && box->box->IsVisible() &&
                drawnRect(*box->box).Contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
                return box->box;
            }
        }
        return nullptr;
    };
    // The two letters in the block's way, each one cell to the right; then the block two rows down.
    const struct {
        int row, column, dx, dy;
    } moves[] = {{2, 1, 1, 0}, {3, 1, 1, 0}, {0, 1, 0, 2}};
    for (const auto& m : moves) {
        const CSpyItem* box = cellBox(m.row, m.column);
        if (box == nullptr) return AssertionFailure() << "no box at " << m.row << "," << m.column;
        const aRect r = drawnRect(*box);
        const int x = r.x + pitch / 2, y = r.y + pitch / 2;
        run.dragAt(x, y, m.dx * pitch, m.dy * pitch);
        if (auto w = run.waitUntil("the box settled", [&] { return slider->GetDraggedBox() == nullptr || slider->IsSolved(); }); !w) {
            return w;
        }
    }
    if (auto r = run.waitUntil("the block down", [&] { return slider->IsSolved(); }); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    return clickAndWait(run, "BUTTON", "the button pressed", [&] { return run.shownItem("BUTTON_DOWN") != nullptr; });
}

AssertionResult sliderWon(PlaythroughDriver& run) {
    auto* slider = roomAs<LetterBoxSlider>(run);
    if (slider == nullptr || !slider->IsSolved()) return AssertionFailure() << "the slider is not solved";
    for (const auto& box : slider->GetBoxes()) {
        if (box->box != nullptr && !box->box->IsVisible()) return AssertionFailure() << "a box left the board";
    }
    return noSolve(run);
}

// ---- the laundry machine's display read as a player reads it

// A file of the game's data as it ships.
std::string shippedFile(const std::string& path) { return std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/" + path; }

// A key of a section of a shipped settings file; empty without one.
std::string shippedKey(const std::string& path, const std::string& section, const std::string& key) {
    std::ifstream in(shippedFile(path), std::ios::binary);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
        } else if (inside && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

aImageBuffer shippedPicture(const std::string& path) {
    aImageBuffer picture;
    std::ifstream in(shippedFile(path), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || image_decode(bytes.data(), bytes.size(), 4096, picture) != aImageError::None) picture.clear();
    return picture;
}

// The ten digits as the laundry's data draws them: the pictures its settings name.
const std::vector<aImageBuffer>& digitPictures() {
    static const std::vector<aImageBuffer> digits = [] {
        const std::string room = "_Locations/Puzzles/LaundrySortPuzzle/";
        const std::string prefix = shippedKey(room + "room.ini", "LaundrySortPuzzleSettings", "NumbersPrefix");
        std::vector<aImageBuffer> pictures;
        for (int n = 0; n < 10 && !prefix.empty(); ++n) pictures.push_back(shippedPicture(room + "Images/" + prefix + std::to_string(n) + ".png"));
        return pictures;
    }();
    return digits;
}

// The share of the picture's pixels that the screen shows as the picture drawn with its top left
// at (x0, y0) over the bare screen, give or take what 4-bit colours lose.
double digitShown(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& bare, const aImageBuffer& digit, int x0,
                  int y0) {
    constexpr int kW = PlaythroughDriver::kScreenWidth, kH = PlaythroughDriver::kScreenHeight;
    int seen = 0, same = 0;
    for (int y = 0; y < digit.height; ++y) {
        for (int x = 0; x < digit.width; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            if (sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;
            const uint32_t p = digit.at(x, y);
            const uint32_t a = p >> 24;
            const uint32_t b = bare[static_cast<std::size_t>(sy) * kW + static_cast<std::size_t>(sx)];
            const uint32_t s = screen[static_cast<std::size_t>(sy) * kW + static_cast<std::size_t>(sx)];
            bool match = true;
            for (int shift : {16, 8, 0}) {
                const int want = static_cast<int>((((p >> shift) & 0xFF) * a + ((b >> shift) & 0xFF) * (255 - a)) / 255);
                match = match && std::abs(want - static_cast<int>((s >> shift) & 0xFF)) <= 32;
            }
            ++seen;
            same += match ? 1 : 0;
        }
    }
    return seen == 0 ? 0.0 : static_cast<double>(same) / seen;
}

}  // namespace

AssertionResult readLaundryNumber(PlaythroughDriver& run, const std::vector<uint32_t>& bare, int& number) {
    const std::vector<aImageBuffer>& digits = digitPictures();
    if (digits.size() != 10 || std::any_of(digits.begin(), digits.end(), [](const aImageBuffer& d) { return d.width == 0; })) {
        return AssertionFailure() << "the laundry's digit pictures cannot be read";
    }
    const std::vector<uint32_t> screen = run.readScreen();
    const std::size_t pixels = static_cast<std::size_t>(PlaythroughDriver::kScreenWidth) * PlaythroughDriver::kScreenHeight;
    if (screen.size() != pixels || bare.size() != pixels) return AssertionFailure() << "the screen cannot be read back";
    if (run.currentRoom() == nullptr) return AssertionFailure() << "no room";
    number = 0;
    // The display's two places, tens then units: the machine draws a digit centred on each.
    for (const char* place : {"#N_CNUM0", "#N_CNUM1"}) {
        const CSpyItem* marker = run.currentRoom()->GetItemManager().FindItem(place);
        if (marker == nullptr) return AssertionFailure() << "the machine has no display place " << place;
        const aVector2 centre = marker->GetPos();
        int best = -1;
        double bestShare = 0.0;
        for (int n = 0; n < 10; ++n) {
            const aImageBuffer& d = digits[static_cast<std::size_t>(n)];
            const int x0 = static_cast<int>(centre.x) - d.width / 2, y0 = static_cast<int>(centre.y) - d.height / 2;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const double share = digitShown(screen, bare, d, x0 + dx, y0 + dy);
                    if (share > bestShare) {
                        bestShare = share;
                        best = n;
                    }
                }
            }
        }
        if (best < 0 || bestShare < 0.9) {
            return AssertionFailure() << "the display's place " << place << " shows no digit (best " << best << " at "
                                      << bestShare << ")";
        }
        number = number * 10 + best;
    }
    return AssertionSuccess();
}

const std::vector<HandPlayedRoom>& handPlayedKitchen() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_BowlOfBatter", "BowlOfBatter", {}, stirTheBowl, bowlWon},
        {"Plaque_ClimbIvyWall", "ClimbIvyWall", {"#N_SPOTS_DIAGRAM"}, climbTheWall, wallWon},
        {"Plaque_CoffeeStain", "CoffeeStain", {}, followTheRecipe, recipeWon},
        {"Plaque_CoffeeStainTable", "CoffeeStainTable", {"COFFEE_NOTE"}, wipeTheTable, tableWon},
        {"Plaque_LetterBoxSlider", "LetterBoxSlider", {}, slideTheLetters, sliderWon},
        {"Plaque_LaundrySortPuzzle", "LaundrySortPuzzle", {}, sortTheLaundry, laundryWon},
        {"Plaque_MorseCode", "MorseCode", {}, tapAndDecode, morseWon},
        {"Plaque_FlowerNameMatch", "FlowerNameMatch", {}, layTheFlowers, flowersWon},
        {"Plaque_FixingIntercom", "FixingIntercom", {"SCREWDRIVER", "BATT_1", "BATT_2", "ROLL", "WRENCH"}, mendTheIntercom, intercomWon},
        {"Plaque_AtticPuzzle", "AtticPuzzle", {}, throwTheBall, atticWon},
    };
    return rows;
}

}  // namespace playthrough
