#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "a_basemanager.h"
#include "gfx/a_gdi.h"
#include "gfx/a_image.h"
#include "util/a_critical_section.h"
#include "util/a_singleton.h"

class aImageManager;
class aSoundManager;
class aLocaleServer;
class aMusicManager;
class CParticleManager;
class CAnimManager;
class aAdvAnimManager;
class aParticleSystem;

// The resource hub: owns the image, sound, music, particle, animation and layered-animation
// managers, the localised-text server and the 2D primitive drawer, and loads the queued files a few
// at a time while the loading screen is shown. Made by the game right after the graphics and input
// servers (a graphics server must exist: the hub keeps a 1 x 1 white image for filled rectangles).
//
// Loading: queue lists into the managers (aBaseManager::AddListToTask), StartLoading, then one
// LoadStep per frame until IsDone. Music loads first, then images, then sounds, a few files per step
// within a 100 ms budget; particles, animations and layered animations load in one go at the end.
// Main thread only (the music manager's own thread runs beside it).
class CResManager : public aSingleton<CResManager>, public aCriticalSection {
public:
    // Told the file name of every file the image, sound and music managers load.
    using LoadedFileListener = std::function<void(const char* fileName)>;

    // The time one LoadStep may take, in milliseconds.
    static constexpr uint32_t STEP_BUDGET_MS = 100;
    // Files smaller than this weigh as much as a file of this size.
    static constexpr uint32_t MIN_WEIGHT_SIZE = 1024;

    CResManager();
    ~CResManager();
    CResManager(const CResManager&) = delete;
    CResManager& operator=(const CResManager&) = delete;

    aImageManager* GetImageManager() const { return m_imageManager; }
    aSoundManager* GetSoundManager() const { return m_soundManager; }
    aLocaleServer* GetLocaleServer() const { return m_localeServer; }
    aMusicManager* GetMusicManager() const { return m_musicManager; }
    CParticleManager* GetParticleManager() const { return m_particleManager; }
    CAnimManager* GetAnimManager() const { return m_animManager; }
    aAdvAnimManager* GetAdvAnimManager() const { return m_advAnimManager; }
    aGDI* GetGDI() { return &m_gdi; }

    // The load callback of the managers: hands the name to the hub's listener, when there is one.
    static void OnFileLoaded(const char* fileName);
    // None is installed by the game; an empty function removes it.
    void SetLoadedFileListener(LoadedFileListener listener) { m_listener = std::move(listener); }

    // The localised text of the key in the group (empty and logged when missing).
    std::u16string GetString(const char* key, const char* group = "") const;
    // The prototype particle system of that name and list, or null (logged). Copy it at once.
    aParticleSystem* GetParticle(const char* name, const char* group = "") const;

    // The white fill image drawn at the position, scaled to width x height, in the colour, turned by
    // angle radians about the rectangle's centre; clipGlow is handed to aImage::Draw.
    void DrawFilledRect(const aVector2& position, float width, float height, uint32_t colour, float angle = 0.0f,
                        bool clipGlow = false);

    // Empties the tasks of every manager.
    void ClearTasks();
    // PrepareLoading, then the image, sound and music task cursors on their first entries.
    void StartLoading();
    // Gathers the weights of the queued image, sound and music files; nothing loaded, not done.
    void PrepareLoading();
    // Loads what fits in this frame's budget (see the class comment); done once the one-go queues
    // have loaded.
    void LoadStep();
    // Loaded weight / total weight, within 0..1; 1 when nothing with a weight is queued.
    float GetProgress() const;
    bool IsDone() const { return m_done; }

    float GetTotalWeight() const { return m_totalWeight; }
    float GetLoadedWeight() const { return m_loadedWeight; }
    // The weights of the files still to load, in the order they were gathered.
    const aBaseManager::WeightList& GetWeights() const { return m_weights; }
    const aImage& GetFillImage() const { return m_fillImage; }

private:
    aImageManager* m_imageManager = nullptr;
    aSoundManager* m_soundManager = nullptr;
    aLocaleServer* m_localeServer = nullptr;
    aMusicManager* m_musicManager = nullptr;
    CParticleManager* m_particleManager = nullptr;
    CAnimManager* m_animManager = nullptr;
    aAdvAnimManager* m_advAnimManager = nullptr;
    aGDI m_gdi;
    aImage m_fillImage;
    float m_totalWeight = 0.0f;
    float m_loadedWeight = 0.0f;
    bool m_done = false;
    aBaseManager::WeightList m_weights;
    LoadedFileListener m_listener;

    // The record of the step being loaded.
    static aBaseManager::Progress ms_stepRecord;
};
