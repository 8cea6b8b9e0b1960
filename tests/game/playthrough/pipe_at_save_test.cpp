// A named pipe left at the saved game's name between two starts, played through the program's own
// input: "Play" does not wait on the pipe for a writer that never comes. The player is told, as for
// any saved game that cannot be read, and the new game starts.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Investigation/CSpyMain.h"
#include "Shell/cMainShell.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

// Watches the frames of a run while a pipe lies in the game's way. When no frame has ended for
// `still` (wall time), the program is taken to wait on the pipe: the watch opens the pipe's other end
// for a moment, which lets a reader held in its open go on, and notes it; the test then fails
// instead of hanging. A program that never holds the pipe open is never disturbed.
class PipeWatch {
public:
    PipeWatch(PlaythroughDriver& run, std::string pipe, std::chrono::seconds still)
        : m_pipe(std::move(pipe)), m_still(still) {
        // The run keeps its probe beyond the watch: the count is shared.
        run.addProbe("frames watched", [frames = m_frames] {
            frames->fetch_add(1, std::memory_order_relaxed);
            return std::string();
        });
        m_thread = std::thread([this] { watch(); });
    }
    ~PipeWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // How many times the program had to be let go.
    int held() const { return m_held.load(); }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        long seen = m_frames->load();
        auto since = std::chrono::steady_clock::now();
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_done; })) {
            const long now = m_frames->load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (std::chrono::steady_clock::now() - since < m_still) continue;
            // A writer's open that does not wait succeeds only while a reader has the pipe open.
            const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                ++m_held;
                since = std::chrono::steady_clock::now();
            }
        }
    }

    std::string m_pipe;
    std::chrono::seconds m_still;
    std::shared_ptr<std::atomic<long>> m_frames = std::make_shared<std::atomic<long>>(0);
    std::atomic<int> m_held{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

// The player "Tester" starts a game and closes the window (the game is saved); before the next
// start a named pipe takes the saved game's place. "Play" tells the player that the saved game
// could not be read and names the copy it is kept as; closing that message starts the new game's
// intro. No frame waits on the pipe.
TEST(PipeAtSave, PlayIsNotHeldByAPipeAtTheSavesName) {
    PlaythroughWorld world;
    std::string save;
    saveAsTheWindowCloses(world, save);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::is_regular_file(save)) << save;
    std::filesystem::remove(save);
    ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0) << save;
    const std::string kept = save + ".bad";

    PlaythroughDriver run(world);
    PipeWatch watch(run, save, std::chrono::seconds(30));
    ASSERT_TRUE(playToTheNotice(run, "the message on the refused save"));
    EXPECT_EQ(watch.held(), 0) << "the game waited on the pipe at " << save;
    const std::string notice = toUtf8(widgetText(run, "Message/text"));
    EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
    EXPECT_NE(notice.find(std::filesystem::path(kept).filename().string() + ","), std::string::npos)
        << "the copy named: " << notice;
    EXPECT_TRUE(std::filesystem::is_fifo(kept)) << "the pipe kept as it was, as " << kept;
    EXPECT_TRUE(logged(world, ("the saved game could not be continued and is kept as \"" + kept + "\"").c_str()));
    // The message waits for the player.
    run.frames(50);
    EXPECT_TRUE(run.isShown("Message"));
    keepScreen(run, "pipe_at_save_told");

    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    // The new game's intro: its own message in the study.
    ASSERT_TRUE(run.waitUntil("the intro's message", [&] {
        return run.isShown("Message") && toUtf8(widgetText(run, "Message/text")) != notice;
    }));
    keepScreen(run, "pipe_at_save_new_game");
    EXPECT_EQ(watch.held(), 0) << "the game waited on the pipe at " << save;
    EXPECT_EQ(run.finish(), 1);
}
