// A dialog's text that the language files hold empty: the player reads the same placeholder as for a
// missing one, and the log says which text it was, in the locale server's form.

#include <gtest/gtest.h>

#include <string>

#include "Dialogs/CDialogMessage.h"
#include "dialogs_fixture.h"
#include "platform/pf_audio.h"

namespace {

const char* const kLayout =
    "widget Message\n{\n  AreaRect 100 500 400 100\n"
    "  statictext text\n  {\n    AreaRect 10 10 300 40\n    Font fake\n    TextNormalColor FFFFFFFF\n  }\n"
    "  widget Close\n  {\n    AreaRect 360 10 30 30\n  }\n}\n";

class EmptyTextTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override {
        platform::Audio::setOutput(platform::AudioOutput::None);
        DialogsFixture::SetUp();
        layout(kLayout);
        texts("hello \"Hello\"\nblank \"\"\n", "inv");
        texts("plain \"\"\n");
        message.Init();
    }
    void TearDown() override {
        DialogsFixture::TearDown();
        platform::Audio::setOutput(platform::AudioOutput::Device);
    }

    CDialogMessage message;
};

TEST_F(EmptyTextTest, AnEmptyTextShowsThePlaceholderAndIsLogged) {
    struct Row {
        const char* id;
        const char* group;
        std::u16string shown;
        const char* line;  // the one locale line the look-up leaves, or null for none
    };
    const Row rows[] = {
        {"hello", "inv", u"Hello", nullptr},
        {"blank", "inv", u"String 'blank' not found!", "aLocaleServer. String [inv:blank] is empty"},
        {"plain", "", u"String 'plain' not found!", "aLocaleServer. String [plain] is empty"},
        {"nowhere", "inv", u"String 'nowhere' not found!", "aLocaleServer. String [inv:nowhere] not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        log.clear();
        message.ShowText(row.id, row.group);
        EXPECT_EQ(widget("text")->GetText(), row.shown);
        if (row.line == nullptr) {
            EXPECT_FALSE(logged("aLocaleServer. String")) << log;
        } else {
            EXPECT_TRUE(logged(row.line)) << log;
            // One line for one look-up: an empty text is not also reported as missing.
            EXPECT_EQ(log.find("aLocaleServer. String"), log.rfind("aLocaleServer. String")) << log;
        }
    }
}

}  // namespace
