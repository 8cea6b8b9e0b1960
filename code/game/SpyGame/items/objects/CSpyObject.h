#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "cConvert.h"
#include "util/a_log.h"
#include "geom/a_rect.h"
#include "util/a_save_load.h"

class aFont;
class aOptionsFile;

// One drawable thing of a room, placed with a position, zoom, colour, alpha, angle and rotation
// centre; the base of every scene object kind and itself the kind "object": an invisible rectangle
// that can be hit-tested. The entity name (GetName) is the object's name: its section in
// "objects.ini". Main thread only.
class CSpyObject : public SaveLoadEntity {
public:
    // Bytes of the common save block.
    static constexpr std::size_t BASE_BLOCK_SIZE = 38;

    CSpyObject();
    ~CSpyObject() override;
    CSpyObject(const CSpyObject&) = delete;
    CSpyObject& operator=(const CSpyObject&) = delete;

    // The whole block is read before any of it is applied: a cut or damaged block leaves the
    // object as it was.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    virtual void CopyFrom(const CSpyObject& other);
    static const char* GetClassStaticName() { return "object"; }
    virtual const char* GetClassName() const { return GetClassStaticName(); }
    // Reads the common keys of the reader's current section (the object's own).
    virtual void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                      const std::string& dataFolder);
    virtual void Render() {}
    virtual void RenderText() {}
    virtual void RenderIcon() {}
    // Draws the object and its text as if it stood at `pos` in `colour`, then puts both back
    // without moving the hit layout on: a copy drawn elsewhere changes nothing of the object.
    virtual void RenderAt(const aVector2& pos, uint32_t colour);
    // RenderAt turned by `angle` instead of the object's own angle; the angle is put back after.
    void RenderAtAngle(const aVector2& pos, uint32_t colour, float angle) {
        const float own = m_angle;
        m_angle = angle;
        RenderAt(pos, colour);
        m_angle = own;
    }
    virtual void FrameMove(float /*seconds*/) {}
    virtual bool HitTest(int32_t x, int32_t y);
    virtual void Reset();
    virtual aVector2 GetPos() const { return m_pos; }
    virtual aVector2 GetStartPos() const { return m_startPos; }
    virtual void SetPos(const aVector2& pos) { SetHitField(m_pos, pos); }
    virtual float GetAngle() const { return m_angle; }
    virtual void SetAngle(float angle) { SetHitField(m_angle, angle); }
    virtual aVector2 GetPivot() const { return m_pivot; }
    virtual void SetPivot(const aVector2& pivot) { SetHitField(m_pivot, pivot); }
    virtual aVector2 GetZoom() const { return m_zoom; }
    virtual aVector2 GetStartZoom() const { return m_startZoom; }
    // Negative components become 0; with keepCentre the position moves so that the centre stays.
    virtual void SetZoom(const aVector2& zoom, bool keepCentre);
    virtual uint32_t GetColor() const { return m_color; }
    virtual uint32_t GetStartColor() const { return m_startColor; }
    virtual void SetColor(uint32_t color) { m_color = color; }
    // A value outside 0..1 is logged and kept.
    virtual void SetAlpha(float alpha);
    virtual float GetAlpha() const { return m_alpha; }
    virtual float GetWidth() const { return static_cast<float>(m_width) * m_zoom.x; }
    virtual float GetHeight() const { return static_cast<float>(m_height) * m_zoom.y; }
    // Position and size, each + 0.55 and truncated to 16 bits (saturating).
    virtual aRect GetRect() const;
    virtual void SetIconMode(bool iconMode) { SetHitField(m_iconMode, iconMode); }
    virtual bool IsIconMode() const { return m_iconMode; }
    virtual void SetText(const std::u16string& /*text*/) {}
    virtual std::u16string GetText() const { return std::u16string(); }
    // The text colour and font of the text kinds, asked by rooms that do not know the kind; other
    // kinds have no text colour (0) and no font.
    virtual void SetTextColor(uint32_t /*color*/) {}
    virtual uint32_t GetTextColor() const { return 0; }
    virtual aFont* GetFont() const { return nullptr; }
    virtual void PlayAnim() {}
    virtual void SetPaused(bool paused) { m_paused = paused; }
    virtual bool IsPlaying() const { return false; }

    // Points (x, y) with (x - left) and (y - top), as unsigned 32-bit values, at most spanX and
    // spanY.
    struct HitBox {
        int32_t left = 0, top = 0;
        uint32_t spanX = 0, spanY = 0;

        // One test for both axes and no branch on each: most points miss.
        bool Holds(int32_t x, int32_t y) const {
            return !((static_cast<uint32_t>(x) - static_cast<uint32_t>(left) > spanX) |
                     (static_cast<uint32_t>(y) - static_cast<uint32_t>(top) > spanY));
        }
        // Every point.
        static HitBox Everywhere();
        // The smallest box holding both.
        static HitBox Joined(const HitBox& a, const HitBox& b);
    };
    // A box holding every point HitTest can accept as the object stands now, for the kinds whose
    // test this class knows in full (the plain rectangle, the image); false for every other kind,
    // whose points must all go to HitTest. The box holds while GetHitLayoutGeneration and
    // aImage::GetSizeGeneration both stay the same.
    virtual bool GetHitBounds(HitBox& box) const;

    // Moves on whenever anything changes that places an object's hit test (position, zoom, angle,
    // pivot, icon mode, size, picture) or that decides which objects an item tests and in which
    // order (an item's objects, a room's item list). Every write of those goes through a setter
    // that moves it on, or moves it on itself. Caches of hit boxes keep it; main thread only.
    static uint64_t GetHitLayoutGeneration() { return s_hitLayoutGeneration; }
    static void HitLayoutChanged() { ++s_hitLayoutGeneration; }

    // The point (x, y) turned by the object's angle about its pivot placed in the rectangle, each
    // coordinate truncated toward zero; unchanged at angle 0.
    void RotatePoint(aPointL& out, const aRect& rect, int32_t x, int32_t y) const;

    const std::string& GetRoomName() const { return m_roomName; }
    const std::string& GetDataFolder() const { return m_dataFolder; }
    void SetStartPos(const aVector2& pos) { m_startPos = pos; }
    void SetStartColor(uint32_t color) { m_startColor = color; }
    uint8_t GetAlphaClick() const { return m_alphaClick; }
    uint32_t GetBlendMode() const { return m_blendMode; }
    bool IsPaused() const { return m_paused; }
    uint32_t GetBaseWidth() const { return m_width; }
    uint32_t GetBaseHeight() const { return m_height; }

    // The largest side and zoom an objects file may give.
    static constexpr int32_t kMaxSide = 0xFFFF;
    static constexpr float kMaxZoom = 100.0f;

    // "X.Y" decimal text as a whole, "C" locale; false for anything else (nan, inf, hexadecimal,
    // trailing text, an empty text).
    static bool ParseDecimal(const std::string& text, float& out);

protected:
    // The common block, read apart from its application.
    struct BaseBlock {
        aVector2 pos;
        aVector2 zoom;
        uint32_t color = 0;
        float alpha = 0.0f;
        float angle = 0.0f;
        aVector2 pivot;
        bool iconMode = false;
        bool paused = false;
    };
    static BaseBlock ReadBaseBlock(aPayloadReader& in);
    void ApplyBaseBlock(const BaseBlock& block);
    void WriteBaseBlock(aPayloadWriter& out) const;
    // The base rectangle test of (x, y) against r after rotation.
    bool InsideRect(const aRect& r, int32_t x, int32_t y, aPointL& local) const;
    // True when an unturned object's rectangle certainly misses the point: it lies left of or above
    // the rectangle's corner (which needs no size, so the picture is not asked).
    bool MissesCorner(int32_t x, int32_t y) const {
        return m_angle == 0.0f &&
               (x < int32_t{RectCoord(m_pos.x)} || y < int32_t{RectCoord(m_pos.y)});
    }
    static int16_t RectCoord(float v);
    // The box around the points the rectangle test (InsideRect over GetRect) can accept: unturned,
    // exactly the rectangle (or its corner alone when it is empty); turned, a square around the
    // circle the rectangle sweeps about the turning centre.
    HitBox MakeHitBox() const;
    // Writes a field the hit test depends on; any change at all (compared as bits, so NaN counts
    // too) moves the hit layout generation on.
    template <typename T>
    void SetHitField(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) != 0) {
            field = value;
            HitLayoutChanged();
        }
    }
    // The pixel test of the kinds that show a picture (drawn at its natural size in icon mode):
    // the rectangle first, then the alpha of the pixel under the point (scaled by the object's
    // colour unless the icon is tested) against the click alpha. pixelAt(fx, fy) gives the pixel at
    // the offsets from the picture's corner in its own pixels; each kind truncates them to the
    // coordinate type its picture takes.
    template <typename PixelAt>
    bool PictureHitTest(bool hasPicture, bool useIcon, int32_t x, int32_t y, PixelAt&& pixelAt) const {
        if (!hasPicture || MissesCorner(x, y)) return false;
        const aVector2 scale = m_iconMode ? aVector2{1.0f, 1.0f} : m_zoom;
        const aRect r = GetRect();
        aPointL p;
        if (!InsideRect(r, x, y, p)) return false;
        if (m_alphaClick == 0) return true;
        if (m_alphaClick == 255) return false;
        if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return false;
        const float fx = static_cast<float>(p.x - r.x) / scale.x;
        const float fy = static_cast<float>(p.y - r.y) / scale.y;
        uint32_t a = static_cast<uint32_t>(pixelAt(fx, fy)) >> 24;
        if (!useIcon) a = c_truncSat<uint32_t>(static_cast<double>(m_color >> 24) / 255.0 * a);
        return a >= m_alphaClick;
    }
    // A picture kind's side: in icon mode the icon's (else the picture's) natural side, otherwise
    // the picture's side times the zoom; 0 without a picture. side(picture) gives the natural side.
    template <typename Picture, typename Side>
    float PictureSide(const Picture* picture, const Picture* icon, float zoom, Side&& side) const {
        if (m_iconMode) {
            const Picture* shown = icon != nullptr ? icon : picture;
            return shown != nullptr ? static_cast<float>(side(*shown)) : 0.0f;
        }
        return picture != nullptr ? static_cast<float>(side(*picture)) * zoom : 0.0f;
    }
    // Init's common keys; `readSize` false leaves "Width" and "Height" to a kind that reads them
    // itself (each key is read once).
    void InitCommon(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                    const std::string& dataFolder, bool readSize);
    // The colour with its alpha byte scaled by the object's alpha, clamped.
    uint32_t DrawColor(uint32_t color) const;

    // The fields every hit test and draw reads come first, close together (those an unturned
    // object's hit test reads share the cache line of the object's start).
    aVector2 m_pos;
    aVector2 m_zoom{1.0f, 1.0f};
    float m_angle = 0.0f;
    uint8_t m_alphaClick = 1;
    bool m_iconMode = false;
    bool m_paused = false;
    aVector2 m_pivot;
    uint32_t m_color = 0xFFFFFFFF;
    float m_alpha = 1.0f;
    // The cosine and sine of the angle last used by RotatePoint (hit tests ask many times a frame).
    mutable float m_trigAngle = 0.0f;
    mutable float m_cos = 1.0f;
    mutable float m_sin = 0.0f;
    uint32_t m_blendMode = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    aVector2 m_startPos;
    aVector2 m_startZoom{1.0f, 1.0f};
    uint32_t m_startColor = 0xFFFFFFFF;
    std::string m_roomName;
    std::string m_dataFolder;

private:
    inline static uint64_t s_hitLayoutGeneration = 0;
};
