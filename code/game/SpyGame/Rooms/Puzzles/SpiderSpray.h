#pragma once

// The spider spray room: spiders come out in generations. Runners are carried across the scene by
// their own layered animations while a looping scurry sound plays; web spiders bob on threads below
// the web. The player takes the spray can onto the cursor; each puff hits the living spiders under
// a 20 x 20 square around the pointer (the can is drawn with its "CursorHotSpot" there), hit
// spiders fall out of view, and when a generation is gone the next one starts. After the last one
// the reward "MORSE_BOOK" is enabled.
//
// room.ini: [SettingsSpiders] Spiders, SpidersWeb (kept only), SpeedOfSpidersOnWebUp,
//           SpeedOfSpidersOnWebDown (pixels per second; hit spiders fall at twice the second);
//           [SpidersGeneration<g>] Spiders, SpidersWeb for g = 1, 2, ... up to the first missing one;
//           [SettingsSpray] DRadiusSpray, SpraySpeedUpKoef (kept only); [Sounds] WinSound.
//           Integers read as C's "%i" does (a leading "0x" hexadecimal, a leading 0 octal). A
//           missing value is 0; one that is no number or lies outside its range (the web speeds 1
//           to 2000, a generation's counts 0 to 100, the other keys from 0 up) is 0 with one log
//           line (cPuzzleShared). A generation's counts, missing or out of range, are the spiders
//           its items hold: its runners, its threads' start points, each counted from 1 on. Without
//           a descending speed hit spiders fall at 100 pixels a second.
// Items: runners "#H_SPIDER" + g + i; web spiders "#H_SPIDERONWEB" + g + 1 (the template) and its
// clones "#H_SPIDERONWEB" + g + i; threads start at "P" + g + "_" + i (hidden on entry); optional
// hanging points "SW" + g + "_" + i; "SPRAY_BIG" with its optional home "PLACE_SPRAY_BIG";
// "MORSE_BOOK"; "PAYTINA" (the web, drawn over the spiders). Sounds "ss_spider_run" (one looping
// clone per runner), "ss_hiss", the win sound. Particles "#h_spray_pshick1", "#h_spray_pshick2".
// Texts "AFTER_3GEN_START", "AFTER_4GEN_START", "AFTER_WIN".
//
// Block after the base record: fresh start, won (bytes), alive count, current generation (int32),
// spray on cursor (byte); then per spider in list order: state (int32), current, start and target
// points (6 floats), climbing (byte), its run sound's state (a zero byte for none). The block must
// end exactly there, every state be 0 to 3, every float finite and a living web spider's thread
// about 100 to 299 pixels long (as the room hangs it), or it is refused and the room reset. A web
// spider that comes out on no such thread (a fresh game played on before an entry) is hung then.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "geom/a_rect.h"

class aGDI;
class aParticleSystem;
class aSound;
class CSpyItem;

class SpiderSpray : public CRoomBase {
public:
    enum SpiderState : int32_t { NOT_OUT = 0, ALIVE = 1, FALLING = 2, DEAD = 3 };
    enum SpiderKind : int32_t { RUNNER = 0, ON_WEB = 1 };

    // One spider. Every field starts at zero, so a runner saves the web fields as zeros.
    struct SPIDER_DATA {
        int32_t state = NOT_OUT;
        int32_t kind = RUNNER;
        int32_t generation = 0;
        aVector2 start{0.0f, 0.0f};
        aVector2 target{0.0f, 0.0f};
        aVector2 current{0.0f, 0.0f};
        bool climbing = false;
        CSpyItem* item = nullptr;
        CSpyItem* place = nullptr;
        aSound* runSound = nullptr;
        // Web spider: the optional item it hangs from ("SW" + g + "_" + i), looked up once.
        CSpyItem* hang = nullptr;
    };

    SpiderSpray();
    ~SpiderSpray() override;

    static const char* GetClassStaticName() { return "SpiderSpray"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) override;
    void Solve() override;
    // The room's sounds and every runner's scurry loop.
    void StopSounds() override;
    // Hints stay off while the spiders come; once the room is won the hint lists decide.
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    // The can goes home and shows there, the pointer shows again; other items as the base puts them back.
    bool ReturnCursorItem() override;
    void RenderItems() override;

    virtual void SpiderGeneration();
    virtual void UpdateFallingSpiders(float dt);
    virtual void UpdateWebSpiders(float dt);
    // The rectangle in room coordinates.
    virtual void HitSpidersInRect(const aRect& rect);

    // Whether the mouse is over the home of the cursor item: "PLACE_" + its name, or its own object
    // size at its start place on the screen. Left and top edges inside, right and bottom outside.
    bool IsCursorOverItemPlace() const;
    // The cursor item drawn faintly at its start place (a quarter of its alpha times the room's).
    void RenderCursorItemAtPlace();

    // Read-only views for the tests.
    const std::vector<std::shared_ptr<SPIDER_DATA>>& GetSpiders() const { return m_spiders; }
    bool IsFreshStart() const { return m_freshStart; }
    bool IsWon() const { return m_won; }
    int32_t GetAliveCount() const { return m_aliveCount; }
    int32_t GetCurrentGeneration() const { return m_currentGeneration; }
    int32_t GetGenerationCount() const { return m_generationCount; }
    const std::vector<int32_t>& GetSpidersPerGeneration() const { return m_spidersPerGeneration; }
    const std::vector<int32_t>& GetWebSpidersPerGeneration() const { return m_webSpidersPerGeneration; }
    int32_t GetWebSpeedUp() const { return m_webSpeedUp; }
    int32_t GetWebSpeedDown() const { return m_webSpeedDown; }
    int32_t GetSpiderCount() const { return m_spiderCount; }
    int32_t GetWebSpiderCount() const { return m_webSpiderCount; }
    int32_t GetSprayRadiusStep() const { return m_sprayRadiusStep; }
    float GetSpraySpeedUp() const { return m_spraySpeedUp; }
    bool IsSprayOnCursor() const { return m_sprayOnCursor; }
    aParticleSystem* GetSprayParticles(int index) const { return index == 0 ? m_spray1.get() : m_spray2.get(); }
    aSound* GetRunSound() const { return m_runSound; }

protected:
    // Hangs a web spider on its thread: from its hanging point (or the room's corner) 100 to 299
    // pixels down, at the top of it.
    void HangOnThread(SPIDER_DATA& spider);
    // Starts a runner's loop at a random point of the sound.
    void StartRunSound(aSound* sound) const;
    // The next generation, or the win after the last (FrameMove's first step).
    void StartGeneration();
    void Win();
    // The can back at its start place on the screen; shown or hidden.
    void PutSprayHome(bool show);
    // A spider hit or caught by Solve: falling, paused, its sound stopped.
    static void KnockDown(SPIDER_DATA& spider, bool withShadow);
    // The spider's rectangle for the hit test, in room coordinates.
    bool SpiderRect(const SPIDER_DATA& spider, aRect& rect) const;
    // How many items "<prefix>1", "<prefix>2", ... the room holds before the first missing one.
    int32_t CountFromOne(const std::string& prefix) const;

    std::vector<std::shared_ptr<SPIDER_DATA>> m_spiders;
    bool m_freshStart = false;
    aSound* m_hissSound = nullptr;
    aSound* m_winSound = nullptr;
    aSound* m_runSound = nullptr;
    std::shared_ptr<aParticleSystem> m_spray1;
    std::shared_ptr<aParticleSystem> m_spray2;
    bool m_won = false;
    int32_t m_aliveCount = -1;
    std::vector<int32_t> m_spidersPerGeneration;
    std::vector<int32_t> m_webSpidersPerGeneration;
    int32_t m_spiderCount = 0;
    int32_t m_webSpiderCount = 0;
    int32_t m_currentGeneration = 0;
    int32_t m_generationCount = 0;
    // False when the settings hold no first brood: the room cannot be played.
    bool m_hasBroods = false;
    int32_t m_webSpeedUp = 0;
    int32_t m_webSpeedDown = 0;
    // Pixels per second of a hit spider's fall: twice the descending speed, or a speed of its own
    // when that is not above 0.
    float m_fallSpeed = 100.0f;
    int32_t m_sprayRadiusStep = 0;
    float m_spraySpeedUp = 0.0f;
    bool m_sprayOnCursor = false;
    cRoomTransform m_transform;
    aGDI* m_lineDrawer = nullptr;

    // Looked up once after loading.
    bool m_inited = false;
    CSpyItem* m_spray = nullptr;
    CSpyItem* m_sprayPlace = nullptr;
    CSpyItem* m_reward = nullptr;
};
