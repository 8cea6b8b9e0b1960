#pragma once

#include <memory>
#include <string>

#include "../../gui/control_test_support.h"
#include "a_resmanager.h"
#include "gfx/a_imagemanager.h"
#include "gui_names.h"
#include "util/a_locale_server.h"

namespace dialogtest {

// The GUI fixture with the fake font ("fake": 10 x 20 glyphs, blanks 5 wide), a resource hub whose
// locale server holds the texts a test gives, and helpers to click and render.
class DialogsFixture : public guitest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        hub = std::make_unique<CResManager>();
    }
    void TearDown() override {
        hub.reset();
        ControlFixture::TearDown();
    }

    void texts(const std::string& text) {
        hub->GetLocaleServer()->parseText(text.data(), text.size(), "texts.txt");
    }
    void texts(const std::string& text, const char* group) {
        hub->GetLocaleServer()->parseText(text.data(), text.size(), "texts.txt", group);
    }
    // A grey picture of the size filed under the name in the hub's image list.
    void picture(const std::string& name, const char* list, int width, int height) {
        guitest::writeGreyBmp(dir.folder() + name + ".bmp", width, height);
        hub->GetImageManager()->LoadFile(dir.folder().c_str(), (name + ".bmp 8888 8888").c_str(), list);
    }
    GUI::Widget* widget(const char* name) const { return server->GetRoot()->FindChild(name, true); }
    // Fires the widget's click as the GUI does after a press and release over it.
    void fireClick(GUI::Widget* w) {
        GUI::MouseEventArgs args(w);
        w->LaunchEvent(GUI::EventName::Click, args);
    }

    std::unique_ptr<CResManager> hub;
};

}  // namespace dialogtest
