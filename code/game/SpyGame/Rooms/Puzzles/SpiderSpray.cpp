#include "Rooms/Puzzles/SpiderSpray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <boost/lexical_cast.hpp>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_advanim.h"
#include "gfx/a_gdi.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

constexpr const char* kSpray = "SPRAY_BIG";
constexpr const char* kSprayParticles1 = "#h_spray_pshick1";
constexpr const char* kSprayParticles2 = "#h_spray_pshick2";
// The thread's grey; its alpha follows the room's.
constexpr uint32_t kThreadRgb = 0x006F6F6Fu;
constexpr float kThreadAlpha = 143.0f;
// Half the side of the square a puff covers, in room units.
constexpr int32_t kPuffHalf = 10;
// Pixels per second of a hit spider's fall when the descending speed gives none.
constexpr float kDefaultFallSpeed = 100.0f;
// More runners, and more web spiders, in one generation than any room shows.
constexpr int32_t kMaxPerGeneration = 100;
// Pixels a second of a web spider on its thread: faster, it runs its whole thread in a frame.
constexpr int32_t kFastestWeb = 2000;
// The counts of the whole room, stored only: each brood counts its own.
constexpr int32_t kDefaultSpiders = 6;
constexpr int32_t kDefaultWebSpiders = 6;
// The web spiders' climb and drop, in pixels a second, where the settings give none.
constexpr int32_t kDefaultWebSpeedUp = 50;
constexpr int32_t kDefaultWebSpeedDown = 45;
// A web spider's thread runs 100 to 299 pixels down from where it hangs; a pixel either way is
// left for the rounding of the points.
constexpr float kThreadShortest = 100.0f;
constexpr float kThreadSpread = 200.0f;

// Whether the spider hangs on a thread the room gives: its bobbing step divides by the length, so
// one far shorter would throw it out of any place a float holds.
bool OnAThread(const SpiderSpray::SPIDER_DATA& spider) {
    const float length = spider.target.y - spider.start.y;
    return length >= kThreadShortest - 1.0f && length <= kThreadShortest + kThreadSpread;
}

std::string num(int32_t n) { return boost::lexical_cast<std::string>(n); }

std::shared_ptr<aParticleSystem> newSpray(CResManager* res, const char* name, const std::string& room) {
    const aParticleSystem* prototype = res != nullptr ? res->GetParticle(name, room.c_str()) : nullptr;
    if (prototype == nullptr) return nullptr;
    auto made = std::make_shared<aParticleSystem>(*prototype);
    made->KillAll();
    return made;
}

}  // namespace

SpiderSpray::SpiderSpray() : m_transform(&m_pos, &m_scale) { m_propertys.canSolve = true; }

SpiderSpray::~SpiderSpray() {
    aSoundManager* sounds = Sounds();
    for (const auto& spider : m_spiders) {
        if (spider->runSound == nullptr) continue;
        spider->runSound->stop();
        if (sounds != nullptr) sounds->DeleteClone(spider->runSound);
        spider->runSound = nullptr;
    }
}

int32_t SpiderSpray::CountFromOne(const std::string& prefix) const {
    int32_t count = 0;
    while (count < kMaxPerGeneration && m_items.HasItem(prefix + num(count + 1))) ++count;
    return count;
}

// ---- loading

void SpiderSpray::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_lineDrawer = m_resManager->GetGDI();
    m_runSound = GetSound("ss_spider_run");
    a_srand(platform::tickMs());
    SpiderGeneration();
    m_hissSound = GetSound("ss_hiss");
    m_spray = GetItem(kSpray);
    m_sprayPlace = m_items.FindItem(std::string("PLACE_") + kSpray);
    m_reward = GetItem("MORSE_BOOK");
    // The list of items left out of the plain pass never grows while drawing.
    m_renderExcept.reserve(m_spiders.size() + 16);
    m_inited = true;
}

void SpiderSpray::SpiderGeneration() {
    // Without its settings the spiders move at the speeds the room was made for.
    cRoomValues values(*this, m_roomIni);
    values.Section("SettingsSpiders", {{"Spiders", num(kDefaultSpiders)},
                                       {"SpidersWeb", num(kDefaultWebSpiders)},
                                       {"SpeedOfSpidersOnWebUp", num(kDefaultWebSpeedUp)},
                                       {"SpeedOfSpidersOnWebDown", num(kDefaultWebSpeedDown)}});
    m_spiderCount = values.Int("Spiders", kDefaultSpiders, 0, INT32_MAX, IntNotation::C);
    m_webSpiderCount = values.Int("SpidersWeb", kDefaultWebSpiders, 0, INT32_MAX, IntNotation::C);
    m_webSpeedUp = values.Int("SpeedOfSpidersOnWebUp", kDefaultWebSpeedUp, 1, kFastestWeb, IntNotation::C);
    m_webSpeedDown = values.Int("SpeedOfSpidersOnWebDown", kDefaultWebSpeedDown, 1, kFastestWeb, IntNotation::C);
    // Hit spiders fall at twice the descending speed; without one they would never leave the view.
    m_fallSpeed = m_webSpeedDown > 0 ? 2.0f * static_cast<float>(m_webSpeedDown) : kDefaultFallSpeed;
    aSoundManager* sounds = Sounds();
    // The broods are what the room is played with: without the first there is nothing to spray,
    // and the room would be won as it opens.
    m_hasBroods = values.Content("SpidersGeneration1");
    for (int32_t g = 1; m_hasBroods; ++g) {
        if (!values.Optional(("SpidersGeneration" + num(g)).c_str())) break;
        ++m_generationCount;
        // A negative count would keep the alive count from ever reaching 0; one past any generation
        // a room shows would look up each runner and make each web spider, one by one.
        const int32_t runners =
            values.Int("Spiders", CountFromOne("#H_SPIDER" + num(g)), 0, kMaxPerGeneration, IntNotation::C);
        const int32_t webs = values.Int("SpidersWeb", CountFromOne("P" + num(g) + "_"), 0, kMaxPerGeneration, IntNotation::C);
        m_spidersPerGeneration.push_back(runners);
        m_webSpidersPerGeneration.push_back(webs);

        for (int32_t i = 1; i <= runners; ++i) {
            const std::string name = "#H_SPIDER" + num(g) + num(i);
            CSpyItem* item = m_items.FindItem(name);
            if (item == nullptr) continue;
            m_items.MoveItemToTop(name);
            auto spider = std::make_shared<SPIDER_DATA>();
            spider->state = NOT_OUT;
            spider->kind = RUNNER;
            spider->generation = g;
            spider->item = item;
            spider->runSound = sounds != nullptr ? sounds->CloneSound(m_runSound, 0) : nullptr;
            m_spiders.push_back(spider);
        }

        const std::string templateName = "#H_SPIDERONWEB" + num(g) + "1";
        if (m_items.FindItem(templateName) == nullptr) continue;
        for (int32_t i = 1; i <= webs; ++i) {
            const std::string name = "#H_SPIDERONWEB" + num(g) + num(i);
            CSpyItem* item = i == 1 ? m_items.FindItem(name) : m_items.CloneItem(templateName, name, nullptr, nullptr);
            if (item == nullptr) continue;
            m_items.MoveItemToTop(name);
            auto spider = std::make_shared<SPIDER_DATA>();
            spider->state = NOT_OUT;
            spider->kind = ON_WEB;
            spider->generation = g;
            spider->item = item;
            // Without its thread item the spider plays as usual, no thread drawn (the lookup logs).
            spider->place = GetItem("P" + num(g) + "_" + num(i));
            spider->hang = m_items.FindItem("SW" + num(g) + "_" + num(i));
            m_spiders.push_back(spider);
        }
    }

    // Stored only: nothing the player sees depends on them.
    values.Section("SettingsSpray", {{"DRadiusSpray", "4"}, {"SpraySpeedUpKoef", "1.5"}});
    m_sprayRadiusStep = values.Int("DRadiusSpray", 4, 0, INT32_MAX, IntNotation::C);
    m_spraySpeedUp = values.Float("SpraySpeedUpKoef", 1.5f, 0.0f, std::numeric_limits<float>::max());

    // The room's own win sound where the settings name none; a name of no sound wins in silence.
    values.Section("Sounds", {{"WinSound", "ss_win"}});
    m_winSound = values.Sound("WinSound", "ss_win");

    // A room without broods stays as it is: no brood ever starts, only Solve ends it.
    if (!m_hasBroods) return;
    m_currentGeneration = 0;
    m_aliveCount = 0;
    m_items.MoveItemToTop("PAYTINA");
}

void SpiderSpray::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_freshStart = true;
    if (m_spray != nullptr) {
        m_items.MoveItemToTop(kSpray);
        m_spray->SetVisible(true);
        m_spray->SetDisabled(false);
    }
    // A new game offers Solve again.
    // Solve is offered only where the room can be played.
    m_propertys.canSolve = m_hasBroods;
    if (m_reward != nullptr) m_reward->SetDisabled(true);
    m_sprayOnCursor = false;
    m_won = false;
    if (m_interface != nullptr) m_interface->panel.SetHintsEnabled(false);
    m_spray1 = newSpray(m_resManager, kSprayParticles1, m_name);
    m_spray2 = newSpray(m_resManager, kSprayParticles2, m_name);
}

void SpiderSpray::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // The runners still out scurry again; leaving the room stopped them.
    if (IsActive()) {
        for (const auto& spider : m_spiders) {
            if (spider->kind != RUNNER || spider->state != ALIVE || spider->runSound == nullptr) continue;
            if (!spider->runSound->isPlaying()) StartRunSound(spider->runSound);
        }
    }
    if (!m_freshStart) return;
    a_srand(platform::tickMs());
    for (const auto& spider : m_spiders) {
        if (spider->kind != ON_WEB) continue;
        HangOnThread(*spider);
        if (spider->place != nullptr) spider->place->SetVisible(false);
    }
    m_freshStart = false;
}

void SpiderSpray::HangOnThread(SPIDER_DATA& spider) {
    spider.start = spider.hang != nullptr ? spider.hang->GetPos() : m_pos;
    spider.current = spider.start;
    spider.target = aVector2{spider.start.x, spider.start.y + kThreadShortest +
                                                 static_cast<float>(a_rand() % static_cast<int32_t>(kThreadSpread))};
    spider.climbing = false;
}

// ---- play

void SpiderSpray::StartRunSound(aSound* sound) const {
    if (sound == nullptr) return;
    sound->play(true, -1.0f, -2.0f);
    const auto ms = static_cast<int32_t>(sound->getLength() * 1000.0f);
    // A sound shorter than a millisecond starts at its beginning.
    sound->setPosition(ms >= 1 ? static_cast<float>(a_rand() % ms) / 1000.0f : 0.0f);
}

int32_t SpiderSpray::FrameMove(float dt, bool frozen) {
    const int32_t state = CRoomBase::FrameMove(dt, frozen);
    if (!m_inited || !IsActive() || frozen) return state;
    if (m_aliveCount == 0 && !m_won) StartGeneration();
    UpdateWebSpiders(dt);
    UpdateFallingSpiders(dt);
    if (m_spray1 != nullptr) m_spray1->Update(dt);
    if (m_spray2 != nullptr) m_spray2->Update(dt);
    return state;
}

void SpiderSpray::StartGeneration() {
    ++m_currentGeneration;
    if (m_currentGeneration > m_generationCount) {
        Win();
        return;
    }
    const int32_t g = m_currentGeneration;
    int32_t runners = m_spidersPerGeneration[static_cast<std::size_t>(g - 1)];
    int32_t webs = m_webSpidersPerGeneration[static_cast<std::size_t>(g - 1)];
    m_aliveCount = runners + webs;

    for (const auto& spider : m_spiders) {
        if (spider->generation != g) continue;
        spider->state = ALIVE;
        spider->item->SetVisible(true);
        if (spider->kind == RUNNER) {
            StartRunSound(spider->runSound);
            --runners;
        } else {
            // One that never had its thread (the room was not entered since a fresh start) gets it now.
            if (!OnAThread(*spider)) HangOnThread(*spider);
            spider->item->SetPosInt(c_truncSat<int16_t>(spider->start.x), c_truncSat<int16_t>(spider->start.y), true);
            --webs;
        }
    }
    // Too few of its own: runners of other generations, dead or not yet out, come (again).
    for (const auto& spider : m_spiders) {
        if (runners <= 0) break;
        if (spider->kind != RUNNER || spider->state == ALIVE) continue;
        spider->state = ALIVE;
        spider->item->PlayAnim(false);
        spider->item->SetPos(m_transform.ToScreen(spider->item->GetStartPos()), true);
        spider->item->SetVisible(true);
        StartRunSound(spider->runSound);
        --runners;
    }
    for (const auto& spider : m_spiders) {
        if (webs <= 0) break;
        if (spider->kind != ON_WEB || spider->state == ALIVE) continue;
        spider->state = ALIVE;
        if (!OnAThread(*spider)) HangOnThread(*spider);
        spider->item->SetVisible(true);
        spider->item->SetPosInt(c_truncSat<int16_t>(spider->start.x), c_truncSat<int16_t>(spider->start.y), true);
        --webs;
    }
    // Spiders no pass could bring out are not waited for.
    const int32_t missing = (runners > 0 ? runners : 0) + (webs > 0 ? webs : 0);
    if (missing > 0) {
        m_aliveCount -= missing;
        genericrooms::LogRoom("SpiderSpray::FrameMove", m_name,
                              "generation " + num(g) + ": " + num(missing) + " spiders could not come out");
    }

    if (g == 3) ShowMessage("AFTER_3GEN_START");
    if (g == 4) ShowMessage("AFTER_4GEN_START");
}

void SpiderSpray::PutSprayHome(bool show) {
    if (m_spray == nullptr) return;
    m_spray->SetPos(m_transform.ToScreen(m_spray->GetStartPos()), true);
    m_spray->SetVisible(show);
}

void SpiderSpray::Win() {
    m_won = true;
    ShowMessage("AFTER_WIN");
    if (m_sprayOnCursor) {
        m_sprayOnCursor = false;
        SetCursorItem(nullptr, nullptr, nullptr);
        m_systemCursorInView = true;
    }
    // The can is put away wherever it was: at home it could be taken up and never put back.
    PutSprayHome(false);
    if (m_spray != nullptr) m_spray->SetDisabled(true);
    // The room is done: the panel offers no Solve for it any more.
    m_propertys.canSolve = false;
    if (m_winSound != nullptr) m_winSound->play(false, -1.0f, -2.0f);
    if (m_reward != nullptr) m_reward->SetDisabled(false);
    UpdateHints();
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

void SpiderSpray::UpdateWebSpiders(float dt) {
    for (const auto& spider : m_spiders) {
        if (spider->kind != ON_WEB || spider->state != ALIVE || spider->item == nullptr) continue;
        SPIDER_DATA& s = *spider;
        const float span = s.target.y - s.start.y;
        if (s.current.y > s.target.y) s.climbing = true;
        if (s.current.y < s.start.y + span / 5.0f) s.climbing = false;
        if (s.climbing) {
            s.current.y -= static_cast<float>(m_webSpeedUp) * dt;
        } else {
            // Without a positive speed there is no random part to draw.
            const int32_t down = m_webSpeedDown;
            const int32_t extra = down > 0 ? a_rand() % (2 * down) : 0;
            const float v = static_cast<float>(down + extra) * dt;
            const float d = std::fabs(v + s.current.y - s.start.y);
            s.current.y += 2.0f * v * (1.0f - std::sin(d * 0.7854f / span));
        }
        s.item->SetPos(s.current, true);
    }
}

void SpiderSpray::UpdateFallingSpiders(float dt) {
    const float bottom = static_cast<float>(m_view.y) + static_cast<float>(m_view.height);
    for (const auto& spider : m_spiders) {
        if (spider->state != FALLING || spider->item == nullptr) continue;
        aVector2 p = spider->item->GetPos();
        p.y += m_fallSpeed * dt;
        spider->item->SetPos(p, true);
        if (p.y > bottom) {
            spider->state = DEAD;
            spider->item->SetVisible(false);
            // Spiders Solve knocked down fall after the count was set to 0.
            if (m_aliveCount > 0) --m_aliveCount;
        }
    }
}

// ---- the spray

void SpiderSpray::SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) {
    CRoomBase::SetCursorItem(item, cursorImage, std::move(hotspot));
    if (item == nullptr || m_spray == nullptr || !item->IsNamed(kSpray)) return;
    m_spray->SetVisible(false);
    const aVector2 p = m_spray->GetPos();
    if (aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr) {
        input->setMousePos(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    m_systemCursorInView = false;
    m_sprayOnCursor = true;
}

void SpiderSpray::OnClickWithCursorItem(float dt) {
    if (m_cursorItem == nullptr || !m_cursorItem->IsNamed(kSpray)) CRoomBase::OnClickWithCursorItem(dt);
    if (m_cursorItem == nullptr || m_won || !m_cursorItem->IsNamed(kSpray)) return;
    if (!m_mouseClicked) return;
    if (!IsCursorOverItemPlace()) {
        a_srand(platform::tickMs());
        if (m_hissSound != nullptr) m_hissSound->play(false, -1.0f, -2.0f);
        const aVector2 screen{static_cast<float>(m_mouseX), static_cast<float>(m_mouseY)};
        if (m_spray1 != nullptr) m_spray1->FireAt(screen);
        if (m_spray2 != nullptr) m_spray2->FireAt(screen);
        const aVector2 room = m_transform.ToRoom(screen);
        aRect square;
        square.Set(c_truncSat<int16_t>(static_cast<float>(c_truncSat<int32_t>(room.x) - kPuffHalf)),
                   c_truncSat<int16_t>(static_cast<float>(c_truncSat<int32_t>(room.y) - kPuffHalf)), 2 * kPuffHalf,
                   2 * kPuffHalf);
        HitSpidersInRect(square);
        return;
    }
    ReturnCursorItem();
}

bool SpiderSpray::ReturnCursorItem() {
    if (m_cursorItem == nullptr || !m_cursorItem->IsNamed(kSpray)) return CRoomBase::ReturnCursorItem();
    m_sprayOnCursor = false;
    SetCursorItem(nullptr, nullptr, nullptr);
    PutSprayHome(true);
    m_systemCursorInView = true;
    return true;
}

bool SpiderSpray::SpiderRect(const SPIDER_DATA& spider, aRect& rect) const {
    const auto* anim = dynamic_cast<const CSpyObjAdvAnim*>(spider.item->GetObject());
    aRect frame;
    if (anim != nullptr && anim->GetAnim() != nullptr && anim->GetAnim()->GetFrameRect(frame)) {
        const aVector2 at = m_transform.ToRoom(spider.item->GetPos());
        rect.Set(c_truncSat<int16_t>(static_cast<float>(frame.x + c_truncSat<int32_t>(at.x))),
                 c_truncSat<int16_t>(static_cast<float>(frame.y + c_truncSat<int32_t>(at.y))), frame.width, frame.height);
        return true;
    }
    // No layered animation or no frame: the object's own rectangle.
    const aRect own = GetItemObjectRect(spider.item);
    const aVector2 at = m_transform.ToRoom(static_cast<float>(own.x), static_cast<float>(own.y));
    const aVector2 size = m_transform.SizeToRoom(static_cast<float>(own.width), static_cast<float>(own.height));
    rect.Set(c_truncSat<int16_t>(at.x), c_truncSat<int16_t>(at.y), c_truncSat<uint16_t>(size.x), c_truncSat<uint16_t>(size.y));
    return own.width > 0 && own.height > 0;
}

void SpiderSpray::HitSpidersInRect(const aRect& rect) {
    for (const auto& spider : m_spiders) {
        if (spider->state != ALIVE || spider->item == nullptr) continue;
        aRect r;
        if (!SpiderRect(*spider, r)) continue;
        const int32_t rx = rect.x, ry = rect.y, rw = rect.width, rh = rect.height;
        const int32_t fx = r.x, fy = r.y, fw = r.width, fh = r.height;
        if (rx < fx + fw && ry < fy + fh && fx < rx + rw && fy < ry + rh) KnockDown(*spider, true);
    }
}

void SpiderSpray::KnockDown(SPIDER_DATA& spider, bool withShadow) {
    spider.state = FALLING;
    if (spider.item != nullptr) spider.item->SetPaused(true, withShadow);
    if (spider.runSound != nullptr) spider.runSound->stop();
}

bool SpiderSpray::IsCursorOverItemPlace() const {
    if (m_cursorItem == nullptr) return false;
    const CSpyItem* place = m_cursorItem == m_spray ? m_sprayPlace : nullptr;
    return CoffeeStain::IsOverDropPlace(m_cursorItem, place, m_transform);
}

void SpiderSpray::RenderCursorItemAtPlace() {
    CoffeeStain::DrawDropGhost(m_cursorItem, m_transform, m_alpha, 0.25f);
}

// ---- drawing

void SpiderSpray::RenderItems() {
    // Living web spiders are drawn after everything else, each over its thread.
    m_renderExcept.clear();
    for (const auto& spider : m_spiders) {
        if (spider->kind == ON_WEB && spider->state == ALIVE) m_renderExcept.push_back(spider->item);
    }
    // Items playing their pick animation are drawn on top by Render.
    for (const PendingPick& pick : m_pendingPicks) {
        m_renderExcept.push_back(pick.item);
        if (pick.item != nullptr && pick.item->GetShadowItem() != nullptr) m_renderExcept.push_back(pick.item->GetShadowItem());
    }
    m_items.RenderExcept(m_alpha, m_renderExcept);

    if (m_lineDrawer != nullptr) {
        m_lineDrawer->m_color = ColorWithAlpha(kThreadRgb, c_truncSat<uint8_t>(kThreadAlpha * m_alpha));
    }
    for (const auto& spider : m_spiders) {
        if (spider->kind != ON_WEB || spider->state != ALIVE || spider->item == nullptr) continue;
        if (spider->place != nullptr && m_lineDrawer != nullptr) {
            const aVector2 p = spider->place->GetPos();
            const aVector2 at = spider->item->GetPos();
            m_lineDrawer->drawLine(p.x, p.y, p.x + at.x - spider->start.x, p.y + at.y - spider->start.y);
        }
        spider->item->RenderAsVisible(false);
    }
    if (m_cursorItem != nullptr && m_cursorItem == m_spray && IsCursorOverItemPlace()) RenderCursorItemAtPlace();
    if (m_spray1 != nullptr) m_spray1->Render();
    if (m_spray2 != nullptr) m_spray2->Render();
}

// ---- the end

void SpiderSpray::Solve() {
    if (!m_hasBroods) return;
    ++m_solveCount;
    for (const auto& spider : m_spiders) {
        if (spider->state == ALIVE) KnockDown(*spider, false);
    }
    m_aliveCount = 0;
    m_currentGeneration = m_generationCount;
    if (m_state == ROOM_ACTIVE && !m_won) {
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
        if (m_interface != nullptr) m_interface->panel.SetHintsEnabled(false);
    }
    if (m_spray != nullptr && m_cursorItem == m_spray) {
        m_sprayOnCursor = false;
        SetCursorItem(nullptr, nullptr, nullptr);
        m_systemCursorInView = true;
    }
    if (m_spray != nullptr) m_spray->SetVisible(false);
    if (m_reward != nullptr) m_reward->SetDisabled(false);
    m_propertys.canSolve = false;
}

void SpiderSpray::StopSounds() {
    CRoomBase::StopSounds();
    // The runners' scurry loops end with the room; Enter starts those of the runners still out.
    for (const auto& spider : m_spiders) {
        if (spider->runSound != nullptr && spider->runSound->isPlaying()) spider->runSound->stop();
    }
}

bool SpiderSpray::IsHintAvailable() { return m_won && CRoomBase::IsHintAvailable(); }

// ---- saving

aPayloadWriter& SpiderSpray::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_freshStart);
    out.writeFlag(m_won);
    out.writeInt(m_aliveCount);
    out.writeInt(m_currentGeneration);
    out.writeFlag(m_sprayOnCursor);
    for (const auto& spider : m_spiders) {
        out.writeInt(spider->state);
        for (float v : {spider->current.x, spider->current.y, spider->start.x, spider->start.y, spider->target.x,
                        spider->target.y}) {
            out.writeFloat(v);
        }
        out.writeFlag(spider->climbing);
        SaveSoundState(out, &spider->runSound);
    }
    return out;
}

aPayloadReader& SpiderSpray::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool fresh = block.readFlag();
    const bool won = block.readFlag();
    const int32_t alive = block.readInt();
    const int32_t generation = block.readInt();
    const bool sprayOnCursor = block.readFlag();
    struct Saved {
        int32_t state = 0;
        float values[6] = {};
        bool climbing = false;
        SoundBlock sound;
    };
    std::vector<Saved> saved(m_spiders.size());
    bool valid = alive >= -1 && generation >= 0 && generation <= m_generationCount + 1;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        Saved& s = saved[i];
        if (!block.ok()) break;
        s.state = block.readInt();
        for (float& v : s.values) v = block.readFloat();
        s.climbing = block.readFlag();
        s.sound = ReadSoundBlock(block);
        valid = valid && s.state >= NOT_OUT && s.state <= DEAD &&
                AllFinite({s.values[0], s.values[1], s.values[2], s.values[3], s.values[4], s.values[5]}) &&
                SoundBlockFinite(s.sound);
        // A living web spider bobs along its thread, which runs down from where it hangs: one of no
        // length (or running up, or far shorter than the room gives) has no bobbing to do.
        if (m_spiders[i]->kind == ON_WEB && s.state == ALIVE) {
            SPIDER_DATA hung;
            hung.start = aVector2{s.values[2], s.values[3]};
            hung.target = aVector2{s.values[4], s.values[5]};
            valid = valid && OnAThread(hung);
        }
    }
    if (!AcceptPuzzleBlock(*this, "SpiderSpray::LoadSelf", block, valid)) return in;
    m_freshStart = fresh;
    m_won = won;
    // A won room saved by an older game may still carry the solve switch.
    if (m_won) m_propertys.canSolve = false;
    m_aliveCount = alive;
    m_currentGeneration = generation;
    m_sprayOnCursor = sprayOnCursor;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SPIDER_DATA& spider = *m_spiders[i];
        const Saved& s = saved[i];
        spider.state = s.state;
        spider.current = aVector2{s.values[0], s.values[1]};
        spider.start = aVector2{s.values[2], s.values[3]};
        spider.target = aVector2{s.values[4], s.values[5]};
        spider.climbing = s.climbing;
        if (s.sound.present && spider.runSound != nullptr) sound_applyState(*spider.runSound, s.sound.state);
    }
    return in;
}
