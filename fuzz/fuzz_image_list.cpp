// Image list files through the image manager: the input is "Images/_images.list"; the folder holds
// the pictures "a.png", "b.jpg", "c.bmp" and "d.jng" for its lines to name. The list is loaded at
// once, queued as a task and run, read for its files and sizes, and unloaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfx/a_imagemanager.h"
#include "util/a_file.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    (void)fuzz::pictures();  // the picture files
    fuzz::clearLog();
    fuzz::putFile("Images/_images.list", std::string_view(reinterpret_cast<const char*>(data), size));
    const char* list = "home:Images/_images.list";

    aImageManager manager;
    manager.SetTypeWeight("png", 2.0f, 1000);
    (void)manager.GetListSize(list);
    std::vector<std::string> files;
    manager.GetListFiles(list, files);
    for (const std::string& file : files) (void)manager.GetFileWeight(file.c_str());
    manager.LoadList(list, "list");
    (void)manager.GetImage("a", "list");
    (void)manager.HasImage("c", "list");
    manager.UnloadList(list, "list");

    manager.AddListToTask(list, "");
    aBaseManager::WeightList weights;
    manager.GetTaskWeights(weights);
    manager.ExecuteTask();
    if (aImage* image = manager.GetImage("b")) (void)image->GetWidth();
    manager.UnloadList(list, "");
    return 0;
}
