/*
 * Checks a personages manager built from an in-memory settings file: which personages it holds,
 * which are active and which is current, how that state passes through SaveBlock and LoadBlock,
 * and what it logs for lists it cannot use. The fixture routes the log into a string for each test
 * and builds the manager through CreatePersonages. Each table of cases runs in order, so every row
 * starts from the state the rows above it left. The last test checks that loading a pool replaces
 * each saved room whole, keeps rooms the data does not name, and leaves everything as it was when
 * the room count is corrupt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Personages/CPersonagesManager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

class ManagerTest : public ::testing::Test {
protected:
    // Capture starts before any step so every message lands in log; TearDown points the log away
    // from this string, which dies with the fixture.
    void SetUp() override { log_setCapture(&log); }
    void TearDown() override { log_setCapture(nullptr); }
    void create(const std::string& text) {
        aOptionsFile settings;
        // The file name given here is the one the log lines quote, as the second test expects.
        settings.loadFromMemory(text.data(), text.size(), "_investigation.ini");
        manager.CreatePersonages(settings, nullptr, nullptr);
    }
    // "-" means no current personage, the same mark the case tables use.
    std::string current() const {
        return manager.GetCurrentPersonage() != nullptr ? manager.GetCurrentPersonage()->GetName() : "-";
    }
    std::string active() const {
        // Each name is followed by a space, so "Bob Anna " means Bob then Anna in the manager's
        // order.
        std::string out;
        for (const auto& n : manager.GetActiveNames()) out += n + " ";
        return out;
    }
    std::string log;
    CPersonagesManager manager;
};

}  // namespace

TEST_F(ManagerTest, ActiveAndCurrentPersonages) {
    // The list is split on commas and spaces alike, so "Anna, Bob Carl" yields the three names
    // checked next.
    create("[Personages]\nPersonagesList = Anna, Bob Carl\nStartPersonages = Bob\n");
    EXPECT_EQ(manager.GetPersonageNames(), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    EXPECT_EQ(manager.GetPersonage("Carl")->GetOwner(), &manager);
    EXPECT_EQ(manager.GetPersonage("Carl")->GetInventory().GetName(), "Inventory : Carl");
    // ResetPersonages returns the new current personage, here Bob, the only start personage.
    EXPECT_EQ(manager.ResetPersonages(false), manager.GetPersonage("Bob"));

    struct Case {
        const char* what;
        std::function<bool(CPersonagesManager&)> act;
        bool result;
        const char* current;
        const char* active;
    };
    // Rows share one manager: a repeated activation keeps a single entry and still returns true;
    // selecting the inactive Carl leaves Bob current; deactivating Bob drops him from the active
    // list yet keeps him current until Anna is selected.
    const Case cases[] = {
        {"activate", [](CPersonagesManager& m) { return m.ActivatePersonage("Anna"); }, true, "Bob", "Bob Anna "},
        {"activate twice", [](CPersonagesManager& m) { return m.ActivatePersonage("Anna"); }, true, "Bob", "Bob Anna "},
        {"activate unknown", [](CPersonagesManager& m) { return m.ActivatePersonage("Zed"); }, false, "Bob", "Bob Anna "},
        {"select inactive",
         [](CPersonagesManager& m) {
             m.SetCurrentPersonage(std::string("Carl"));
             return true;
         },
         true, "Bob", "Bob Anna "},
        {"deactivate current", [](CPersonagesManager& m) { return m.DeactivatePersonage("Bob"); }, true, "Bob", "Anna "},
        {"deactivate again", [](CPersonagesManager& m) { return m.DeactivatePersonage("Bob"); }, false, "Bob", "Anna "},
        {"select active",
         [](CPersonagesManager& m) {
             m.SetCurrentPersonage(std::string("Anna"));
             return true;
         },
         true, "Anna", "Anna "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.act(manager), c.result) << c.what;
        EXPECT_EQ(current(), c.current) << c.what;
        EXPECT_EQ(active(), c.active) << c.what;
    }

    // Saved and loaded over a manager of the same personages.
    aPayloadWriter out;
    // Saved after the table, so the block holds Anna as current and as the only active personage.
    manager.SaveBlock(out);
    CPersonagesManager other;
    // The loading manager needs the same personages already added, since the block names them
    // rather than creating them.
    for (const char* n : {"Anna", "Bob", "Carl"}) other.AddPersonage(n);
    aPayloadReader in(out.data(), out.position());
    ASSERT_TRUE(other.LoadBlock(in));
    EXPECT_EQ(other.GetCurrentPersonage(), other.GetPersonage("Anna"));
    EXPECT_EQ(other.GetActiveNames(), std::vector<std::string>{"Anna"});

    // Clear drops the personages and the current one, so lookups return nullptr afterwards.
    manager.Clear();
    EXPECT_EQ(current(), "-");
    EXPECT_TRUE(manager.GetPersonageNames().empty());
    EXPECT_EQ(manager.GetPersonage("Anna"), nullptr);
}

// A list the manager cannot use is told in one line and play goes on its neutral value: the
// personages it starts with, the first personage; with neither, no current personage.
TEST_F(ManagerTest, ListsItCannotUseToldOnceEach) {
    // Every expected message follows this prefix; any field before a tab in a log line is stripped
    // below.
    const std::string at = "CPersonagesManager::CreatePersonages(). file '_investigation.ini' [Personages]: ";
    struct Case {
        const char* settings;
        std::vector<std::string> lines;
        const char* current;  // after a reset; "-" none
    };
    const Case cases[] = {
        {"[Personages]\nPersonagesList =\nStartPersonages = Bob\n",
         {"PersonagesList '' is given empty: the personages are those of StartPersonages."}, "Bob"},
        {"[Personages]\nStartPersonages = Bob\n",
         {"PersonagesList '' is not given: the personages are those of StartPersonages."}, "Bob"},
        {"[Personages]\nPersonagesList = Anna\nStartPersonages =\n",
         {"StartPersonages '' is given empty: starts with 'Anna'."}, "Anna"},
        {"[Personages]\nPersonagesList = Anna\nStartPersonages = Zed\n",
         {"StartPersonages 'Zed' names no personage of PersonagesList: left out; starts with 'Anna'."}, "Anna"},
        {"[Personages]\nPersonagesList = Anna, Bob\nStartPersonages = Zed, Bob\n",
         {"StartPersonages 'Zed' names no personage of PersonagesList: left out."}, "Bob"},
        {"[Personages]\nPersonagesList =\nStartPersonages =\n",
         {"PersonagesList '' is given empty: the personages are those of StartPersonages.",
          "StartPersonages '' is given empty: the investigation has no personage."},
         "-"},
        {"[Main]\n",
         {"PersonagesList '' is not given: the personages are those of StartPersonages.",
          "StartPersonages '' is not given: the investigation has no personage."},
         "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        log.clear();
        CPersonagesManager m;
        aOptionsFile settings;
        settings.loadFromMemory(c.settings, std::strlen(c.settings), "_investigation.ini");
        m.CreatePersonages(settings, nullptr, nullptr);
        std::string expected;
        for (const std::string& line : c.lines) expected += at + line + "\n";
        std::string told;
        // Splits the captured log into lines and keeps only the text after the first tab, so only
        // message text is compared; a last line without a newline still counts.
        for (std::size_t p = 0; p < log.size();) {
            std::size_t end = log.find('\n', p);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(p, end - p);
            const std::size_t tab = line.find('\t');
            told += (tab == std::string::npos ? line : line.substr(tab + 1)) + "\n";
            p = end + 1;
        }
        EXPECT_EQ(told, expected);
        CPersonage* current = m.ResetPersonages(false);
        EXPECT_EQ(current != nullptr ? current->GetName() : "-", c.current);
        // The getter must agree with what ResetPersonages returned.
        EXPECT_EQ(m.GetCurrentPersonage(), current);
        if (current == nullptr) {
            aPayloadWriter out;
            m.SaveBlock(out);
            // With no current personage the block opens with a zero byte, the empty current name.
            EXPECT_EQ(out.data()[0], 0);  // no current name
        }
    }
}

TEST_F(ManagerTest, PoolLoadKeepsRoomsNotSaved) {
    auto& pool = manager.GetISpyPool();
    // The pool maps a room name to indices, each holding a list of groups.
    pool["a"][1] = {CFindItemsGroup("A1", 1, true)};
    pool["b"][0] = {CFindItemsGroup("B0", 1, true), CFindItemsGroup("B1", 1, true)};
    aPayloadWriter out;
    manager.SaveBlock(out);

    CPersonagesManager three;
    auto& p3 = three.GetISpyPool();
    // Index 2 of "a" is absent from the saved data yet gone after loading, so a saved room
    // replaces the whole room; "c", never saved, survives.
    p3["a"][2] = {CFindItemsGroup("OLD", 1, true)};
    p3["b"][0] = {};
    p3["c"][1] = {CFindItemsGroup("C1", 1, true)};
    aPayloadReader in(out.data(), out.position());
    ASSERT_TRUE(three.LoadBlock(in));
    EXPECT_EQ(p3["a"].size(), 1u);
    EXPECT_EQ(p3["a"][1].at(0).GetName(), "A1");
    EXPECT_EQ(p3["b"][0].size(), 2u);
    EXPECT_EQ(p3["c"][1].at(0).GetName(), "C1");

    // A room count no data could hold is refused; nothing changes.
    std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    const size_t roomCount = 1 + 4;  // after the empty current name and the empty active list
    // All four bytes set to 0xFF give the largest 32-bit count, far more rooms than the remaining
    // bytes could hold.
    bytes[roomCount] = bytes[roomCount + 1] = bytes[roomCount + 2] = bytes[roomCount + 3] = 0xFF;
    aPayloadReader bad(bytes.data(), bytes.size());
    // Refused before any room is touched: "b" and "c" keep what the previous load left.
    EXPECT_FALSE(three.LoadBlock(bad));
    EXPECT_EQ(p3["c"][1].at(0).GetName(), "C1");
    EXPECT_EQ(p3["b"][0].size(), 2u);
}
