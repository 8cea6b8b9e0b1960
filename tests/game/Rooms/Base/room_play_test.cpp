/*
 * Tests of a playing room, driven frame by frame through the PlayTest fixture. Each test first
 * writes the hero's item records with hero(), then builds the room with playRoom from a row of
 * item boxes and an items ini. It then feeds mouse positions, presses and frame times through
 * click() or frame(). Finally it reads back the room's state, its pending picks, active hints and
 * bad-click signs, the cursor item, sounds, message text and panel score.
 */
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "../room_play_fixture.h"

using namespace roomtest;

TEST_F(PlayTest, AnimatedPickEndsInThe39thFrameAndFadesFromTimerTwo) {
    hero().room(kRoom).iSpyLine("line", {"CUP"});
    CRoomBase& room = playRoom(row({"CUP"}), itemsIni({{"CUP", "IsISpyItem = 1\n"}}));
    CSpyItem* cup = room.GetItem("CUP");
    // The fade is measured against a fully opaque start, so each recorded alpha is 255 scaled by
    // what is left of the fade.
    ASSERT_EQ(cup->GetStartColor() >> 24, 255u);
    ASSERT_EQ(click(room, cx(0), kY), ROOM_ACTIVE);
    ASSERT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_TRUE(cup->IsDisabled());

    std::vector<uint32_t> alphas;
    int endedAt = 0;
    // The loop stops at the first frame that finds no pending pick, so alphas only holds frames
    // where the pick was still running. The 45-frame cap keeps a pick that never ends from looping
    // for ever.
    for (int f = 1; f <= 45 && endedAt == 0; ++f) {
        frame(room, 300, 200);
        if (room.GetPendingPicks().empty()) {
            endedAt = f;
        } else {
            alphas.push_back(cup->GetColor() >> 24);
        }
    }
    // The expected counts follow from a pick timer that stands at 1.0 after the click and gains
    // 0.052 on each default frame. Frame 38 reaches 1.0 + 38 × 0.052 = 2.976, and frame 39 passes
    // 3.0 and ends the pick.
    EXPECT_EQ(endedAt, 39);
    ASSERT_EQ(alphas.size(), 38u);
    EXPECT_EQ(alphas[18], 255u);  // timer 1.988
    EXPECT_EQ(alphas[19], 244u);  // timer 2.04: 255 x 0.96
    EXPECT_EQ(alphas[37], 6u);    // timer 2.976
    EXPECT_TRUE(cup->IsInInventory());
    EXPECT_FALSE(cup->IsVisible());
    EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
}

// The last argument of frame() freezes the room: picks and hints keep their time while bad-click
// signs still age.
TEST_F(PlayTest, FrozenFramesHoldPicksAndHintsWhileSignsFade) {
    hero().room(kRoom).iSpyLine("line", {"CUP"});
    CRoomBase& room = playRoom(row({"CUP", "LAMP"}),
                               itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"LAMP", ""}}));
    click(room, cx(0), kY);
    ASSERT_TRUE(room.StartHintForItem("LAMP"));
    room.ShowBadClickSign(100, 100);
    // Twelve frozen frames of 0.04 use 0.48 of the sign's life, which leaves the 0.04 noted below.
    // The thirteenth frame removes the sign.
    for (int f = 0; f < 12; ++f) frame(room, 300, 200, false, 0.04f, true);
    EXPECT_EQ(room.GetPendingPicks().front().timer, 1.0f);
    EXPECT_EQ(room.GetActiveHints().begin()->second, 0.0f);
    EXPECT_EQ(room.GetBadClickSigns().size(), 1u);  // life 0.04 left
    frame(room, 300, 200, false, 0.04f, true);
    EXPECT_TRUE(room.GetBadClickSigns().empty());
    frame(room, 300, 200, false, 0.04f, false);
    // One running frame of 0.04 moves the pick timer by 0.052, that is 1.3 times the frame time,
    // and the hint by the plain 0.04.
    EXPECT_FLOAT_EQ(room.GetPendingPicks().front().timer, 1.052f);
    EXPECT_FLOAT_EQ(room.GetActiveHints().begin()->second, 0.04f);
}

TEST_F(PlayTest, InventoryItemWithAnAboutTextBlocksClicksUntilItsPickEnds) {
    hero("KEY").useTo({"hall:CHEST"}).about("KEY_ABOUT");
    hero().room(kRoom).iSpyLine("line", {"CUP"});
    CRoomBase& room = playRoom(row({"KEY", "CUP"}),
                               itemsIni({{"KEY", "IsQuestItem = Inventory\n"}, {"CUP", "IsISpyItem = 1\n"}}));
    CSpyItem* key = room.GetItem("KEY");
    // An item with an about text goes to ROOM_PICKING and shows the block widget instead of acting
    // on later clicks. No picked item exists until its animation ends.
    EXPECT_EQ(click(room, cx(0), kY), ROOM_PICKING);
    EXPECT_TRUE(blockWidget.IsVisible());
    EXPECT_EQ(room.GetPickedItem(), nullptr);
    // A press and release on CUP while the key's pick runs: the pending pick count stays at one
    // and CUP is not disabled, so the click was not taken.
    frame(room, cx(1), kY, true, 0.0f);
    frame(room, cx(1), kY, false, 0.0f);
    EXPECT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_FALSE(room.GetItem("CUP")->IsDisabled());

    int frames = 0;
    while (room.GetState() == ROOM_PICKING && frames < 50) {
        frame(room, 300, 200);
        ++frames;
    }
    // The same 39 frames as the plain pick. When the pick ends, the room turns to ROOM_PICKED, the
    // key's colour is back to its start colour and the block widget is hidden.
    EXPECT_EQ(frames, 39);
    EXPECT_EQ(room.GetState(), ROOM_PICKED);
    EXPECT_EQ(room.GetPickedItem(), key);
    EXPECT_FALSE(blockWidget.IsVisible());
    EXPECT_EQ(key->GetColor(), key->GetStartColor());
    room.PutPickedItemToInventory();
    EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem("KEY"));
}

TEST_F(PlayTest, PickNotByClickIsHandedOverAtOnce) {
    hero("KEY").useTo({"hall:CHEST"}).about("KEY_ABOUT");
    CRoomBase& room = playRoom(row({"KEY"}), itemsIni({{"KEY", "IsQuestItem = Inventory\n"}}));
    CSpyItem* key = room.GetItem("KEY");
    // With false as the second argument no animation is queued, so the room is in ROOM_PICKED at
    // once and has no pending pick.
    EXPECT_TRUE(room.PickItem(key, false));
    EXPECT_EQ(room.GetState(), ROOM_PICKED);
    EXPECT_EQ(room.GetPickedItem(), key);
    EXPECT_TRUE(room.GetPendingPicks().empty());
    EXPECT_FALSE(room.PickItem(room.GetItem("KEY"), false));  // only a playing room picks
}

TEST_F(PlayTest, PickedItemsGoToTheInventoryUnlessUsedNowhere) {
    CRoomBase& room =
        playRoom(row({"KEY", "GEM", "RING"}),
                 itemsIni({{"KEY", "IsQuestItem = Inventory\n"},
                           {"GEM", "IsQuestItem = Inventory\n"},
                           {"RING", "IsQuestItem = Inventory\n"}}));
    room.GetPropertys().canSolve = true;
    // Each case picks and hands over one item. useTo "NONE" keeps the item out of the inventory
    // but still scores, while an item picked after Solve scores nothing. In every case the item
    // ends marked in the inventory, invisible and enabled.
    struct Case {
        const char* item;
        const char* useTo;
        bool solveFirst;
        bool inInventory;
        int32_t gain;
    };
    const Case cases[] = {
        {"KEY", "hall:CHEST", false, true, 7},
        {"GEM", "NONE", false, false, 7},
        {"RING", "hall:CHEST", true, true, 0},  // no score once the room was solved
    };
    CPersonage* p = personages.GetCurrentPersonage();
    for (const Case& c : cases) {
        // Solve is called before that item's record is set, so the last case is the only one
        // picked in a solved room.
        if (c.solveFirst) room.Solve();
        hero(c.item).useTo({c.useTo}).scores(7, 0);
        const int32_t before = ui.panel.GetScore();
        CSpyItem* item = room.GetItem(c.item);
        ASSERT_TRUE(room.PickItem(item, false)) << c.item;
        room.PutPickedItemToInventory();
        EXPECT_EQ(room.GetState(), ROOM_ACTIVE) << c.item;
        EXPECT_EQ(p->GetInventory().HasItem(c.item), c.inInventory) << c.item;
        EXPECT_TRUE(item->IsInInventory()) << c.item;
        EXPECT_FALSE(item->IsVisible()) << c.item;
        EXPECT_FALSE(item->IsDisabled()) << c.item;
        EXPECT_EQ(ui.panel.GetScore() - before, c.gain) << c.item;
    }
}

TEST_F(PlayTest, EvidencePlaysTheClueSoundAndShowsItsAboutText) {
    // clickUse "EVIDENCE" makes the click play the clue sound in place of the quest pick sound.
    // The about text is shown while the pick still runs.
    hero("CLUE").useTo({"hall:CHEST"}).clickUse("EVIDENCE").about("CLUE_ABOUT");
    CRoomBase& room = playRoom(row({"CLUE"}), itemsIni({{"CLUE", "IsQuestItem = Inventory\n"}}));
    EXPECT_EQ(click(room, cx(0), kY), ROOM_ACTIVE);
    EXPECT_TRUE(playing(room.GetGlobalSound(CRoomBase::SOUND_CLUE)));
    EXPECT_FALSE(playing(room.GetGlobalSound(CRoomBase::SOUND_QUEST_PICK)));
    EXPECT_EQ(ui.message.GetTextId(), "CLUE_ABOUT");
    EXPECT_EQ(room.GetPendingPicks().size(), 1u);
}

TEST_F(PlayTest, ClicksAnswerBySoundSignAndText) {
    // A room of its own for the item carried in from elsewhere.
    writePlayRoom("attic", row({"ROPE"}), itemsIni({{"ROPE", "IsQuestItem = Inventory\n"}}));
    hero("KEY").useTo({"hall:CHEST"}).successApply("OPENED").scores(0, 5);
    hero("CHEST").badUse("CHEST_LOCKED");
    game.personage(kHero).item("attic:ROPE").badUse("ROPE_NO");
    CRoomBase& room = playRoom(
        row({"VASE", "CHEST", "KEY"}),
        itemsIni({{"VASE", ""}, {"CHEST", "UsedItem = KEY\n"}, {"KEY", "IsQuestItem = Inventory\nNotVanishOnApply = 1\n"}}));
    CRoomBase& attic = initRoom("attic");
    attic.Reset();
    // The panel spans y from 280 to 368 across the width, so the point (300, 290) lies over it.
    panelWidget.SetAreaRect(rect(0, 280, 1024, 88));
    CSpyItem* key = room.GetItem("KEY");
    CSpyItem* rope = attic.GetItem("ROPE");
    aSound* bad = room.GetBadClickSound();
    aSound* message = room.GetGlobalSound(CRoomBase::SOUND_MESSAGE);
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(message, nullptr);

    // messageWindow and messageSound set up a shown text or a playing message sound before the
    // press. sound and signs give the expected bad-click sound and the count of new signs. text,
    // group and gain give the expected message and score change.
    struct Case {
        const char* what;
        CSpyItem* cursor;
        int x, y;
        bool messageWindow;
        bool messageSound;
        bool sound;
        std::size_t signs;
        const char* text;
        const char* group;
        int32_t gain;
    };
    // Only the cases with a cursor item leave a sign. A miss on empty space always sounds, and
    // clicks over the message window, the panel or outside the view do nothing. A playing message
    // sound silences the failure, and the refused use shows the rope's text from its own room
    // "attic".
    const Case cases[] = {
        {"empty space", nullptr, 300, 200, false, false, true, 0, "", "", 0},
        {"empty space with an item", key, 300, 200, false, false, true, 1, "", "", 0},
        {"over the message window", key, 260, 110, true, false, false, 0, "", "", 0},
        {"over the panel", key, 300, 290, false, false, false, 0, "", "", 0},
        {"outside the view", key, 600, 100, false, false, false, 0, "", "", 0},
        {"locked item", nullptr, cx(1), kY, false, false, false, 0, "CHEST_LOCKED", kRoom, 0},
        {"failure while the message sound plays", nullptr, cx(0), kY, false, true, false, 0, "", "", 0},
        {"refused use", rope, cx(1), kY, false, false, true, 1, "ROPE_NO", "attic", 0},
        {"use", key, cx(1), kY, false, false, false, 0, "OPENED", kRoom, 5},
    };
    for (const Case& c : cases) {
        // Each case resets the cursor item, stops both sounds and hides the message, then counts
        // the signs and the score. This makes every expectation a difference caused by this case
        // alone.
        room.SetCursorItem(c.cursor, nullptr, nullptr);
        stop(bad);
        stop(message);
        const std::size_t signs = room.GetBadClickSigns().size();
        const int32_t score = ui.panel.GetScore();
        ui.message.Hide();
        if (c.messageWindow) ui.message.ShowText("SOMETHING", kRoom);
        if (c.messageSound) message->play(false);
        frame(room, c.x, c.y, true, 0.0f);
        EXPECT_EQ(playing(bad), c.sound) << c.what;
        EXPECT_EQ(room.GetBadClickSigns().size() - signs, c.signs) << c.what;
        if (*c.text != 0) {
            EXPECT_EQ(ui.message.GetTextId(), c.text) << c.what;
            EXPECT_EQ(ui.message.GetTextGroup(), c.group) << c.what;
        } else if (!c.messageWindow) {
            EXPECT_FALSE(ui.message.IsVisible()) << c.what;
        }
        EXPECT_EQ(ui.panel.GetScore() - score, c.gain) << c.what;
        // The release frame leaves the mouse up, so the next case's press is a fresh click.
        frame(room, c.x, c.y, false, 0.0f);
    }
    // The successful use took the key off the mouse and back into the inventory.
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(blockWidget.IsVisible());
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem("KEY"));
}

TEST_F(PlayTest, CursorImageAndHotSpots) {
    writePlayRoom("attic", row({"ROPE", "BIGROPE"}),
                  itemsIni({{"ROPE", "IsQuestItem = Inventory\n"}, {"BIGROPE", ""}}));
    CRoomBase& room = playRoom(row({"KEY", "BIGKEY"}),
                               itemsIni({{"KEY", "IsQuestItem = Cursor\nCursorHotSpot = 3, 4\n"},
                                         {"BIGKEY", "CursorHotSpot = 5, 5\n"}}));
    CRoomBase& attic = initRoom("attic");
    attic.Reset();
    CSpyItem* key = room.GetItem("KEY");
    CSpyItem* rope = attic.GetItem("ROPE");
    struct Case {
        CSpyItem* item;
        const char* bigItem;  // of the record "hall:<item>"
        CSpyItem* image;
    };
    // cursorBigItem picks the image shown on the mouse. A bare name is looked up in the cursor
    // item's own room and a "room:item" name in that room, while an empty name gives no image.
    const Case cases[] = {
        {key, "BIGKEY", room.GetItem("BIGKEY")},
        {rope, "BIGROPE", attic.GetItem("BIGROPE")},  // the room part defaults to the item's own room
        {rope, "hall:BIGKEY", room.GetItem("BIGKEY")},
        {key, "", nullptr},
    };
    for (const Case& c : cases) {
        hero(c.item->GetKeyRef().GetItemName()).cursorBigItem(c.bigItem);
        room.SetCursorItem(c.item, nullptr, nullptr);
        EXPECT_EQ(room.GetCursorImage(), c.image) << c.bigItem;
        EXPECT_TRUE(blockWidget.IsVisible());
        room.SetCursorItem(nullptr, nullptr, nullptr);
        EXPECT_FALSE(blockWidget.IsVisible());
    }

    // Positions: the image follows the mouse inside the view, the item outside it.
    CSpyItem* big = room.GetItem("BIGKEY");
    const auto at = [](const CSpyItem* item) { return std::make_pair(item->GetPos().x, item->GetPos().y); };
    frame(room, 100, 100);
    room.SetCursorItem(key, nullptr, nullptr);
    // The key's hot spot is 3, 4, so the mouse at 100, 100 puts the key at 97, 96.
    EXPECT_EQ(at(key), std::make_pair(97.0f, 96.0f));  // mouse minus the item's own hot spot
    room.SetCursorItem(key, big, std::make_shared<aVector2>(aVector2{1.0f, 2.0f}));
    EXPECT_EQ(at(big), std::make_pair(101.0f, 102.0f));  // mouse plus the hot spot given
    room.SetCursorItem(key, big, nullptr);
    // With no hot spot passed, the image uses its own CursorHotSpot of 5, 5: 100 - 5 = 95 on both
    // axes.
    EXPECT_EQ(at(big), std::make_pair(95.0f, 95.0f));
    frame(room, 500, 100);
    // At x 500 the mouse has left the view. The key is drawn at the mouse less its hot spot, 497,
    // 96, and the image is not used.
    EXPECT_EQ(at(key), std::make_pair(497.0f, 96.0f));

    // "HideCursorInRoom" hides the system cursor over the room until the item is dropped.
    hero("KEY").cursorBigItem("", true);
    room.SetCursorItem(key, nullptr, nullptr);
    EXPECT_FALSE(room.IsSystemCursorInView());
    room.SetCursorItem(nullptr, nullptr, nullptr);
    EXPECT_TRUE(room.IsSystemCursorInView());
}

// The cursor image is updated as an item of its own (here its flash runs on) and stays hidden.
TEST_F(PlayTest, CursorImageRunsItsOwnUpdateWhileHidden) {
    CRoomBase& room = playRoom(row({"KEY", "BIGKEY"}),
                               itemsIni({{"KEY", "IsQuestItem = Cursor\n"}, {"BIGKEY", "Visible = 0\nFlash = Rapid\n"}}));
    CSpyItem* big = room.GetItem("BIGKEY");
    hero("KEY").cursorBigItem("BIGKEY");
    frame(room, 100, 100);
    room.SetCursorItem(room.GetItem("KEY"), nullptr, nullptr);
    ASSERT_EQ(room.GetCursorImage(), big);
    // A frame of 0.25 advances the hidden image's flash phase by exactly that time, while its
    // Visible = 0 still holds.
    frame(room, 100, 100, false, 0.25f);
    EXPECT_FLOAT_EQ(big->GetFlashPhase(), 0.25f);
    EXPECT_FALSE(big->IsVisible());
}

// Two picks that end in the same frame are handed over one after the other.
TEST_F(PlayTest, PicksEndingInOneFrameAreHandedOverInTurn) {
    hero("BAG").useTo({"hall:CHEST"});
    hero("RING").useTo({"hall:CHEST"});
    CRoomBase& room = playRoom(row({"BAG", "RING"}),
                               itemsIni({{"BAG", "IsQuestItem = Inventory\n"}, {"RING", "IsQuestItem = Inventory\n"}}));
    // Both picks start with the click animation. The first frame of 2.0 takes both timers past
    // their end, yet only BAG is handed over in that frame.
    ASSERT_TRUE(room.PickItem(room.GetItem("BAG"), true));
    ASSERT_TRUE(room.PickItem(room.GetItem("RING"), true));
    std::vector<std::string> handed;
    for (int f = 0; f < 3; ++f) {
        // Frames that return anything but ROOM_PICKED hand nothing over. RING comes out in the
        // next 0.04 frame, after BAG has been put away.
        if (frame(room, 300, 200, false, f == 0 ? 2.0f : 0.04f) != ROOM_PICKED) continue;
        handed.push_back(room.GetPickedItem()->GetKeyRef().GetItemName());
        room.PutPickedItemToInventory();
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"BAG", "RING"}));
    for (const char* name : {"BAG", "RING"}) {
        EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem(name)) << name;
        EXPECT_FALSE(room.GetItem(name)->IsDisabled()) << name;
    }
}

TEST_F(PlayTest, DoorThatOpensItselfIsClickedByTheFrame) {
    hero("DOOR").useTo({"ONESELF"});
    CRoomBase& room = playRoom(row({"DOOR"}),
                               "[DOOR]\nClass = Door\nObject = DOOR\nUseRoom = study\nUsedItem = KEY\n"
                               "AutoActivateOnUnlock = 1\n");
    CSpyItem* door = room.GetItem("DOOR");
    // Before the key is applied the door is locked and the frame stays ROOM_ACTIVE.
    EXPECT_EQ(frame(room, 300, 200), ROOM_ACTIVE);
    ASSERT_TRUE(door->ApplyItem("KEY"));
    // AutoActivateOnUnlock makes the frame after the unlock act as a click on the door. This
    // leaves through UseRoom, whose name GetExitRoomName returns.
    EXPECT_EQ(frame(room, 300, 200), ROOM_EXIT);
    EXPECT_EQ(room.GetExitRoomName(), "study");
}

TEST_F(PlayTest, PuzzleRoomsQueueRefusalSignsByTheirOwnName) {
    CRoomBase& room = playRoom(row({"CUP"}), itemsIni({{"CUP", ""}}));
    // The point 50, 40 less half the sign's side of 4 gives 48, 38.
    room.SetPickedItemTarget(50.0f, 40.0f);
    ASSERT_EQ(room.GetBadClickSigns().size(), 1u);
    EXPECT_EQ(room.GetBadClickSigns().back().x, 48.0f);  // the 4 x 4 sign centred on the point
    EXPECT_EQ(room.GetBadClickSigns().back().y, 38.0f);
}

TEST_F(PlayTest, PlayingFramesAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    hero().room(kRoom).iSpyLine("line", {"CUP"});
    hero("KEY").useTo({"hall:CHEST"});
    CRoomBase& room = playRoom(
        row({"CUP", "KEY", "CHEST", "LAMP"}),
        itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"KEY", "IsQuestItem = Cursor\n"}, {"CHEST", "UsedItem = KEY\n"}, {"LAMP", ""}}));
    click(room, cx(0), kY);
    room.SetCursorItem(room.GetItem("KEY"), nullptr, nullptr);
    room.StartHintForItem("LAMP");
    for (int s = 0; s < 5; ++s) room.ShowBadClickSign(200.0f, 100.0f + s);
    // Warm-up frames with no time passing let every buffer reach its working size before counting
    // starts. The mouse then moves over the boxes and through seven heights.
    for (int f = 0; f < 3; ++f) frame(room, cx(f), kY, false, 0.0f);
    alloc_counter::Scope scope;
    // 100 frames of 0.01 add 1.3 to the pick timer, from 1.0 to about 2.3, so the pick is still
    // pending at the end. The five signs, whose life is 0.52 by the test above, are all gone by
    // then.
    for (int f = 0; f < 100; ++f) frame(room, cx(f % 4), kY + f % 7, false, 0.01f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_EQ(room.GetActiveHints().size(), 1u);
    EXPECT_TRUE(room.GetBadClickSigns().empty());
}

// The base room's own sections are choices, not faults: a "room_ext.ini" without [Room] or [Hints]
// (most rooms have neither) and a "room.ini" [Room] holding only the class are read silently, the
// hint switches stay on and the room plays.
TEST_F(PlayTest, BaseSectionsMissingAreNormalAndSilent) {
    struct Row {
        const char* what;
        const char* ext;
    };
    const Row rows[] = {
        {"neither section", ""},
        {"no [Room]", "[Hints]\nOneClickItems = KEY\n"},
        {"no [Hints]", "[Room]\nShuffleGroups =\n"},
    };
    // Each row starts from no rooms and an empty log, so a "no section" line can only come from
    // this row's room.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        rooms.ClearRooms();
        log.clear();
        CRoomBase& room = playRoom(row({"KEY"}), itemsIni({{"KEY", "IsQuestItem = Inventory\n"}}), r.ext);
        EXPECT_EQ(countLogged("no section"), 0) << log;
        // Every hint switch must read on when the ini gives none, which is checked over all
        // HINT_FLAG_COUNT flags and named by its ini key.
        for (int i = 0; i < CRoomBase::HINT_FLAG_COUNT; ++i) {
            EXPECT_TRUE(room.GetHintFlag(static_cast<CRoomBase::HintFlag>(i))) << CRoomBase::kHintFlagKeys[i];
        }
        EXPECT_TRUE(room.PickItem(room.GetItem("KEY"), false));
    }
}
