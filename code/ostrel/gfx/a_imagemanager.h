#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "a_basemanager.h"
#include "gfx/a_image.h"
#include "util/a_string_less.h"

// The resource manager for images. Its list lines read "name.ext fmt16 fmt32": the file name, then
// the texture format names for 16-bit and 32-bit display modes ("1555", "4444", "0565", "8888",
// "0888", "DXT1".."DXT5"), separated by one or more blanks. An image is filed under its file name
// without the extension, followed by ":" and the list name when there is one; keys compare without
// regard to case.
class aImageManager : public aBaseManager {
public:
    aImageManager();
    ~aImageManager() override;

    // Erases the image of the file name (up to its last '.') in the list; true when it was there.
    bool UnloadFile(const char* fileName, const char* list) override;
    // The file name at the start of the line; empty (and logged) for a line without one.
    std::string ParseListLine(const char* line) override;
    // Loads the image of one list line. A file that fails to load keeps its entry without a texture.
    void LoadFile(const char* folder, const char* line, const char* list) override;

    // The image filed under name (no extension) in the list, or null (logged). The pointer stays
    // valid until that image is unloaded.
    aImage* GetImage(const char* name, const char* list = "");
    // The same test without a log line.
    bool HasImage(const char* name, const char* list = "") const;

    // The format number of a list's format name (case counts); false when the name is unknown.
    static bool FormatFromName(const std::string& name, int& format);

    std::size_t GetImageCount() const { return m_images.size(); }

    // Counts every change to the images of any manager: an image loaded or unloaded, a manager gone.
    // A caller that keeps an image pointer (or the finding that there is none) across frames looks it
    // up again when this has moved on, and so never holds a pointer past its image.
    static uint64_t GetChangeCount();

private:
    std::map<std::string, aImage, aCaselessLess> m_images;
};
