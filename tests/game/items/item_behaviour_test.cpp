// What items do frame by frame: the lock model, win conditions, flashing, animations and their
// sound, drawing on the recording device, containers, clones and order.
#include <functional>

#include "gfx/a_graphserver.h"
#include "gfx/a_particle.h"
#include "items/CSpyItemContainer.h"
#include "items/objects/CSpyObject.h"
#include "items_fixture.h"

using namespace itemtest;

namespace {

// One frame at 60 frames a second, the step frames() uses unless another is given.
constexpr float kFrame = 1.0f / 60.0f;

class ItemBehaviourTest : public ItemsTest {
protected:
    // Steps the whole item manager rather than one item, so every item's lock pass runs n times.
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) items->FrameMove(dt);
    }
    // True only when the named sound of the fixture's room exists, plays and is not paused. A
    // missing sound counts as not playing.
    bool playing(const char* sound) {
        aSound* s = hub->GetSoundManager()->GetSound(sound, kRoom);
        return s != nullptr && s->isPlaying() && !s->isPaused();
    }
};

}  // namespace

// Applying the right used item marks the item applied and plays its apply sound at once, but the
// unlock and its sound wait for the next frame's pass.
TEST_F(ItemBehaviourTest, UsedItemUnlocksOnTheNextFrameWithItsSound) {
    addSound("unlock");
    addSound("apply");
    addSound("free");
    build(plainObjects({"chest", "free"}), "",
          "[CHEST]\nObject = chest\nUsedItem = KEY\nSoundOnUnlock = unlock\nSoundOnApplyItem = apply\n"
          "[FREE]\nObject = free\nSoundOnUnlock = free\n");
    // The reset pass already settles each item's lock, as FREE shows right below.
    items->Reset();
    CSpyItem& chest = item("CHEST");
    // Without a used item and dependencies: open after the reset pass, silently.
    EXPECT_FALSE(item("FREE").IsLocked());
    EXPECT_FALSE(playing("free"));
    EXPECT_TRUE(chest.IsLocked());
    EXPECT_FALSE(chest.IsApplied());
    // Frames alone never open an item that still wants its used item.
    frames(3);
    EXPECT_TRUE(chest.IsLocked());
    // A wrong item is refused, and no apply sound plays.
    EXPECT_FALSE(chest.ApplyItem("SPOON"));
    EXPECT_FALSE(playing("apply"));
    EXPECT_TRUE(chest.ApplyItem("KEY"));
    EXPECT_TRUE(playing("apply"));
    EXPECT_FALSE(chest.ApplyItem("KEY"));  // applied already
    EXPECT_TRUE(chest.IsLocked());
    EXPECT_FALSE(playing("unlock"));
    frames(1);
    EXPECT_FALSE(chest.IsLocked());
    EXPECT_TRUE(playing("unlock"));
}

// A lock asked for holds through the frames' lock step, also on an item without a used item (with
// or without a dependency that is met) and one locked by its own use; it ends by Unlock, by applying
// the used item, or by a Reset.
TEST_F(ItemBehaviourTest, ALockAskedForHoldsUntilUnlocked) {
    // T is the visible target that DEP depends on, so DEP's dependency is met from the start.
    build(plainObjects({"t", "free", "dep", "chest", "once"}), "",
          "[T]\nObject = t\n[FREE]\nObject = free\n[DEP]\nObject = dep\nDepFromVisibleItem = T\n"
          "[CHEST]\nObject = chest\nUsedItem = KEY\n[ONCE]\nObject = once\nAutoLockAfterOneUse = 1\n");
    items->Reset();
    // Each row names an item, how to lock it and how to open it again, and the loop runs the same
    // checks on all four.
    struct Row {
        const char* item;
        std::function<void(CSpyItem&)> lock, open;
    };
    auto lock = [](CSpyItem& i) { i.Lock(); };
    auto unlock = [](CSpyItem& i) { i.Unlock(false); };
    const Row rows[] = {
        {"FREE", lock, unlock},
        {"DEP", lock, unlock},
        {"CHEST", lock, [](CSpyItem& i) { EXPECT_TRUE(i.ApplyItem("KEY")); }},
        {"ONCE", [](CSpyItem& i) { EXPECT_TRUE(i.OnClickUse()); }, unlock},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        CSpyItem& i = item(r.item);
        // CHEST starts locked, so it is opened with KEY first; the other items are already open
        // after the reset.
        if (i.IsLocked()) {
            ASSERT_TRUE(i.ApplyItem("KEY"));
            frames(1);
        }
        ASSERT_FALSE(i.IsLocked());
        r.lock(i);
        frames(3);
        EXPECT_TRUE(i.IsLocked()) << "held";
        // A locked item refuses a click use.
        EXPECT_FALSE(i.OnClickUse());
        r.open(i);
        frames(3);
        EXPECT_FALSE(i.IsLocked());
        i.Lock();
        items->Reset();
        // After Lock then Reset, only CHEST, which wants a used item, is locked again; the reset
        // clears every other lock that was asked for.
        EXPECT_EQ(i.IsLocked(), std::string(r.item) == "CHEST") << "as a reset leaves it";
    }
    // A lock closed by a dependency that is not met still opens once it is met.
    item("T").SetVisible(false);
    frames(1);
    EXPECT_TRUE(item("DEP").IsLocked());
    item("T").SetVisible(true);
    frames(1);
    EXPECT_FALSE(item("DEP").IsLocked());
}

TEST_F(ItemBehaviourTest, DependenciesByItemAndByGroup) {
    // Each row joins a dependency line for D to target settings for T, and gives the action that
    // meets the dependency and the one that breaks it. For example, DepFromVisibleItem with T
    // hidden is met by showing T.
    struct Row {
        const char* dep;     // the dependant's key
        const char* target;  // the target's keys
        std::function<void(CSpyItem&)> hold, breakIt;
    };
    auto show = [](CSpyItem& t) { t.SetVisible(true); };
    auto hide = [](CSpyItem& t) { t.SetVisible(false); };
    auto open = [](CSpyItem& t) { t.ApplyItem("X"); };
    auto close = [](CSpyItem& t) { t.Lock(); };
    const Row rows[] = {
        {"DepFromAccessItem = T", "UsedItem = X", open, close},
        {"DepFromAccessGroup = G", "UsedItem = X\nGroup = G", open, close},
        {"DepFromVisibleItem = T", "Visible = 0", show, hide},
        {"DepFromVisibleGroup = G", "Visible = 0\nGroup = G", show, hide},
        {"DepFromInvisibleItem = T", "Visible = 1", hide, show},
        {"DepFromInvisibleGroup = G", "Group = G", hide, show},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dep);
        // Each row rebuilds the items from scratch, so the rows share no state.
        build(plainObjects({"t", "d"}), "",
              std::string("[T]\nObject = t\n") + r.target + "\n[D]\nObject = d\nUsedItem = KEY\n" + r.dep + "\n");
        items->Reset();
        CSpyItem& t = item("T");
        CSpyItem& d = item("D");
        // D takes its used item but stays locked while its dependency is not met.
        EXPECT_TRUE(d.ApplyItem("KEY"));
        frames(2);
        EXPECT_TRUE(d.IsLocked());
        r.hold(t);
        frames(2);
        EXPECT_FALSE(d.IsLocked());
        // A failing dependency locks again, and then the used item is wanted again.
        r.breakIt(t);
        frames(1);
        EXPECT_TRUE(d.IsLocked());
        // Breaking the dependency also clears D's applied state.
        EXPECT_FALSE(d.IsApplied());
        r.hold(t);
        frames(2);
        // Meeting the dependency again is not enough; D opens only after KEY is applied once more.
        EXPECT_TRUE(d.IsLocked());
        EXPECT_TRUE(d.ApplyItem("KEY"));
        frames(1);
        EXPECT_FALSE(d.IsLocked());
    }
}

TEST_F(ItemBehaviourTest, DisabledInvisibleAndMissingGroups) {
    addSound("apply");
    build(plainObjects({"a", "b", "c"}), "",
          "[A]\nObject = a\nUsedItem = KEY\nSoundOnApplyItem = apply\n"
          "[B]\nObject = b\nUsedItem = KEY\nVisible = 0\n"
          "[C]\nObject = c\nDepFromVisibleGroup = NOPE\n");
    items->Reset();
    CSpyItem& a = item("A");
    // A disabled item refuses its used item, plays no apply sound and stays locked.
    a.SetDisabled(true);
    EXPECT_FALSE(a.ApplyItem("KEY"));
    EXPECT_FALSE(playing("apply"));
    EXPECT_TRUE(a.IsLocked());
    // An invisible item takes its used item but does not unlock.
    CSpyItem& b = item("B");
    EXPECT_TRUE(b.ApplyItem("KEY"));
    frames(5);
    EXPECT_TRUE(b.IsLocked());
    b.SetVisible(true);
    frames(1);
    EXPECT_FALSE(b.IsLocked());
    // A group that does not exist: one line per reset, and it never blocks.
    EXPECT_EQ(countLogged("Item 'hall:C' - not exist dependence group with name 'NOPE'"), 1);
    EXPECT_FALSE(item("C").IsLocked());
    frames(5);
    // Frames do not repeat the line, but each Reset logs it once more.
    EXPECT_EQ(countLogged("not exist dependence group"), 1);
    items->Reset();
    EXPECT_EQ(countLogged("not exist dependence group"), 2);
    EXPECT_FALSE(item("C").IsLocked());
}

TEST_F(ItemBehaviourTest, AutoLockStartAnimAndAutoActivateOnUnlock) {
    addSound("anim");
    build(plainObjects({"once", "gate"}), "",
          "[ONCE]\nObject = once\nAutoLockAfterOneUse = 1\n"
          "[GATE]\nObject = gate\nUsedItem = KEY\nStartAnimOnUnlock = 1\nAutoActivateOnUnlock = 1\nIsWinItem = CLICKUSE\n"
          "SoundOnPlayAnim = anim\n");
    items->Reset();
    CSpyItem& once = item("ONCE");
    // The first click use succeeds and locks the item, so a second click and later frames find it
    // locked.
    EXPECT_TRUE(once.OnClickUse());
    EXPECT_FALSE(once.OnClickUse());
    frames(1);
    EXPECT_FALSE(once.OnClickUse()) << "used once: it stays locked";
    CSpyItem& gate = item("GATE");
    // Applying KEY neither plays the animation nor meets the win condition yet. Both come with the
    // next frame's unlock, which starts the animation and activates the item, meeting its CLICKUSE
    // condition.
    gate.ApplyItem("KEY");
    EXPECT_FALSE(playing("anim"));
    EXPECT_FALSE(gate.IsWinConditionMet());
    frames(1);
    EXPECT_TRUE(playing("anim"));
    EXPECT_TRUE(gate.IsWinConditionMet());
}

TEST_F(ItemBehaviourTest, WinConditions) {
    // Each row acts on four hidden, open items, one per win kind. met holds one digit per kind in
    // the order of kinds, so "0011" means only the Examine and Unlocked conditions are met.
    struct Row {
        const char* what;
        std::function<void(CSpyItem&)> act;
        const char* met;  // for CLICKUSE, InInventory, Examine, Unlocked
    };
    const Row rows[] = {
        // The reset pass unlocks every item here, which meets "Unlocked".
        {"nothing", [](CSpyItem&) {}, "0001"},
        {"OnClickUse", [](CSpyItem& i) { i.OnClickUse(); }, "1001"},
        {"Lock", [](CSpyItem& i) { i.Lock(); }, "0000"},
        {"SetInInventory true", [](CSpyItem& i) { i.SetInInventory(true); }, "0100"},
        {"SetVisible true", [](CSpyItem& i) { i.SetVisible(true); }, "0011"},
        {"Lock, Unlock", [](CSpyItem& i) { i.Lock(); i.Unlock(false); }, "0001"},
        {"all, then Lock", [](CSpyItem& i) { i.OnClickUse(); i.SetVisible(true); i.Lock(); i.Unlock(false); i.Lock(); },
         "1010"},
        {"all, then SetInInventory false",
         [](CSpyItem& i) { i.OnClickUse(); i.SetVisible(true); i.Lock(); i.Unlock(false); i.SetInInventory(false); },
         "0000"},
        {"in inventory, then SetInInventory false", [](CSpyItem& i) { i.SetInInventory(true); i.SetInInventory(false); },
         "0000"},
        {"all, then SetInInventory true",
         [](CSpyItem& i) { i.OnClickUse(); i.Lock(); i.Unlock(false); i.SetInInventory(true); }, "0100"},
        {"all, then Reset",
         [](CSpyItem& i) { i.OnClickUse(); i.SetVisible(true); i.Lock(); i.Unlock(false); i.Reset(); }, "0000"},
    };
    const char* kinds[] = {"CLICKUSE", "InInventory", "Examine", "Unlocked"};
    std::string ext;
    // Each kind gets its own hidden item, whose section name is the kind and whose IsWinItem is
    // that same kind.
    for (const char* k : kinds) ext += std::string("[") + k + "]\nVisible = 0\nIsWinItem = " + k + "\n";
    for (const Row& r : rows) {
        // The items are rebuilt for each row, so every row starts from fresh items.
        build("", "", ext);
        items->Reset();
        std::string met;
        for (const char* k : kinds) {
            CSpyItem& i = item(k);
            EXPECT_FALSE(i.IsLocked());
            r.act(i);
            met += i.IsWinConditionMet() ? '1' : '0';
        }
        EXPECT_EQ(met, r.met) << r.what;
    }
}

TEST_F(ItemBehaviourTest, FlashPhases) {
    // Both items use the same 8 by 8 picture; only their Flash setting differs.
    addPicture("pic", box(8, 8, 0, 0, 8, 8));
    build("[rapid]\nClass = image\nImage = pic\n[smooth]\nClass = image\nImage = pic\n", "",
          "[RAPID]\nObject = rapid\nFlash = Rapid\n[SMOOTH]\nObject = smooth\nFlash = Smooth\n");
    items->Reset();
    CSpyItem& rapid = item("RAPID");
    CSpyItem& smooth = item("SMOOTH");
    // With 0.3 s steps the smooth phase climbs by 0.3 and stops at 1.0 instead of reaching 1.2. It
    // then falls by 0.3 to 0.1, stops at 0.0 and climbs again.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 0.4f, 0.1f, 0.0f, 0.3f};
    for (float e : expected) {
        smooth.FrameMove(0.3f);
        EXPECT_NEAR(smooth.GetFlashPhase(), e, 1e-5f);
    }
    // Rapid: the second half of every second has a highlight pass at half alpha.
    rapid.FrameMove(0.25f);
    rec->calls.clear();
    rapid.Render();
    // At phase 0.25, in the first half of the second, only the plain draw is made.
    EXPECT_EQ(drawsAndBlends().size(), 1u);
    rapid.FrameMove(0.5f);
    rec->calls.clear();
    rapid.Render();
    const auto lines = drawsAndBlends();
    // At phase 0.75 the plain draw is followed by blend mode 1, a draw in colour 7fffffff, and a
    // return to blend mode 0.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "blend 1");
    EXPECT_NE(lines[2].find("7fffffff"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "blend 0");
    rapid.FrameMove(0.5f);  // 1.25 wraps to 0.25
    EXPECT_NEAR(rapid.GetFlashPhase(), 0.25f, 1e-5f);
    // A highlight holds the phase at 0 and draws at half alpha every frame.
    smooth.SetHighlight(true);
    smooth.FrameMove(0.3f);
    EXPECT_EQ(smooth.GetFlashPhase(), 0.0f);
    rec->calls.clear();
    smooth.Render();
    ASSERT_EQ(drawsAndBlends().size(), 4u);
    EXPECT_NE(drawsAndBlends()[2].find("7fffffff"), std::string::npos);
    // The highlight pass leaves the item's own colour and the graphics blend mode as they were.
    EXPECT_EQ(smooth.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(graphics->getBlendMode(), 0u);
}

TEST_F(ItemBehaviourTest, AnimationEndActivatesTheItemInThatFrame) {
    addPicture("strip", box(32, 8, 0, 0, 32, 8));
    addAnim("lid", "strip", 8, 4, 0);  // four frames of 0.1 s, once
    build("[lid]\nClass = animation\n" + plainObjects({"a", "b"}), "",
          "[LID]\nClass = Container\nObject = lid\nIsWinItem = CLICKUSE\nContainerShow = A\nContainerHide = B\n"
          "[A]\nObject = a\nVisible = 0\n[B]\nObject = b\n");
    items->Reset();
    CSpyItem& lid = item("LID");
    ASSERT_TRUE(lid.IsAnimPlaying());
    // frame counts steps of 0.05 s. The cap of 100 ends the loop if the animation never stops.
    int frame = 0;
    while (lid.IsAnimPlaying() && frame < 100) {
        // While the animation plays, the container has not been clicked and A stays hidden.
        EXPECT_FALSE(lid.IsWinConditionMet());
        EXPECT_FALSE(item("A").IsVisible());
        items->FrameMove(0.05f);
        ++frame;
    }
    ASSERT_LT(frame, 100);
    // The frame in which it stopped clicked it.
    EXPECT_TRUE(lid.IsWinConditionMet());
    // The click ran the container's lists: A is shown and B is hidden.
    EXPECT_TRUE(item("A").IsVisible());
    EXPECT_FALSE(item("B").IsVisible());
}

TEST_F(ItemBehaviourTest, AutomaticRestartWithinItsInterval) {
    addPicture("strip", box(32, 8, 0, 0, 32, 8));
    addAnim("fan", "strip", 8, 4, 0);
    // AutoRestartAnim = 2/5 sets a restart wait between 2 and 5 seconds. It is checked both as the
    // countdown and as the measured gap.
    build("[fan]\nClass = animation\n", "", "[FAN]\nObject = fan\nAutoRestartAnim = 2/5\n");
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Each seed gives a different random wait, and every one must fall inside the interval.
        a_srand(seed);
        items->Reset();
        CSpyItem& fan = item("FAN");
        EXPECT_GE(fan.GetRestartCountdown(), 2.0f);
        EXPECT_LE(fan.GetRestartCountdown(), 5.0f);
        float stoppedAt = -1.0f;
        float t = 0.0f;
        // 1000 steps of 0.01 s cover 10 s. stoppedAt marks the first step without the animation,
        // and the loop ends once it plays again.
        for (int i = 0; i < 1000; ++i) {
            items->FrameMove(0.01f);
            t += 0.01f;
            if (stoppedAt < 0.0f && !fan.IsAnimPlaying()) stoppedAt = t;
            if (stoppedAt >= 0.0f && fan.IsAnimPlaying()) break;
        }
        ASSERT_TRUE(fan.IsAnimPlaying()) << seed;
        // The 0.02 margin allows for a 0.01 s frame step at each end of the measured gap.
        EXPECT_GE(t - stoppedAt, 2.0f - 0.02f) << seed;
        EXPECT_LE(t - stoppedAt, 5.0f + 0.02f) << seed;
    }
}

TEST_F(ItemBehaviourTest, AnimationSoundPlaysPausesResumesAndLoops) {
    addPicture("strip", box(32, 8, 0, 0, 32, 8));
    addAnim("fan", "strip", 8, 4, 0);
    addSound("whirr", 5.0);
    build("[fan]\nClass = animation\n", "", "[FAN]\nObject = fan\nSoundOnPlayAnim = whirr\nLoopAnimSound = 1\n");
    items->Reset();
    CSpyItem& fan = item("FAN");
    aSound* s = fan.GetAnimSound();
    ASSERT_NE(s, nullptr);
    items->FrameMove(0.05f);  // the animation runs: the sound starts, looped
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->isLooped());
    // Twenty more steps of 0.05 s pass the four 0.1 s frames. The animation has stopped, and its
    // sound is paused rather than stopped.
    for (int i = 0; i < 20; ++i) items->FrameMove(0.05f);  // it has stopped
    EXPECT_FALSE(fan.IsAnimPlaying());
    EXPECT_TRUE(s->isPaused());
    // Playing the animation again resumes the same sound at once, before any frame.
    fan.PlayAnim(true);
    EXPECT_FALSE(s->isPaused());
    items->FrameMove(0.05f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
}

TEST_F(ItemBehaviourTest, ShownObjectHoverAndLocked) {
    addPicture("main", box(8, 8, 0, 0, 8, 8));
    addPicture("hover", box(6, 6, 0, 0, 6, 6));
    addPicture("shut", box(4, 4, 0, 0, 4, 4));
    build("[main]\nClass = image\nImage = main\n[hover]\nClass = image\nImage = hover\n[shut]\nClass = image\nImage = shut\n",
          "", "[BOX]\nObject = main\nObjectOnMouseHover = hover\nObjectOnItemLocked = shut\nUsedItem = KEY\n"
          "HighlightOnMouseHover = 1\nHighlightForLocked = 1\n");
    // Only BOX is an item; the three objects are its views.
    ASSERT_EQ(items->GetItemCount(), 1u);
    items->Reset();
    CSpyItem& b = item("BOX");
    auto drawn = [&] {
        rec->calls.clear();
        b.Render();
        return drawsAndBlends();
    };
    // Locked: the locked object, tested and drawn.
    EXPECT_TRUE(b.HitTest(2, 2));
    EXPECT_FALSE(b.HitTest(6, 6));
    auto lines = drawn();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("draw 4x4", 0), 0u) << lines[0];
    b.ApplyItem("KEY");
    items->FrameMove(kFrame);
    // Open with the mouse over it: the hover object, and no highlight pass over it.
    EXPECT_TRUE(b.HitTest(6, 6));
    lines = drawn();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("draw 6x6", 0), 0u) << lines[0];
    // Open without the mouse: the main object.
    items->FrameMove(kFrame);
    lines = drawn();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("draw 8x8", 0), 0u) << lines[0];
}

TEST_F(ItemBehaviourTest, MagicStarsRateFollowsTheSize) {
    addMagicStars();
    build("[small]\nClass = object\nWidth = 40\nHeight = 30\n[big]\nClass = object\nWidth = 400\nHeight = 300\n", "",
          "[SMALL]\nObject = small\nMagicStars = 1\n[BIG]\nObject = big\nMagicStars = 1\n");
    items->Reset();
    ASSERT_NE(item("SMALL").GetMagicStarsSystem(), nullptr);
    // Emit rates follow the object size: 40 by 30 gives 12 a second and 400 by 300 gives 75. The
    // big emitter's first size is 200, half its width.
    EXPECT_EQ(item("SMALL").GetMagicStarsSystem()->GetSettings().emitPerSec, 12);
    EXPECT_EQ(item("BIG").GetMagicStarsSystem()->GetSettings().emitPerSec, 75);
    EXPECT_EQ(item("BIG").GetMagicStarsSystem()->GetSettings().emitterSize[0], 200.0f);
    // Each item has its own system.
    EXPECT_NE(item("SMALL").GetMagicStarsSystem(), item("BIG").GetMagicStarsSystem());
}

TEST_F(ItemBehaviourTest, RenderWithAFactorHalvesAlphaAndRestoresIt) {
    addPicture("pic", box(8, 8, 0, 0, 8, 8));
    build("[a]\nClass = image\nImage = pic\n[b]\nClass = image\nImage = pic\nX = 20\n", "", "");
    items->Reset();
    rec->calls.clear();
    // A factor of 0.5 draws both items with alpha 7f but leaves each item's stored alpha at 1.
    items->Render(0.5f);
    const auto lines = drawsAndBlends();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_NE(l.find("7fffffff"), std::string::npos) << l;
    EXPECT_EQ(item("A").GetAlpha(), 1.0f);
    EXPECT_EQ(item("B").GetAlpha(), 1.0f);
    // Leaving one out.
    rec->calls.clear();
    // RenderExcept skips the listed items, so only B, at X = 20, is drawn.
    const CSpyItem* except[] = {&item("A")};
    items->RenderExcept(1.0f, except);
    ASSERT_EQ(drawsAndBlends().size(), 1u);
    EXPECT_NE(drawsAndBlends()[0].find("at 20,0"), std::string::npos) << drawsAndBlends()[0];
}

TEST_F(ItemBehaviourTest, DrawingAHiddenItemAsVisibleChangesNothing) {
    addPicture("pic", box(8, 8, 0, 0, 8, 8));
    addPicture("shade", box(6, 6, 0, 0, 6, 6));
    addSound("whirr", 5.0);
    build("[shade]\nClass = image\nImage = shade\n[cup]\nClass = image\nImage = pic\n", "",
          "[CUP]\nObject = cup\nIsWinItem = Examine\nSoundOnPlayAnim = whirr\nLoopAnimSound = 1\nHighlightOnMouseHover = 1\n"
          "[#S_CUP]\nObject = shade\n");
    items->Reset();
    CSpyItem& cup = item("CUP");
    CSpyItem& shadow = item("#S_CUP");
    // Playing the sound and highlighting the cup make the visible draw include a highlight pass,
    // five lines with the shadow.
    cup.PlayAnim(true);
    cup.SetHighlight(true);
    rec->calls.clear();
    shadow.Render();
    cup.Render();
    const auto visible = drawsAndBlends();
    ASSERT_EQ(visible.size(), 5u);  // the shadow, the cup and its highlight pass
    // Picked: hidden; the room draws it on the cursor.
    cup.SetVisible(false);
    // The sound and win state are recorded first, to show that RenderAsVisible changes none of
    // them.
    aSound* s = cup.GetAnimSound();
    const bool paused = s->isPaused();
    const int32_t channel = s->getChannel();
    const float position = s->getPosition();
    const bool win = cup.IsWinConditionMet();
    // Three draws in a row each give the visible lines, so drawing neither advances anything nor
    // depends on earlier draws.
    for (int i = 0; i < 3; ++i) {
        rec->calls.clear();
        cup.RenderAsVisible(true);
        EXPECT_EQ(drawsAndBlends(), visible);
    }
    EXPECT_FALSE(cup.IsVisible());
    EXPECT_FALSE(shadow.IsVisible());
    EXPECT_EQ(s->isPaused(), paused);
    EXPECT_EQ(s->getChannel(), channel);
    EXPECT_EQ(s->getPosition(), position);
    EXPECT_EQ(cup.IsWinConditionMet(), win);
    // Showing the cup this way does not meet its Examine win condition.
    EXPECT_FALSE(cup.IsWinConditionMet());
    // Without the shadow: the cup alone.
    rec->calls.clear();
    cup.RenderAsVisible(false);
    // Without the shadow, only the cup's four lines are drawn.
    EXPECT_EQ(drawsAndBlends().size(), 4u);
}

// A copy drawn elsewhere in another colour (a faint copy, a dragged piece): the draw lands there,
// and nothing of the item moves, not even its hit layout.
TEST_F(ItemBehaviourTest, DrawingACopyElsewhereChangesNothing) {
    addPicture("pic", box(8, 8, 0, 0, 8, 8));
    build("[cup]\nClass = image\nImage = pic\nX = 10\nY = 20\n", "", "[CUP]\nObject = cup\n");
    items->Reset();
    CSpyItem& cup = item("CUP");
    rec->calls.clear();
    cup.Render();
    const auto own = drawsAndBlends();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0].find("at 10,20 "), std::string::npos) << own[0];
    // The hit layout generation is compared before and after, so RenderAt must leave it unchanged.
    const uint64_t layout = CSpyObject::GetHitLayoutGeneration();
    rec->calls.clear();
    // Colour 40ffffff sets the copy's alpha, while the item's own colour stays ffffffff.
    cup.RenderAt(aVector2{50.0f, 60.0f}, 0x40FFFFFFu);
    const auto copy = drawsAndBlends();
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NE(copy[0].find("at 50,60 "), std::string::npos) << copy[0];
    EXPECT_NE(copy[0].find("40ffffff"), std::string::npos) << copy[0];
    EXPECT_EQ(CSpyObject::GetHitLayoutGeneration(), layout);
    EXPECT_EQ(cup.GetPos().x, 10.0f);
    EXPECT_EQ(cup.GetPos().y, 20.0f);
    EXPECT_EQ(cup.GetColor(), 0xFFFFFFFFu);
    rec->calls.clear();
    cup.Render();
    EXPECT_EQ(drawsAndBlends(), own);
}

TEST_F(ItemBehaviourTest, Containers) {
    // ContainerShow lists A, INV and NOPE. NOPE names no item, so it is logged at each reset.
    build(plainObjects({"chest", "a", "b", "inv"}), "",
          "[CHEST]\nClass = Container\nObject = chest\nUsedItem = KEY\nContainerShow = A, INV, NOPE\nContainerHide = B\n"
          "[A]\nObject = a\nVisible = 0\n[B]\nObject = b\n[INV]\nObject = inv\n");
    items->Reset();
    const char* missing = "CSpyItemContainer. Item 'hall:CHEST' - not exist item 'NOPE' in ContainerShow";
    EXPECT_EQ(countLogged(missing), 1);
    CSpyItem& chest = item("CHEST");
    // INV is put into the inventory, so the container's show list must not make it visible.
    item("INV").SetInInventory(true);
    // A locked container refuses the click, so nothing is shown or hidden yet.
    EXPECT_FALSE(chest.OnClickUse());
    EXPECT_FALSE(item("A").IsVisible());
    EXPECT_TRUE(item("B").IsVisible());
    chest.ApplyItem("KEY");
    items->FrameMove(kFrame);
    EXPECT_TRUE(chest.OnClickUse());
    EXPECT_TRUE(item("A").IsVisible());
    EXPECT_FALSE(item("B").IsVisible());
    EXPECT_FALSE(item("INV").IsVisible());
    EXPECT_EQ(countLogged(missing), 1);
    // The missing NOPE is logged only at a reset, never again on a click.
    EXPECT_FALSE(logged("Cannot find item"));
    items->Reset();
    EXPECT_EQ(countLogged(missing), 2);
}

TEST_F(ItemBehaviourTest, ClonesAndOrder) {
    addMagicStars();
    build(plainObjects({"cup", "lamp", "vase"}), "", "[CUP]\nObject = cup\nMagicStars = 1\nGroup = G\n");
    // Cloning CUP as CupCopy makes a new main object named cupcopy in lower case, and puts the
    // clone into CUP's group G, which then holds two items.
    CSpyItem* copy = items->CloneItem("CUP", "CupCopy", nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMainObjectName(), "cupcopy");
    EXPECT_TRUE(items->GetObjManager().HasObject("cupcopy"));
    EXPECT_EQ(items->GetGroup("G")->size(), 2u);
    // Cloning under the name of an existing item fails, returns null and logs an error.
    EXPECT_EQ(items->CloneItem("CUP", "LAMP", nullptr, nullptr), nullptr);
    EXPECT_TRUE(logged("CSpyItemManager::CloneItem(). Error, item 'LAMP' already exist!"));

    // Cloned after a reset: the clone moves and sparkles alone.
    items->Reset();
    const aVector2 roomPos{100.0f, 50.0f};
    const aVector2 roomScale{2.0f, 2.0f};
    item("CUP").MakeScrAdapter(&roomPos, &roomScale);
    log.clear();
    // A clone made after Reset still succeeds but logs an error. It gets its own screen adapter
    // and its own magic stars.
    CSpyItem* late = items->CloneItem("CUP", "Late", nullptr, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(logged("CSpyItemManager::CloneItem(). Error, clone item after Reset()."));
    ASSERT_NE(late->GetScrAdapter(), nullptr);
    EXPECT_EQ(late->GetScrAdapter()->item, late);
    EXPECT_EQ(item("CUP").GetScrAdapter()->item, &item("CUP"));
    ASSERT_NE(late->GetMagicStarsSystem(), nullptr);
    EXPECT_NE(late->GetMagicStarsSystem(), item("CUP").GetMagicStarsSystem());
    const aVector2 before = item("CUP").GetPos();
    const aVector2 starsBefore = item("CUP").GetMagicStarsSystem()->GetPosition();
    // With room position (100,50) and scale 2, room point (10,20) lands at 100+10*2 = 120 and
    // 50+20*2 = 90.
    PlaceAtRoomPoint(*late->GetScrAdapter(), aVector2{10.0f, 20.0f});
    EXPECT_EQ(late->GetPos().x, 120.0f);
    EXPECT_EQ(late->GetPos().y, 90.0f);
    EXPECT_EQ(item("CUP").GetPos().x, before.x);
    EXPECT_EQ(item("CUP").GetPos().y, before.y);
    EXPECT_EQ(item("CUP").GetMagicStarsSystem()->GetPosition().x, starsBefore.x);
    // Only the clone's stars follow it; CUP's stars stay where they were.
    EXPECT_EQ(late->GetMagicStarsSystem()->GetPosition().x, 125.0f);

    // The first item to the top.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < items->GetItemCount(); ++i) names.push_back(items->GetItemAt(i)->GetKey().GetItemName());
    ASSERT_EQ(names.front(), "CUP");
    // MoveItemToTop moves CUP from the front of the list to the end. The expected order is the old
    // one rotated by one, and the current item becomes the new first item.
    items->MoveItemToTop("CUP");
    names.push_back(names.front());
    names.erase(names.begin());
    for (std::size_t i = 0; i < items->GetItemCount(); ++i) EXPECT_EQ(items->GetItemAt(i)->GetKey().GetItemName(), names[i]);
    EXPECT_EQ(items->GetCurrentItem()->GetKey().GetItemName(), names.front());
}
