#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Credits/UCBlock.h"
#include "Credits/UCElements.h"
#include "Credits/UCTrajectory.h"

class aImageManager;
class aOptionsFile;

// The credits scene: blocks of pictures and texts built from a script, moved by their trajectories
// and started one after another or together as the script's timing says.
class UCServer {
public:
    // Keyword codes of the script's "Main" keys.
    enum : int32_t {
        KEY_IMAGE = 0,
        KEY_TEXT = 1,
        KEY_FLOAT_TEXT = 2,
        KEY_STYLE = 3,
        KEY_TRAJECTORY = 4,
        KEY_BLOCK_VERT = 5,
        KEY_BLOCK_HOR = 6,
        KEY_BLOCK_END = 7,
        KEY_LABEL = 8,
        KEY_START_FROM_LABEL = 9,
        KEY_START_TIME = 10,
        KEY_ALIGN_H = 11,
        KEY_ALIGN_V = 12,
        KEY_INTERVAL = 13,
        KEY_INTERVAL_AS_PIX = 14,
        KEY_BLEND_MODE = 15,
    };

    // Reads the script file and starts the scene.
    UCServer(const char* scriptPath, aImageManager* images);
    // The same from a script in memory; name stands for its path in messages.
    UCServer(const char* text, std::size_t length, const char* name, aImageManager* images);
    virtual ~UCServer();
    UCServer(const UCServer&) = delete;
    UCServer& operator=(const UCServer&) = delete;

    // Every block back to never started, then the first chain of blocks starts.
    virtual void Start();
    // Advances the scene; true once every block is idle.
    virtual bool Update(float dt);
    virtual void Render();

    std::size_t GetBlockCount() const { return m_blocks.size(); }
    const UC::Block* GetBlock(std::size_t index) const { return index < m_blocks.size() ? m_blocks[index].get() : nullptr; }

protected:
    std::string m_path;
    aImageManager* m_images;

private:
    void LoadScript(aOptionsFile& script);
    void HandleKey(const std::string& key, const std::string& value, int depth);
    void FinishBlock();
    void StartChain(std::size_t first);

    UC::BlockSettings m_template;
    std::unique_ptr<UC::TrajectoryBase> m_trajectory;
    UC::PropertyMap m_properties;
    UC::FontTable m_fonts;
    std::map<std::string, std::string> m_variables;
    std::map<std::string, std::unique_ptr<UC::TrajectoryBase>> m_trajectories;
    std::map<std::string, UC::PropertyMap> m_styles;
    std::map<std::string, int32_t> m_keywords;
    std::map<std::string, std::size_t> m_labels;
    std::vector<std::unique_ptr<UC::Block>> m_blocks;
    std::unique_ptr<UC::Block> m_current;
    bool m_inGroup = false;
    // Blocks reached by the chain being started: marked with the chain's number.
    std::vector<uint32_t> m_chainMark;
    std::vector<std::size_t> m_chainStack;
    uint32_t m_chain = 0;
};
