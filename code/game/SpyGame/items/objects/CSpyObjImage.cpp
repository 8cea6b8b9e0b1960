#include "items/objects/CSpyObjImage.h"

#include <bit>
#include <typeinfo>

#include "a_application.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "items/cItemValues.h"
#include "util/a_options_file.h"

namespace {

aGraphServer* graphServer() { return g_application != nullptr ? g_application->getGraphServer() : nullptr; }

aImageManager* imageManager() {
    CResManager* hub = CResManager::getSingletonPtr();
    return hub != nullptr ? hub->GetImageManager() : nullptr;
}

aRect wholeImage(const aImage& image) {
    aRect r;
    r.Set(0, 0, static_cast<uint16_t>(image.GetWidth()), static_cast<uint16_t>(image.GetHeight()));
    return r;
}

}  // namespace

CSpyObjImage::CSpyObjImage() = default;
CSpyObjImage::~CSpyObjImage() = default;

void CSpyObjImage::FindImages(const std::string& imageName, bool quiet) {
    HitLayoutChanged();
    m_image = nullptr;
    m_icon = nullptr;
    aImageManager* images = imageManager();
    if (images == nullptr || imageName.empty()) return;
    if (!quiet || images->HasImage(imageName.c_str(), m_roomName.c_str())) {
        m_image = images->GetImage(imageName.c_str(), m_roomName.c_str());
    }
    const std::string iconName = imageName + "_icon";
    if (images->HasImage(iconName.c_str(), m_roomName.c_str())) {
        m_icon = images->GetImage(iconName.c_str(), m_roomName.c_str());
    }
}

void CSpyObjImage::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                        const std::string& dataFolder) {
    CSpyObject::Init(name, roomName, reader, dataFolder);
    FindImages(ReadImageName(cItemValues("CSpyObjImage", "Init", m_roomName, reader), true), true);
}

std::string CSpyObjImage::ReadImageName(const cItemValues& values, bool needed, bool* given) const {
    const aImageManager* images = imageManager();
    return values.Name(
        "Image", ValueKind::Picture, "picture of the room",
        [this, images](const std::string& n) { return images == nullptr || images->HasImage(n.c_str(), m_roomName.c_str()); },
        needed ? "the object shows no picture" : "the object shows no picture behind its text", needed, given);
}

void CSpyObjImage::RenderImage() {
    if (m_image == nullptr) return;
    aGraphServer* gs = graphServer();
    const uint32_t previous = gs != nullptr ? gs->getBlendMode() : 0;
    if (gs != nullptr) gs->setBlendMode(previous | m_blendMode);
    m_image->Draw(m_pos, wholeImage(*m_image), DrawColor(m_color), &m_zoom, m_angle, &m_pivot, false);
    if (gs != nullptr) gs->setBlendMode(previous);
}

void CSpyObjImage::Render() { RenderImage(); }

void CSpyObjImage::RenderIconImage() {
    if (m_icon != nullptr) m_icon->Draw(m_pos, wholeImage(*m_icon), 0xFFFFFFFF, nullptr, 0.0f, nullptr, false);
}

bool CSpyObjImage::RenderTextBackdrop() {
    if (m_color == 0) return true;
    if (m_image == nullptr) return false;
    RenderImage();
    return true;
}

bool CSpyObjImage::ImageOrBoxHitTest(int32_t x, int32_t y) {
    return m_image != nullptr ? ImageHitTest(x, y) : CSpyObject::HitTest(x, y);
}

void CSpyObjImage::RenderIcon() {
    if (m_icon != nullptr) {
        RenderIconImage();
        return;
    }
    // Without an icon the image stands in, turned but not zoomed.
    if (m_image == nullptr) return;
    aGraphServer* gs = graphServer();
    const uint32_t previous = gs != nullptr ? gs->getBlendMode() : 0;
    if (gs != nullptr) gs->setBlendMode(previous | m_blendMode);
    m_image->Draw(m_pos, wholeImage(*m_image), 0xFFFFFFFF, nullptr, m_angle, &m_pivot, false);
    if (gs != nullptr) gs->setBlendMode(previous);
}

float CSpyObjImage::GetWidth() const {
    return PictureSide(m_image, m_icon, m_zoom.x, [](const aImage& i) { return i.GetWidth(); });
}

float CSpyObjImage::GetHeight() const {
    return PictureSide(m_image, m_icon, m_zoom.y, [](const aImage& i) { return i.GetHeight(); });
}

[[gnu::noinline]] bool CSpyObjImage::ImageHitTest(int32_t x, int32_t y) {
    // In icon mode the picture is drawn at its natural size, with or without an icon.
    const bool useIcon = m_iconMode && m_icon != nullptr;
    const aImage* pic = useIcon ? m_icon : m_image;
    return PictureHitTest(pic != nullptr, useIcon, x, y, [pic](float fx, float fy) {
        return pic->GetPixel(c_truncSat<int>(fx), c_truncSat<int>(fy));
    });
}

namespace {

uint64_t bits(const aVector2& v) { return std::bit_cast<uint64_t>(v); }

}  // namespace

CSpyObjImage::HitKey CSpyObjImage::CurrentHitKey() const {
    HitKey k;
    // The picture ImageHitTest and GetWidth use.
    k.picture = m_iconMode && m_icon != nullptr ? m_icon : m_image;
    const aImage::TextureSlot* slot = k.picture != nullptr ? k.picture->GetCurrentSlot() : nullptr;
    if (slot != nullptr) {
        k.width = slot->imageWidth;
        k.height = slot->imageHeight;
    }
    k.pos = bits(m_pos);
    k.zoom = bits(m_zoom);
    k.pivot = bits(m_pivot);
    k.angle = std::bit_cast<uint32_t>(m_angle);
    k.iconMode = m_iconMode ? 1 : 0;
    return k;
}

bool CSpyObjImage::HitKeyHolds() const {
    const HitKey& k = m_hit.key;
    const aImage* picture = m_iconMode && m_icon != nullptr ? m_icon : m_image;
    if (picture != k.picture) return false;
    // The size as the picture gives it now (its drawn slot may change, or be made again).
    const aImage::TextureSlot* slot = picture != nullptr ? picture->GetCurrentSlot() : nullptr;
    const uint32_t size = slot != nullptr ? (uint32_t{slot->imageWidth} << 16 | slot->imageHeight) : 0;
    // Compared without a branch each: they almost always all hold.
    const bool same = static_cast<int>(size == (uint32_t{k.width} << 16 | k.height)) &
                      static_cast<int>(bits(m_pos) == k.pos) & static_cast<int>(bits(m_zoom) == k.zoom) &
                      static_cast<int>(std::bit_cast<uint32_t>(m_angle) == k.angle) &
                      static_cast<int>((m_iconMode ? 1 : 0) == k.iconMode);
    // The pivot only places a turned rectangle (and only then is it read, which spares an unturned
    // object's test a cache line).
    return same && (k.angle == 0 || bits(m_pivot) == k.pivot);
}

uint64_t CSpyObjImage::HitGeneration() {
    // Both only ever move on, so their sum stays the same exactly while neither moves: one
    // comparison on the path of every test instead of two.
    return GetHitLayoutGeneration() + aImage::GetSizeGeneration();
}

[[gnu::noinline]] void CSpyObjImage::RefreshHitBox() {
    // Noted first: should looking at the picture move one on, the next test looks again.
    m_hit.generation = HitGeneration();
    if (!HitKeyHolds()) {
        m_hit.key = CurrentHitKey();
        m_hit.box = MakeHitBox();
    }
}

bool CSpyObjImage::HitTest(int32_t x, int32_t y) {
    // The box first: while nothing that places an object or sizes a picture has changed, it stands.
    // Most points end at the box, so that path keeps no registers and the pixel test is a jump.
    if (m_hit.generation != HitGeneration()) [[unlikely]] {
        RefreshHitBox();
    }
    if (!m_hit.box.Holds(x, y)) [[likely]] return false;
    return ImageHitTest(x, y);
}

bool CSpyObjImage::GetHitBounds(HitBox& box) const {
    if (typeid(*this) != typeid(CSpyObjImage)) return false;
    box = MakeHitBox();
    return true;
}

void CSpyObjImage::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    if (std::string(other.GetClassName()) == GetClassName()) {
        const auto& o = static_cast<const CSpyObjImage&>(other);
        m_image = o.m_image;
        m_icon = o.m_icon;
        HitLayoutChanged();
    }
}
