/*
 * Fills the game's settings record from the sections "Graphics", "Other" and "Sound" of an options
 * file.
 */
#include "CGameIni.h"

#include "util/a_options_file.h"

void CGameIni::Load(const char* path) {
    aOptionsFile file(path);
    // Each key is read with the field's current value as its default, and a missing section skips
    // all its keys, so Load only overrides what the file states.
    if (file.selectSection("Graphics")) {
        hiColor = file.getKeyBoolDef("HiColor", hiColor);
        vSync = file.getKeyBoolDef("VSync", vSync);
        showFps = file.getKeyBoolDef("ShowFPS", showFps);
        fullScr = file.getKeyBoolDef("FullScr", fullScr);
        scrWidth = file.getKeyIntDef("ScrWidth", scrWidth);
        scrHeight = file.getKeyIntDef("ScrHeight", scrHeight);
    }
    if (file.selectSection("Other")) {
        language = file.getKeyDef("Language", language);
        splashScrEnabled = file.getKeyBoolDef("SplashScrEnabled", splashScrEnabled);
        fastStart = file.getKeyBoolDef("FastStart", fastStart);
        enableCheatKeys = file.getKeyBoolDef("EnableCheatKeys", enableCheatKeys);
        disableSaves = file.getKeyBoolDef("DisableSaves", disableSaves);
    }
    if (file.selectSection("Sound")) {
        ambient = file.getKeyBoolDef("Ambient", ambient);
        music = file.getKeyBoolDef("Music", music);
    }
}
