#include "items/objects/CSpyObjImage.h"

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

void CSpyObjImage::RenderIcon() {
    if (m_icon != nullptr) {
        m_icon->Draw(m_pos, wholeImage(*m_icon), 0xFFFFFFFF, nullptr, 0.0f, nullptr, false);
        return;
    }
    if (m_image == nullptr) return;
    aGraphServer* gs = graphServer();
    const uint32_t previous = gs != nullptr ? gs->getBlendMode() : 0;
    if (gs != nullptr) gs->setBlendMode(previous | m_blendMode);
    m_image->Draw(m_pos, wholeImage(*m_image), 0xFFFFFFFF, nullptr, m_angle, &m_pivot, false);
    if (gs != nullptr) gs->setBlendMode(previous);
}

float CSpyObjImage::GetWidth() const {
    if (m_iconMode) {
        const aImage* pic = m_icon != nullptr ? m_icon : m_image;
        return pic != nullptr ? static_cast<float>(pic->GetWidth()) : 0.0f;
    }
    return m_image != nullptr ? static_cast<float>(m_image->GetWidth()) * m_zoom.x : 0.0f;
}

float CSpyObjImage::GetHeight() const {
    if (m_iconMode) {
        const aImage* pic = m_icon != nullptr ? m_icon : m_image;
        return pic != nullptr ? static_cast<float>(pic->GetHeight()) : 0.0f;
    }
    return m_image != nullptr ? static_cast<float>(m_image->GetHeight()) * m_zoom.y : 0.0f;
}

bool CSpyObjImage::ImageHitTest(int32_t x, int32_t y) {
    // In icon mode the picture is drawn at its natural size, with or without an icon.
    const bool useIcon = m_iconMode && m_icon != nullptr;
    const aImage* pic = useIcon ? m_icon : m_image;
    if (pic == nullptr || MissesCorner(x, y)) return false;
    const aVector2 scale = m_iconMode ? aVector2{1.0f, 1.0f} : m_zoom;
    const aRect r = GetRect();
    aPointL p;
    if (!InsideRect(r, x, y, p)) return false;
    if (m_alphaClick == 0) return true;
    if (m_alphaClick == 255) return false;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return false;
    const int px = c_truncSat<int>(static_cast<float>(p.x - r.x) / scale.x);
    const int py = c_truncSat<int>(static_cast<float>(p.y - r.y) / scale.y);
    uint32_t a = pic->GetPixel(px, py) >> 24;
    if (!useIcon) a = c_truncSat<uint32_t>(static_cast<double>(m_color >> 24) / 255.0 * a);
    return a >= m_alphaClick;
}

bool CSpyObjImage::HitTest(int32_t x, int32_t y) { return ImageHitTest(x, y); }

void CSpyObjImage::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    if (std::string(other.GetClassName()) == GetClassName()) {
        const auto& o = static_cast<const CSpyObjImage&>(other);
        m_image = o.m_image;
        m_icon = o.m_icon;
    }
}
