#include "a_resmanager.h"

#include <algorithm>

#include "a_step_clock.h"

#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "platform/pf_time.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "util/a_locale_server.h"

aBaseManager::Progress CResManager::ms_stepRecord;

namespace {

// Load weights: time per byte of each kind of file, relative to one another.
struct WeightRow {
    const char* extension;
    float factor;
};

const WeightRow kImageWeights[] = {
    {"png", 15.230181f}, {"jpg", 40.593037f}, {"jng", 126.943245f}, {"bmp", 17.62885f},
};
const WeightRow kSoundWeights[] = {
    {"ogg", 90.618645f}, {"mp3", 38.64535f}, {"wav", 2.711985f},
};
const WeightRow kMusicWeights[] = {
    {"ogg", 8.430028f}, {"mp3", 1.0f}, {"wav", 2.622646f},
};
const WeightRow kParticleWeights[] = {
    {"psys", 1.0f},
};

// Pictures weigh by their pixels as their header gives them, in the units of the rows above: read
// and decoded, a picture costs some 12 ns a pixel where a music track opens at some 20 ns a unit,
// no picture costs less than reading a file of 2048 pixels does, and a pixel of a picture as large
// as a room's background costs three or four times one of a small picture. The JPEG, BMP, TGA, DDS
// and PPM readers are taken to cost what the PNG reader does; JNG reads a JPEG and its alpha.
struct PixelRow {
    aImageKind kind;
    float perPixel;
};
const PixelRow kPixelWeights[] = {
    {aImageKind::PNG, 0.6f}, {aImageKind::JPEG, 0.6f}, {aImageKind::BMP, 0.6f}, {aImageKind::TGA, 0.6f},
    {aImageKind::DDS, 0.6f}, {aImageKind::PNM, 0.6f},  {aImageKind::JNG, 0.9f},
};
constexpr uint32_t kLeastPixels = 2048;
constexpr uint32_t kLargePixels = 200000;

template <std::size_t N>
void setWeights(aBaseManager& manager, const WeightRow (&rows)[N]) {
    for (const WeightRow& row : rows) {
        manager.SetTypeWeight(row.extension, row.factor, CResManager::MIN_WEIGHT_SIZE);
    }
}

}  // namespace

CResManager::CResManager() : m_fillImage(1, 1) {
    m_imageManager = new aImageManager();
    m_soundManager = new aSoundManager();
    m_localeServer = new aLocaleServer();
    m_musicManager = new aMusicManager();
    m_particleManager = new CParticleManager();
    m_animManager = new CAnimManager();
    m_advAnimManager = new aAdvAnimManager();

    aImage::LockInfo lock;
    if (m_fillImage.Lock(lock)) {
        lock.SetColorAt(0, 0, 0xFFFFFFFFu);
        m_fillImage.Unlock();
    }

    m_particleManager->SetImageManager(m_imageManager, "particles");
    m_animManager->SetImageManager(m_imageManager);
    m_advAnimManager->SetImageManager(m_imageManager);

    setWeights(*m_imageManager, kImageWeights);
    for (const PixelRow& row : kPixelWeights) {
        m_imageManager->SetPixelWeight(row.kind, row.perPixel, kLeastPixels, kLargePixels);
    }
    setWeights(*m_soundManager, kSoundWeights);
    setWeights(*m_musicManager, kMusicWeights);
    setWeights(*m_particleManager, kParticleWeights);

    m_imageManager->SetLoadCallback(&CResManager::OnFileLoaded);
    m_soundManager->SetLoadCallback(&CResManager::OnFileLoaded);
    m_musicManager->SetLoadCallback(&CResManager::OnFileLoaded);
    m_particleManager->SetLoadCallback(&CResManager::OnFileLoaded);
}

CResManager::~CResManager() {
    // Particles and animations hold images of the image manager: they go first.
    delete m_particleManager;
    m_particleManager = nullptr;
    delete m_animManager;
    m_animManager = nullptr;
    delete m_advAnimManager;
    m_advAnimManager = nullptr;
    delete m_imageManager;
    m_imageManager = nullptr;
    delete m_musicManager;  // stops the music thread
    m_musicManager = nullptr;
    delete m_soundManager;
    m_soundManager = nullptr;
    delete m_localeServer;
    m_localeServer = nullptr;
    m_weights.clear();
}

void CResManager::OnFileLoaded(const char* fileName) {
    CResManager* hub = getSingleton();
    if (hub != nullptr && hub->m_listener) {
        hub->m_listener(fileName != nullptr ? fileName : "");
    }
}

std::u16string CResManager::GetString(const char* key, const char* group) const {
    return m_localeServer->getString(key, group);
}

aParticleSystem* CResManager::GetParticle(const char* name, const char* group) const {
    return m_particleManager->GetParticle(name, group);
}

void CResManager::DrawFilledRect(const aVector2& position, float width, float height, uint32_t colour, float angle,
                                 bool clipGlow) {
    aRect source;
    source.Set(0, 0, 1, 1);
    const aVector2 scale{width, height};
    m_fillImage.Draw(position, source, colour, &scale, angle, nullptr, clipGlow);
}

void CResManager::ClearTasks() {
    m_imageManager->ClearTask();
    m_soundManager->ClearTask();
    m_musicManager->ClearTask();
    m_particleManager->ClearTask();
    m_animManager->ClearTasks();
    m_advAnimManager->ClearTask();
}

void CResManager::StartLoading() {
    PrepareLoading();
    m_imageManager->ResetTaskCursor();
    m_soundManager->ResetTaskCursor();
    m_musicManager->ResetTaskCursor();
}

void CResManager::PrepareLoading() {
    m_loadedWeight = 0.0f;
    m_done = false;
    m_weights.clear();
    m_imageManager->GetTaskWeights(m_weights);
    m_soundManager->GetTaskWeights(m_weights);
    m_musicManager->GetTaskWeights(m_weights);
    float total = 0.0f;
    for (float weight : m_weights) {
        total += weight;
    }
    m_totalWeight = total;
}

void CResManager::LoadStep() {
    aBaseManager::Progress& record = ms_stepRecord;
    record.startTime = step_clock::nowMs();
    record.loadedWeight = 0.0f;
    record.budget = STEP_BUDGET_MS;

    // A manager that ran in this step loaded at least one file, possibly past the budget: the next
    // one starts in the same step only while time is left.
    bool ran = false;
    const auto mayStart = [&]() { return !ran || step_clock::nowMs() - record.startTime < record.budget; };

    if (m_musicManager->IsTaskPending()) {
        m_musicManager->ExecuteTaskTimed(m_weights, record);
        ran = true;
    }
    const bool musicPending = m_musicManager->IsTaskPending();
    if (!musicPending && m_imageManager->IsTaskPending() && mayStart()) {
        m_imageManager->ExecuteTaskTimed(m_weights, record);
        ran = true;
    }
    const bool imagesPending = m_imageManager->IsTaskPending();
    if (!musicPending && !imagesPending && m_soundManager->IsTaskPending() && mayStart()) {
        m_soundManager->ExecuteTaskTimed(m_weights, record);
        ran = true;
    }
    if (!musicPending && !imagesPending && !m_soundManager->IsTaskPending() && mayStart()) {
        m_particleManager->ExecuteTask();
        m_animManager->LoadTasks();
        m_advAnimManager->ExecuteTask();
        m_done = true;
    }
    m_loadedWeight += record.loadedWeight;
    // Every weight handed on: the sum in steps may differ from the total by a rounding step.
    if (m_weights.empty()) {
        m_loadedWeight = m_totalWeight;
    }
}

float CResManager::GetProgress() const {
    // Nothing with a weight queued (nothing at all, or only particles and animations): complete.
    if (!(m_totalWeight > 0.0f)) {
        return 1.0f;
    }
    // The weights are summed in another order than they are loaded in: the quotient may pass 1 by
    // a rounding step.
    return std::clamp(m_loadedWeight / m_totalWeight, 0.0f, 1.0f);
}
