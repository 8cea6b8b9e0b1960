#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class aFont;
class aImage;
class aImageManager;

namespace UC {

// Element properties and style keys by name.
using PropertyMap = std::map<std::string, std::string>;
// The scene's fonts by name.
using FontTable = std::map<std::string, std::unique_ptr<aFont>>;

// One thing a credits block shows: placed by the block's layout, coloured and turned by its
// trajectory.
class ElementBase {
public:
    ElementBase() = default;
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    // From the script's value and the element properties in force; false when the element cannot
    // be shown (it has been logged) and is to be dropped.
    virtual bool Init(const std::string& value, const PropertyMap& properties) = 0;
    virtual void GetSize(float& width, float& height) const {
        width = GetWidth();
        height = GetHeight();
    }
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual void Render() const = 0;
    virtual void Update(float /*dt*/) {}
    virtual void Reset() {}
    virtual void SetPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    virtual void SetSize(float /*width*/, float /*height*/) {}
    virtual void SetAngle(float angle) { m_drawnAngle = angle; }
    virtual void SetColour(uint32_t argb) { m_drawnColour = argb; }
    virtual float GetAngle() const { return m_angle; }
    virtual uint32_t GetColour() const { return m_colour; }

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    uint32_t GetDrawnColour() const { return m_drawnColour; }

protected:
    // "Color" and "Angle".
    void InitCommon(const PropertyMap& properties);

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_angle = 0.0f;
    float m_drawnAngle = 0.0f;
    uint32_t m_colour = 0xFFFFFFFFu;
    uint32_t m_drawnColour = 0xFFFFFFFFu;
};

// A picture of the image manager, drawn at its scale; it measures at its natural size.
class ElementImage : public ElementBase {
public:
    explicit ElementImage(aImageManager* images) : m_images(images) {}
    bool Init(const std::string& value, const PropertyMap& properties) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void Render() const override;

private:
    aImageManager* m_images;
    aImage* m_picture = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

// A localised text in one of the scene's fonts.
class ElementText : public ElementBase {
public:
    explicit ElementText(const FontTable* fonts) : m_fonts(fonts) {}
    bool Init(const std::string& value, const PropertyMap& properties) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void GetSize(float& width, float& height) const override;
    void Render() const override;

protected:
    void Measure(float& width, float& height) const;
    void Draw(float x, float y, uint32_t argb) const;

    aFont* m_font = nullptr;
    std::u16string m_text;
    float m_fontSize = 1.0f;
    const FontTable* m_fonts;
};

// A text with a ghost copy of itself drifting away from it.
class ElementFloatText : public ElementText {
public:
    using ElementText::ElementText;
    bool Init(const std::string& value, const PropertyMap& properties) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void GetSize(float& width, float& height) const override;
    void Render() const override;
    void Update(float dt) override;
    void Reset() override;

private:
    float m_dx0 = 50.0f;
    float m_dy0 = 20.0f;
    float m_dx = 50.0f;
    float m_dy = 20.0f;
    float m_speedX = 10.0f;
    float m_speedY = 0.0f;
    float m_ghostAlpha = 0.3f;
};

}  // namespace UC
