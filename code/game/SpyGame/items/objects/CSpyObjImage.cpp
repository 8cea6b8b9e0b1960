#include "items/objects/CSpyObjImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "a_application.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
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
    m_image = nullptr;
    m_icon = nullptr;
    aImageManager* images = imageManager();
    if (images == nullptr) return;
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
    FindImages(reader.getKey("Image"), false);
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

bool CSpyObjImage::ImageHitTest(int32_t x, int32_t y) {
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

void CSpyObjImage::MakeHitBox() {
    const aRect r = GetRect();
    HitBox& b = m_hit.box;
    if (m_angle == 0.0f) {
        // Exactly the rectangle InsideRect tests (an empty one lets its corner through, which the
        // full test then turns away).
        b.left = r.x;
        b.top = r.y;
        b.spanX = r.width > 0 ? r.width - 1u : 0u;
        b.spanY = r.height > 0 ? r.height - 1u : 0u;
        return;
    }
    // Turned: the rectangle's points turned about the centre keep their distance from it, so a
    // point farther from the centre than every corner of the rectangle (widened by a pixel for the
    // truncation, and by a margin for the rounding of the float sums) cannot land inside.
    const double cx = static_cast<double>(m_pivot.x) * m_zoom.x + r.x;
    const double cy = static_cast<double>(m_pivot.y) * m_zoom.y + r.y;
    const double x0 = r.x - 1.0, y0 = r.y - 1.0;
    const double x1 = static_cast<double>(r.x) + r.width + 1.0, y1 = static_cast<double>(r.y) + r.height + 1.0;
    const double dx = std::max(std::abs(x0 - cx), std::abs(x1 - cx));
    const double dy = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
    double radius = std::sqrt(dx * dx + dy * dy);
    radius += 2.0 + 1e-4 * (radius + std::abs(cx) + std::abs(cy));
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (!(radius < 1e9) || !(std::abs(cx) < 1e9) || !(std::abs(cy) < 1e9)) {
        // Nothing sound to say: every point goes on to the full test.
        b.left = b.top = std::numeric_limits<int32_t>::min();
        b.spanX = b.spanY = std::numeric_limits<uint32_t>::max();
        return;
    }
    const double left = std::max(std::floor(cx - radius), kLow), right = std::min(std::ceil(cx + radius), kHigh);
    const double top = std::max(std::floor(cy - radius), kLow), bottom = std::min(std::ceil(cy + radius), kHigh);
    b.left = static_cast<int32_t>(left);
    b.top = static_cast<int32_t>(top);
    b.spanX = static_cast<uint32_t>(right - left);
    b.spanY = static_cast<uint32_t>(bottom - top);
}

bool CSpyObjImage::HitTest(int32_t x, int32_t y) {
    if (!HitKeyHolds()) {
        m_hit.key = CurrentHitKey();
        MakeHitBox();
    }
    // One test for both axes and no branch on each: most points miss.
    const HitBox& b = m_hit.box;
    const bool outside = (static_cast<uint32_t>(x) - static_cast<uint32_t>(b.left) > b.spanX) |
                         (static_cast<uint32_t>(y) - static_cast<uint32_t>(b.top) > b.spanY);
    if (outside) return false;
    return ImageHitTest(x, y);
}

void CSpyObjImage::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    if (std::string(other.GetClassName()) == GetClassName()) {
        const auto& o = static_cast<const CSpyObjImage&>(other);
        m_image = o.m_image;
        m_icon = o.m_icon;
    }
}
