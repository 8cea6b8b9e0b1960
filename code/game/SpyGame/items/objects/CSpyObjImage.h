#pragma once

#include "items/objects/CSpyObject.h"

class aImage;

// An image of the room (kind "image"), and an "_icon" image shown instead in icon mode. The image
// handles belong to the image manager. Also the base of the text kinds.
class CSpyObjImage : public CSpyObject {
public:
    CSpyObjImage();
    ~CSpyObjImage() override;

    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "image"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void RenderIcon() override;
    // The pixel test; the pixels come from the images' CPU copies, so one attempt decides.
    bool HitTest(int32_t x, int32_t y) override;
    float GetWidth() const override;
    float GetHeight() const override;

    aImage* GetImage() const { return m_image; }
    aImage* GetIconImage() const { return m_icon; }

protected:
    // Draws the image with the object's colour, zoom, angle and pivot under its blend word.
    void RenderImage();
    // The image pixel test of the kinds that show an image.
    bool ImageHitTest(int32_t x, int32_t y);
    // Looks the image and its icon up in the room's image list.
    void FindImages(const std::string& imageName, bool quiet);

    aImage* m_image = nullptr;
    aImage* m_icon = nullptr;
};
