/*
 * Runs a pond memory game. Each chip is a leaf clone covering a face clone of a type, and
 * AfterLoadInit makes them before the chips are dealt at random onto a grid read from the room's
 * settings. Two clicked chips are judged once their turns end: a farmer with a duck starts a
 * duck's flight to its place (CSaveDuckFlash), two of one type are removed, and any other pair
 * turns back; five rescued ducks win. After each pause a snake (CSnake) strikes a random chip that
 * is not busy, and eating a duck chip costs a board; after the third lost board CDeathDuckFlash
 * fades the rescued ducks out and the count starts over. A countdown (CStartFlash) runs at the
 * first entry and after each rescue or lost board, and FrameMove gives each frame to the win
 * blink, the countdown, or else to the rescue, death or play step. LoadSelf reads a saved block
 * into locals and keeps it only when every part names this room's own chips and items.
 */
#include "Rooms/Puzzles/BlueBombardier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "gfx/a_advanim.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// The speech bubbles of a turn (none, the farmer's, the duck's). At namespace scope: a function's
// own static would register its destructor, an allocation, the first time a frame reaches it.
const std::string kNone;
// Turn appends "_R" and "_L" to these to look up a bubble pair, so the items must be named as in
// kBubbles; kNone turns a chip without any bubble.
const std::string kFarmerSpeech = "SPEACH_FARMER";
const std::string kDuckSpeech = "SPEACH_DUCK";

// Prefix of the room's log lines.
constexpr const char* kClass = "CBlueBombardier";

// AfterLoadInit looks these up by index into m_soundPtrs, so their order is that of the room's
// sound constants (TURN_ON, COUNTER, GAME_RESET and the rest).
constexpr const char* kSoundNames[] = {"leaf_turn_on",    "leaf_turn_off",   "leaf_pair_disappear",
                                       "leaf_eaten",      "leaf_duck_quaks", "leaf_duck_saved",
                                       "leaf_duck_eaten", "leaf_completed",  "leaf_counter",
                                       "leaf_start",      "leaf_duck_saved_message", "leaf_game_reset"};

// The items drawn above the chips, in this order.
constexpr const char* kOnTop[] = {"#N_3",           "#N_2",           "#N_1",          "#N_START",
                                  "SPEACH_FARMER_L", "SPEACH_FARMER_R", "SPEACH_DUCK_L", "SPEACH_DUCK_R",
                                  "SNAKE",          "FEATH",          "MSG_DUCK_DEATH", "MSG_DUCK_SAVE",
                                  "MSG_GAMERESET",  "MSG_WINNER_LIGHT", "MSG_WINNER_DARK"};

// Indexed by the countdown's number: CStartFlash starts on entry 3 and steps down to entry 0, the
// start sign.
constexpr const char* kSigns[] = {"#N_START", "#N_1", "#N_2", "#N_3"};
// LoadSelf accepts a saved right bubble only at entries 1 and 3 and a left one only at 0 and 2, so
// the _L/_R order here matters.
constexpr const char* kBubbles[] = {"SPEACH_FARMER_L", "SPEACH_FARMER_R", "SPEACH_DUCK_L", "SPEACH_DUCK_R"};
// The five places of rescued ducks: the n-th rescue flies to entry n-1, and CDeathDuckFlash
// collects them from the last back to the first.
constexpr const char* kDucks[] = {"DUCK1", "DUCK2", "DUCK3", "DUCK4", "DUCK5"};

// No scale pointer counts as an unscaled room.
aVector2 ScaleOf(const aVector2* scale) { return scale != nullptr ? *scale : aVector2{1.0f, 1.0f}; }

// The item placed at a point of its room (its screen adapter); nothing for none.
void PlaceItem(CSpyItem* item, float x, float y) {
    if (item == nullptr) return;
    // A screen adapter places the item at a point of its room; without one, the item's own SetPos
    // takes the point.
    if (CScrAdapter<CSpyItem>* adapter = item->GetScrAdapter()) {
        PlaceAtRoomPoint(*adapter, aVector2{x, y});
    } else {
        item->SetPos(aVector2{x, y}, true);
    }
}

// Zoom relative to the room's scale; a turn keeps the item's centre, a placement its corner.
void SetRelZoom(CSpyItem* item, const aVector2* scale, float zx, float zy, bool keepCentre) {
    if (item == nullptr) return;
    const aVector2 s = ScaleOf(scale);
    // The requested zoom is multiplied by the room's scale, so 1 means the item's size at that
    // scale.
    item->SetZoom(aVector2{s.x * zx, s.y * zy}, keepCentre, true);
}

// The inverse of SetRelZoom: the item's zoom divided by the room's scale, 0 on an axis whose scale
// is 0 and (0, 0) for no item, so no division by zero is made.
std::pair<float, float> RelZoom(const CSpyItem* item, const aVector2* scale) {
    if (item == nullptr) return {0.0f, 0.0f};
    const aVector2 s = ScaleOf(scale);
    const aVector2 z = item->GetZoom();
    return {s.x != 0.0f ? z.x / s.x : 0.0f, s.y != 0.0f ? z.y / s.y : 0.0f};
}

void Hide(CSpyItem* item) {
    // SetVisible is called only on a visible item; one already hidden is not touched.
    if (item != nullptr && item->IsVisible()) item->SetVisible(false);
}

// The bounds of the numbers the settings give: turn and fade speeds in units a second, pauses and
// delays in seconds, the grid's sides and a type's chips in cells. A snake that strikes more often
// than once a second leaves no time to turn a pair.
constexpr float kMaxSpeed = 100.0f;
// The slowest turn and fade: a pad shows its face two seconds after the click, each of the
// countdown's signs fades in and grows in two, the board fades in two after a third lost one.
// Slower, the snake strikes before a pair is turned, or the game waits for hours.
constexpr float kMinSpeed = 0.5f;
// Upper bound of the countdown's hold and of the reset fade's delay and pause, in seconds.
constexpr float kMaxDelay = 60.0f;
// Bounds of the snake's pause between strikes, in seconds: PlayStep starts at most one strike per
// pause.
constexpr float kMinSnakePause = 1.0f;
constexpr float kMaxSnakePause = 3600.0f;
// Largest grid side; empty cells are read with indices from 0 to kMaxSide - 1.
constexpr int32_t kMaxSide = 100;
// Cap on one type's count and on the running total of chips in ReadSettings: 10000 is a full 100
// by 100 grid.
constexpr int32_t kMaxCells = 10000;

}  // namespace

// ---- item references of a block: the room's own items only

struct CBlueBombardier::RefReader {
    const CSpyItemManager& items;
    const std::string& room;
    // Set by Read when a non-empty reference names no item of this room; mutable so the const
    // reader can record it, and LoadSelf rejects the whole block when it is set.
    mutable bool miss = false;

    // Reads an item name, then its owning room's name. Two empty names are a saved null reference,
    // while a reference to another room, or to an item this room lacks, gives null and marks miss.
    CSpyItem* Read(aPayloadReader& in) const {
        const std::string item = in.readString();
        const std::string owner = in.readString();
        if (item.empty() && owner.empty()) return nullptr;
        CSpyItem* found = owner == room ? items.FindItem(item) : nullptr;
        if (found == nullptr) miss = true;
        return found;
    }
};

// ---- the leaf chip

void CBlueBombardier::SChip::Place(float px, float py) {
    // Puts the chip on a cell face down: the leaf shown at zoom 1, the face hidden at the same
    // corner, every flag cleared and any bubble hidden. A turn or removal under way ends here too.
    x = px;
    y = py;
    if (leaf != nullptr) {
        leaf->SetVisible(true);
        SetRelZoom(leaf, scale, 1.0f, 1.0f, false);
        PlaceItem(leaf, x, y);
    }
    if (face != nullptr) {
        face->SetVisible(false);
        SetRelZoom(face, scale, 1.0f, 1.0f, false);
        PlaceItem(face, x, y);
    }
    shown = leaf;
    turning = busy = removed = selected = false;
    Hide(shownBubble);
    // Pending bubbles are dropped; shownBubble stays set though hidden, so the next Turn finds it
    // not visible and looks up a new pair.
    rightBubble = leftBubble = nullptr;
}

// Starts a flip of the shown item. speed is the negated delta, so Update narrows it first, and the
// chip stays busy until the flip ends; a call while turning or after removal does nothing. A
// bubble still shown from the face-up turn is hidden now; otherwise the speech names the _R and _L
// pair that Update shows when this turn ends, and the sound plays then.
void CBlueBombardier::SChip::Turn(float delta, const std::string& speech, CSpyItemManager* items, aSound* sound) {
    if (turning || removed) return;
    // zoomY is held through the whole turn; only zoomX changes.
    const auto [zx, zy] = GetRelativeZoom();
    zoomX = zx;
    zoomY = zy;
    turning = true;
    busy = true;
    speed = -delta;
    turnTimer = 0.0f;
    rightBubble = leftBubble = nullptr;
    if (shownBubble != nullptr && shownBubble->IsVisible()) {
        shownBubble->SetVisible(false);
    } else if (!speech.empty() && items != nullptr) {
        // Missing bubbles were reported once when the room was set up.
        std::string name = speech;
        name += "_R";
        rightBubble = items->FindItem(name);
        name.back() = 'L';
        leftBubble = items->FindItem(name);
    }
    endSound = sound;
}

void CBlueBombardier::SChip::Update(float dt) {
    if (!turning || removed) return;
    turnTimer += dt;
    if (turnTimer > 1.0f) turnTimer = 0.0f;
    zoomX += turnTimer * speed;
    bool ended = false;
    // At the narrow point the other item replaces the shown one. It is first set to zoom 1 at the
    // cell's corner, so the centre-kept zoom below narrows it about the cell's centre.
    if (zoomX < 0.01f) {
        zoomX = 0.01f;
        if (shown == leaf) {
            if (leaf != nullptr) leaf->SetVisible(false);
            if (face != nullptr) face->SetVisible(true);
            shown = face;
        } else {
            if (face != nullptr) face->SetVisible(false);
            if (leaf != nullptr) leaf->SetVisible(true);
            shown = leaf;
        }
        SetRelZoom(shown, scale, 1.0f, 1.0f, false);
        PlaceItem(shown, x, y);
        speed = -speed;
    } else if (zoomX > 1.0f) {
        zoomX = 1.0f;
        turning = false;
        busy = false;
        ended = true;
    }
    // Applied every frame about the centre, so the flip shrinks and grows in place.
    SetRelZoom(shown, scale, zoomX, zoomY, true);
    if (!ended) return;
    // Bubbles found by Turn appear when the turn ends, at the height of the chip's centre, with
    // sizes taken back to the unscaled room. From x 422.5 on, the left bubble is placed so its
    // right edge meets the chip's centre; below that, the right bubble starts at the centre.
    if (rightBubble != nullptr && leftBubble != nullptr && shown != nullptr) {
        const aVector2 s = ScaleOf(scale);
        const float w = s.x != 0.0f ? shown->GetWidth() / s.x : 0.0f;
        const float h = s.y != 0.0f ? shown->GetHeight() / s.y : 0.0f;
        CSpyItem* bubble = nullptr;
        if (x >= 422.5f) {
            bubble = leftBubble;
            const float own = s.x != 0.0f ? bubble->GetWidth() / s.x : 0.0f;
            PlaceItem(bubble, x + w * 0.5f - own, y + h * 0.5f);
        } else {
            bubble = rightBubble;
            PlaceItem(bubble, x + w * 0.5f, y + h * 0.5f);
        }
        bubble->SetVisible(true);
        shownBubble = bubble;
    }
    // The turn's sound plays once, at its end, and is then dropped.
    if (endSound != nullptr) {
        endSound->play(false, -1.0f, -2.0f);
        endSound = nullptr;
    }
}

// Takes the chip out of play: hidden, not turning, and busy. OnClick, ChooseTarget and Turn pass
// it by until Place puts it back on a cell.
void CBlueBombardier::SChip::Remove() {
    if (shown != nullptr) shown->SetVisible(false);
    shown = nullptr;
    Hide(shownBubble);
    shownBubble = nullptr;
    turning = false;
    removed = true;
    busy = true;
}

std::pair<float, float> CBlueBombardier::SChip::GetRelativeZoom() const { return RelZoom(shown, scale); }

void CBlueBombardier::SChip::SetRelativeZoom(float zx, float zy) { SetRelZoom(shown, scale, zx, zy, true); }

// Writes the type, six item references, three flags and six floats in the order Load reads them;
// selected and the end sound are not written.
void CBlueBombardier::SChip::Save(aPayloadWriter& out) const {
    out.writeString(type);
    for (const CSpyItem* item : {leaf, face, shown, rightBubble, leftBubble, shownBubble}) SaveItemRef(out, item);
    out.writeFlag(turning);
    out.writeFlag(busy);
    out.writeFlag(removed);
    for (float v : {x, y, zoomX, zoomY, speed, turnTimer}) out.writeFloat(v);
}

// selected comes back from the saved selected names in LoadSelf. A turn loaded half-way ends
// without its sound.
void CBlueBombardier::SChip::Load(aPayloadReader& in, const RefReader& refs) {
    type = in.readString();
    leaf = refs.Read(in);
    face = refs.Read(in);
    shown = refs.Read(in);
    rightBubble = refs.Read(in);
    leftBubble = refs.Read(in);
    shownBubble = refs.Read(in);
    turning = in.readFlag();
    busy = in.readFlag();
    removed = in.readFlag();
    for (float* v : {&x, &y, &zoomX, &zoomY, &speed, &turnTimer}) *v = in.readFloat();
    selected = false;
    endSound = nullptr;
}

// ---- the snake

void CBlueBombardier::CSnake::Init(CSpyItemManager& items, aSound* sound) {
    // Either item may be missing: every step that uses them checks for null.
    snake = items.FindItem("SNAKE");
    feathers = items.FindItem("FEATH");
    attackSound = sound;
}

// Counts toward the next strike and returns true once the timer passes pause, restarting it.
// Update uses the same timer while the target sinks and zeroes it when a strike ends.
bool CBlueBombardier::CSnake::TickPause(float dt, float pause) {
    timer += dt;
    if (timer > pause) {
        timer = 0.0f;
        return true;
    }
    return false;
}

// Without a snake its animation counts as over, so a strike goes straight to removing its target
// and ending.
bool CBlueBombardier::CSnake::AnimPlaying() const { return snake != nullptr && snake->IsAnimPlaying(); }

// Runs the strike backward for the withdrawal; an object that is not an advanced animation is left
// as it is.
void CBlueBombardier::CSnake::SetReverse(bool reverse) {
    if (snake == nullptr) return;
    if (auto* anim = dynamic_cast<CSpyObjAdvAnim*>(snake->GetObject()); anim != nullptr && anim->GetAnim() != nullptr) {
        anim->GetAnim()->SetReverse(reverse);
    }
}

// Picks at random among the chips that are not busy, so a chip mid-turn, already struck or removed
// is never chosen; with none free nothing happens. The name is found by address so the target can
// be saved. A farmer chip is picked but not struck: attacking stays false and the round passes.
// Any other pick gets the snake placed on it and played, and the chip stays busy through the
// strike.
void CBlueBombardier::CSnake::ChooseTarget(ChipMap& chips, const std::string& farmerType) {
    choosable.clear();
    for (auto& [name, chip] : chips) {
        if (!chip.busy) choosable.push_back(&chip);
    }
    if (choosable.empty()) return;
    // a_rand modulo the count: with 7 choosable chips a value of 23 picks index 2.
    const std::size_t pick = static_cast<std::size_t>(a_rand()) % choosable.size();
    target = choosable[pick];
    for (auto& [name, chip] : chips) {
        if (&chip == target) targetName = name;
    }
    if (target->type == farmerType) return;
    if (snake != nullptr) {
        PlaceItem(snake, target->x, target->y);
        snake->SetVisible(true);
        snake->SetPaused(false, true);
        snake->PlayAnim(true);
    }
    target->busy = true;
    attacking = true;
    withdrawing = false;
    sinking = true;
    if (attackSound != nullptr) attackSound->play(false, -1.0f, -2.0f);
}

// Runs one frame of a strike and returns whether it goes on. While the animation plays, the target
// shrinks by the same growing steps as a turn until it is gone. When the animation ends, the
// target is removed and the animation runs backward. When that ends, the snake hides, and a duck
// target leaves feathers and sets duckEaten.
bool CBlueBombardier::CSnake::Update(float dt, float delta, const std::string& duckType, bool& duckEaten) {
    duckEaten = false;
    if (!attacking) return false;
    const bool playing = AnimPlaying();
    if (playing && !withdrawing && sinking) {
        timer += dt;
        if (timer > 1.0f) timer = 0.0f;
        if (target != nullptr) {
            auto [zx, zy] = target->GetRelativeZoom();
            zx -= timer * delta;
            zy -= timer * delta;
            if (zx < 0.0f) {
                zx = zy = 0.0f;
                sinking = false;
            }
            target->SetRelativeZoom(zx, zy);
        } else {
            sinking = false;
        }
        return true;
    }
    if (!playing && !withdrawing) {
        if (target != nullptr) target->Remove();
        SetReverse(true);
        if (snake != nullptr) snake->PlayAnim(true);
        withdrawing = true;
        return true;
    }
    if (!playing && withdrawing) {
        SetReverse(false);
        Hide(snake);
        // duckEaten is reported only in the frame the strike ends; every call zeroes it first.
        if (target != nullptr && target->type == duckType) {
            if (feathers != nullptr) {
                PlaceItem(feathers, target->x, target->y);
                feathers->SetVisible(true);
                feathers->PlayAnim(true);
            }
            duckEaten = true;
        }
        attacking = false;
        timer = 0.0f;
        return false;
    }
    // The animation still plays, backward or after the target vanished: the strike waits.
    return true;
}

// Cancels a strike where it stands. The target's flags are not put back here; in RedealBoard,
// Place has cleared them first.
void CBlueBombardier::CSnake::Stop() {
    Hide(snake);
    SetReverse(false);
    target = nullptr;
    targetName.clear();
    timer = 0.0f;
    attacking = withdrawing = sinking = false;
}

// The target is saved by its name in the chip map, not by address: Load leaves it null, and
// LoadSelf resolves it against the loaded chips.
void CBlueBombardier::CSnake::Save(aPayloadWriter& out) const {
    SaveItemRef(out, snake);
    SaveItemRef(out, feathers);
    out.writeString(targetName);
    out.writeFlag(attacking);
    out.writeFlag(withdrawing);
    out.writeFlag(sinking);
    out.writeFloat(timer);
}

void CBlueBombardier::CSnake::Load(aPayloadReader& in, const RefReader& refs) {
    snake = refs.Read(in);
    feathers = refs.Read(in);
    targetName = in.readString();
    attacking = in.readFlag();
    withdrawing = in.readFlag();
    sinking = in.readFlag();
    timer = in.readFloat();
    target = nullptr;
}

// ---- the countdown

void CBlueBombardier::CStartFlash::Init(CSpyItemManager& itemManager, aSound* counter, aSound* start) {
    // Readies the countdown on its "3" sign, opaque at zoom 1 and shown at once, but still until
    // Begin.
    items = &itemManager;
    for (std::size_t i = 0; i < signs.size(); ++i) signs[i] = items->FindItem(kSigns[i]);
    current = signs[3];
    timer = 0.0f;
    active = true;
    alpha = 1.0f;
    running = false;
    final = false;
    holding = true;
    zoomX = zoomY = 1.0f;
    number = 3;
    counterSound = counter;
    startSound = start;
    ShowCurrent();
}

void CBlueBombardier::CStartFlash::ShowCurrent() {
    if (current == nullptr) return;
    current->SetAlpha(alpha, true);
    current->SetZoom(aVector2{zoomX, zoomY}, true, true);
    current->SetVisible(true);
}

// The counter sound marks the first sign.
void CBlueBombardier::CStartFlash::Begin() {
    if (counterSound != nullptr) counterSound->play(false, -1.0f, -2.0f);
    running = true;
}

// Each number fades at alphaSpeed while it grows at zoomSpeed. Once alpha drops below zero, the
// next sign is shown fresh with the counter sound, and reaching the start sign plays the start
// sound too. The start sign is held for delay seconds, faded at twice alphaSpeed, and then the
// countdown is over. With alphaSpeed 2 and delay 0.5, that is three numbers of 0.5 s, a hold of
// 0.5 s and a fade of 0.25 s: 2.25 s in all.
void CBlueBombardier::CStartFlash::Update(float dt) {
    if (!running) return;
    if (!final) {
        alpha -= dt * alphaSpeed;
        zoomX += dt * zoomSpeed;
        zoomY += dt * zoomSpeed;
        if (alpha >= 0.0f) {
            if (current != nullptr) {
                current->SetAlpha(alpha, true);
                current->SetZoom(aVector2{zoomX, zoomY}, true, true);
            }
            return;
        }
        Hide(current);
        number -= 1;
        if (number <= 0) {
            number = 0;
            final = true;
            if (startSound != nullptr) startSound->play(false, -1.0f, -2.0f);
        }
        // number is at least 0 here, so this picks signs[number].
        current = number >= 0 && number < 4 ? signs[static_cast<std::size_t>(number)] : nullptr;
        alpha = 1.0f;
        zoomX = zoomY = 1.0f;
        ShowCurrent();
        if (counterSound != nullptr) counterSound->play(false, -1.0f, -2.0f);
        return;
    }
    if (holding) {
        timer += dt;
        if (timer > delay) {
            holding = false;
            alpha = 1.0f;
        }
        return;
    }
    alpha -= dt * alphaSpeed * 2.0f;
    if (alpha < 0.0f) {
        Hide(current);
        running = false;
        active = false;
    } else if (current != nullptr) {
        current->SetAlpha(alpha, true);
    }
}

// The signs, the item manager and the sounds are not saved; Load clears them and LoadSelf
// reconnects them.
void CBlueBombardier::CStartFlash::Save(aPayloadWriter& out) const {
    SaveItemRef(out, current);
    for (bool f : {active, running, final, holding}) out.writeFlag(f);
    for (float v : {timer, delay, zoomX, zoomY, alpha}) out.writeFloat(v);
    out.writeInt(number);
    out.writeFloat(alphaSpeed);
    out.writeFloat(zoomSpeed);
}

void CBlueBombardier::CStartFlash::Load(aPayloadReader& in, const RefReader& refs) {
    current = refs.Read(in);
    for (bool* f : {&active, &running, &final, &holding}) *f = in.readFlag();
    for (float* v : {&timer, &delay, &zoomX, &zoomY, &alpha}) *v = in.readFloat();
    number = in.readInt();
    alphaSpeed = in.readFloat();
    zoomSpeed = in.readFloat();
    items = nullptr;
    counterSound = startSound = nullptr;
}

// ---- the flying duck

void CBlueBombardier::CSaveDuckFlash::Start(CSpyItemManager& items, float roomX, float roomY, float targetX,
                                            float targetY) {
    // Starts a rescue flight. The DUCK item appears at its start position moved by the room's
    // position and fades in over one second, then flies a straight two-point path to the target at
    // 500 units a second.
    duck = items.FindItem("DUCK");
    const aVector2 from = duck != nullptr ? duck->GetStartPos() : aVector2{};
    const float sx = from.x + roomX;
    const float sy = from.y + roomY;
    alpha = 0.0f;
    path.Clear();
    path.SetType(aTrajectory::TYPE_POLYLINE);
    path.AddPoint(sx, sy);
    path.AddPoint(targetX, targetY);
    path.Start();
    speed = 500.0f;
    if (duck != nullptr) {
        duck->SetPos(aVector2{sx, sy}, true);
        duck->SetAlpha(0.0f, true);
        duck->SetVisible(true);
    }
    active = true;
    fadingIn = true;
}

// While fading in, the duck does not move. Afterwards each frame advances the path by speed * dt,
// and the flight ends, hiding the duck, once the path reports it is no longer moving.
void CBlueBombardier::CSaveDuckFlash::Update(float dt) {
    if (!active) return;
    if (fadingIn) {
        alpha += dt;
        if (alpha >= 1.0f) {
            alpha = 1.0f;
            fadingIn = false;
        }
        if (duck != nullptr) duck->SetAlpha(alpha, true);
        return;
    }
    if (path.Update(speed * dt) != aCurve::MOVING) {
        Hide(duck);
        active = false;
        // Stopped before its first segment: a path run to its end would read back as not started,
        // and so save other bytes after a load. Its memory stays for the next flight.
        path.Rebuild();
        return;
    }
    aVector2 p;
    path.GetPosition(p.x, p.y, nullptr);
    if (duck != nullptr) duck->SetPos(p, true);
}

// A first Save with no buffer gives the path's size, written ahead of its bytes so Load can check
// it.
void CBlueBombardier::CSaveDuckFlash::Save(aPayloadWriter& out) const {
    SaveItemRef(out, duck);
    const uint32_t size = path.Save(nullptr);
    out.writeUInt(size);
    std::vector<uint8_t> bytes(size);
    path.Save(bytes.data());
    out.writeBytes(bytes.data(), bytes.size());
    out.writeFlag(active);
    out.writeFlag(fadingIn);
    out.writeFloat(speed);
    out.writeFloat(alpha);
}

void CBlueBombardier::CSaveDuckFlash::Load(aPayloadReader& in, const RefReader& refs) {
    duck = refs.Read(in);
    const uint32_t size = in.readUInt();
    // A size larger than what is left fails the reader instead of being allocated.
    if (size > in.remaining()) {
        in.fail();
    } else {
        std::vector<uint8_t> bytes(size);
        in.readBytes(bytes.data(), bytes.size());
        // Bytes the path cannot take fail the reader.
        if (in.ok() && !path.Load(bytes.data(), bytes.size())) in.fail();
    }
    active = in.readFlag();
    fadingIn = in.readFlag();
    speed = in.readFloat();
    alpha = in.readFloat();
}

// ---- the game-reset fade

void CBlueBombardier::CDeathDuckFlash::Start(CSpyItemManager& items, aSound* resetSound) {
    // Starts the game-reset fade. The visible rescued ducks are taken from DUCK5 down to DUCK1, so
    // the back of the list is the lowest-numbered one, and it starts fading at once; with no duck
    // showing, the message appears at once. blinkPeriod is a fifth of pause: pause 1 gives blinks
    // of 0.2 s.
    ducks.clear();
    for (int i = 4; i >= 0; --i) {
        CSpyItem* duck = items.FindItem(kDucks[i]);
        if (duck != nullptr && duck->IsVisible()) ducks.push_back(Record{duck, 1.0f, false});
    }
    messageVisible = true;
    message = items.FindItem("MSG_GAMERESET");
    if (!ducks.empty()) {
        ducks.back().fading = true;
    } else if (message != nullptr) {
        message->SetVisible(true);
    }
    timer = 0.0f;
    soundPending = true;
    sound = resetSound;
    blinkCount = 0;
    active = true;
    blinkPeriod = pause / 5.0f;
    messageAlpha = 1.0f;
}

// First the ducks. Every delay seconds the next one from the back starts fading, and each fading
// duck loses speed * dt of alpha; below zero it is hidden, its alpha restored to 1 and its record
// erased. The list is walked backward so an erase skips no record. With speed 2 and delay 2, each
// duck fades in 0.5 s and they start two seconds apart.
void CBlueBombardier::CDeathDuckFlash::Update(float dt) {
    if (!active) return;
    if (!ducks.empty()) {
        timer += dt;
        if (timer > delay) {
            timer = 0.0f;
            for (auto it = ducks.rbegin(); it != ducks.rend(); ++it) {
                if (!it->fading) {
                    it->fading = true;
                    break;
                }
            }
        }
        for (std::size_t i = ducks.size(); i-- > 0;) {
            Record& r = ducks[i];
            if (!r.fading) continue;
            r.alpha -= dt * speed;
            if (r.alpha < 0.0f) {
                if (r.duck != nullptr) {
                    r.duck->SetVisible(false);
                    r.duck->SetAlpha(1.0f, true);
                }
                ducks.erase(ducks.begin() + static_cast<std::ptrdiff_t>(i));
                if (ducks.empty()) {
                    if (message != nullptr) message->SetVisible(true);
                    messageVisible = true;
                    timer = 0.0f;
                }
            } else if (r.duck != nullptr) {
                r.duck->SetAlpha(r.alpha, true);
            }
        }
        return;
    }
    // Once the ducks are gone, the reset sound plays once. The message then toggles four times,
    // one toggle per blinkPeriod (shown, hidden, shown, hidden, shown), fades at speed, and is
    // hidden with its alpha restored.
    if (soundPending && sound != nullptr) {
        sound->play(false, -1.0f, -2.0f);
        soundPending = false;
    }
    if (blinkCount < 4) {
        timer += dt;
        if (timer > blinkPeriod) {
            messageVisible = !messageVisible;
            if (message != nullptr) message->SetVisible(messageVisible);
            blinkCount += 1;
            timer = 0.0f;
        }
        return;
    }
    messageAlpha -= dt * speed;
    if (messageAlpha < 0.0f) {
        if (message != nullptr) {
            message->SetVisible(false);
            message->SetAlpha(1.0f, true);
        }
        message = nullptr;
        active = false;
    } else if (message != nullptr) {
        message->SetAlpha(messageAlpha, true);
    }
}

// Writes the message, each remaining duck's record, and the flags and timers in the order Load
// reads them; the sound is not written.
void CBlueBombardier::CDeathDuckFlash::Save(aPayloadWriter& out) const {
    SaveItemRef(out, message);
    out.writeCount(ducks.size());
    for (const Record& r : ducks) {
        SaveItemRef(out, r.duck);
        out.writeFloat(r.alpha);
        out.writeFlag(r.fading);
    }
    out.writeFlag(active);
    out.writeFlag(messageVisible);
    for (float v : {speed, timer, delay, pause, blinkPeriod, messageAlpha}) out.writeFloat(v);
    out.writeInt(blinkCount);
    out.writeFlag(soundPending);
}

// Records are appended as read, so Load expects a fresh object, as LoadSelf gives it; the loop
// stops early once the reader fails.
void CBlueBombardier::CDeathDuckFlash::Load(aPayloadReader& in, const RefReader& refs) {
    message = refs.Read(in);
    // Two empty names, a float and a flag at the least.
    const uint32_t count = in.readCount(7);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        Record r;
        r.duck = refs.Read(in);
        r.alpha = in.readFloat();
        r.fading = in.readFlag();
        ducks.push_back(r);
    }
    active = in.readFlag();
    messageVisible = in.readFlag();
    for (float* v : {&speed, &timer, &delay, &pause, &blinkPeriod, &messageAlpha}) *v = in.readFloat();
    blinkCount = in.readInt();
    soundPending = in.readFlag();
    sound = nullptr;
}

// ---- the room

CBlueBombardier::CBlueBombardier() { m_propertys.canSolve = true; }

CBlueBombardier::~CBlueBombardier() = default;

// Null-tolerant helpers: a missing sound or item just skips its step.
void CBlueBombardier::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

void CBlueBombardier::Show(CSpyItem* item, bool visible) {
    if (item != nullptr) item->SetVisible(visible);
}

// Reads every setting but the grid's placement: the chip types and counts from MAIN and the types'
// own sections, the grid's sides and empty cells from MAP, and the speeds, delays and pauses of
// the turn, snake, countdown and reset fade.
void CBlueBombardier::ReadSettings() {
    cRoomValues values(*this, m_roomExtIni);
    std::vector<std::string> types;
    bool misspelt = false;
    m_farmerType.clear();
    m_duckType.clear();
    // The chips, the farmer and the duck are what the pond is played with: without them there is no
    // board to turn.
    if (values.Content("MAIN")) {
        // An entry naming none of the room's items is told and left out.
        types = values.Names("Chips", {}, Need::Content, ValueKind::Item, "item of the room",
                             [&values, &misspelt](const std::string& n) {
                                 // Each entry is checked against the room's items; misspelt
                                 // records that one was dropped.
                                 const bool there = values.HasItem(n, false);
                                 misspelt = misspelt || !there;
                                 return there;
                             });
        m_farmerType = values.Item("Farmer", "", Need::Content);
        m_duckType = values.Item("Duck", "", Need::Content);
    }
    // Kept for Solve, which does nothing without it; a list that does not play is emptied, so no
    // chip is made.
    m_hasChips = values.Playable();
    if (!m_hasChips) types.clear();
    // A list of chips played without a misspelt entry still deals the farmer and the duck, which
    // their own keys name: the entry was one of them, or the pond could not be won.
    for (const std::string* type : {&m_farmerType, &m_duckType}) {
        // Only after a dropped entry are the farmer and duck types added, and only when the list
        // lacks them.
        if (m_hasChips && misspelt && std::find(types.begin(), types.end(), *type) == types.end()) {
            types.push_back(*type);
        }
    }
    // Without a count that plays, the farmer and the duck are one chip each where the room has their
    // face; another type is then left out.
    m_typeCounts.clear();
    int32_t chips = 0;
    for (const std::string& type : types) {
        const bool needed = type == m_farmerType || type == m_duckType;
        // Farmer and duck default to one chip when the room has their item and may not go below
        // one; every other type defaults to none.
        const int32_t def = needed && m_items.HasItem(type) ? 1 : 0;
        int32_t& count = m_typeCounts[type];
        values.Section(type.c_str(), {{"Count", std::to_string(def)}});
        count = values.Int("Count", def, needed ? 1 : 0, kMaxCells);
        // The running total stops at kMaxCells.
        chips = std::min(chips + count, kMaxCells);
    }
    m_width = m_height = 0;
    m_emptyCells.clear();
    // Without the section, or a key of it, the grid has no empty cell and is the one the chips and
    // the empty cells fill: as square as it can be, or as long as the other side leaves it.
    const bool hasMap = values.Optional("MAP");
    // Empty cells come as column, row pairs, and an odd last value is left out. The largest column
    // and row given set the smallest sides the grid may have.
    const std::vector<int32_t> empty = hasMap ? values.Ints("Empty", {}, 0, kMaxSide - 1, 2) : std::vector<int32_t>{};
    int32_t lastColumn = 0, lastRow = 0;
    for (std::size_t i = 0; i + 1 < empty.size(); i += 2) {
        m_emptyCells.push_back(aVector2{static_cast<float>(empty[i]), static_cast<float>(empty[i + 1])});
        lastColumn = std::max(lastColumn, empty[i]);
        lastRow = std::max(lastRow, empty[i + 1]);
    }
    const int32_t cells = chips + static_cast<int32_t>(m_emptyCells.size());
    // A side's default. With the other side known, it is the number of rows or columns that holds
    // every cell; without it, the ceiling of the square root. It is never below the largest empty
    // index, and 0 without chips. For 10 chips and 2 empty cells with no Height, width is
    // ceil(sqrt 12) = 4 and height ceil(12 / 4) = 3; with Height 2, width is 6.
    const auto side = [&](int32_t other, int32_t last) {
        const int32_t fill = other > 0 ? (cells + other - 1) / other
                                       : static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
        return chips > 0 ? std::clamp(std::max(fill, last), 1, kMaxSide) : 0;
    };
    // Height is peeked first so the width's default follows it; Width, peeked the same way, gives
    // the height default that the section reports.
    const std::optional<int32_t> height = hasMap ? values.PeekInt("Height", 1, kMaxSide) : std::nullopt;
    const int32_t width = side(height.value_or(0), lastColumn);
    const std::optional<int32_t> widthRead = hasMap ? values.PeekInt("Width", 1, kMaxSide) : std::nullopt;
    values.Section("MAP", {{"Width", std::to_string(width)},
                           {"Height", std::to_string(side(widthRead.value_or(width), lastRow))},
                           {"Empty", ""}});
    m_width = values.Int("Width", width, 1, kMaxSide);
    // The height's default follows the width actually read.
    m_height = values.Int("Height", side(m_width, lastRow), 1, kMaxSide);
    // The grid's place is read once the pads' size is known (ReadGridPlacement, at the first Reset).
    m_startX = m_startY = m_offsetX = m_offsetY = 0;
    m_gridPlaced = false;
    // A section, or a key of it, left out plays on the readers' defaults; the start sign then holds
    // half a second.
    const auto select = [&](const char* section) {
        // Each section is selected with its own defaults before its keys are read.
        if (std::strcmp(section, "ANIMCHIP") == 0) {
            values.Section(section, {{"Delta", "1"}});
        } else if (std::strcmp(section, "SNAKE") == 0) {
            values.Section(section, {{"Pause", "5"}});
        } else if (std::strcmp(section, "STARTFLASH") == 0) {
            values.Section(section, {{"SpeedAlpha", "2"}, {"SpeedZoom", "1"}, {"Delay", "0.5"}});
        } else {
            values.Section(section, {{"Speed", "2"}, {"Delay", "2"}, {"Pause", "1"}});
        }
    };
    const auto speed = [&](const char* section, const char* key, float def) {
        select(section);
        return values.Float(key, def, kMinSpeed, kMaxSpeed);
    };
    const auto delay = [&](const char* section, const char* key, float def) {
        select(section);
        // Delays must be above zero and at most kMaxDelay.
        return values.Float(key, def, kAboveZero, kMaxDelay);
    };
    m_turnDelta = speed("ANIMCHIP", "Delta", 1.0f);
    select("SNAKE");
    // The snake's pause has its own bounds, so it is read outside the speed and delay helpers.
    m_snakePause = values.Float("Pause", 5.0f, kMinSnakePause, kMaxSnakePause);
    m_countdown.alphaSpeed = speed("STARTFLASH", "SpeedAlpha", 2.0f);
    m_countdown.zoomSpeed = speed("STARTFLASH", "SpeedZoom", 1.0f);
    m_countdown.delay = delay("STARTFLASH", "Delay", 1.0f);
    m_resetFade.speed = speed("DEATHDUCKFLASH", "Speed", 2.0f);
    m_resetFade.delay = delay("DEATHDUCKFLASH", "Delay", 2.0f);
    m_resetFade.pause = delay("DEATHDUCKFLASH", "Pause", 1.0f);
}

// Called once, at the first Reset, when the cell size is known. spare is the room's unscaled side
// less all the cells, floored, and 0 when under one unit. For a room 800 wide, width 4 and cells
// 150 wide, spare is 200 and the gap may be up to 66; with a gap of 50, the corner may be up to
// 50.
void CBlueBombardier::ReadGridPlacement() {
    m_gridPlaced = true;
    // The gaps between the pads, then the grid's corner, each in the range that keeps the whole grid
    // on the room's picture, where every pad is seen and can be turned.
    cRoomValues values(*this, m_roomExtIni);
    const aVector2 room = UnscaledSize();
    const auto spare = [](float side, int32_t cells, float cell) {
        const float left = side - static_cast<float>(cells) * cell;
        return left >= 1.0f ? static_cast<int32_t>(std::min(left, 1e9f)) : 0;
    };
    const int32_t spareX = spare(room.x, m_width, m_cellWidth);
    const int32_t spareY = spare(room.y, m_height, m_cellHeight);
    // Without the section, or a key of it, the grid stands in the picture's corner, its pads side by
    // side.
    values.Section("RENDER", {{"OffsetX", "0"}, {"OffsetY", "0"}, {"StartX", "0"}, {"StartY", "0"}});
    // The spare is divided among the gaps between cells; a single cell leaves the whole spare to
    // the corner.
    m_offsetX = values.Int("OffsetX", 0, 0, m_width > 1 ? spareX / (m_width - 1) : spareX);
    m_offsetY = values.Int("OffsetY", 0, 0, m_height > 1 ? spareY / (m_height - 1) : spareY);
    m_startX = values.Int("StartX", 0, 0, spareX - std::max(m_width - 1, 0) * m_offsetX);
    m_startY = values.Int("StartY", 0, 0, spareY - std::max(m_height - 1, 0) * m_offsetY);
}

void CBlueBombardier::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Does its work once the room is loading and its resources are done; an earlier call does
    // nothing.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    for (std::size_t i = 0; i < SOUND_TOTAL; ++i) m_soundPtrs[i] = GetSound(kSoundNames[i]);
    ReadSettings();
    // The cells that can hold a chip: the grid less its empty cells, at least 0.
    m_cellCount = m_width * m_height - static_cast<int32_t>(m_emptyCells.size());
    if (m_cellCount < 0) m_cellCount = 0;
    if (m_cellCount == 0 && m_hasChips) {
        log_printf("%s::AfterLoadInit(). Room '%s', the grid has no cell: only Solve ends the game", kClass,
                   m_name.c_str());
    }

    // The chips, type after type in name order, until the board is full.
    m_chips.clear();
    // number runs across all types and counts failed clones too, so each clone's name is unique
    // and chip making stops at m_cellCount.
    int32_t number = 0;
    for (const auto& [type, count] : m_typeCounts) {
        for (int32_t i = 0; i < count && number < m_cellCount; ++i) {
            ++number;
            const std::string n = std::to_string(number);
            // Each chip is a clone of its type's item as the face and of CHIP as the leaf, keyed
            // by the leaf's name, so OnClick finds a chip only through its leaf.
            CSpyItem* face = m_items.CloneItem(type, type + "_" + n, nullptr, nullptr);
            CSpyItem* leaf = m_items.CloneItem("CHIP", "CHIP_" + n, nullptr, nullptr);
            if (face == nullptr || leaf == nullptr) {
                log_printf("%s::AfterLoadInit(). Room '%s', chip %d of '%s' not made", kClass, m_name.c_str(), number,
                           type.c_str());
                continue;
            }
            SChip chip;
            chip.type = type;
            chip.leaf = leaf;
            chip.face = face;
            chip.scale = &m_scale;
            m_chips.emplace(leaf->GetKeyRef().GetItemName(), std::move(chip));
        }
        if (number >= m_cellCount) break;
    }
    const auto made = [this](const std::string& type) {
        return std::any_of(m_chips.begin(), m_chips.end(), [&](const auto& c) { return c.second.type == type; });
    };
    // Without both a farmer and a duck, no pair can rescue; the log says so once.
    if (m_hasChips && m_cellCount > 0 && (!made(m_farmerType) || !made(m_duckType))) {
        log_printf("%s::AfterLoadInit(). Room '%s', no farmer or no duck among the chips: only Solve ends the game",
                   kClass, m_name.c_str());
    }
    // Moved to the top after the clones were made, so signs, bubbles, the snake and the messages
    // draw above the chips.
    for (const char* name : kOnTop) m_items.MoveItemToTop(name);

    // Looked up once; a missing one is reported here and its steps are skipped.
    m_chipTemplate = GetItem("CHIP");
    m_named[I_FEATH] = GetItem("FEATH");
    for (int i = 0; i < 5; ++i) m_named[I_DUCK1 + i] = GetItem(kDucks[i]);
    for (int i = 0; i < 3; ++i) m_named[I_LEFT1 + i] = GetItem("BOARDSLEFT" + std::to_string(i + 1));
    m_named[I_DEATH] = GetItem("MSG_DUCK_DEATH");
    m_named[I_SAVE] = GetItem("MSG_DUCK_SAVE");
    m_named[I_WIN_LIGHT] = GetItem("MSG_WINNER_LIGHT");
    m_named[I_WIN_DARK] = GetItem("MSG_WINNER_DARK");
    m_named[I_PUZZLE_WIN] = GetItem("PUZZLE_WIN");
    // Looked up only so a missing one is reported; the parts find these by name themselves.
    for (const char* name : {"SNAKE", "DUCK", "MSG_GAMERESET"}) GetItem(name);
    for (const char* name : kSigns) GetItem(name);
    for (const char* name : kBubbles) GetItem(name);

    // The eaten sound doubles as the snake's strike sound.
    m_snake.Init(m_items, m_soundPtrs[EATEN]);
    // Room for every chip, name and pair is made now, so pushes during frames do not grow these.
    m_snake.choosable.reserve(m_chips.size());
    m_revealList.reserve(m_chips.size());
    m_selectedNames.reserve(2);
    m_selectedTypes.reserve(2);
    m_inited = true;
}

// Deals a new game on every Reset once the room is set up. The cells are rebuilt from the cell
// size, the game state goes back to its start, a running countdown or flight is hidden, and the
// chips are shuffled onto the cells. The countdown waits for the next Enter.
void CBlueBombardier::Reset() {
    CRoomBase::Reset();
    if (!m_inited || m_state < ROOM_INITED) return;
    // A cell is the size of the CHIP template, or 0 without it.
    m_cellWidth = m_chipTemplate != nullptr ? m_chipTemplate->GetWidth() : 0.0f;
    m_cellHeight = m_chipTemplate != nullptr ? m_chipTemplate->GetHeight() : 0.0f;
    if (!m_gridPlaced) ReadGridPlacement();
    m_cells.clear();
    for (int32_t r = 0; r < m_height; ++r) {
        for (int32_t c = 0; c < m_width; ++c) {
            // Cells are matched against the empty list by 1-based column and row.
            const aVector2 cell{static_cast<float>(c + 1), static_cast<float>(r + 1)};
            const bool empty = std::any_of(m_emptyCells.begin(), m_emptyCells.end(), [&](const aVector2& e) {
                return e.x == cell.x && e.y == cell.y;
            });
            if (empty) continue;
            // A cell's corner is the column times the cell width, plus the start, plus the column
            // times the gap. With width 60, start 20 and gap 5, column 2 is at 150.
            m_cells.push_back(aVector2{static_cast<float>(c) * m_cellWidth + static_cast<float>(m_startX) +
                                           static_cast<float>(c) * static_cast<float>(m_offsetX),
                                       static_cast<float>(r) * m_cellHeight + static_cast<float>(m_startY) +
                                           static_cast<float>(r) * static_cast<float>(m_offsetY)});
        }
    }
    // One order entry per chip, starting as 0, 1, 2 and so on before RedealBoard shuffles them.
    // The entries run only up to the chip count, so with 12 cells and 10 chips the last two cells
    // in row order get no chip.
    m_cellOrder.resize(m_chips.size());
    for (std::size_t i = 0; i < m_cellOrder.size(); ++i) m_cellOrder[i] = static_cast<int32_t>(i);
    m_countdownPending = true;
    m_revealRequested = m_revealShown = m_revealEnded = false;
    m_revealList.clear();
    m_phaseTimer = 0.0f;
    m_won = m_winnerBlink = false;
    m_ducksRescued = m_boardsLost = 0;
    m_pairPending = false;
    m_selectedNames.clear();
    m_selectedTypes.clear();
    m_pairTimer = 0.0f;
    m_rescueRunning = m_rescueMessageShown = false;
    m_rescueMessageVisible = true;
    m_rescueBlinkTimer = m_rescueTimer = 0.0f;
    m_duckEaten = m_deathMessageShown = false;
    m_deathTimer = 0.0f;
    // What a running game showed goes away with it.
    m_countdownRunning = false;
    // A sign still shown and a flying duck are hidden here, since the new game starts without
    // them.
    if (m_countdown.active) {
        Hide(m_countdown.current);
        m_countdown.active = m_countdown.running = false;
    }
    if (m_flyingDuck.active) {
        Hide(m_flyingDuck.duck);
        m_flyingDuck.active = false;
    }
    m_resetFade.active = false;
    m_resetFade.ducks.clear();
    m_chipTurning = m_snakeAttacking = false;
    m_propertys.canSolve = true;
    RedealBoard();
}

// Shuffles the order and puts each chip, in the chip map's order, face down on its cell. Then the
// boards-left sign for m_boardsLost is shown, any strike is stopped, and the selection and hint
// are cleared.
void CBlueBombardier::RedealBoard() {
    RandomShuffle(m_cellOrder);
    std::size_t i = 0;
    for (auto& [name, chip] : m_chips) {
        // An entry past the order, or one naming no cell, falls to the else branch.
        const int32_t cell = i < m_cellOrder.size() ? m_cellOrder[i] : -1;
        if (IndexIn(cell, m_cells.size())) {
            chip.Place(m_cells[static_cast<std::size_t>(cell)].x, m_cells[static_cast<std::size_t>(cell)].y);
        } else {
            // No cell for it (a grid smaller than the chips a save named): off the board.
            chip.Place(chip.x, chip.y);
            chip.Remove();
        }
        ++i;
    }
    // One sign shows: 0 lost shows BOARDSLEFT3, 1 shows BOARDSLEFT2, 2 shows BOARDSLEFT1.
    for (int k = 0; k < 3; ++k) Show(m_named[I_LEFT1 + k], k == 2 - m_boardsLost);
    m_snakeAttacking = false;
    m_snake.Stop();
    m_pairPending = false;
    m_selectedNames.clear();
    m_selectedTypes.clear();
    m_pairTimer = 0.0f;
    m_revealRequested = m_revealShown = m_revealEnded = false;
}

// The i-th chip in map order lies on cell m_cellOrder[i], so the search walks both side by side.
const CBlueBombardier::SChip* CBlueBombardier::ChipOnCell(int32_t cell) const {
    std::size_t i = 0;
    for (const auto& [name, chip] : m_chips) {
        if (i < m_cellOrder.size() && m_cellOrder[i] == cell) return &chip;
        ++i;
    }
    return nullptr;
}

// Init resets the countdown to its first sign and Begin starts it; FrameMove then runs nothing
// else until it ends.
void CBlueBombardier::StartCountdown() {
    m_countdown.Init(m_items, m_soundPtrs[COUNTER], m_soundPtrs[START]);
    m_countdown.Begin();
    m_countdownRunning = true;
}

void CBlueBombardier::Enter(CSpyItem* entryItem) {
    // Starts only on the first Enter after a Reset, not on every entry.
    if (m_countdownPending) {
        StartCountdown();
        m_countdownPending = false;
    }
    CRoomBase::Enter(entryItem);
}

// A click on a chip's leaf turns it when no pair waits, no rescue runs and no hint is up. The
// farmer and duck chips get their bubbles, and the duck its quack at the turn's end. The second
// chip makes a pair that PlayStep judges; any other click goes to the base.
void CBlueBombardier::OnClick(float dt) {
    CSpyItem* focused = m_focusedItem;
    if (!m_pairPending && !m_rescueRunning && !m_revealRequested && m_mouseClicked && focused != nullptr) {
        const auto it = m_chips.find(focused->GetKeyRef().GetItemName());
        if (it != m_chips.end()) {
            SChip& chip = it->second;
            // A chip mid-turn or out of play takes the click without turning.
            if (chip.busy) return;
            const std::string* speech = &kNone;
            aSound* sound = nullptr;
            CSpyItemManager* items = nullptr;
            if (chip.type == m_farmerType) {
                speech = &kFarmerSpeech;
                items = &m_items;
            } else if (chip.type == m_duckType) {
                speech = &kDuckSpeech;
                items = &m_items;
                sound = m_soundPtrs[DUCK_QUAKS];
            }
            chip.Turn(m_turnDelta, *speech, items, sound);
            chip.selected = true;
            m_selectedNames.push_back(it->first);
            m_selectedTypes.push_back(chip.type);
            m_pairPending = m_selectedTypes.size() >= 2;
            Play(m_soundPtrs[TURN_ON]);
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

// While frozen, before setup or when inactive, only the base runs. After a win, the dark winner
// sign blinks every 0.2 s. While the countdown runs, nothing else does; otherwise the hint's hold
// is timed, then the rescue, death or play step runs, in that priority.
int32_t CBlueBombardier::FrameMove(float dt, bool frozen) {
    if (frozen || !m_inited || !IsActive()) return CRoomBase::FrameMove(dt, frozen);
    if (m_won) {
        m_phaseTimer += dt;
        if (m_phaseTimer > 0.2f) {
            m_winnerBlink = !m_winnerBlink;
            Show(m_named[I_WIN_DARK], m_winnerBlink);
            m_phaseTimer = 0.0f;
        }
    } else if (m_countdownRunning) {
        m_countdown.Update(dt);
        m_countdownRunning = m_countdown.active;
    } else {
        if (m_revealShown) {
            m_phaseTimer += dt;
            // Revealed chips stay up one second, then turn back; PlayStep clears the hint once
            // those turns end.
            if (m_phaseTimer > 1.0f) {
                for (const std::string& name : m_revealList) {
                    const auto it = m_chips.find(name);
                    if (it != m_chips.end()) it->second.Turn(m_turnDelta, kNone, nullptr, nullptr);
                }
                m_revealShown = false;
                m_phaseTimer = 0.0f;
                m_revealEnded = true;
            }
        }
        if (m_rescueRunning) {
            RescueStep(dt);
        } else if (m_duckEaten) {
            DeathStep(dt);
        } else {
            PlayStep(dt);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// Updates every chip's turn, steps the hint, and judges a pair half a second after both turns have
// ended. Then it drives the snake: a strike runs to its end, and otherwise the pause is counted
// while no hint is up.
void CBlueBombardier::PlayStep(float dt) {
    m_chipTurning = false;
    for (auto& [name, chip] : m_chips) {
        chip.Update(dt);
        if (chip.turning) m_chipTurning = true;
    }
    if (m_revealEnded && !m_chipTurning) m_revealRequested = m_revealEnded = false;
    // A hint counts as shown once every turn it started has ended; FrameMove then times its hold.
    if (m_revealRequested && !m_revealShown && !m_chipTurning) m_revealShown = true;
    if (m_pairPending && !m_chipTurning) {
        m_pairTimer += dt;
        if (m_pairTimer > 0.5f) {
            JudgePair();
            m_selectedNames.clear();
            m_selectedTypes.clear();
            m_pairTimer = 0.0f;
            m_pairPending = false;
        }
    }
    // A rescue started by this pair keeps the snake still for the frame.
    if (m_rescueRunning) return;
    if (m_snakeAttacking) {
        m_snakeAttacking = m_snake.Update(dt, m_turnDelta, m_duckType, m_duckEaten);
    } else if (!m_revealRequested) {
        m_snakeAttacking = m_snake.TickPause(dt, m_snakePause);
        if (m_snakeAttacking) {
            // A pause ending while a pair waits lets that strike pass; TickPause has already
            // restarted the timer.
            if (m_pairPending) {
                m_snakeAttacking = false;
            } else {
                m_snake.ChooseTarget(m_chips, m_farmerType);
                // Stays false when the farmer was picked or no chip was free.
                m_snakeAttacking = m_snake.attacking;
            }
        }
    }
}

// A farmer and a duck of two set, different types rescue the next duck. With 2 rescued, the third
// flies to DUCK3's position, or to the room's position when that item is missing; the pair stays
// face up until RescueStep redeals. Two of one type are removed. Any other pair turns back and is
// deselected.
void CBlueBombardier::JudgePair() {
    if (m_selectedTypes.size() < 2) return;
    const std::string& a = m_selectedTypes[0];
    const std::string& b = m_selectedTypes[1];
    const bool farmer = a == m_farmerType || b == m_farmerType;
    const bool duck = a == m_duckType || b == m_duckType;
    if (farmer && duck && !m_farmerType.empty() && !m_duckType.empty() && a != b) {
        if (m_ducksRescued < 5) ++m_ducksRescued;
        // m_ducksRescued is at least 1 here, so the index stays within DUCK1 to DUCK5.
        CSpyItem* place = m_named[I_DUCK1 + m_ducksRescued - 1];
        const aVector2 target = place != nullptr ? place->GetPos() : m_pos;
        m_flyingDuck.Start(m_items, m_pos.x, m_pos.y, target.x, target.y);
        Play(m_soundPtrs[DUCK_SAVED]);
        m_rescueMessageShown = false;
        m_rescueRunning = true;
        return;
    }
    if (a == b) {
        for (const std::string& name : m_selectedNames) {
            const auto it = m_chips.find(name);
            if (it != m_chips.end()) it->second.Remove();
        }
        Play(m_soundPtrs[PAIR_DISAPPEAR]);
        return;
    }
    for (const std::string& name : m_selectedNames) {
        const auto it = m_chips.find(name);
        if (it == m_chips.end()) continue;
        it->second.Turn(m_turnDelta, kNone, nullptr, nullptr);
        it->second.selected = false;
    }
    Play(m_soundPtrs[TURN_OFF]);
}

// The flight comes first. Then the rescued duck's place and the message appear with their sound,
// and the message blinks every 0.2 s for two seconds. Then the board is redealt; the fifth rescue
// wins, and any earlier one starts the countdown.
void CBlueBombardier::RescueStep(float dt) {
    if (m_flyingDuck.active) {
        m_flyingDuck.Update(dt);
        return;
    }
    if (!m_rescueMessageShown) {
        if (m_ducksRescued >= 1 && m_ducksRescued <= 5) Show(m_named[I_DUCK1 + m_ducksRescued - 1], true);
        Show(m_named[I_SAVE], true);
        Play(m_soundPtrs[SAVED_MESSAGE]);
        m_rescueMessageShown = true;
        return;
    }
    m_rescueTimer += dt;
    m_rescueBlinkTimer += dt;
    if (m_rescueBlinkTimer > 0.2f) {
        m_rescueMessageVisible = !m_rescueMessageVisible;
        Show(m_named[I_SAVE], m_rescueMessageVisible);
        m_rescueBlinkTimer = 0.0f;
    }
    // Two seconds counted from the frame after the message appeared.
    if (m_rescueTimer <= 2.0f) return;
    Show(m_named[I_SAVE], false);
    m_rescueTimer = m_rescueBlinkTimer = 0.0f;
    m_rescueMessageVisible = true;
    m_rescueRunning = false;
    RedealBoard();
    if (m_ducksRescued >= 5) {
        Show(m_named[I_WIN_LIGHT], true);
        Show(m_named[I_PUZZLE_WIN], true);
        Play(m_soundPtrs[COMPLETED]);
        m_phaseTimer = 0.0f;
        Win();
    } else {
        StartCountdown();
    }
}

// m_won halts play in FrameMove; solving is turned off and its button hidden.
void CBlueBombardier::Win() {
    m_won = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

// After a duck is eaten: once the feathers' animation ends, the death message shows for three
// seconds, then a board is lost and the board redealt. A loss with two already lost is the third:
// the rescued ducks fade out, both counts restart from zero, and the countdown waits for the fade.
// An earlier loss starts the countdown at once.
void CBlueBombardier::DeathStep(float dt) {
    if (m_resetFade.active) {
        m_resetFade.Update(dt);
        if (!m_resetFade.active) {
            // m_duckEaten stays set through the fade so that FrameMove keeps calling this step.
            m_duckEaten = false;
            StartCountdown();
        }
        return;
    }
    if (m_deathMessageShown) {
        m_deathTimer += dt;
        if (m_deathTimer <= 3.0f) return;
        Show(m_named[I_DEATH], false);
        // Read before the count grows: 2 lost makes this loss the third.
        const bool third = m_boardsLost >= 2;
        m_boardsLost += 1;
        m_deathTimer = 0.0f;
        m_deathMessageShown = false;
        if (third) {
            m_resetFade.Start(m_items, m_soundPtrs[GAME_RESET]);
            m_boardsLost = 0;
            m_ducksRescued = 0;
        } else {
            m_duckEaten = false;
            StartCountdown();
        }
        RedealBoard();
        return;
    }
    CSpyItem* feathers = m_named[I_FEATH];
    // Without the feathers their flight counts as over.
    if (feathers == nullptr || !feathers->IsAnimPlaying()) {
        Hide(feathers);
        Show(m_named[I_DEATH], true);
        Play(m_soundPtrs[DUCK_EATEN]);
        m_deathMessageShown = true;
    }
}

// ---- hints and solving

bool CBlueBombardier::IsHintAvailable() {
    // No hint during a hint, a win, a rescue, a death or the countdown.
    return !m_revealRequested && !m_won && !m_rescueRunning && !m_duckEaten && !m_countdownRunning;
}

// Turns up every chip that is not turning, selected or removed, and remembers them so FrameMove
// can turn them back after a second.
void CBlueBombardier::ShowHint() {
    m_revealList.clear();
    for (auto& [name, chip] : m_chips) {
        if (chip.turning || chip.selected || chip.removed) continue;
        m_revealList.push_back(name);
        chip.Turn(m_turnDelta, kNone, nullptr, nullptr);
    }
    m_revealRequested = true;
    m_revealShown = m_revealEnded = false;
}

// Ends the game as won from any point. Running sequences stop and hide, every duck place shows,
// the board is redealt face down, and the win is shown.
void CBlueBombardier::Solve() {
    // Without its chips there is nothing to solve: the room stays as it is.
    if (!m_hasChips) return;
    CRoomBase::Solve();
    // Whatever runs stops where it is: the countdown, a flying duck, a death or a game reset.
    if (m_countdownRunning || m_countdown.active) {
        Hide(m_countdown.current);
        m_countdown.active = m_countdown.running = false;
        m_countdownRunning = false;
    }
    if (m_flyingDuck.active) {
        Hide(m_flyingDuck.duck);
        m_flyingDuck.active = false;
    }
    if (m_resetFade.active) {
        Hide(m_resetFade.message);
        for (const CDeathDuckFlash::Record& r : m_resetFade.ducks) {
            if (r.duck != nullptr) r.duck->SetAlpha(1.0f, true);
        }
        m_resetFade.ducks.clear();
        m_resetFade.active = false;
    }
    m_rescueRunning = m_duckEaten = m_deathMessageShown = false;
    Hide(m_named[I_FEATH]);
    Hide(m_named[I_DEATH]);
    Hide(m_named[I_SAVE]);
    m_boardsLost = 0;
    // Five rescued, so the state matches a game won by play.
    m_ducksRescued = 5;
    for (int i = 0; i < 5; ++i) {
        CSpyItem* duck = m_named[I_DUCK1 + i];
        if (duck != nullptr && !duck->IsVisible()) duck->SetVisible(true);
    }
    RedealBoard();
    Show(m_named[I_WIN_LIGHT], true);
    Show(m_named[I_PUZZLE_WIN], true);
    m_phaseTimer = 0.0f;
    Win();
}

// ---- saving

aPayloadWriter& CBlueBombardier::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // Writes the chips with their names, then the grid, the order and every flag, timer and part,
    // in the order LoadSelf reads them back.
    CRoomBase::SaveSelf(system, out);
    out.writeCount(m_chips.size());
    for (const auto& [name, chip] : m_chips) {
        out.writeString(name);
        chip.Save(out);
    }
    SavePointVector(out, m_cells);
    SaveIntVector(out, m_cellOrder);
    for (bool f : {m_countdownPending, m_revealRequested, m_revealShown, m_revealEnded}) out.writeFlag(f);
    SaveStringVector(out, m_revealList);
    out.writeFlag(m_won);
    out.writeFlag(m_winnerBlink);
    out.writeFloat(m_phaseTimer);
    out.writeInt(m_ducksRescued);
    out.writeInt(m_boardsLost);
    out.writeFlag(m_chipTurning);
    out.writeFlag(m_snakeAttacking);
    out.writeFlag(m_pairPending);
    SaveStringVector(out, m_selectedNames);
    SaveStringVector(out, m_selectedTypes);
    out.writeFloat(m_pairTimer);
    out.writeFlag(m_rescueRunning);
    out.writeFlag(m_rescueMessageVisible);
    out.writeFloat(m_rescueBlinkTimer);
    out.writeFloat(m_rescueTimer);
    out.writeFlag(m_duckEaten);
    out.writeFlag(m_deathMessageShown);
    out.writeFloat(m_deathTimer);
    m_snake.Save(out);
    out.writeFloat(m_snakePause);
    m_countdown.Save(out);
    m_flyingDuck.Save(out);
    m_resetFade.Save(out);
    return out;
}

// Reads the whole block into locals and checks that it fits this room: the same chips with their
// own items, an order that is a permutation naming loaded cells, counts in range, finite times,
// and items only of this room. The room's state is replaced only when AcceptPuzzleBlock accepts.
aPayloadReader& CBlueBombardier::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const RefReader refs{m_items, m_name};
    bool valid = true;
    // A reference passes when it is null or one of the allowed items.
    const auto oneOf = [](const CSpyItem* item, std::initializer_list<const CSpyItem*> allowed) {
        return item == nullptr || std::find(allowed.begin(), allowed.end(), item) != allowed.end();
    };
    // The four bubble items, in kBubbles order, that a chip's saved bubbles may name.
    CSpyItem* bubbles[4];
    for (int i = 0; i < 4; ++i) bubbles[i] = m_items.FindItem(kBubbles[i]);

    // The chips: those AfterLoadInit made, each with its own leaf and face.
    ChipMap chips;
    // A name, a type, six empty references, three flags and six floats at the least.
    const uint32_t count = block.readCount(2 + 12 + 3 + 24);
    // The count must equal the chips AfterLoadInit made; each loaded chip must be one of them,
    // appear once, and have the same type, leaf and face.
    valid = valid && count == m_chips.size();
    for (uint32_t i = 0; i < count && block.ok() && valid; ++i) {
        const std::string name = block.readString();
        SChip chip;
        chip.Load(block, refs);
        const auto own = m_chips.find(name);
        if (own == m_chips.end() || chips.count(name) != 0 || chip.type != own->second.type ||
            chip.leaf != own->second.leaf || chip.face != own->second.face || chip.leaf == nullptr ||
            chip.face == nullptr || !oneOf(chip.shown, {chip.leaf, chip.face}) ||
            !oneOf(chip.rightBubble, {bubbles[1], bubbles[3]}) || !oneOf(chip.leftBubble, {bubbles[0], bubbles[2]}) ||
            !oneOf(chip.shownBubble, {bubbles[0], bubbles[1], bubbles[2], bubbles[3]}) ||
            !AllFinite({chip.x, chip.y, chip.zoomX, chip.zoomY, chip.speed, chip.turnTimer}) ||
            (chip.turning && !chip.removed && chip.speed == 0.0f)) {  // a turn that never ends
            valid = false;
            break;
        }
        chip.scale = &m_scale;
        chips.emplace(name, std::move(chip));
    }
    std::vector<aVector2> cells;
    std::vector<int32_t> order;
    LoadPointVector(block, cells);
    LoadIntVector(block, order);
    bool flags[4];
    for (bool& f : flags) f = block.readFlag();
    std::vector<std::string> reveal;
    LoadStringVector(block, reveal);
    const bool won = block.readFlag();
    const bool winnerBlink = block.readFlag();
    const float phaseTimer = block.readFloat();
    const int32_t rescued = block.readInt();
    const int32_t lost = block.readInt();
    const bool chipTurning = block.readFlag();
    const bool snakeAttacking = block.readFlag();
    const bool pairPending = block.readFlag();
    std::vector<std::string> selectedNames, selectedTypes;
    LoadStringVector(block, selectedNames);
    LoadStringVector(block, selectedTypes);
    const float pairTimer = block.readFloat();
    const bool rescueRunning = block.readFlag();
    const bool rescueVisible = block.readFlag();
    const float rescueBlink = block.readFloat();
    const float rescueTimer = block.readFloat();
    const bool duckEaten = block.readFlag();
    const bool deathShown = block.readFlag();
    const float deathTimer = block.readFloat();
    // The parts load into fresh objects, so a rejected block leaves the room's own parts
    // untouched.
    CSnake snake;
    snake.Load(block, refs);
    const float snakePause = block.readFloat();
    CStartFlash countdown;
    countdown.Load(block, refs);
    CSaveDuckFlash flyingDuck;
    flyingDuck.Load(block, refs);
    CDeathDuckFlash resetFade;
    resetFade.Load(block, refs);

    if (valid && block.ok()) {
        // The cell order: a permutation of the chips' indices, each naming a loaded cell.
        std::vector<bool> seen(chips.size(), false);
        valid = order.size() == chips.size();
        for (int32_t v : order) {
            if (!valid) break;
            // Each order value must index both the chips and the cells and appear only once.
            valid = IndexIn(v, chips.size()) && IndexIn(v, cells.size()) && !seen[static_cast<std::size_t>(v)];
            if (valid) seen[static_cast<std::size_t>(v)] = true;
        }
        for (const aVector2& c : cells) valid = valid && AllFinite({c.x, c.y});
        for (const std::string& n : reveal) valid = valid && chips.count(n) != 0;
        valid = valid && selectedNames.size() <= 2 && selectedNames.size() == selectedTypes.size();
        for (std::size_t i = 0; valid && i < selectedNames.size(); ++i) {
            const auto it = chips.find(selectedNames[i]);
            valid = it != chips.end() && it->second.type == selectedTypes[i];
        }
        valid = valid && (snake.targetName.empty() || chips.count(snake.targetName) != 0);
        valid = valid && rescued >= 0 && rescued <= 5 && lost >= 0 && lost <= 2;
        valid = valid && AllFinite({phaseTimer, pairTimer, rescueBlink, rescueTimer, deathTimer, snake.timer,
                                    snakePause, countdown.timer, countdown.delay, countdown.zoomX, countdown.zoomY,
                                    countdown.alpha, countdown.zoomSpeed, flyingDuck.speed, flyingDuck.alpha,
                                    resetFade.speed, resetFade.timer, resetFade.delay, resetFade.pause,
                                    resetFade.blinkPeriod, resetFade.messageAlpha});
        // A fade with no positive speed would never end.
        valid = valid && std::isfinite(countdown.alphaSpeed) && countdown.alphaSpeed > 0.0f && resetFade.speed > 0.0f;
        valid = valid && countdown.number >= -1 && countdown.number <= 3 && resetFade.blinkCount >= 0 &&
                resetFade.blinkCount <= 4;
        // Each part's items must be the room's own named ones.
        valid = valid && oneOf(snake.snake, {m_items.FindItem("SNAKE")}) && oneOf(snake.feathers, {m_named[I_FEATH]});
        valid = valid && oneOf(countdown.current, {m_items.FindItem(kSigns[0]), m_items.FindItem(kSigns[1]),
                                                   m_items.FindItem(kSigns[2]), m_items.FindItem(kSigns[3])});
        valid = valid && (!flyingDuck.active || flyingDuck.speed > 0.0f);  // a flight that never lands
        valid = valid && oneOf(flyingDuck.duck, {m_items.FindItem("DUCK")}) &&
                oneOf(resetFade.message, {m_items.FindItem("MSG_GAMERESET")}) && resetFade.ducks.size() <= 5;
        for (const CDeathDuckFlash::Record& r : resetFade.ducks) {
            valid = valid && r.duck != nullptr && std::isfinite(r.alpha) &&
                    std::find(m_named.begin() + I_DUCK1, m_named.begin() + I_DUCK5 + 1, r.duck) !=
                        m_named.begin() + I_DUCK5 + 1;
        }
    }
    // A rejected block returns here, before anything of the room is changed.
    if (!AcceptPuzzleBlock(*this, "CBlueBombardier::LoadSelf", block, valid && !refs.miss)) return in;

    m_chips = std::move(chips);
    // selected is not saved with the chips; the saved selected names restore it.
    for (const std::string& n : selectedNames) m_chips[n].selected = true;
    m_cells = std::move(cells);
    m_cellOrder = std::move(order);
    m_countdownPending = flags[0];
    m_revealRequested = flags[1];
    m_revealShown = flags[2];
    m_revealEnded = flags[3];
    m_revealList = std::move(reveal);
    m_revealList.reserve(m_chips.size());
    m_won = won;
    m_winnerBlink = winnerBlink;
    m_phaseTimer = phaseTimer;
    m_ducksRescued = rescued;
    m_boardsLost = lost;
    m_chipTurning = chipTurning;
    m_snakeAttacking = snakeAttacking;
    m_pairPending = pairPending;
    m_selectedNames = std::move(selectedNames);
    m_selectedTypes = std::move(selectedTypes);
    m_selectedNames.reserve(2);
    m_selectedTypes.reserve(2);
    m_pairTimer = pairTimer;
    m_rescueRunning = rescueRunning;
    // A running rescue past its flight has shown its message unless it was saved in the frame the
    // duck landed. The message item blinks in step with its saved flag once shown; before, it is
    // hidden while the flag is set (the rescued duck's place is hidden too).
    m_rescueMessageShown = rescueRunning && !flyingDuck.active;
    // A shown message's visibility must match the saved blink flag; without the message item, the
    // rescued duck's place decides.
    if (m_rescueMessageShown) {
        const CSpyItem* message = m_named[I_SAVE];
        const CSpyItem* duck = rescued >= 1 ? m_named[I_DUCK1 + rescued - 1] : nullptr;
        if (message != nullptr) {
            m_rescueMessageShown = message->IsVisible() == rescueVisible;
        } else if (duck != nullptr) {
            m_rescueMessageShown = duck->IsVisible();
        }
    }
    m_rescueMessageVisible = rescueVisible;
    m_rescueBlinkTimer = rescueBlink;
    m_rescueTimer = rescueTimer;
    m_duckEaten = duckEaten;
    m_deathMessageShown = deathShown;
    m_deathTimer = deathTimer;
    // The attack sound and the reserved target buffer are not saved, so they are carried across
    // the move. The target is then resolved by name, which the checks above found among the chips.
    aSound* attackSound = m_snake.attackSound;
    std::vector<SChip*> choosable = std::move(m_snake.choosable);
    m_snake = std::move(snake);
    m_snake.attackSound = attackSound;
    m_snake.choosable = std::move(choosable);
    if (!m_snake.targetName.empty()) m_snake.target = &m_chips.at(m_snake.targetName);
    m_snakePause = snakePause;
    // Copied, then its items and sounds reconnected: Load cleared them, and the signs are not
    // saved.
    m_countdown = countdown;
    // A countdown saved on its way goes on after loading, with its sounds.
    m_countdown.items = &m_items;
    m_countdown.counterSound = m_soundPtrs[COUNTER];
    m_countdown.startSound = m_soundPtrs[START];
    for (std::size_t i = 0; i < m_countdown.signs.size(); ++i) m_countdown.signs[i] = m_items.FindItem(kSigns[i]);
    m_countdownRunning = m_countdown.active;
    // The flight's path and duck come with the loaded object.
    m_flyingDuck = std::move(flyingDuck);
    // Taken field by field, with the reset sound reconnected because Load cleared it.
    m_resetFade.message = resetFade.message;
    m_resetFade.ducks.assign(resetFade.ducks.begin(), resetFade.ducks.end());
    m_resetFade.active = resetFade.active;
    m_resetFade.messageVisible = resetFade.messageVisible;
    m_resetFade.speed = resetFade.speed;
    m_resetFade.timer = resetFade.timer;
    m_resetFade.delay = resetFade.delay;
    m_resetFade.pause = resetFade.pause;
    m_resetFade.blinkPeriod = resetFade.blinkPeriod;
    m_resetFade.messageAlpha = resetFade.messageAlpha;
    m_resetFade.blinkCount = resetFade.blinkCount;
    m_resetFade.soundPending = resetFade.soundPending;
    m_resetFade.sound = m_soundPtrs[GAME_RESET];
    return in;
}
