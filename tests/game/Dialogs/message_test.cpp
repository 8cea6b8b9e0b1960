#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../ostrel/sound/sound_fixtures.h"
#include "alloc_counter.h"
#include "Dialogs/CDialogMessage.h"
#include "dialogs_fixture.h"
#include "gui_static_image.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "test_clock.h"
#include "util/a_payload.h"
#include "util/a_save_load.h"

namespace {

// The window at (100, 500), 400 x 100, on a 1024 x 768 screen: its text at (10, 10) inside it.
const char* const kLayout =
    "widget Message\n{\n  AreaRect 100 500 400 100\n"
    "  statictext text\n  {\n    AreaRect 10 10 300 40\n    Font fake\n    TextNormalColor FFFFFFFF\n  }\n"
    "  widget Close\n  {\n    AreaRect 360 10 30 30\n  }\n"
    "  staticimage PersIcon\n  {\n    AreaRect 320 50 40 40\n  }\n}\n";

class MessageTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override {
        platform::Audio::setOutput(platform::AudioOutput::None);
        DialogsFixture::SetUp();
        layout(kLayout);
        texts("hello \"Hello\"\nother \"Other\"\nhi \"Hi\"\n", "inv");
        const std::vector<uint8_t> wav = soundtest::wavSilence(0.5);
        std::ofstream(dir.folder() + "message_appear.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        hub->GetSoundManager()->LoadFile(dir.folder().c_str(), "message_appear.wav 1", "");
        sound = hub->GetSoundManager()->GetSound("message_appear", "");
        picture("Ann_icon", "", 40, 30);
        message.Init();
        log.clear();
    }
    void TearDown() override {
        DialogsFixture::TearDown();
        platform::Audio::setOutput(platform::AudioOutput::Device);
    }

    GUI::Widget* window() const { return widget("Message"); }
    // The words drawn by rendering the whole tree.
    std::vector<std::string> drawn() {
        rec->calls.clear();
        render();
        return words();
    }
    // The appear sound went off since the last call.
    bool sounded() {
        const bool playing = sound != nullptr && sound->isPlaying();
        if (sound != nullptr) sound->stop();
        return playing;
    }
    static std::string iconOf(const GUI::Widget* w) {
        const auto* image = dynamic_cast<const GUI::StaticImage*>(w);
        if (image == nullptr || image->GetImage() == nullptr) return "none";
        return std::to_string(image->GetImage()->GetWidth()) + "x" + std::to_string(image->GetImage()->GetHeight());
    }

    TestClock clock;
    aSound* sound = nullptr;
    CDialogMessage message;
};

TEST_F(MessageTest, ShowSlidesUpFromTheBottomEdgeWhileItFadesIn) {
    ASSERT_NE(sound, nullptr);
    message.ShowText("hello", "inv");
    EXPECT_TRUE(sounded());
    EXPECT_EQ(message.GetState(), 2);
    EXPECT_TRUE(message.IsVisible());
    EXPECT_EQ(window()->GetY(), 768);  // just below the screen
    EXPECT_EQ(window()->GetX(), 100);

    message.Update(1.0f / 6.0f);  // half way: fade 0.5
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_APPEARING);
    EXPECT_EQ(window()->GetY(), 634);  // 768 - (768 - 500) x 0.5
    EXPECT_FLOAT_EQ(window()->GetAlpha(true), 0.5f);
    EXPECT_EQ(drawn(), std::vector<std::string>{"Hello@110,644#80ffffff"});

    message.Update(1.0f / 6.0f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_EQ(drawn(), std::vector<std::string>{"Hello@110,510#ffffffff"});
    message.Update(1.0f);  // steady: nothing moves
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_FALSE(sounded());
}

TEST_F(MessageTest, TheShownTextIsNotRestartedAndTheTimerRunsOn) {
    // The same id while it is shown: nothing, neither slide nor sound.
    message.ShowText("hello", "inv");
    message.Update(0.5f);
    sounded();
    message.ShowText("hello", "inv");
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_FALSE(sounded());
    // Hidden, the same id shows again.
    message.Hide();
    message.ShowText("hello", "inv");
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_APPEARING);
    EXPECT_TRUE(sounded());
    message.Hide();

    // Timed for 30 s and asked again at 20 s: only the time starts again, so it stands 30 s more.
    message.ShowTextTimed("hello", "inv", 30.0f);
    sounded();
    message.Update(0.5f);
    message.Update(19.5f);
    message.ShowTextTimed("hello", "inv", 30.0f);
    EXPECT_FLOAT_EQ(message.GetTimeLeft(), 30.0f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    EXPECT_FALSE(sounded());
    message.Update(29.75f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    message.Update(0.25f);  // 50 s: the time is up, it slides away
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING);
    EXPECT_TRUE(message.IsVisible());
    EXPECT_EQ(window()->GetY(), 701);  // fade 1 - 3 x 0.25 in the same update
    message.Update(0.25f);
    EXPECT_FALSE(message.IsVisible());
    EXPECT_EQ(message.GetState(), 1);
    EXPECT_FALSE(message.IsAutoCloseArmed());

    // A new id while the timer runs keeps the running timer: the new text goes when it runs out.
    message.ShowTextTimed("hello", "inv", 30.0f);
    message.Update(20.0f);
    message.ShowText("other", "inv");
    EXPECT_EQ(message.GetText(), u"Other");
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_APPEARING);
    EXPECT_FLOAT_EQ(message.GetTimeLeft(), 10.0f);
    message.Update(9.75f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    message.Update(0.25f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING);
    message.Hide();

    // A time that runs out while the message still rises is kept until it stands, then closes it.
    message.ShowTextTimed("hi", "inv", 0.1f);
    message.Update(0.2f);
    message.Update(0.2f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    EXPECT_TRUE(message.IsAutoCloseArmed());
    message.Update(0.1f);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING);
}

TEST_F(MessageTest, CloseSlidesOnlyASteadyMessageAway) {
    struct Case {
        const char* what;
        float shownFor;  // seconds of updates after ShowText; < 0: hidden again at once
        int32_t fadeState;
    };
    const Case cases[] = {
        {"while appearing", 0.1f, CDialogMessage::FADE_APPEARING},
        {"hidden", -1.0f, CDialogMessage::FADE_STEADY},
        {"steady", 0.5f, CDialogMessage::FADE_DISAPPEARING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        message.Hide();
        message.ShowText("hello", "inv");
        if (c.shownFor < 0.0f) {
            message.Hide();
        } else {
            message.Update(c.shownFor);
        }
        const int visibleBefore = message.IsVisible();
        message.Close();
        EXPECT_EQ(message.GetFadeState(), c.fadeState);
        EXPECT_EQ(message.IsVisible(), visibleBefore);
    }
    // The steady one sinks back in a third of a second and is hidden at the bottom edge.
    message.Update(1.0f / 6.0f);
    EXPECT_EQ(window()->GetY(), 634);
    EXPECT_FLOAT_EQ(window()->GetAlpha(true), 0.5f);
    message.Update(1.0f / 6.0f);
    EXPECT_FALSE(message.IsVisible());
    EXPECT_FALSE(window()->IsVisible(true));
}

TEST_F(MessageTest, AClickOnTheWindowOrItsCloseButtonHidesAtOnce) {
    for (const char* where : {"window", "Close"}) {
        SCOPED_TRACE(where);
        message.ShowText("hello", "inv");
        message.Update(0.5f);
        ASSERT_TRUE(message.IsVisible());
        if (std::string(where) == "window") {
            click(150, 580);  // over the window, away from its children
        } else {
            click(470, 520);
        }
        EXPECT_FALSE(message.IsVisible());
        EXPECT_EQ(message.GetState(), 1);
        EXPECT_EQ(window()->GetY(), 500);  // gone where it stood, without sliding
        EXPECT_TRUE(drawn().empty());
    }
    // A click while it still rises takes it away as well, and it stops rising.
    message.ShowText("other", "inv");
    fireClick(widget("Close"));
    EXPECT_FALSE(message.IsVisible());
    message.Update(0.5f);
    EXPECT_FALSE(message.IsVisible());
}

TEST_F(MessageTest, AMissingTextSaysSo) {
    message.ShowText("nowhere", "inv");
    EXPECT_EQ(widget("text")->GetText(), u"String 'nowhere' not found!");
    EXPECT_EQ(message.GetTextId(), "nowhere");
}

TEST_F(MessageTest, PersonageIconFromTheUnnamedListOrNone) {
    message.SetPersonageIcon("Ann");
    EXPECT_EQ(iconOf(widget("PersIcon")), "40x30");
    message.SetPersonageIcon("Bob");
    EXPECT_EQ(iconOf(widget("PersIcon")), "none");
    EXPECT_EQ(message.GetIconPersonage(), "Bob");
    EXPECT_FALSE(logged("Cannot find image"));
}

TEST_F(MessageTest, SaveBlockAndAMessageOpenAgainAfterLoading) {
    EXPECT_EQ(message.GetName(), "<DialogMessage>");
    message.SetPersonageIcon("Ann");
    message.ShowTextTimed("hi", "inv", 12.5f);
    message.Update(0.5f);
    sounded();
    SaveLoadSystem system;
    aPayloadWriter out;
    message.SaveSelf(system, out);
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2,    0,    0, 0,                         // shown
                                           0,    0,    0x40, 0x41,                   // 12 s left
                                           1,                                        // armed
                                           0,    0,    0x80, 0x3F,                   // fade 1
                                           0,    0,    0, 0,                         // steady
                                           'H',  0,    'i', 0, 0, 0,                 // the text
                                           'h',  'i',  0,                            // its id
                                           'A',  'n',  'n', 0,                       // the icon's personage
                                           10,   0,    0, 0, 10, 0, 0, 0}));  // the text widget's x, y

    // Something else happened since; loading brings the open message back, steady and silent.
    message.SetPersonageIcon("Bob");
    message.ShowText("other", "inv");
    message.Update(0.1f);
    sounded();
    aPayloadReader in(bytes.data(), bytes.size());
    message.LoadSelf(system, in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(message.IsVisible());
    EXPECT_EQ(message.GetState(), 2);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_STEADY);
    EXPECT_FALSE(sounded());
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_EQ(widget("text")->GetText(), u"Hi");
    EXPECT_EQ(message.GetTextId(), "hi");
    EXPECT_EQ(iconOf(widget("PersIcon")), "40x30");
    EXPECT_FLOAT_EQ(message.GetTimeLeft(), 12.0f);
    EXPECT_EQ(drawn(), std::vector<std::string>{"Hi@110,510#ffffffff"});

    // One saved while sinking goes on sinking from its fade.
    message.Close();
    message.Update(1.0f / 6.0f);
    aPayloadWriter sinking;
    message.SaveSelf(system, sinking);
    message.Hide();
    aPayloadReader again(sinking.data(), sinking.position());
    message.LoadSelf(system, again);
    EXPECT_EQ(message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING);
    EXPECT_EQ(window()->GetY(), 634);
    message.Update(1.0f / 6.0f);
    EXPECT_FALSE(message.IsVisible());

    // A block cut short changes nothing.
    aPayloadReader cut(bytes.data(), 20);
    message.LoadSelf(system, cut);
    EXPECT_FALSE(cut.ok());
    EXPECT_FALSE(message.IsVisible());
    EXPECT_TRUE(logged("CDialogMessage::LoadSelf - the message block is cut short; message kept"));
}

TEST_F(MessageTest, AMessageShownBeforeItsWindowWasFoundGoesOnInIt) {
    CDialogMessage early;
    early.SetRect(aRect{250, 100, 100, 50});  // without a window: where clicks are tested
    early.ShowText("hello", "inv");
    early.Update(1.0f / 6.0f);
    EXPECT_TRUE(early.IsVisible());
    EXPECT_TRUE(early.IsPointInside(260, 110));
    early.Init();
    EXPECT_TRUE(early.IsVisible());
    EXPECT_EQ(early.GetState(), 2);
    EXPECT_EQ(early.GetFadeState(), CDialogMessage::FADE_APPEARING);
    EXPECT_EQ(window()->GetY(), 634);
    EXPECT_EQ(widget("text")->GetText(), u"Hello");
    early.Update(1.0f / 6.0f);
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_TRUE(early.IsPointInside(110, 510));  // now the window's own place
}

TEST_F(MessageTest, ADestroyedDialogPutsItsWindowBack) {
    window()->SetAlpha(0.75f);  // the fixture's dialog, never shown, leaves the window alone
    {
        CDialogMessage own;
        own.Init();
        own.ShowText("hello", "inv");
        own.Update(1.0f / 6.0f);
        ASSERT_EQ(window()->GetY(), 634);
    }
    EXPECT_EQ(window()->GetY(), 500);
    EXPECT_EQ(window()->GetX(), 100);
    EXPECT_FLOAT_EQ(window()->GetAlpha(true), 0.75f);
}

TEST_F(MessageTest, FramesAllocateNothing) {
    message.ShowTextTimed("hello", "inv", 2.0f);
    message.Update(0.01f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 300; ++i) {  // rises, stands, times out and sinks
        message.Update(0.01f);
        if (i < 100) message.ShowText("hello", "inv");
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_FALSE(message.IsVisible());
}

}  // namespace
