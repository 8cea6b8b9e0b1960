#pragma once

#include <string>

class aImageManager;

// The credits scene, read from a script. So far it has no blocks and ends as soon as it starts.
class UCServer {
public:
    UCServer(const char* scriptPath, aImageManager* images) : m_path(scriptPath), m_images(images) {}
    virtual ~UCServer() = default;
    UCServer(const UCServer&) = delete;
    UCServer& operator=(const UCServer&) = delete;

    virtual void Start() {}
    // Advances the scene; true once it has ended.
    virtual bool Update(float /*seconds*/) { return true; }
    virtual void Render() {}

protected:
    std::string m_path;
    aImageManager* m_images;
};
