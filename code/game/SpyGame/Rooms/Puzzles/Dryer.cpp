#include "Rooms/Puzzles/Dryer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Kit/cRandomFloat.h"
#include "Rooms/Kit/cItemRefs.h"
#include "items/CSpyItem.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_saturate.h"
#include "util/a_string.h"

namespace {

// The fader's speed in alpha units per second.
constexpr float kFadeSpeed = 2.0f;
constexpr const char* kNotice = "#N_INSET";
constexpr const char* kNoticeInfo = "#N_INSET_INFO";
// The laundry's own dryers are its items "Dryer<id>" (and "Dryer<id>B" broken).
constexpr const char* kDryerPrefix = "Dryer";

void PlayOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

void Stop(aSound* sound) {
    if (sound != nullptr) sound->stop();
}

// The run time range a dryer takes when the settings give it none that is usable: a dryer that runs
// no time at all could never run together with the others, and the room could not be won.
constexpr aVector2 kDefaultRunRange{25.0f, 30.0f};
// The personage's walk in room units a second: slower than the lower bound he would take minutes
// to reach a dryer, faster than the upper one he would cross the room in a frame. Without the key
// he walks at the default; a value refused walks him at the pace the laundry is made for, at
// which he feeds every dryer while the first still runs.
constexpr float kDefaultWalkSpeed = 10.0f;
constexpr float kPlayableWalkSpeed = 140.0f;
constexpr float kMinWalkSpeed = 1.0f;
constexpr float kMaxWalkSpeed = 2000.0f;

}  // namespace

// ---- settings

// ---- one dryer

cDryerUnit::~cDryerUnit() {
    for (aSound* s : {turningOn, turningOff, shortCircuit}) {
        if (s == nullptr) continue;
        s->stop();
        if (soundManager != nullptr) soundManager->DeleteClone(s);
    }
}

int32_t cDryerUnit::CurrentSoundCode() const {
    if (current == nullptr) return -1;
    if (current == turningOn) return 1;
    if (current == turningOff) return 2;
    if (current == shortCircuit) return 3;
    return -1;
}

aSound* cDryerUnit::SoundOfCode(int32_t code) const {
    switch (code) {
        case 1:
            return turningOn;
        case 2:
            return turningOff;
        case 3:
            return shortCircuit;
        default:
            return nullptr;
    }
}

void cDryerUnit::SetState(int32_t s) {
    if (s == state) return;
    state = s;
    if (s < 0 || static_cast<size_t>(s) >= lamps.size()) return;
    bool wasShown = false;
    if (lamp != nullptr) {
        lamp->SetPaused(true, false);
        if (room != nullptr) room->Fader().StartFade(lamp);
        wasShown = true;
    }
    lamp = lamps[static_cast<size_t>(s)];
    if (lamp != nullptr) {
        lamp->PlayAnim(false);
        if (wasShown && room != nullptr) {
            room->Fader().StartFade(lamp, 0);
        } else {
            lamp->SetVisible(true);
        }
    }
    if (s == RUNNING) {
        Stop(current);
        current = turningOn;
        if (current != nullptr) current->play(true, -1.0f, -2.0f);
    } else if (s == COOLING) {
        Stop(current);
        current = turningOff;
        PlayOnce(current);
    }
}

void cDryerUnit::Update(float dt) {
    if (room == nullptr) return;
    switch (state) {
        case COIN: {
            const aVector2 range = room->GetRunRange();
            runTime = timer = RandomFloat(range.x, range.y);
            SetState(RUNNING);
            break;
        }
        case RUNNING:
        case BLINKING:
            timer -= dt;
            if (timer < 0.0f) {
                const aVector2 cool = room->GetCoolRange();
                timer = RandomFloat(cool.x, cool.y);
                SetState(COOLING);
            } else if (state == RUNNING && timer <= room->GetBlinkShare() * runTime) {
                SetState(BLINKING);
            }
            break;
        case COOLING:
            timer -= dt;
            if (timer < 0.0f) SetState(OFF);
            break;
        default:
            break;
    }
}

void cDryerUnit::Save(aPayloadWriter& out) const {
    out.writeInt(number);
    for (const CSpyItem* item : {mainItem, lamp, brokenItem, sparkles[0], sparkles[1], sparkles[2], sparkles[3]}) {
        CRoomBase::SaveItemRef(out, item);
    }
    out.writeInt(state);
    out.writeUInt(static_cast<uint32_t>(lamps.size()));
    for (const CSpyItem* item : lamps) CRoomBase::SaveItemRef(out, item);
    out.writeFloat(timer);
    out.writeFloat(runTime);
    out.writeFloat(shortDelay);
    out.writeInt(cellX);
    out.writeInt(cellY);
    out.writeInt(CurrentSoundCode());
    SaveSoundState(out, &turningOn);
    SaveSoundState(out, &turningOff);
    SaveSoundState(out, &shortCircuit);
}

// ---- the room

CDryer::CDryer() : m_personage(cPathWalker::Variant::DRYERS) {
    m_fader.m_defaultSpeed = kFadeSpeed;
    m_fader.m_defaultFadeOut = true;
    m_propertys.canSolve = false;
}

CDryer::~CDryer() {
    m_fader.Clear();
    m_personage.targetDryer = nullptr;
    m_dryers.clear();
}

void CDryer::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_coinPutSound = GetSound("dryer_coin_put");
    m_shortCircuitSound = GetSound("dryer_short_circuit");
    m_stepsSound = GetSound("dryer_steps");
    m_turningOffSound = GetSound("dryer_turning_off");
    m_turningOnSound = GetSound("dryer_turning_on");
    FindItems();
    // Every value of the settings is read here, once; each reset takes them again.
    cRoomValues values(*this, m_roomIni);
    // Without the section the map is the laundry's own: its size in cells and the cell's side.
    // A cell size of no use plays on the laundry's own.
    values.Section("Path", {{"MapSize", "32 24"}, {"CellSize", "20"}});
    m_pathMap.Read(values, 20.0f, aVector2{32.0f, 24.0f});
    ReadUnits(values);
    LoadDryers(values);
}

void CDryer::FindItems() {
    for (int i = 0; i < kTokenCount; ++i) m_tokens[static_cast<size_t>(i)] = GetItem("TOKEN" + std::to_string(i + 1));
    m_notice = GetItem(kNotice);
    m_noticeInfo = GetItem(kNoticeInfo);
    m_token = GetItem(m_tokenName);
    m_complete = GetItem("PUZZLE_COMPLETE");
    m_noNoticeLogged = false;
}

void CDryer::ReadUnits(cRoomValues& values) {
    // Without the section the personage is the laundry's own: his figures, his coin, where he
    // starts and the pace at which he can win.
    const std::string figures =
        "PERS_WALK_UP, PERS_WALK_RIGHT, PERS_WALK_DOWN, PERS_WALK_LEFT, PERS_STAND_UP, PERS_STAND_RIGHT, "
        "PERS_STAND_DOWN, PERS_STAND_LEFT, PERS_WALK_UPRIGHT, PERS_WALK_DOWNRIGHT, PERS_WALK_DOWNLEFT, "
        "PERS_WALK_UPLEFT, PERS_STAND_UPRIGHT, PERS_STAND_DOWNRIGHT, PERS_STAND_DOWNLEFT, PERS_STAND_UPLEFT";
    values.Section("Units", {{"PersStartPos", "16 12"},
                             {"PersRenderDelta", "0 0"},
                             {"PersZoom", "1"},
                             {"PersSpeed", string_format("%g", static_cast<double>(kPlayableWalkSpeed))},
                             {"BrisseDropCoinAni", "CoinDrop"},
                             {"PersBrisseAni", figures}});
    m_startCell = values.Point("PersStartPos", aVector2{16.0f, 12.0f});
    m_personage.ReadPlacement(values, "Pers");
    m_walkSpeed = values.FloatOr("PersSpeed", kDefaultWalkSpeed, kPlayableWalkSpeed, kMinWalkSpeed, kMaxWalkSpeed);
    m_coin = m_items.FindItem(values.Item("BrisseDropCoinAni", "CoinDrop"));
    // The figures by direction: a list naming an item the room has not is the laundry's own (a
    // figure left out would turn the others to other directions).
    const std::vector<std::string> names = values.ItemPlaces("PersBrisseAni", figures);
    m_figures.clear();
    for (const std::string& name : names) m_figures.push_back(m_items.FindItem(name));
}

void CDryer::LoadUnits() {
    cPathWalker& p = m_personage;
    p.ResetPlacement(m_pathMap.cellSize);
    p.stepSound = m_stepsSound;
    p.stepSoundOn = 0;
    Stop(p.stepSound);
    p.state = PERS_IDLE;
    p.speed = m_walkSpeed;
    p.coinItem = m_coin;
    if (p.coinItem != nullptr) {
        p.coinItem->SetVisible(false);
        p.coinItem->SetZoom(p.zoom, false, false);
    }
    for (CSpyItem* item : m_figures) {
        if (item == nullptr) continue;
        item->PlayAnim(false);
        item->SetVisible(false);
    }
    p.SetAnimItems(m_figures);
    p.SetAnim(cPathWalker::ANIM_STAND_DOWN);
    p.SetCell(a_saturateCast<int32_t>(m_startCell.x), a_saturateCast<int32_t>(m_startCell.y));
}

void CDryer::LoadDryers(cRoomValues& values) {
    m_dryers.clear();
    m_personage.targetDryer = nullptr;
    // Without the section, or a key of it, the dryers are the laundry's three, their lamps and
    // sparks where its pictures have them, each running 25 to 30 seconds and cooling 4 to 6.
    values.Section("DryersSettings", {{"ItemsPrefix", kDryerPrefix},
                                      {"ItemsID", "1 2 3"},
                                      {"LampOffset", "94 14"},
                                      {"PSOffset", "-20 40"},
                                      {"Time_FullOn", "25 30"},
                                      {"Time_Cool", "4 6"},
                                      {"PercentBlink", "0.3"}});
    // The dryers are the room's items named by the prefix and their numbers: a prefix of none of its
    // items is told and played on as the laundry's own.
    std::string prefix = values.ItemPrefix("ItemsPrefix", kDryerPrefix);
    if (prefix.empty()) prefix = kDryerPrefix;
    m_lampOffset = values.Point("LampOffset", aVector2{0.0f, 0.0f});
    m_sparkleOffset = values.Point("PSOffset", aVector2{0.0f, 0.0f});
    constexpr float kLongest = 86400.0f;
    const std::vector<float> run =
        values.Floats("Time_FullOn", {kDefaultRunRange.x, kDefaultRunRange.y}, kAboveZero, kLongest, 2);
    m_runRange = aVector2{run[0], run[1]};
    const std::vector<float> cool = values.Floats("Time_Cool", {4.0f, 6.0f}, 0.0f, kLongest, 2);
    m_coolRange = aVector2{cool[0], cool[1]};
    m_blinkShare = values.Float("PercentBlink", 0.0f, 0.0f, 1.0f);
    // The dryers' numbers: a list given empty, or naming none of the room's dryers, plays on the
    // laundry's three; a room without those has none, and is won at once.
    const auto dryers = [this, &prefix](const std::string& list) {
        std::vector<std::string> ids;
        aOptionsFile::parseList(list, ids);
        return std::any_of(ids.begin(), ids.end(),
                           [this, &prefix](const std::string& id) { return m_items.HasItem(prefix + id); });
    };
    std::vector<std::string> ids;
    aOptionsFile::parseList(values.Name("ItemsID", "1 2 3", Need::Optional, ValueKind::Other, "dryer", dryers), ids);
    aSoundManager* sounds = Sounds();
    for (size_t k = 0; k < ids.size(); ++k) {
        auto dryer = std::make_unique<cDryerUnit>();
        const std::string n = std::to_string(k);
        dryer->number = static_cast<int32_t>(k);
        dryer->mainItem = GetItem(prefix + ids[k]);
        dryer->brokenItem = GetItem(prefix + ids[k] + "B");
        if (dryer->mainItem != nullptr) {
            for (int s = 0; s < 4; ++s) {
                const std::string source = "#H_SPARKLE" + std::to_string(s + 1);
                dryer->sparkles[static_cast<size_t>(s)] =
                    m_items.FindItem(source) != nullptr
                        ? m_items.CloneItem(source, "PS" + std::to_string(s + 1) + "_CLONE0_" + n, nullptr, nullptr)
                        : nullptr;
            }
            for (int i = 1; i <= 4; ++i) {
                const std::string source = "#H_ANI_LAMP" + std::to_string(i);
                if (m_items.FindItem(source) == nullptr) continue;
                CSpyItem* lamp = m_items.CloneItem(source, "LAMP_ANIC" + std::to_string(i) + "_" + n, nullptr, nullptr);
                if (lamp == nullptr) break;
                dryer->lamps.push_back(lamp);
            }
            dryer->room = this;
            dryer->soundManager = sounds;
            if (sounds != nullptr) {
                dryer->turningOn = m_turningOnSound != nullptr ? sounds->CloneSound(m_turningOnSound, 0) : nullptr;
                dryer->turningOff = m_turningOffSound != nullptr ? sounds->CloneSound(m_turningOffSound, 0) : nullptr;
                dryer->shortCircuit = m_shortCircuitSound != nullptr ? sounds->CloneSound(m_shortCircuitSound, 0) : nullptr;
            }
        }
        m_dryers.push_back(std::move(dryer));
    }
    // Without the section the personage feeds each of the laundry's three dryers from the cell
    // in front of it.
    values.Section("DryersPathfindPos", {{"Pos0", "8 8"}, {"Pos1", "16 8"}, {"Pos2", "23 8"}});
    for (auto& dryer : m_dryers) {
        const std::string key = "Pos" + std::to_string(dryer->number);
        const aVector2 cell = values.Point(key.c_str(), aVector2{1.0f, 1.0f});
        dryer->cellX = a_saturateCast<int32_t>(cell.x);
        dryer->cellY = a_saturateCast<int32_t>(cell.y);
    }
}

void CDryer::ResetDryers() {
    for (auto& d : m_dryers) {
        d->lamp = nullptr;
        d->state = cDryerUnit::COOLING;
        d->SetState(cDryerUnit::OFF);
        d->timer = 0.0f;
        d->runTime = 0.0f;
        d->shortDelay = 0.0f;
        if (d->brokenItem != nullptr) d->brokenItem->SetVisible(false);
        if (d->mainItem != nullptr) {
            const aVector2 s = d->mainItem->GetStartPos();
            const aVector2 lampAt{s.x + m_lampOffset.x, s.y + m_lampOffset.y};
            const aVector2 sparkAt{s.x + d->mainItem->GetWidth() * 0.5f + m_sparkleOffset.x, s.y + m_sparkleOffset.y};
            for (CSpyItem* spark : d->sparkles) {
                if (spark == nullptr) continue;
                spark->SetVisible(false);
                spark->SetPos(sparkAt, false);
            }
            for (CSpyItem* lamp : d->lamps) {
                if (lamp == nullptr) continue;
                lamp->SetPos(aVector2{lampAt.x - lamp->GetWidth() * 0.5f, lampAt.y - lamp->GetHeight() * 0.5f}, false);
            }
        }
        d->current = nullptr;
        Stop(d->shortCircuit);
        Stop(d->turningOn);
        Stop(d->turningOff);
    }
}

void CDryer::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    m_done = false;
    m_tokenSearchPending = true;
    m_busy = true;
    m_winPhase = WIN_WATCH;
    m_targetDryer = -1;
    m_personage.targetDryer = nullptr;
    m_fader.Clear();
    a_srand(platform::tickMs());
    if (m_token != nullptr) m_token->SetPosInt(-200, -200, false);
    // The base reset put the room (and its items) back at 0, 0 without the position hook: the
    // personage's room offset follows, or the next placement of the room would not move it.
    m_personage.roomOffset = m_pos;
    m_pathMap.Load(m_dataFolder, "PathMap/dryer.map");
    LoadUnits();
    ResetDryers();
    m_hintCounter = 1;
    m_noticeShown = false;
    SetTokensDisabled(true);
    m_phase = PHASE_NOTICE;
}

void CDryer::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // The token taken back when the player left comes back with the room.
    if (IsTokenHandedOut() && !Services().InventoryHasItem(m_tokenName) &&
        (m_cursorItem == nullptr || !m_cursorItem->IsNamed(m_tokenName))) {
        Services().AddToInventory(m_token);
    }
    if (m_personage.stepSoundOn != 0 && m_personage.stepSound != nullptr) m_personage.stepSound->play(true, -1.0f, -2.0f);
    // A running dryer's loop goes on; a sound played once (a dryer stopping, a short circuit) is over
    // for good: leaving the room ended it, or it had ended before.
    for (auto& d : m_dryers) {
        if (d->current != nullptr && d->current == d->turningOn) d->current->play(true, -1.0f, -2.0f);
    }
}

void CDryer::StopSounds() {
    CRoomBase::StopSounds();
    Stop(m_personage.stepSound);
    for (auto& d : m_dryers) Stop(d->current);
}

void CDryer::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    m_personage.OnRoomPos(m_pos);
}

void CDryer::RenderItems() {
    CRoomBase::RenderItems();
    if (m_personage.state == PERS_WALK || m_personage.state == PERS_WALK_COIN) m_personage.FollowPath();
}

// ---- the token search

bool CDryer::AreTokensFound() const {
    for (const CSpyItem* token : m_tokens) {
        if (token != nullptr && token->IsVisible()) return false;
    }
    return true;
}

void CDryer::SetTokensDisabled(bool disabled) {
    for (CSpyItem* token : m_tokens) {
        if (token != nullptr) token->SetDisabled(disabled);
    }
}

void CDryer::FinishTokenSearch() {
    m_tokenSearchPending = false;
    m_busy = false;
    m_propertys.canSolve = true;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    // The token is handed over (it picks itself into the inventory).
    if (m_token != nullptr) m_token->SetVisible(true);
    ShowMessage("MSG_AFTER_ISPY");
    m_phase = PHASE_DRYERS;
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "NOTEBOOK_TASK");
    RefreshForPersonage();
}

bool CDryer::IsTokenHandedOut() const {
    // Once picked the token keeps its inventory mark, also while it is taken back.
    return m_token != nullptr && m_phase == PHASE_DRYERS && !m_tokenSearchPending && !m_done && m_winPhase == WIN_WATCH &&
           m_token->IsInInventory();
}

void CDryer::Leave() {
    const bool active = IsActive();
    CRoomBase::Leave();
    // The room's token stays with the room: a token held on the cursor went back to the strip above,
    // and from there it goes with the room. Coming back gives it again.
    if (active && m_token != nullptr && Services().InventoryHasItem(m_tokenName)) Services().RemoveFromInventory(m_tokenName);
}

void CDryer::PutPickedItemToInventory() {
    if (m_state != ROOM_PICKED || m_pickedItem == nullptr || m_pickedItem != m_noticeInfo) {
        CRoomBase::PutPickedItemToInventory();
        return;
    }
    // The view closes and can be opened again (a pick left it disabled).
    m_noticeInfo->SetInInventory(false);
    m_noticeInfo->SetVisible(false);
    m_noticeInfo->SetDisabled(false);
    bool stars = false;
    if (m_notice != nullptr) {
        stars = m_notice->IsMagicStars();
    } else {
        // Without the notice its view alone starts the search, once.
        stars = m_phase == PHASE_NOTICE;
        if (!m_noNoticeLogged) {
            log_printf("CDryer::PutPickedItemToInventory(). Room '%s', no item %s: its view starts the token search",
                       m_name.c_str(), kNotice);
            m_noNoticeLogged = true;
        }
    }
    if (stars) {
        if (m_notice != nullptr) m_notice->SetMagicStars(false);
        ShowMessage("MSG_CLOSE_NOTICE");
        SetTokensDisabled(false);
        m_phase = PHASE_SEARCH;
        if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", "ROOM_TASK2");
        RefreshForPersonage();
    }
    m_state = ROOM_ACTIVE;
    UpdateHints();
}

// ---- clicks

void CDryer::OnClick(float dt) {
    if (WalkOnClick(false)) return;
    CRoomBase::OnClick(dt);
}

void CDryer::OnClickWithCursorItem(float dt) {
    if (m_cursorItem == nullptr) return;
    if (m_cursorItem->IsNamed(m_tokenName) && WalkOnClick(true)) return;
    CRoomBase::OnClickWithCursorItem(dt);
}

bool CDryer::WalkOnClick(bool withCoin) {
    if (m_busy) return false;
    cDryerUnit* target = nullptr;
    bool takeCoin = false;
    if (m_focusedItem != nullptr && m_mouseClicked) {
        for (auto& d : m_dryers) {
            if (d->mainItem != m_focusedItem) continue;
            switch (d->state) {
                case cDryerUnit::COOLING:
                    ShowMessage("MSG_WRONG_DRYER");
                    return false;
                case cDryerUnit::OFF:
                case cDryerUnit::RUNNING:
                case cDryerUnit::BLINKING:
                    target = d.get();
                    if (d->state == cDryerUnit::RUNNING) withCoin = false;
                    takeCoin = withCoin;
                    break;
                default:
                    break;
            }
            break;
        }
    }
    if (m_done) return false;
    if ((target == nullptr && !m_mouseClicked) || (withCoin && target == nullptr)) return false;
    if (!MouseInView()) return false;
    int32_t cx = 0, cy = 0;
    if (target != nullptr) {
        cx = target->cellX;
        cy = target->cellY;
    } else if (!m_pathMap.CellAt(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), m_pos, cx, cy)) {
        return false;
    }
    const uint32_t walking = takeCoin ? PERS_WALK_COIN : PERS_WALK;
    // The coin is taken (and the room made busy) only once the walk has started: a click whose
    // search fails changes nothing.
    if (!m_personage.WalkToCell(m_pathMap, cx, cy, m_pos, walking, target != nullptr)) return false;
    if (target != nullptr) m_targetDryer = target->number;
    if (takeCoin) {
        SetCursorItem(nullptr, nullptr, nullptr);
        if (m_token != nullptr) Services().AddToInventory(m_token);
        m_busy = true;
    }
    if (m_interface != nullptr && m_interface->message.IsVisible()) m_interface->message.Close();
    return true;
}

// ---- the frame

cDryerUnit* CDryer::DryerOfNumber(int32_t number) const {
    return IndexIn(number, m_dryers.size()) ? m_dryers[static_cast<size_t>(number)].get() : nullptr;
}

void CDryer::ShowStanding(uint32_t index) { m_personage.SetAnim(index); }

void CDryer::UpdatePersonage(float dt) {
    cPathWalker& p = m_personage;
    switch (p.state) {
        case PERS_WALK:
            if (p.UpdateWalk(dt) == aCurve::REACHED_END) {
                p.state = PERS_IDLE;
                p.StopWalk();
            }
            break;
        case PERS_WALK_COIN: {
            if (p.UpdateWalk(dt) != aCurve::REACHED_END) break;
            p.state = PERS_IDLE;
            ShowStanding(cPathWalker::ANIM_STAND_UP);
            m_busy = false;
            cDryerUnit* dryer = DryerOfNumber(m_targetDryer);
            if (dryer == nullptr) break;
            if (dryer->state != cDryerUnit::OFF && dryer->state != cDryerUnit::BLINKING) {
                if (dryer->mainItem != nullptr) {
                    const aVector2 at = dryer->mainItem->GetPos();
                    SetPickedItemTarget(at.x + dryer->mainItem->GetWidth() * 0.5f, at.y + dryer->mainItem->GetHeight() * 0.5f);
                }
                break;
            }
            if (p.coinItem != nullptr) {
                const aVector2 at = p.currentItem != nullptr ? p.currentItem->GetPos() : p.pos;
                if (p.currentItem != nullptr) p.currentItem->SetVisible(false);
                p.coinItem->PlayAnim(false);
                p.coinItem->SetPaused(false, false);
                p.coinItem->SetVisible(true);
                p.coinItem->SetPos(at, false);
                p.state = PERS_DROP_COIN;
                p.targetDryer = dryer;
                m_busy = true;
            }
            break;
        }
        case PERS_DROP_COIN:
            if (p.coinItem == nullptr || !p.coinItem->IsAnimPlaying()) {
                if (p.currentItem != nullptr) p.currentItem->SetVisible(true);
                if (p.coinItem != nullptr) p.coinItem->SetVisible(false);
                p.state = PERS_IDLE;
                // The dryer of the number (saved with the room), so a loaded game feeds the right one.
                p.targetDryer = DryerOfNumber(m_targetDryer);
                if (p.targetDryer != nullptr) p.targetDryer->SetState(cDryerUnit::COIN);
                PlayOnce(m_coinPutSound);
                m_busy = false;
            }
            break;
        default:
            break;
    }
}

void CDryer::UpdateWin(float dt) {
    switch (m_winPhase) {
        case WIN_WATCH: {
            bool all = true;
            for (const auto& d : m_dryers) {
                if (d->state == cDryerUnit::OFF || d->state == cDryerUnit::COOLING) all = false;
            }
            if (all) m_winPhase = WIN_ARMED;
            break;
        }
        case WIN_ARMED:
            // Whole seconds from 1 to 2 (3 for the largest draw), as the integer expression gives.
            for (auto& d : m_dryers) d->shortDelay = static_cast<float>(a_rand() * 2 / 32767 + 1);
            m_winPhase = WIN_SHORTS;
            m_busy = true;
            if (m_cursorItem != nullptr && m_cursorItem->IsNamed(m_tokenName)) {
                SetCursorItem(nullptr, nullptr, nullptr);
            } else if (Services().InventoryHasItem(m_tokenName)) {
                Services().RemoveFromInventory(m_tokenName);
            }
            break;
        case WIN_SHORTS: {
            bool waiting = false;
            for (auto& d : m_dryers) {
                if (d->shortDelay > 0.0f) {
                    d->shortDelay -= dt;
                    waiting = true;
                    continue;
                }
                // A dryer shorts once, in the first frame that finds its delay used up.
                const bool due = d->shortDelay != -1.0f;
                d->shortDelay = -1.0f;
                if (!due || d->sparkles[0] == nullptr || (d->brokenItem != nullptr && d->brokenItem->IsVisible())) continue;
                for (CSpyItem* spark : d->sparkles) {
                    if (spark == nullptr) continue;
                    spark->SetVisible(true);
                    spark->PlayAnim(false);
                }
                if (d->current != nullptr && d->current->isPlaying()) d->current->stop();
                PlayOnce(d->shortCircuit);
                d->current = d->shortCircuit;
                if (d->brokenItem != nullptr) m_fader.StartFade(d->brokenItem, 0);
                d->SetState(cDryerUnit::OFF);
            }
            if (!waiting) m_winPhase = WIN_MESSAGE;
            break;
        }
        case WIN_MESSAGE:
            ShowMessage("MSG_WINPUZZLE");
            m_winPhase = WIN_COMPLETE;
            break;
        case WIN_COMPLETE:
            if (m_complete != nullptr) m_complete->SetVisible(true);
            if (m_notice != nullptr) m_notice->SetDisabled(true);
            // The won room offers no Solve any more (the investigation shows the button while the
            // switch is on).
            m_propertys.canSolve = false;
            Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
            m_winPhase = WIN_DONE;
            m_done = true;
            m_personage.SetAnim(m_personage.GetStandAnim());
            m_personage.state = PERS_HELD;
            break;
        default:
            break;
    }
}

int32_t CDryer::FrameMove(float dt, bool frozen) {
    if (IsActive()) {
        for (auto& d : m_dryers) {
            if (d->current != nullptr && d->current->isPlaying()) d->current->pause(frozen);
        }
        m_personage.Pause(frozen);
        if (m_phase == PHASE_NOTICE && !m_noticeShown && m_noticeInfo != nullptr && m_noticeInfo->IsVisible() &&
            (m_notice == nullptr || m_notice->IsMagicStars())) {
            ShowMessage("MSG_SHOW_NOTICE");
            m_noticeShown = true;
        }
    }
    if (IsActive() && !frozen) {
        // The pick of the last token ends the search as soon as its flight is over (a save made
        // between the two goes on here as well).
        if (m_phase == PHASE_SEARCH && m_tokenSearchPending && m_state == ROOM_ACTIVE && m_pendingPicks.empty() &&
            AreTokensFound()) {
            FinishTokenSearch();
        }
        m_fader.Update(dt);
        if (!m_done) {
            for (auto& d : m_dryers) d->Update(dt);
            UpdateWin(dt);
            UpdatePersonage(dt);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- hints and solve

bool CDryer::IsHintAvailable() {
    switch (m_phase) {
        case PHASE_NOTICE:
            return true;
        case PHASE_SEARCH:
            return CRoomBase::IsHintAvailable();
        case PHASE_DRYERS:
            return !m_done;
        default:
            return false;
    }
}

void CDryer::ShowHint() {
    if (m_phase == PHASE_NOTICE) {
        for (auto& list : HintLists()) list.clear();
        HintLists()[0].push_back(kNotice);
    } else if (m_phase == PHASE_DRYERS) {
        ShowMessage("PUZ_HINT" + std::to_string(m_hintCounter));
        ++m_hintCounter;
        if (m_hintCounter > 3) {
            m_hintCounter = 3;
            if (m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
        }
    }
    CRoomBase::ShowHint();
}

void CDryer::Solve() {
    if (m_phase < 0) return;
    if (m_phase == PHASE_NOTICE || m_phase == PHASE_SEARCH) {
        CRoomBase::Solve();
        return;
    }
    if (m_phase == PHASE_DRYERS && !m_tokenSearchPending && !m_done) {
        m_winPhase = WIN_ARMED;
        m_propertys.canSolve = false;
        if (m_notice != nullptr) m_notice->SetDisabled(true);
    }
}

// ---- saves

aPayloadWriter& CDryer::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_pathMap.mapFlag != 0);
    out.writeFlag(m_done);
    out.writeFlag(m_tokenSearchPending);
    out.writeFlag(m_busy);
    out.writeInt(m_targetDryer);
    m_personage.Save(out, *this);
    for (const auto& d : m_dryers) d->Save(out);
    out.writeInt(m_winPhase);
    m_fader.Save(out, this);
    out.writeInt(m_hintCounter);
    out.writeInt(m_phase);
    out.writeFlag(m_noticeShown);
    return out;
}

aPayloadReader& CDryer::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    bool valid = true;
    // A reference that names something must resolve; an empty one is none.
    const auto readRef = [&](CSpyItem*& item) {
        ItemRefNames ref;
        ReadItemRef(block, ref);
        item = ResolveItemRef(ref);
        if (item == nullptr && !(ref.item.empty() && ref.room.empty())) valid = false;
    };
    const bool mapFlag = block.readFlag();
    const bool done = block.readFlag();
    const bool pending = block.readFlag();
    const bool busy = block.readFlag();
    const int32_t target = block.readInt();
    cPathWalker::Block walker;
    valid = cPathWalker::ReadBlock(block, *this, walker) && valid;
    valid = valid && walker.state <= PERS_DROP_COIN;
    struct DryerBlock {
        int32_t state = 0;
        CSpyItem* lamp = nullptr;
        float timer = 0.0f, runTime = 0.0f, delay = 0.0f;
        int32_t cellX = 0, cellY = 0, sound = -1;
        SoundBlock on, off, shortCircuit;
    };
    std::vector<DryerBlock> dryers(m_dryers.size());
    for (size_t k = 0; k < m_dryers.size() && block.ok(); ++k) {
        const cDryerUnit& d = *m_dryers[k];
        DryerBlock& b = dryers[k];
        valid = valid && block.readInt() == d.number;
        std::array<CSpyItem*, 7> refs{};
        for (CSpyItem*& item : refs) readRef(item);
        b.lamp = refs[1];
        valid = valid && refs[0] == d.mainItem && refs[2] == d.brokenItem && refs[3] == d.sparkles[0] &&
                refs[4] == d.sparkles[1] && refs[5] == d.sparkles[2] && refs[6] == d.sparkles[3];
        b.state = block.readInt();
        const uint32_t lampCount = block.readCount(2);
        valid = valid && lampCount == d.lamps.size();
        for (uint32_t i = 0; i < lampCount && block.ok(); ++i) {
            CSpyItem* lamp = nullptr;
            readRef(lamp);
            valid = valid && i < d.lamps.size() && lamp == d.lamps[i];
        }
        valid = valid && (b.lamp == nullptr || std::find(d.lamps.begin(), d.lamps.end(), b.lamp) != d.lamps.end());
        b.timer = block.readFloat();
        b.runTime = block.readFloat();
        b.delay = block.readFloat();
        b.cellX = block.readInt();
        b.cellY = block.readInt();
        b.sound = block.readInt();
        b.on = ReadSoundBlock(block);
        b.off = ReadSoundBlock(block);
        b.shortCircuit = ReadSoundBlock(block);
        valid = valid && b.state >= cDryerUnit::OFF && b.state <= cDryerUnit::COIN && AllFinite({b.timer, b.runTime, b.delay}) &&
                SoundBlockFinite(b.on) && SoundBlockFinite(b.off) && SoundBlockFinite(b.shortCircuit);
    }
    const int32_t winPhase = block.readInt();
    cItemFader fader = m_fader;
    fader.Load(block, cItemRefReader(m_items));
    const int32_t hintCounter = block.readInt();
    const int32_t phase = block.readInt();
    const bool noticeShown = block.readFlag();
    valid = valid && (target == -1 || IndexIn(target, m_dryers.size())) && winPhase >= WIN_WATCH && winPhase <= WIN_DONE &&
            hintCounter >= 1 && hintCounter <= 3 && phase >= PHASE_NOTICE && phase <= PHASE_DRYERS &&
            // A coin on its way or dropping goes into a dryer.
            !(walker.state == PERS_DROP_COIN && target == -1);
    if (!AcceptPuzzleBlock(*this, "CDryer::LoadSelf", block, valid)) return in;
    m_pathMap.mapFlag = mapFlag ? 1 : 0;
    m_done = done;
    m_tokenSearchPending = pending;
    m_busy = busy;
    m_targetDryer = target;
    m_personage.ApplyBlock(walker);
    for (size_t k = 0; k < m_dryers.size(); ++k) {
        cDryerUnit& d = *m_dryers[k];
        DryerBlock& b = dryers[k];
        d.lamp = b.lamp;
        d.state = b.state;
        d.timer = b.timer;
        d.runTime = b.runTime;
        d.shortDelay = b.delay;
        d.cellX = b.cellX;
        d.cellY = b.cellY;
        const std::pair<aSound*, const SoundBlock*> sounds[] = {{d.turningOn, &b.on}, {d.turningOff, &b.off}, {d.shortCircuit, &b.shortCircuit}};
        for (const auto& [sound, state] : sounds) {
            if (sound != nullptr && state->present) sound_applyState(*sound, state->state);
        }
        d.current = d.SoundOfCode(b.sound);
    }
    m_winPhase = winPhase;
    m_fader = std::move(fader);
    m_hintCounter = hintCounter;
    m_phase = phase;
    m_noticeShown = noticeShown;
    m_personage.targetDryer = DryerOfNumber(m_targetDryer);
    return in;
}
