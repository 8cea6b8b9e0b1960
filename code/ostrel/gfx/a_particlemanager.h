#pragma once

#include <map>
#include <memory>
#include <string>

#include "a_basemanager.h"
#include "gfx/a_particle.h"
#include "util/a_string_less.h"

class aImageManager;

// The resource manager for particle systems. Each list line names a ".psys" file (without the
// extension) in the list's folder, as its first word; the file is loaded once into a prototype
// filed under that name, followed by ":" and the list name when there is one (keys compare without
// regard to case). Users make their own systems from a prototype and drive those.
class CParticleManager : public aBaseManager {
public:
    CParticleManager() = default;
    ~CParticleManager() override;

    // The image manager and the image list in which particle textures are found; before loading.
    void SetImageManager(aImageManager* images, const char* imageList);

    // Erases the prototype of the line's first word in the list; true when it was there.
    bool UnloadFile(const char* line, const char* list) override;
    // The line's first word.
    std::string ParseListLine(const char* line) override;
    void LoadFile(const char* folder, const char* line, const char* list) override;

    // The prototype, or null (logged). Valid while it stays loaded: copy it at once.
    aParticleSystem* GetParticle(const char* name, const char* list = "");

    std::size_t GetCount() const { return m_prototypes.size(); }

private:
    using Map = std::map<std::string, std::shared_ptr<aParticleSystem>, aCaselessLess>;
    Map m_prototypes;
    Map::iterator m_last = m_prototypes.end();
    aImageManager* m_images = nullptr;
    std::string m_imageList;
};
