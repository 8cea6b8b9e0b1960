#pragma once

#include <cstdint>

#include "items/objects/CSpyObject.h"

class aImage;
class cItemValues;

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
    // The pixel test; the pixels come from the images' CPU copies, so one attempt decides. Points
    // outside a box around the drawn rectangle are turned away first; the box is made again whenever
    // anything it was made from differs (see HitBox), so it never answers for a stale picture.
    // Kinds whose size does not come from the picture alone override this (the text kinds do).
    bool HitTest(int32_t x, int32_t y) override;
    // The image kind itself answers with the box its own test turns points away by; the kinds made
    // from it test otherwise and answer false.
    bool GetHitBounds(HitBox& box) const override;
    float GetWidth() const override;
    float GetHeight() const override;

    aImage* GetImage() const { return m_image; }
    aImage* GetIconImage() const { return m_icon; }

protected:
    // Draws the image with the object's colour, zoom, angle and pivot under its blend word.
    void RenderImage();
    // Draws the icon alone at its natural size (nothing without one).
    void RenderIconImage();
    // The backdrop of the text kinds: true when nothing is left to draw (a clear colour, or the
    // image drawn); false when the kind fills its box itself.
    bool RenderTextBackdrop();
    // The hit test of the text kinds: the image test with an image, else the base rectangle.
    bool ImageOrBoxHitTest(int32_t x, int32_t y);
    // The image pixel test of the kinds that show an image.
    bool ImageHitTest(int32_t x, int32_t y);
    // Looks the image and its icon up in the room's image list (none for no name).
    void FindImages(const std::string& imageName, bool quiet);
    // The "Image" key: a picture of the room's list; `needed` (the image kind) tells a missing key.
    // `given` (when not null) tells whether the key was there.
    std::string ReadImageName(const cItemValues& values, bool needed, bool* given = nullptr) const;

    aImage* m_image = nullptr;
    aImage* m_icon = nullptr;

private:
    // Everything the rectangle of the image test is made from: the picture tested and its size,
    // and the object's placement (as bits, so that any change at all counts, NaN included).
    struct HitKey {
        const aImage* picture = nullptr;
        uint64_t pos = 0, zoom = 0, pivot = 0;
        uint32_t angle = 0;
        uint16_t width = 0, height = 0;
        uint8_t iconMode = 2;  // no object has this: the first test makes the box
    };
    HitKey CurrentHitKey() const;
    // True when the key still describes the object and its picture.
    bool HitKeyHolds() const;
    // The layout and size generations as one figure (see RefreshHitBox).
    static uint64_t HitGeneration();
    // Makes the box again unless the key still holds, and notes the generations it holds under.
    void RefreshHitBox();

    // The box holds every point the image test can take (and maybe some more). It is known to
    // stand while neither generation (CSpyObject::GetHitLayoutGeneration, aImage::GetSizeGeneration)
    // has moved since it was checked, so a test reads the first cache line alone; the key, which
    // only a moved generation makes anyone read, follows.
    struct alignas(64) HitCache {
        uint64_t generation = ~uint64_t{0};  // HitGeneration when the box was checked
        HitBox box;
        HitKey key;
    };
    HitCache m_hit;
};
