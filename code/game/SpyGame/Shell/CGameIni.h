#pragma once

#include <cstdint>
#include <string>

#include "util/a_singleton.h"

// The game's settings, read from "home:Game.ini": one instance, kept inside the application and
// reached everywhere else through aSingleton<CGameIni>. A missing file, section or key keeps the
// value the constructor gives. Booleans are integers in the file, non-zero meaning on.
//
//   [Graphics] HiColor VSync ShowFPS FullScr ScrWidth ScrHeight
//   [Other]    Language SplashScrEnabled FastStart EnableCheatKeys DisableSaves
//   [Sound]    Ambient Music
//
// "FullScr" is read and kept, but the display mode follows the current player's own option.
class CGameIni : public aSingleton<CGameIni> {
public:
    CGameIni() = default;
    CGameIni(const CGameIni&) = delete;
    CGameIni& operator=(const CGameIni&) = delete;

    // Reads the file into the record; what it does not say keeps its current value.
    void Load(const char* path);

    bool vSync = true;
    bool hiColor = true;
    bool showFps = false;
    bool fullScr = true;
    bool enableCheatKeys = false;
    bool splashScrEnabled = true;
    bool fastStart = false;
    bool disableSaves = false;
    bool ambient = true;
    bool music = true;
    int32_t scrWidth = 1024;
    int32_t scrHeight = 768;
    std::string language = "English";
};
